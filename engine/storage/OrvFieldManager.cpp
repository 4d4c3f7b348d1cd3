/*
 * Turns table records from disk to memory form and back, compares them, fills defaults and autoinc
 * values into new ones, and moves single fields to and from data-set buffers. The manager's
 * methods share the field definitions and a vector of counters with one entry per field in the
 * same order. LoadMetadata has to come first, as it sets the offsets and resets the counters;
 * LoadMostUpdated then puts the stored counters over them. On an insert,
 * ApplyAutoincsToRecordBuffer draws a value through GetNextAutoinc, which advances the counter and
 * notes the value in the session. The free functions at the end need only definitions and a
 * record.
 */
#include "engine/storage/OrvFieldManager.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "engine/foundations/OrvBytes.h"
#include "engine/foundations/OrvContainers.h"
#include "engine/foundations/OrvConverts.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvMemory.h"
#include "engine/storage/OrvBaseSession.h"
#include "platform/os/Exception.h"

namespace orv {

namespace {

uint8_t* At(void* recordBuffer, int32_t offset) {
  return static_cast<uint8_t*>(recordBuffer) + offset;
}
const uint8_t* At(const void* recordBuffer, int32_t offset) {
  return static_cast<const uint8_t*>(recordBuffer) + offset;
}

// The smallest and largest values an autoinc column of the base type can hold.
std::pair<int64_t, int64_t> AutoincColumnRange(TOrvBaseFieldType baseType) {
  switch (baseType) {
    case bftSignedInt8:
      return {INT8_MIN, INT8_MAX};
    case bftSignedInt16:
      return {INT16_MIN, INT16_MAX};
    case bftSignedInt32:
      return {INT32_MIN, INT32_MAX};
    case bftUnsignedInt8:
      return {0, UINT8_MAX};
    case bftUnsignedInt16:
      return {0, UINT16_MAX};
    case bftUnsignedInt32:
      return {0, UINT32_MAX};
    // The counters are signed 64-bit numbers, so for a 64-bit column the range excludes nothing.
    default:
      return {INT64_MIN, INT64_MAX};
  }
}

bool FitsAutoincColumn(TOrvBaseFieldType baseType, int64_t value) {
  const auto [smallest, largest] = AutoincColumnRange(baseType);
  return value >= smallest && value <= largest;
}

// An integer field's value, sign-extended for the signed types and zero-extended for the others.
int64_t ReadIntegerField(TOrvBaseFieldType baseType, const uint8_t* field) {
  // The type decides the sign: the byte 0xFF reads as -1 for bftSignedInt8 and as 255 for
  // bftUnsignedInt8. UpdateLastAutoinc compares the result with a signed counter, so a wrong
  // extension would move or hold back the counter.
  switch (baseType) {
    case bftSignedInt8:
      return LoadValue<int8_t>(field);
    case bftSignedInt16:
      return LoadValue<int16_t>(field);
    case bftSignedInt32:
      return LoadValue<int32_t>(field);
    case bftSignedInt64:
      return LoadValue<int64_t>(field);
    case bftUnsignedInt8:
      return LoadValue<uint8_t>(field);
    case bftUnsignedInt16:
      return LoadValue<uint16_t>(field);
    case bftUnsignedInt32:
      return LoadValue<uint32_t>(field);
    default:
      throw EOrvException(30050, "Unknown DataType: '%s'", {BaseFieldTypeName(baseType)});
  }
}

[[noreturn]] void RaiseMaxValueExceeded(const TOrvFieldDef& field) {
  throw EOrvException(20160, "Autoinc max value exceeded for field '%s'", {field.GetName()});
}

[[noreturn]] void RaiseInvalidAutoincBlock() {
  throw EOrvException(20321, "Invalid autoinc block");
}

// The bytes from offset to the end of a buffer of bufferSize bytes; -1 for an offset outside it.
int64_t BytesAfter(int32_t bufferSize, int32_t offset) {
  // An offset equal to bufferSize is still inside and leaves 0 bytes. The -1 is below every size a
  // caller asks for, so one comparison rejects both a bad offset and a short block.
  return offset < 0 || offset > bufferSize ? -1 : int64_t{bufferSize} - offset;
}

}  // namespace

bool AutoincCounterCanBeRight(const TOrvFieldDef& field, int64_t counter) {
  // An increment of 0 counts as rising here, in line with CalcNextAutoincValue, which takes it as
  // 1.
  if (field.GetAutoincCycled() || field.GetAutoincIncrement() < 0) return true;
  int64_t largest = AutoincColumnRange(field.GetBaseFieldType()).second;
  if (field.GetAutoincMaxValue() != 0) largest = std::min(largest, field.GetAutoincMaxValue());
  // The upper bound is exclusive because the next value has to fit as well. For an unsigned 8-bit
  // column without a maximum of its own, 254 passes and 255 does not; with a maximum of 90, 89
  // passes and 90 does not.
  return counter >= field.GetAutoincInitialValue() && counter < largest;
}

void TOrvBaseFieldManager::LoadMetadata(TStream& stream) {
  FFieldDefs.LoadFromStream(stream);
  // Checked here once, so that the cursors copy the stored names without comparing them.
  FFieldDefs.CheckNamesUnique();
  RecalcFieldOffsets();
  // Has to follow the load, since the definitions give the number of counters and their initial
  // values. It discards counters loaded earlier, so an autoinc block is read after this call.
  InitLastAutoIncValues();
}

void TOrvBaseFieldManager::SaveMetadata(TStream& stream) const { FFieldDefs.SaveToStream(stream); }

void TOrvBaseFieldManager::InitLastAutoIncValues() {
  FLastAutoIncValues.assign(FFieldDefs.GetCount(), 0);
  for (int32_t i = 0; i < FFieldDefs.GetCount(); ++i) {
    const TOrvFieldDef& field = *FFieldDefs.GetDef(i);
    if (IsAutoincType(field.GetAdvancedFieldType())) {
      FLastAutoIncValues[i] = field.GetAutoincInitialValue();
    }
  }
}

// A table with 3 fields needs 4 + 8 * 3 = 28 bytes; fields that are not autoinc have a counter in
// the block too.
int32_t TOrvBaseFieldManager::GetMostUpdatedSize() const {
  return 4 + 8 * static_cast<int32_t>(FLastAutoIncValues.size());
}

void TOrvBaseFieldManager::LoadMostUpdated(const void* buffer, int32_t bufferSize,
                                           int32_t& offset) {
  const int64_t available = BytesAfter(bufferSize, offset);
  // The count may be read only once its own 4 bytes are known to lie in the buffer.
  if (!buffer || available < 4) RaiseInvalidAutoincBlock();
  const auto count = LoadValue<int32_t>(At(buffer, offset));
  // The size is worked out in 64 bits. Once it fits in available, the block ends within
  // bufferSize, so the 32-bit offsets below cannot overflow. Both checks come before the resize,
  // which is why a refused block leaves counters and offset alone.
  if (count != FFieldDefs.GetCount() || 4 + int64_t{count} * 8 > available) {
    RaiseInvalidAutoincBlock();
  }
  FLastAutoIncValues.resize(count);
  for (int32_t i = 0; i < count; ++i) {
    FLastAutoIncValues[i] = LoadValue<int64_t>(At(buffer, offset + 4 + 8 * i));
  }
  offset += 4 + 8 * count;
}

void TOrvBaseFieldManager::SaveMostUpdated(void* buffer, int32_t bufferSize,
                                           int32_t& offset) const {
  // GetMostUpdatedSize is at least 4, so the -1 for a bad offset fails here as well.
  if (!buffer || BytesAfter(bufferSize, offset) < GetMostUpdatedSize()) {
    RaiseInvalidAutoincBlock();
  }
  // The count written is that of the counters, while LoadMostUpdated compares it with the number
  // of definitions. After fields are added or removed, InitLastAutoIncValues has to run before a
  // save, or the block will not load again.
  const auto count = static_cast<int32_t>(FLastAutoIncValues.size());
  StoreValue(At(buffer, offset), count);
  for (int32_t i = 0; i < count; ++i) {
    StoreValue(At(buffer, offset + 4 + 8 * i), FLastAutoIncValues[i]);
  }
  offset += GetMostUpdatedSize();
}

void TOrvBaseFieldManager::DiskRecordBufferToMemRecordBuffer(const void* diskRecordBuffer,
                                                             void* memRecordBuffer) const {
  ConvertRecordBuffer(diskRecordBuffer, memRecordBuffer, true);
}

void TOrvBaseFieldManager::MemRecordBufferToDiskRecordBuffer(const void* memRecordBuffer,
                                                             void* diskRecordBuffer) const {
  ConvertRecordBuffer(memRecordBuffer, diskRecordBuffer, false);
}

void TOrvBaseFieldManager::ConvertRecordBuffer(const void* source, void* dest,
                                               bool toMemory) const {
  // A table without fields has records of no bytes, which may have no buffer at all.
  if (FFieldDefs.GetCount() == 0) return;
  const TOrvRecordLayout& layout = FFieldDefs.GetRecordLayout();
  // Only bytes that no run writes need clearing; a form the runs fill is written whole.
  if (toMemory && !layout.RunsFillMemoryForm)
    std::memset(dest, 0, layout.MemoryRecordBufferSize);
  // On the way to disk a BLOB's cache handle lies in no run and is dropped. The clearing has to
  // come before the copying, as it covers the whole target.
  if (!toMemory && !layout.RunsFillDiskForm) std::memset(dest, 0, layout.DiskRecordBufferSize);
  // A run is a stretch of bytes copied in one piece. After one bitmap byte, an integer and a BLOB,
  // the BLOB's id is at bytes 5 to 10 in both forms and its handle at 11 to 14 in memory only, so
  // the next field moves between disk offset 11 and memory offset 15. Source and target must not
  // overlap, because memcpy is used.
  for (const TOrvRecordLayout::TRun& run : layout.Runs) {
    std::memcpy(At(dest, toMemory ? run.MemoryOffset : run.DiskOffset),
                At(source, toMemory ? run.DiskOffset : run.MemoryOffset), run.Size);
  }
}

bool TOrvBaseFieldManager::CompareRecordBuffers(const void* recordBuffer1,
                                                const void* recordBuffer2) const {
  if (FFieldDefs.GetCount() == 0) return true;
  // Whole bytes are compared, including the bits past the last field: with 9 fields, 7 bits of the
  // second byte belong to none. They must be set alike in both records, normally to 0.
  if (std::memcmp(recordBuffer1, recordBuffer2, NullBitmapSize(FFieldDefs.GetCount())) != 0) {
    return false;
  }
  for (int32_t i = 0; i < FFieldDefs.GetCount(); ++i) {
    const TOrvFieldDef& field = *FFieldDefs.GetDef(i);
    // The offset is the memory one but the length the disk one, so the comparison stops before a
    // BLOB's cache handle. Bytes are compared for NULL fields and behind the end of a short text
    // too, so leftovers there make two records differ.
    if (std::memcmp(At(recordBuffer1, field.GetMemoryOffset()),
                    At(recordBuffer2, field.GetMemoryOffset()), field.GetDiskDataSize()) != 0) {
      return false;
    }
  }
  return true;
}

bool TOrvBaseFieldManager::BlobFieldsPresent() const {
  for (int32_t i = 0; i < FFieldDefs.GetCount(); ++i) {
    const TOrvFieldDef& field = *FFieldDefs.GetDef(i);
    if (!IsBLOBBaseType(field.GetBaseFieldType())) continue;
    if (field.GetBLOBBlockSize() <= 0) {
      throw EOrvException(10421, "BLOB block size should be > 0 for field %s", {field.GetName()});
    }
    return true;
  }
  return false;
}

// Works on the counter in place and returns its new value. With increment 5 and maximum 90, a
// counter of 80 gives 85, then 90; the next step reaches 91 or more, here 95, and either cycles to
// the minimum or raises.
int64_t TOrvBaseFieldManager::CalcNextAutoincValue(int32_t fieldNo) {
  CheckFieldNo(fieldNo);
  const TOrvFieldDef& field = *FFieldDefs.GetDef(fieldNo);
  int64_t& counter = FLastAutoIncValues[fieldNo];
  const int64_t increment = field.GetAutoincIncrement() == 0 ? 1 : field.GetAutoincIncrement();
  int64_t next;
  // Checked before any bound, as a wrapped sum would look like a small valid value. With a maximum
  // of INT64_MAX the test below can never be true, so this one ends the sequence.
  if (__builtin_add_overflow(counter, increment, &next)) RaiseMaxValueExceeded(field);
  if (field.GetAutoincMaxValue() != 0 && next > field.GetAutoincMaxValue()) {
    if (!field.GetAutoincCycled()) {
      // Stored before the raise, so a rising counter stays beyond the maximum and later calls are
      // refused too.
      counter = next;
      RaiseMaxValueExceeded(field);
    }
    next = field.GetAutoincMinValue();
  }
  // Comes after the cycling so that the minimum is checked against the column as well. An unsigned
  // 8-bit counter at 255 raises here for 256 and stays at 255.
  if (!FitsAutoincColumn(field.GetBaseFieldType(), next)) RaiseMaxValueExceeded(field);
  counter = next;
  return next;
}

// Writes over fields without looking at their NULL flags, so it belongs before the caller's own
// values are put into the record. The session is not used here.
void TOrvBaseFieldManager::ApplyDefaultValuesToRecordBuffer(TOrvBaseSession&, void* recordBuffer) {
  for (int32_t i = 0; i < FFieldDefs.GetCount(); ++i) {
    const TOrvFieldDef& field = *FFieldDefs.GetDef(i);
    // This test also guards the expression: one is evaluated only when the field's default value
    // is not NULL.
    if (IsBLOBBaseType(field.GetBaseFieldType()) || field.GetDefaultValue().IsNull()) continue;

    TOrvVariant constant;
    TOrvVariant* value = &constant;
    if (TOrvBaseExpression* expression = field.GetDefaultValueExpr()) {
      value = expression->GetValue(true);
      if (!value || value->IsNull()) continue;
    } else {
      constant.Assign(field.GetDefaultValue(), true);
    }
    // Both sources meet here. A constant was assigned to a local variant, so the cast does not
    // work on the definition itself, which is const.
    value->Cast(field.GetBaseFieldType());

    // The value goes into a zeroed copy of the field first, so that a value that does not fit
    // leaves the record as it was.
    std::vector<uint8_t> bytes(field.GetMemoryDataSize());
    if (!value->CopyDataToAddress(bytes.data(), field.GetMemoryDataSize())) continue;
    // The whole field is written, with zeros behind a shorter value. No bytes of an earlier value
    // remain for CompareRecordBuffers to find.
    std::memcpy(At(recordBuffer, field.GetMemoryOffset()), bytes.data(), bytes.size());
    SetNullFlag(false, i, recordBuffer);
  }
}

// Fields are handled in definition order. When a later field raises, the counters already advanced
// for earlier ones are not taken back, so their values are skipped.
void TOrvBaseFieldManager::ApplyAutoincsToRecordBuffer(TOrvBaseSession& session,
                                                       void* recordBuffer) {
  for (int32_t i = 0; i < FFieldDefs.GetCount(); ++i) {
    const TOrvFieldDef& field = *FFieldDefs.GetDef(i);
    if (!IsAutoincType(field.GetAdvancedFieldType())) continue;
    uint8_t* data = At(recordBuffer, field.GetMemoryOffset());
    if (GetNullFlag(i, recordBuffer)) {
      const int64_t value = GetNextAutoinc(session, i);
      // Copies the low bytes of the little-endian value: 300 is 0x012C and goes into a 2-byte
      // field as 2C 01. Nothing is lost, since CalcNextAutoincValue has checked the column's
      // range. The smaller of the two sizes keeps the copy from reading past value.
      std::memcpy(data, &value, std::min<int32_t>(field.GetMemoryDataSize(), sizeof value));
      SetNullFlag(false, i, recordBuffer);
    } else {
      UpdateLastAutoinc(session, i, ReadIntegerField(field.GetBaseFieldType(), data));
    }
  }
}

int64_t TOrvBaseFieldManager::GetNextAutoinc(TOrvBaseSession& session, int32_t fieldNo) {
  // When this raises, the session keeps the last value it had.
  const int64_t value = CalcNextAutoincValue(fieldNo);
  RecordLastValue(session, fieldNo, value);
  return value;
}

int64_t TOrvBaseFieldManager::GetLastAutoinc(TOrvBaseSession& session, int32_t fieldNo) {
  CheckFieldNo(fieldNo);
  const TOrvFieldDef& field = *FFieldDefs.GetDef(fieldNo);
  // The cast gives null both when the session has no object under this id and when the object is
  // of another kind; both go on to the fallbacks below.
  if (const auto* last = dynamic_cast<const TOrvSessionNamedObjectSequenceValue*>(
          session.GetObjectByID(field.GetObjectID()))) {
    return last->GetValue();
  }
  if (session.GetMultiUser()) {
    throw EOrvException(30012,
                        "No SequenceLastValue in session for sequence '%s'. Call GetNextVal first",
                        {field.GetName()});
  }
  // Before the first insert this is the initial value, although no record has received it.
  return IsAutoincType(field.GetAdvancedFieldType()) ? FLastAutoIncValues[fieldNo] : 0;
}

void TOrvBaseFieldManager::UpdateLastAutoinc(TOrvBaseSession& session, int32_t fieldNo,
                                             int64_t insertedValue) {
  CheckFieldNo(fieldNo);
  // With a counter of 10 and increment 1, an inserted 7 changes nothing, while 12 makes 13 the
  // next value. An equal value is not recorded in the session either.
  if (insertedValue <= FLastAutoIncValues[fieldNo]) return;
  FLastAutoIncValues[fieldNo] = insertedValue;
  RecordLastValue(session, fieldNo, insertedValue);
}

int64_t TOrvBaseFieldManager::GetAutoincCounter(int32_t fieldNo) const {
  CheckFieldNo(fieldNo);
  return FLastAutoIncValues[fieldNo];
}

void TOrvBaseFieldManager::ContinueAutoincCounter(int32_t fieldNo, int64_t value) {
  CheckFieldNo(fieldNo);
  FLastAutoIncValues[fieldNo] = std::max(FLastAutoIncValues[fieldNo], value);
}

int64_t TOrvBaseFieldManager::GetAutoincValue(int32_t fieldNo, const void* recordBuffer) const {
  CheckFieldNo(fieldNo);
  const TOrvFieldDef& field = *FFieldDefs.GetDef(fieldNo);
  return ReadIntegerField(field.GetBaseFieldType(), At(recordBuffer, field.GetMemoryOffset()));
}

void TOrvBaseFieldManager::MendAutoincCounter(int32_t fieldNo, std::optional<int64_t> highestKey) {
  CheckFieldNo(fieldNo);
  const TOrvFieldDef& field = *FFieldDefs.GetDef(fieldNo);
  int64_t& counter = FLastAutoIncValues[fieldNo];
  // A plausible counter is only ever raised: 12 with a highest key of 40 becomes 40, and 50 stays
  // 50.
  if (AutoincCounterCanBeRight(field, counter)) {
    if (highestKey) counter = std::max(counter, *highestKey);
    return;
  }
  // A counter of 255 in an unsigned 8-bit column, with initial value 0 and highest key 40, goes
  // back to 40, so the next value is 41 with increment 1. Without a key, INT64_MIN loses to the
  // initial value.
  counter = std::max(field.GetAutoincInitialValue(), highestKey.value_or(INT64_MIN));
}

void TOrvBaseFieldManager::CheckFieldNo(int32_t fieldNo) const {
  if (fieldNo < 0 || fieldNo >= FFieldDefs.GetCount()) {
    throw EOrvException(30402, "Field #%d not found", {fieldNo});
  }
  // Reached when definitions were added after the counters were set up. The separate code tells
  // this from a field number that does not exist.
  if (fieldNo >= static_cast<int32_t>(FLastAutoIncValues.size())) {
    throw EOrvException(30403, "Field #%d not found", {fieldNo});
  }
}

void TOrvBaseFieldManager::RecordLastValue(TOrvBaseSession& session, int32_t fieldNo,
                                           int64_t value) const {
  // The session takes ownership of the new object. GetLastAutoinc looks it up by the same object
  // id, so the field's id has to be set before values are drawn.
  session.SetObject(std::make_unique<TOrvSessionNamedObjectSequenceValue>(
      FFieldDefs.GetDef(fieldNo)->GetObjectID(), value));
}

namespace {

// Moves an integer from its memory form to its wider data-set form, or back.
template <typename Memory, typename DataSet>
void MoveInteger(bool toDataSet, const void* from, void* to) {
  // Widening keeps the value: -1 stays -1 from int8_t to int16_t, and 255 stays 255 from uint8_t.
  // On the way back the value must already lie in Memory's range, 0 to 255 for a BYTE.
  if (toDataSet) {
    StoreValue<DataSet>(to, static_cast<DataSet>(LoadValue<Memory>(from)));
  } else {
    StoreValue<Memory>(to, static_cast<Memory>(LoadValue<DataSet>(from)));
  }
}

// The integer kinds whose data-set form is wider than their memory form (a SHORTINT or BYTE is a
// 16-bit field there, the small AUTOINC kinds a 32-bit one, a CARDINAL a 64-bit one); False, with
// nothing moved, for the other kinds.
bool MoveWidenedInteger(TOrvAdvancedFieldType type, bool toDataSet, const void* from, void* to) {
  switch (type) {
    case aftShortint:
      MoveInteger<int8_t, int16_t>(toDataSet, from, to);
      return true;
    case aftByte:
      MoveInteger<uint8_t, uint16_t>(toDataSet, from, to);
      return true;
    case aftAutoIncShortint:
      MoveInteger<int8_t, int32_t>(toDataSet, from, to);
      return true;
    case aftAutoIncSmallint:
      MoveInteger<int16_t, int32_t>(toDataSet, from, to);
      return true;
    case aftAutoIncByte:
      MoveInteger<uint8_t, int32_t>(toDataSet, from, to);
      return true;
    case aftAutoIncWord:
      MoveInteger<uint16_t, int32_t>(toDataSet, from, to);
      return true;
    case aftCardinal:
      MoveInteger<uint32_t, int64_t>(toDataSet, from, to);
      return true;
    // An aftInteger, for one, is 4 bytes in both forms and is left to the callers' plain copy.
    default:
      return false;
  }
}

void CheckRecordArguments(int32_t fieldNo, const TOrvFieldDefs& fieldDefs, int32_t code) {
  if (fieldNo < 0 || fieldNo >= fieldDefs.GetCount()) {
    throw EOrvException(code, "Invalid field number - FieldNo = %d, FieldCount = %d",
                        {fieldNo, fieldDefs.GetCount()});
  }
}

}  // namespace

bool GetFieldDataFromBuffer(int32_t fieldNo, const TOrvFieldDefs& fieldDefs, void* buffer,
                            const void* recordBuffer) {
  CheckRecordArguments(fieldNo, fieldDefs, 10000);
  if (!recordBuffer) throw EOrvException(10003, "Nil pointer occured");
  // Tested before buffer is looked at, so a NULL field leaves the caller's buffer untouched.
  if (GetNullFlag(fieldNo, recordBuffer)) return false;
  const TOrvFieldDef& field = *fieldDefs.GetDef(fieldNo);
  const TOrvAdvancedFieldType type = field.GetAdvancedFieldType();
  // Relies on the BLOB and memo types standing together in the enumeration; a type placed between
  // aftBlob and aftWideMemo would be taken for one of them. The caller learns only that the field
  // is not NULL.
  if (!buffer || (type >= aftBlob && type <= aftWideMemo)) return true;

  const uint8_t* data = At(recordBuffer, field.GetMemoryOffset());
  if (MoveWidenedInteger(type, true, data, buffer)) return true;
  try {
    switch (type) {
      case aftSingle:
        StoreValue<double>(buffer, LoadValue<float>(data));
        break;
      case aftExtended:
        StoreValue<double>(buffer, ExtendedToDouble(data));
        break;
      case aftBytes:
      case aftVarBytes:
        // The data set holds exactly the field's bytes; the memory form's last byte is spare.
        std::memcpy(buffer, data, static_cast<size_t>(field.GetFieldSize()));
        break;
      default:
        std::memcpy(buffer, data, field.GetMemoryDataSize());
    }
  } catch (const EOrvException&) {
    // An error that already has an engine code passes unchanged; other exceptions become 10002
    // below.
    throw;
  } catch (const Exception&) {
    // An extended value the data set cannot take as a double (an infinity, a NaN, one too large).
    throw EOrvException(
        10002, "Error getting field data - FieldNo = %d, MemoryOffset = %d, MemoryDataSize = %d",
        {fieldNo, field.GetMemoryOffset(), field.GetMemoryDataSize()});
  }
  return true;
}

// Counterpart of GetFieldDataFromBuffer. The NULL flag is cleared only after the bytes are stored,
// so a conversion that raises leaves the flag as it was. recordBuffer must not be null.
void SetFieldDataToBuffer(int32_t fieldNo, const TOrvFieldDefs& fieldDefs, const void* buffer,
                          void* recordBuffer) {
  CheckRecordArguments(fieldNo, fieldDefs, 10004);
  const TOrvFieldDef& field = *fieldDefs.GetDef(fieldNo);
  const TOrvAdvancedFieldType type = field.GetAdvancedFieldType();
  // An empty text and NULL are therefore the same here: a field set to "" is reported as NULL by
  // GetFieldDataFromBuffer.
  const bool emptyText =
      buffer && (((type == aftChar || type == aftString || type == aftGuid) &&
                  LoadValue<char>(buffer) == 0) ||
                 ((type == aftWideChar || type == aftWideString) && LoadValue<char16_t>(buffer) == 0));
  if (!buffer || emptyText) {
    // Only the flag changes; the field's bytes stay and still count in CompareRecordBuffers.
    SetNullFlag(true, fieldNo, recordBuffer);
    return;
  }

  uint8_t* data = At(recordBuffer, field.GetMemoryOffset());
  if (MoveWidenedInteger(type, false, buffer, data)) {
    SetNullFlag(false, fieldNo, recordBuffer);
    return;
  }
  switch (type) {
    case aftSingle: {
      // The conversion checks the single's range.
      int32_t size = 0;
      // Adopt takes over the block that ConvertValue returns, so it is released when this case
      // ends.
      const TOrvMemoryBlock single =
          TOrvMemoryBlock::Adopt(ConvertValue(buffer, sizeof(double), bftDouble, size, bftSingle));
      std::memcpy(data, single.Get(), sizeof(float));
      break;
    }
    case aftExtended:
      DoubleToExtended(LoadValue<double>(buffer), data);
      break;
    case aftBytes:
    case aftVarBytes:
      std::memcpy(data, buffer, static_cast<size_t>(field.GetFieldSize()));
      // Clears the spare last byte, so that equal values leave equal bytes in the field.
      data[field.GetFieldSize()] = 0;
      break;
    default:
      // Copies the full memory size without stopping at a text's end, so buffer must be that
      // large: 6 bytes for an aftString of size 5. For a BLOB field it takes the id together with
      // the cache handle, although reading copies neither.
      std::memcpy(data, buffer, field.GetMemoryDataSize());
  }
  SetNullFlag(false, fieldNo, recordBuffer);
}

}  // namespace orv
