/*
 * Holds what is known about a table's indexes: copies definitions, reads and writes their stored
 * form, builds columns from name lists and picks the index that serves a request. Loading and
 * saving walk the same values in the same order, so a change to one needs the same change in the
 * other. AssignByNames gives its columns a short key prefix, which KeepWholeTexts may widen.
 * CutsTextWithin judges that prefix against the field, and FindIndex passes over the indexes it
 * reports.
 */
#include "engine/storage/OrvIndexDefs.h"

#include <algorithm>

#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvBTreePage.h"
#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvNames.h"
#include "engine/storage/OrvStoredForm.h"
#include "platform/os/Exception.h"

namespace orv {

void CheckListLengths(size_t length1, size_t length2, int32_t code) {
  if (length1 != length2) {
    throw EOrvException(code, "Error - different list lengths. L1 = %d, L2 = %d",
                        {static_cast<int64_t>(length1), static_cast<int64_t>(length2)});
  }
}

void TOrvIndexDef::Assign(const TOrvMetaObjectDef& source) {
  TOrvMetaObjectDef::Assign(source);
  const auto* index = dynamic_cast<const TOrvIndexDef*>(&source);
  // A source that is not an index definition gives only its base part; for self-assignment nothing
  // is left to copy.
  if (!index || index == this) return;
  FIndexType = index->FIndexType;
  FUnique = index->FUnique;
  FPrimary = index->FPrimary;
  FRootPageNo = index->FRootPageNo;
  FTemporary = index->FTemporary;
  FSessionID = index->FSessionID;
  FTableState = index->FTableState;
  FNeedRebuild = index->FNeedRebuild;
  SetColumnCount(index->GetColumnCount());
  // Copies column values into this definition's own objects, so the two definitions never share a
  // column.
  for (int32_t i = 0; i < GetColumnCount(); ++i) *FColumns[i] = *index->FColumns[i];
}

void TOrvIndexDef::LoadFromStream(TStream& stream) {
  TOrvMetaObjectDef::LoadFromStream(stream);
  // The stream holds none of these, so a definition object that is loaded again must not keep the
  // values of its earlier use.
  FTemporary = false;
  FSessionID = -1;
  FTableState = 0;

  // Taken before the read, so the error reports where the value begins and not where the stream
  // stands after it.
  const int64_t position = stream.GetPosition();
  const auto indexType = ReadStored<uint8_t>(stream, 10349);
  if (indexType > itAnotherOne) RaiseInvalidStoredValue(10349, position, indexType);
  FIndexType = static_cast<TOrvIndexType>(indexType);
  FUnique = ReadStoredBoolean(stream, 10350);
  FPrimary = ReadStoredBoolean(stream, 10351);
  FColumns.clear();
  const int32_t count = ReadStoredCount(stream, 10352);
  FRootPageNo = ReadStored<int32_t>(stream, 10353);
  for (int32_t i = 0; i < count; ++i) {
    const auto& column = FColumns.emplace_back(std::make_unique<TOrvIndexColumn>());
    column->FieldName = ReadShortName(stream, 10358, 10359);
    column->Descending = ReadStoredBoolean(stream, 10360);
    column->CaseInsensitive = ReadStoredBoolean(stream, 10361);
    const int64_t sizePosition = stream.GetPosition();
    column->MaxIndexedSize = ReadStored<int32_t>(stream, 20168);
    if (column->MaxIndexedSize < 0) {
      RaiseInvalidStoredValue(20168, sizePosition, column->MaxIndexedSize);
    }
  }
}

void TOrvIndexDef::SaveToStream(TStream& stream) const {
  TOrvMetaObjectDef::SaveToStream(stream);
  WriteStored<uint8_t>(stream, FIndexType, 10344);
  WriteStoredBoolean(stream, FUnique, 10345);
  WriteStoredBoolean(stream, FPrimary, 10346);
  WriteStored<int32_t>(stream, GetColumnCount(), 10347);
  WriteStored<int32_t>(stream, FRootPageNo, 10348);
  for (const auto& column : FColumns) {
    WriteShortName(stream, column->FieldName, 10354, 10355);
    WriteStoredBoolean(stream, column->Descending, 10356);
    WriteStoredBoolean(stream, column->CaseInsensitive, 10357);
    WriteStored<int32_t>(stream, column->MaxIndexedSize, 20169);
  }
}

void TOrvIndexDef::AssignByNames(const std::vector<std::string>& fieldNames,
                                 const std::vector<std::string>& ascDescList,
                                 const std::vector<std::string>& caseSensitivityList) {
  // Both lengths are checked before the columns are touched, so refused lists leave the definition
  // as it was.
  CheckListLengths(fieldNames.size(), ascDescList.size(), 10278);
  CheckListLengths(fieldNames.size(), caseSensitivityList.size(), 10279);
  SetColumnCount(static_cast<int32_t>(fieldNames.size()));
  for (size_t i = 0; i < fieldNames.size(); ++i) {
    TOrvIndexColumn& column = *FColumns[i];
    column.FieldName = fieldNames[i];
    // Anything but the exact word gives the default: "desc" or an empty entry makes an ascending
    // column.
    column.Descending = ascDescList[i] == "DESC";
    column.CaseInsensitive = caseSensitivityList[i] == "NO_CASE";
    column.MaxIndexedSize = NamedColumnMaxIndexedSize;
  }
}

namespace {

// The bytes of a text field's longest value, without its terminator; 0 for other types.
int32_t LongestTextBytes(const TOrvFieldDef& field) {
  const TOrvBaseFieldType type = field.GetBaseFieldType();
  if (!IsStringBaseType(type)) return 0;
  // A wide text ends in a two-byte terminator, any other in one byte: a memory size of 22 leaves
  // 20 bytes for a wide field and 21 for a narrow one.
  return field.GetMemoryDataSize() - (IsWideStringBaseType(type) ? 2 : 1);
}

}  // namespace

bool TOrvIndexDef::CutsTextWithin(int32_t columnCount, const TOrvFieldDefs& fieldDefs) const {
  // The smaller count bounds the loop, so a caller may ask for more columns than the index has.
  for (int32_t i = 0; i < std::min(columnCount, GetColumnCount()); ++i) {
    const TOrvIndexColumn& column = *FColumns[i];
    const TOrvFieldDef* field = fieldDefs.GetFieldDefByName(column.FieldName);
    // A prefix as long as the longest value cuts nothing: with a prefix of 20, a text of 20 bytes
    // is whole and one of 30 is cut. A column whose field is not found does not count as cut.
    if (field && column.MaxIndexedSize < LongestTextBytes(*field)) return true;
  }
  return false;
}

void TOrvIndexDef::KeepWholeTexts(const TOrvFieldDefs& fieldDefs, int32_t pageDataSize) {
  // A key of whole values: each column's marker and memory value. An inner page must hold four
  // entries (key and page number) behind its header, as a new index requires.
  int64_t keySize = 0;
  // This pass only measures. No column is widened until all fields are found and the whole key
  // fits, so the definition never ends up half changed.
  for (const auto& column : FColumns) {
    const TOrvFieldDef* field = fieldDefs.GetFieldDefByName(column->FieldName);
    if (!field) return;
    // Columns of 4 and 51 bytes add 5 + 52 = 57. The sum is 64 bits wide so that large fields
    // cannot overflow it.
    keySize += int64_t{field->GetMemoryDataSize()} + 1;
  }
  if ((keySize + TOrvBTreePage::InnerReferenceSize) * 4 >
      int64_t{pageDataSize} - TOrvBTreePage::HeaderSize)
    return;
  for (const auto& column : FColumns) {
    // The first pass returned if a field was missing, so the lookup can be dereferenced here.
    const TOrvFieldDef& field = *fieldDefs.GetFieldDefByName(column->FieldName);
    // The memory size includes the terminator, so it is at least the longest text and
    // CutsTextWithin no longer reports the column. A prefix that is already longer stays.
    if (IsStringBaseType(field.GetBaseFieldType()))
      column->MaxIndexedSize = std::max(column->MaxIndexedSize, field.GetMemoryDataSize());
  }
}

void TOrvIndexDef::SetColumnCount(int32_t value) {
  if (value < 0) throw ERangeError();
  while (GetColumnCount() > value) FColumns.pop_back();
  while (GetColumnCount() < value) FColumns.push_back(std::make_unique<TOrvIndexColumn>());
}

TOrvIndexColumn* TOrvIndexDef::GetIndexColumn(int32_t index) const {
  if (index < 0 || index >= GetColumnCount()) throw ERangeError();
  // The definition keeps ownership. Even a const definition hands out a column that can be
  // changed, which TOrvBaseIndexManager::RenameField relies on.
  return FColumns[index].get();
}

TOrvIndexDef* TOrvIndexDefs::InternalAddCreated() { return AddNew<TOrvIndexDef>(); }

void TOrvIndexDefs::LoadFromStream(TStream& stream) {
  const int32_t count = LoadCount(stream, 10159);
  for (int32_t i = 0; i < count; ++i) AddCreated()->LoadFromStream(stream);
}

void TOrvIndexDefs::SaveToStream(TStream& stream) const {
  int32_t permanent = 0;
  // The count must equal the number of definitions written below, because loading reads exactly
  // that many: three indexes, one of them temporary, store 2.
  for (int32_t i = 0; i < GetCount(); ++i) permanent += !GetIndexDef(i)->GetTemporary();
  WriteStored<int32_t>(stream, permanent, 10343);
  for (int32_t i = 0; i < GetCount(); ++i) {
    if (!GetIndexDef(i)->GetTemporary()) GetIndexDef(i)->SaveToStream(stream);
  }
}

int32_t TOrvIndexDefs::FindIndex(const std::vector<std::string>* fieldNames,
                                 const std::vector<std::string>* ascDescList,
                                 const std::vector<std::string>* caseSensitivityList,
                                 int32_t sessionID, const TOrvFieldDefs& fieldDefs) const {
  if (!fieldNames) throw EOrvException(10389, "Nil pointer occured");
  if (!ascDescList) throw EOrvException(10390, "Nil pointer occured");
  if (!caseSensitivityList) throw EOrvException(10391, "Nil pointer occured");
  CheckListLengths(fieldNames->size(), ascDescList->size(), 10276);
  CheckListLengths(fieldNames->size(), caseSensitivityList->size(), 10277);

  // An empty request is served by the first index that is not another session's temporary one.
  const auto requested = static_cast<int32_t>(fieldNames->size());
  auto serves = [&](const TOrvIndexColumn& column, int32_t i) {
    if (!SameAsciiText(column.FieldName, (*fieldNames)[i])) return false;
    const std::string& order = (*ascDescList)[i];
    if ((order == "ASC" && column.Descending) || (order == "DESC" && !column.Descending)) {
      return false;
    }
    const std::string& caseRule = (*caseSensitivityList)[i];
    if (caseRule == "NO_CASE") return column.CaseInsensitive;
    // Case matters only to text, so a case-insensitive column still serves "CASE" for an integer
    // field, and also for a name that fieldDefs does not hold.
    if (caseRule == "CASE" && column.CaseInsensitive) {
      const TOrvFieldDef* field = fieldDefs.GetFieldDefByName((*fieldNames)[i]);
      return !(field && IsStringBaseType(field->GetBaseFieldType()));
    }
    return true;
  };

  for (int32_t n = 0; n < GetCount(); ++n) {
    const TOrvIndexDef& index = *GetIndexDef(n);
    if (index.GetColumnCount() < requested) continue;
    if (index.GetTemporary() && index.GetSessionID() != sessionID) continue;
    // Keys that keep a text in part are not in the order of the whole values.
    if (index.CutsTextWithin(requested, fieldDefs)) continue;
    bool all = true;
    // Columns are compared by position from the first, so an index on (A, B) can serve A or A with
    // B, but not B alone.
    for (int32_t i = 0; i < requested && all; ++i) all = serves(*index.GetIndexColumn(i), i);
    if (all) return index.GetObjectID();
  }
  return -1;
}

}  // namespace orv
