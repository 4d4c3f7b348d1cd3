// The local cursor's copy of one field of its current record into the current record of another
// cursor. A value goes across as it is when both fields hold it alike (the same type and size, or
// a stored BLOB into a field of the same BLOB kind and storage, still compressed); otherwise it
// goes through a
// typed value, a BLOB, CLOB or wide CLOB read whole through a stream as its text or bytes and
// written whole through one.
#include <cstring>
#include <string>

#include "engine/storage/OrvLocalBLOBStream.h"
#include "engine/components/OrvLocalCursor.h"
#include "engine/file/OrvDiskTableData.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvTypes.h"
#include "engine/foundations/OrvVariant.h"
#include "engine/storage/OrvTableData.h"
#include "platform/os/ScopeGuard.h"

namespace orv {

namespace {

// A BLOB value as a typed value: a wide CLOB's bytes are UTF-16 text, a CLOB's and a BLOB's are
// taken as ANSI text.
void BlobBytesToValue(const std::string& bytes, TOrvBaseFieldType blobType, TOrvVariant& value) {
  if (blobType == bftWideClob) {
    std::u16string text(bytes.size() / 2, u'\0');
    if (!text.empty()) std::memcpy(text.data(), bytes.data(), text.size() * 2);
    value.Clear(bftWideVarchar);
    value.SetAsWideString(text);
  } else {
    value.Clear(bftVarchar);
    value.SetAsAnsiString(AnsiString(bytes));
  }
}

// The bytes a BLOB field of blobType holds for a typed value.
std::string ValueToBlobBytes(const TOrvVariant& value, TOrvBaseFieldType blobType) {
  if (blobType == bftWideClob) {
    const std::u16string text = value.GetAsWideString();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  }
  return value.GetAsAnsiString().bytes();
}

// A text field's value runs to the field's size; it is cut to its text, so that it fits every
// field its text fits.
void TextOnly(TOrvVariant& value) {
  const TOrvBaseFieldType type = value.GetDataType();
  if (IsWideStringBaseType(type)) {
    const std::u16string text = value.GetAsWideString();
    value.Clear(type);
    value.SetAsWideString(text);
  } else if (IsStringBaseType(type)) {
    const AnsiString text = value.GetAsAnsiString();
    value.Clear(type);
    value.SetAsAnsiString(text);
  }
}

}  // namespace

void TOrvLocalCursor::CopyFieldValue(int32_t srcFieldNo, bool directAccess, int32_t destFieldNo,
                                     TOrvCursor& destCursor) {
  const TOrvFieldDefs& sources = directAccess ? FFieldDefs : FVisibleFieldDefs;
  if (srcFieldNo < 0 || srcFieldNo >= sources.GetCount()) {
    throw EOrvException(10501, "Invalid field number - FieldNo = %d, FieldCount = %d",
                        {srcFieldNo, sources.GetCount()});
  }
  const TOrvFieldDefs& destinations = destCursor.GetVisibleFieldDefs();
  if (destFieldNo < 0 || destFieldNo >= destinations.GetCount()) {
    throw EOrvException(10502, "Invalid field number - FieldNo = %d, FieldCount = %d",
                        {destFieldNo, destinations.GetCount()});
  }
  const int32_t srcTableFieldNo =
      directAccess ? srcFieldNo : FVisibleFieldDefs.GetDef(srcFieldNo)->GetFieldNoReference();
  const int32_t destTableFieldNo = destinations.GetDef(destFieldNo)->GetFieldNoReference();
  const TOrvFieldDef& source = *FFieldDefs.GetDef(srcTableFieldNo);
  const TOrvFieldDef& dest = *destCursor.GetFieldDefs().GetDef(destTableFieldNo);
  uint8_t* destRecord = destCursor.GetCurrentRecordBuffer();

  if (GetNullFlag(srcTableFieldNo, FCurrentRecordBuffer)) {
    SetNullFlag(true, destTableFieldNo, destRecord);
    return;
  }
  const TOrvBaseFieldType type = source.GetBaseFieldType();
  const TOrvBaseFieldType destType = dest.GetBaseFieldType();
  if (type == destType && !IsBLOBBaseType(type) &&
      source.GetMemoryDataSize() == dest.GetMemoryDataSize()) {
    SetNullFlag(false, destTableFieldNo, destRecord);
    std::memcpy(destRecord + dest.GetMemoryOffset(), FCurrentRecordBuffer + source.GetMemoryOffset(),
                source.GetMemoryDataSize());
    return;
  }
  auto* destLocal = dynamic_cast<TOrvLocalCursor*>(&destCursor);
  // A stored BLOB's bytes mean the same only in a field of the same kind (a CLOB's bytes are not
  // UTF-16 text) that reads them the same way: the compression and the block size come from the
  // field, not with the bytes.
  const bool sameBLOBStorage = IsBLOBBaseType(type) && type == destType &&
                               source.GetBLOBCompressionAlgorithm() ==
                                   dest.GetBLOBCompressionAlgorithm() &&
                               source.GetBLOBCompressionMode() == dest.GetBLOBCompressionMode() &&
                               source.GetBLOBBlockSize() == dest.GetBLOBBlockSize();
  if (sameBLOBStorage && destLocal) {
    // The stored BLOB goes across as it is, still compressed.
    TOrvTableData& sourceTable = Table();
    TOrvPartialTemporaryBLOBDescriptor descriptor;
    void* blobData = nullptr;
    sourceTable.GetDirectBlobData(*this, srcTableFieldNo, FCurrentRecordBuffer, descriptor,
                                  blobData);
    TScopeGuard freeData(
        [&] { sourceTable.FreeDirectBlobData(*this, srcTableFieldNo, FCurrentRecordBuffer, descriptor, blobData); });
    destLocal->Table().SetDirectBlobData(destCursor, destTableFieldNo, destRecord, descriptor, blobData);
    return;
  }
  TOrvVariant value;
  if (IsBLOBBaseType(type)) {
    BlobBytesToValue(ReadBlobBytes(srcTableFieldNo), type, value);
  } else {
    GetFieldValue(value, srcTableFieldNo, true);
    TextOnly(value);
  }
  if (IsBLOBBaseType(destType) && destLocal) {
    destLocal->WriteBlobBytes(destTableFieldNo, ValueToBlobBytes(value, destType));
  } else {
    destCursor.SetFieldValue(value, destFieldNo, false);
  }
}

std::string TOrvLocalCursor::ReadBlobBytes(int32_t physicalFieldNo) {
  TOrvTableData& tableData = Table();
  TOrvTableDataLock lock(tableData);
  std::unique_ptr<TOrvStream> made =
      tableData.InternalCreateBlobStream(*this, false, physicalFieldNo, bomRead);
  auto* local = dynamic_cast<TOrvLocalBLOBStream*>(made.get());
  if (!local) throw EOrvException(10113, "Nil pointer occured");
  std::unique_ptr<TOrvLocalBLOBStream> stream(local);
  made.release();
  std::string bytes(static_cast<size_t>(stream->GetSize()), '\0');
  stream->Seek(int64_t{0}, TSeekOrigin::soBeginning);
  if (!bytes.empty() &&
      stream->Read(bytes.data(), static_cast<int32_t>(bytes.size())) != static_cast<int32_t>(bytes.size())) {
    throw EOrvException(20513, "BLOB value of field '%s' cannot be read whole",
                        {FFieldDefs.GetDef(physicalFieldNo)->GetName()});
  }
  // Closed as any reading stream: what it cached of a file's value is not kept with the record.
  CloseBlobStream(std::move(stream), false);
  return bytes;
}

void TOrvLocalCursor::WriteBlobBytes(int32_t physicalFieldNo, const std::string& bytes) {
  TOrvTableData& tableData = Table();
  TOrvTableDataLock lock(tableData);
  std::unique_ptr<TOrvStream> stream =
      tableData.InternalCreateBlobStream(*this, false, physicalFieldNo, bomWrite);
  if (!stream) throw EOrvException(10113, "Nil pointer occured");
  stream->SetSize(int64_t{0});
  if (!bytes.empty()) stream->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  stream->SetModified(true);
  tableData.WriteBLOBFieldToRecordBuffer(*this, physicalFieldNo, *stream);
}

}  // namespace orv
