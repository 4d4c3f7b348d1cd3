// TOrvDataSet: BLOB streams, field values as engine values for the SQL engine, Locate, the SQL
// filter and projections.
#include <memory>
#include <string>
#include <vector>

#include "engine/components/OrvBLOBStream.h"
#include "engine/components/OrvDataSet.h"
#include "engine/components/OrvDatabase.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvMemory.h"
#include "engine/foundations/OrvVariant.h"
#include "engine/storage/OrvCursor.h"
#include "platform/data/DataTexts.h"
#include "platform/os/ScopeGuard.h"

namespace orv {

namespace {

// Moves field values and BLOB contents between a dataset's active record and its storage cursor,
// and runs searches and projections on that cursor. The field and BLOB methods fetch the cursor
// through CheckedHandle and lend it the record buffer of the current state for the length of the
// call. Plain values go straight to the cursor. BLOB values pass through a stream from
// OpenBlobStream, which CloseBlobStream must close under the same visible field number.
// ApplyProjection instead closes and reopens the dataset while the same cursor stays alive.
constexpr const char* NilPointer = "Nil pointer occured";

// Any mode other than bmRead and bmWrite opens the stream for both reading and writing.
TOrvBLOBOpenMode OpenModeOf(TBlobStreamMode mode) {
  switch (mode) {
    case bmRead: return bomRead;
    case bmWrite: return bomWrite;
    default: return bomReadWrite;
  }
}

// The base type of a field (a table field with directAccess, else a visible one); unknown beyond
// the fields, which the cursor's access then refuses.
TOrvBaseFieldType BaseTypeOf(TOrvCursor& cursor, int32_t fieldNo, bool directAccess) {
  const TOrvFieldDefs& defs = directAccess ? cursor.GetFieldDefs() : cursor.GetVisibleFieldDefs();
  return fieldNo >= 0 && fieldNo < defs.GetCount() ? defs.GetDef(fieldNo)->GetBaseFieldType()
                                                   : bftUnknown;
}

// Auto-increment fields become the plain integers of their base type: the same bytes, read as a
// copy of the rows holds them.
void ShowAutoincAsInteger(TOrvFieldDefs& visibleFieldDefs) {
  for (int32_t i = 0; i < visibleFieldDefs.GetCount(); ++i) {
    TOrvFieldDef& def = *visibleFieldDefs.GetDef(i);
    if (IsAutoincType(def.GetAdvancedFieldType())) {
      def.SetFieldDefDataType(def.GetBaseFieldType(), def.GetFieldSize());
    }
  }
}

}  // namespace

// The cursor's current buffer replaced for a call and put back afterwards.
class TOrvDataSet::TCurrentBufferSwap {
public:
  // Swaps may nest on one cursor, as when GetFieldValue calls OpenBlobStream: each puts back the
  // buffer it found, so the innermost must end first. The buffer may be null, and it is not owned
  // here.
  TCurrentBufferSwap(TOrvCursor& cursor, uint8_t* buffer)
      : FCursor(cursor), FSaved(cursor.GetCurrentRecordBuffer()) {
    cursor.SetCurrentRecordBuffer(buffer);
  }
  ~TCurrentBufferSwap() { FCursor.SetCurrentRecordBuffer(FSaved); }
  TCurrentBufferSwap(const TCurrentBufferSwap&) = delete;
  TCurrentBufferSwap& operator=(const TCurrentBufferSwap&) = delete;

private:
  TOrvCursor& FCursor;
  uint8_t* FSaved;
};

// ---- BLOB streams ----

TOrvStream* TOrvDataSet::OpenFieldBlobStream(TField* field, TBlobStreamMode mode) {
  // TField numbers its fields from 1 and the cursor from 0, so field 1 opens as 0.
  return OpenBlobStream(field->FieldNo() - 1, mode);
}

// Points the cursor at the record shown in the active buffer, creates the stream there and puts
// the cursor back where it stood. The caller closes the stream with CloseBlobStream.
TOrvStream* TOrvDataSet::OpenBlobStream(int32_t fieldNo, TBlobStreamMode mode) {
  TOrvCursor& cursor = CheckedHandle(10108);
  if (mode != bmRead && State() != dsEdit && State() != dsInsert)
    throw EOrvException(10111, DataTexts::SNotEditing);
  TRecordBuffer buffer = ActiveRecordBufferForState();
  TCurrentBufferSwap swap(cursor, buffer);
  // Without a buffer there is no bookmark to take a record from, so the stream is created with the
  // flags of an insert and the cursor does not move.
  if (!buffer) return cursor.InternalCreateBlobStream(true, false, fieldNo, OpenModeOf(mode), false);
  void* position = cursor.SavePosition();
  TOrvStream* stream = nullptr;
  try {
    // The cursor may stand on another record than the one the dataset shows, so the record ID
    // comes from the bookmark kept inside the buffer. The first and last flags are cleared because
    // they described the old position.
    cursor.CurrentRecordID = TOrvPageItemID::Load(buffer + cursor.GetBookmarkOffset());
    cursor.FirstPosition = false;
    cursor.LastPosition = false;
    stream = cursor.InternalCreateBlobStream(State() == dsInsert, State() == dsEdit, fieldNo,
                                             OpenModeOf(mode), State() == dsBrowse);
  } catch (...) {
    // The saved position is restored and freed on the failing path too; otherwise it would leak
    // and the cursor would stay on the BLOB's record.
    cursor.RestorePosition(position);
    cursor.FreePosition(position);
    throw;
  }
  cursor.RestorePosition(position);
  cursor.FreePosition(position);
  return stream;
}

std::unique_ptr<TStream> TOrvDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode) {
  // A read-only dataset refuses here, before OpenBlobStream would test for the edit or insert
  // state.
  if (mode != bmRead && FReadOnly) throw EOrvException(10107, "Dataset is in read only mode");
  auto stream = std::make_unique<TOrvBLOBStream>(field, mode);
  if (!stream->HasStream() && !FIsRefreshing) {
    // The record could not be read (another program deleted it): show what the table holds now.
    FIsRefreshing = true;
    // FIsRefreshing stops a second refresh if this one leads back into this method. It must be
    // cleared on failure as well, or later unreadable records would no longer trigger a refresh.
    // The stream created above is returned either way and is not opened again.
    try {
      Refresh();
    } catch (...) {
      FIsRefreshing = false;
      throw;
    }
    FIsRefreshing = false;
  }
  return stream;
}

void TOrvDataSet::CloseBlob(TField* field) { CloseBlobStream(field->FieldNo() - 1); }

void TOrvDataSet::CloseBlobStream(int32_t fieldNo) {
  TOrvCursor& cursor = CheckedHandle(10108);
  // Closing works on the same active buffer as opening, so the cursor finds the field in the
  // record the stream was opened for.
  TCurrentBufferSwap swap(cursor, ActiveRecordBufferForState());
  cursor.InternalCloseBLOB(fieldNo);
}

// ---- Field values for the SQL engine ----

int32_t TOrvDataSet::VisibleFieldNo(int32_t fieldNo, bool directAccess) const {
  // FHandle is used unchecked: the callers have already passed CheckedHandle.
  TOrvFieldDefs& visible = FHandle->GetVisibleFieldDefs();
  if (!directAccess) return fieldNo;
  // With directAccess the number counts the table's own fields, so the visible field that refers
  // to it is searched for. If the visible fields refer to table fields 2 and 0, table field 0
  // gives 1, and table field 1 raises the error because the projection does not show it.
  for (int32_t i = 0; i < visible.GetCount(); ++i)
    if (visible.GetDef(i)->GetFieldNoReference() == fieldNo) return i;
  throw EOrvException(10317, "Invalid field number - FieldNo = %d, FieldCount = %d",
                      {fieldNo, visible.GetCount()});
}

// Reads plain fields through the cursor and BLOB fields whole through a stream. The swap here
// outlasts the one inside OpenBlobStream, so the active buffer is still in place while the stream
// is read.
void TOrvDataSet::GetFieldValue(TOrvVariant& value, int32_t fieldNo, bool directAccess) {
  TOrvCursor& cursor = CheckedHandle(10315);
  TCurrentBufferSwap swap(cursor, ActiveRecordBufferForState());
  const TOrvBaseFieldType type = BaseTypeOf(cursor, fieldNo, directAccess);
  if (!IsBLOBBaseType(type)) {
    cursor.GetFieldValue(value, fieldNo, directAccess);
    return;
  }
  const int32_t visibleNo = VisibleFieldNo(fieldNo, directAccess);
  // Clearing first gives the value its type, and this is what the caller receives when there is no
  // stream or the BLOB is empty.
  value.Clear(type);
  TOrvStream* stream = OpenBlobStream(visibleNo, bmRead);
  if (!stream) return;
  // Set only once a stream exists; from here the BLOB is closed on return and on an exception
  // alike.
  TScopeGuard closeStream([&] { CloseBlobStream(visibleNo); });
  const int64_t size = stream->GetSize();
  if (size > 0) {
    std::string bytes(static_cast<size_t>(size), '\0');
    stream->SetPosition(0);
    stream->ReadBuffer(bytes.data(), static_cast<int32_t>(size));
    value.SetData(bytes.data(), static_cast<int32_t>(size), type, true);
  }
}

void TOrvDataSet::SetFieldValue(TOrvVariant& value, int32_t fieldNo, bool directAccess) {
  TOrvCursor& cursor = CheckedHandle(10316);
  TCurrentBufferSwap swap(cursor, ActiveRecordBufferForState());
  const TOrvBaseFieldType type = BaseTypeOf(cursor, fieldNo, directAccess);
  // A null goes through the cursor even for a BLOB field, so the stream path below handles real
  // contents only.
  if (!IsBLOBBaseType(type) || value.IsNull()) {
    cursor.SetFieldValue(value, fieldNo, directAccess, nullptr);
    return;
  }
  // A text goes in as its characters alone, without the zero that ends it in the value; a wide
  // CLOB takes them as UTF-16, the other BLOB kinds as ANSI text.
  std::string bytes;
  if (value.IsStringDataType() || value.IsWideStringDataType()) {
    if (type == bftWideClob) {
      const std::u16string text = value.GetAsWideString();
      // The size is counted in bytes: a text of 3 UTF-16 units is stored as 6.
      bytes.assign(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    } else {
      const AnsiString text = value.GetAsAnsiString();
      bytes.assign(reinterpret_cast<const char*>(text.data()), text.size());
    }
  } else {
    bytes.assign(static_cast<const char*>(value.GetPData()),
                 static_cast<size_t>(value.GetDataSize()));
  }
  const int32_t visibleNo = VisibleFieldNo(fieldNo, directAccess);
  // bmWrite makes this raise error 10111 unless the dataset is editing or inserting. The bytes are
  // complete by now, so a conversion that throws leaves the BLOB untouched.
  TOrvStream* stream = OpenBlobStream(visibleNo, bmWrite);
  if (!stream) return;
  TScopeGuard closeStream([&] { CloseBlobStream(visibleNo); });
  // The old contents are cut off first; otherwise 4 bytes written over 10 would leave the last 6
  // old ones behind.
  stream->SetSize(int64_t{0});
  stream->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  // Marked explicitly, so an empty text, which writes no bytes, still counts as a change.
  stream->SetModified(true);
}

void TOrvDataSet::CopyFieldValue(int32_t srcFieldNo, bool directAccess, int32_t destFieldNo,
                                 TOrvDataSet* destDataSet) {
  TOrvCursor& source = CheckedHandle(10500);
  if (!destDataSet) throw EOrvException(10503, NilPointer);
  TOrvCursor& dest = destDataSet->CheckedHandle(10504);
  // Both cursors need their active record in place during the copy. If source and destination are
  // the same dataset, the second swap saves the buffer set by the first, and the reverse order of
  // destruction brings back the original.
  TCurrentBufferSwap sourceSwap(source, ActiveRecordBufferForState());
  TCurrentBufferSwap destSwap(dest, destDataSet->ActiveRecordBufferForState());
  source.CopyFieldValue(srcFieldNo, directAccess, destFieldNo, dest);
}

// ---- Searches and the SQL engine's hooks ----

bool TOrvDataSet::LocateRecord(const std::string& keyFields, const TVariant& keyValues,
                               TLocateOptions options, bool) {
  if (!FHandle) throw EOrvException(10271, "Cannot perform LOCATE on a closed dataset");
  TOrvCursor& cursor = *FHandle;
  CheckBrowseMode();
  CursorPosChanged();
  TRecordBuffer buffer = TempBuffer();
  // The dataset is in the dsFilter state only for the search; both ways out restore the saved
  // state, or the dataset would stay in it after a failed search.
  const TDataSetState saved = SetTempState(dsFilter);
  bool found = false;
  try {
    cursor.SetCurrentRecordBuffer(buffer);
    std::vector<TVariant> keys;
    // A single value becomes a list of one key. The cursor is also told whether an array was
    // given, since an array of one element would otherwise look the same.
    if (keyValues.IsArray()) {
      keys = keyValues.Items();
    } else {
      keys.push_back(keyValues);
    }
    found = cursor.Locate(keyFields, keys, keyValues.IsArray(),
                          (options & loCaseInsensitive) != 0, (options & loPartialKey) != 0);
  } catch (...) {
    RestoreState(saved);
    throw;
  }
  RestoreState(saved);
  return found;
}

void TOrvDataSet::SetSQLFilter(TOrvBaseExpression* filterExpr, void* parentQueryAO,
                               TOrvCursor* parentCursor) {
  CheckedHandle(10300).SetSQLFilter(filterExpr, parentQueryAO, parentCursor);
}

void TOrvDataSet::ApplyProjection(const std::vector<std::string>& fieldNamesList,
                                  const std::vector<std::string>& aliasList,
                                  bool autoincAsInteger) {
  TOrvCursor& cursor = CheckedHandle(10320);
  // The dataset lends its own cursor to itself across the close and the open, so neither frees it.
  std::unique_ptr<TOrvCursor> lent = std::move(FOwnedHandle);
  // When the dataset owns no handle, lent is empty and the cursor already in use serves directly.
  TOrvCursor* const lentCursor = lent ? lent.get() : &cursor;
  FExternalHandle = lentCursor;
  // Runs on success and on failure: it ends the projection setting and returns ownership to the
  // dataset, without which the cursor would be destroyed with lent.
  auto giveBack = [&] {
    lentCursor->SetSettingProjection(false);
    FExternalHandle = nullptr;
    if (lent) FOwnedHandle = std::move(lent);
  };
  try {
    lentCursor->ApplyProjection(fieldNamesList, aliasList);
    // The types change before the reopening, so Open already meets plain integers.
    if (autoincAsInteger) ShowAutoincAsInteger(lentCursor->GetVisibleFieldDefs());
    lentCursor->SetSettingProjection(true);
    Close();
    Open();
    if (FDatabase) lentCursor->SetSession(FDatabase->GetHandle());
  } catch (...) {
    // Tries to leave the dataset open again, with the projection setting off before Open. An error
    // in this second attempt is swallowed, and the rethrow below reports the first one.
    try {
      Close();
      lentCursor->SetSettingProjection(false);
      Open();
    } catch (...) {
      // The projection's failure is the one to report.
    }
    giveBack();
    throw;
  }
  giveBack();
}

}  // namespace orv
