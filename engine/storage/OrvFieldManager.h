// The field manager of a table, and the record buffer it describes.
//
// A record buffer (memory or disk form, OrvFieldDefs.h) starts with the null bitmap: bit
// (FieldNo mod 8) of byte (FieldNo div 8) set means the field is NULL. In the memory form a BLOB,
// CLOB or wide CLOB field holds the 6-byte id of the stored BLOB followed by a 32-bit handle of
// its cached value (a handle into the BLOB manager's table, never a pointer); the disk form keeps
// only the id.
//
// The field manager owns the table's field definitions, loads and saves them with the table's
// metadata, converts records between the two forms, compares them, fills default values into a
// new record and keeps one autoinc counter per field with each session's last value. It has no
// lock: callers hold the table data's lock around counter changes and conversions.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvPageItemID.h"

namespace orv {

class TOrvBaseSession;
class TOrvTableData;

// The bytes of a BLOB field in a memory record: the stored BLOB's id, then the cache handle.
constexpr int32_t BLOBCacheHandleOffset = TOrvPageItemID::StoredSize;

// Whether an autoinc counter read from a file can be the field's: a counter starts at the
// field's initial value and only rises, and one at the largest value the field can give out (the
// column's range, or a lower AutoincMaxValue) would refuse every insert. A cycled counter and one
// that counts down are taken as they are.
bool AutoincCounterCanBeRight(const TOrvFieldDef& field, int64_t counter);

class TOrvBaseFieldManager {
public:
  explicit TOrvBaseFieldManager(TOrvTableData* tableData) : FTableData(tableData) {}
  virtual ~TOrvBaseFieldManager() = default;
  TOrvBaseFieldManager(const TOrvBaseFieldManager&) = delete;
  TOrvBaseFieldManager& operator=(const TOrvBaseFieldManager&) = delete;

  TOrvFieldDefs& GetFieldDefs() { return FFieldDefs; }
  const TOrvFieldDefs& GetFieldDefs() const { return FFieldDefs; }
  TOrvTableData* GetTableData() const { return FTableData; }

  // Reads the field definitions, then recalculates the offsets and initialises the counters.
  void LoadMetadata(TStream& stream);
  void SaveMetadata(TStream& stream) const;
  void RecalcFieldOffsets() { FFieldDefs.RecalcFieldOffsets(); }
  // One counter per field: an autoinc field's starts at its initial value, every other at 0.
  void InitLastAutoIncValues();

  // The autoinc block of the table's most-updated state: the counter count (32-bit), then the
  // counters (64-bit each), little-endian, at buffer + offset; offset advances past it. The block
  // must lie within bufferSize bytes, and the count read must equal the number of fields; else
  // 20321 "Invalid autoinc block" (nothing changes).
  int32_t GetMostUpdatedSize() const;
  void LoadMostUpdated(const void* buffer, int32_t bufferSize, int32_t& offset);
  void SaveMostUpdated(void* buffer, int32_t bufferSize, int32_t& offset) const;

  // Converts between the two forms. Target bytes that hold no copied byte are zero, so a BLOB
  // field's cache handle comes back 0 in a memory record.
  void DiskRecordBufferToMemRecordBuffer(const void* diskRecordBuffer,
                                         void* memRecordBuffer) const;
  void MemRecordBufferToDiskRecordBuffer(const void* memRecordBuffer,
                                         void* diskRecordBuffer) const;
  // True when two memory records have the same null bitmap and the same DiskDataSize bytes of
  // every field (a BLOB field by its id only).
  bool CompareRecordBuffers(const void* recordBuffer1, const void* recordBuffer2) const;
  // True when a field is of a BLOB type; the first such field must have a block size above 0,
  // else 10421 "BLOB block size should be > 0 for field %s".
  bool BlobFieldsPresent() const;

  // Advances the field's counter by its increment (1 when the increment is 0) and answers it.
  // Past a non-zero maximum: cycled, the counter becomes the minimum; otherwise 20160 "Autoinc
  // max value exceeded for field '%s'", the counter keeping the value beyond the bound. A value
  // that does not fit the 64-bit range or the column's type also raises 20160 and leaves the
  // counter alone. 30402 / 30403 "Field #%d not found" for a field number outside the
  // definitions or the counters.
  virtual int64_t CalcNextAutoincValue(int32_t fieldNo);
  // For every field but the BLOB types whose default is not NULL: the default (a constant, or
  // the default expression evaluated anew) cast to the field's base type, written over the field
  // (20056 "Buffer size exceeded" when it does not fit the field), and the field made non-NULL.
  // An expression that yields NULL leaves the field as it was.
  virtual void ApplyDefaultValuesToRecordBuffer(TOrvBaseSession& session, void* recordBuffer);
  // For every autoinc field: a NULL one takes the next value (GetNextAutoinc); one holding a
  // value moves the counter up to it (UpdateLastAutoinc). Values are read sign-extended for the
  // signed types and zero-extended for the unsigned ones.
  virtual void ApplyAutoincsToRecordBuffer(TOrvBaseSession& session, void* recordBuffer);
  // CalcNextAutoincValue, recorded in the session as the field's last value.
  virtual int64_t GetNextAutoinc(TOrvBaseSession& session, int32_t fieldNo);
  // The session's last value of the field; without one, 30012 "No SequenceLastValue in session
  // for sequence '%s'. Call GetNextVal first" in a multi-user session, else the field's counter
  // (0 for a field that is not autoinc).
  virtual int64_t GetLastAutoinc(TOrvBaseSession& session, int32_t fieldNo);
  // An inserted value above the counter (signed comparison) becomes the counter and the
  // session's last value; otherwise nothing changes.
  void UpdateLastAutoinc(TOrvBaseSession& session, int32_t fieldNo, int64_t insertedValue);

  const std::vector<int64_t>& GetLastAutoIncValues() const { return FLastAutoIncValues; }
  // The field's counter (30402 / 30403 as above); a counter below value is moved up to it, so
  // that values given out elsewhere are not given again. The session's last value is untouched.
  int64_t GetAutoincCounter(int32_t fieldNo) const;
  void ContinueAutoincCounter(int32_t fieldNo, int64_t value);
  // Sets a counter read from a file against the highest key the table's records hold (none: no
  // record holds one): a counter that cannot be right (AutoincCounterCanBeRight) starts again
  // from that key, or from the initial value when that is higher or there is no key; any other
  // counter below the key is raised to it.
  void MendAutoincCounter(int32_t fieldNo, std::optional<int64_t> highestKey);
  // The value an autoinc field holds in a memory record, read as ApplyAutoincsToRecordBuffer
  // reads it (30402 / 30403 as above).
  int64_t GetAutoincValue(int32_t fieldNo, const void* recordBuffer) const;

private:
  // Copies the null bitmap and each field's disk bytes between the two forms along the record
  // layout's runs; the target's bytes outside them are zero-filled.
  void ConvertRecordBuffer(const void* source, void* dest, bool toMemory) const;
  void CheckFieldNo(int32_t fieldNo) const;
  void RecordLastValue(TOrvBaseSession& session, int32_t fieldNo, int64_t value) const;

  TOrvFieldDefs FFieldDefs;
  TOrvTableData* FTableData;
  // One counter per field in definition order: the last value given out or seen.
  std::vector<int64_t> FLastAutoIncValues;
};

// Copies one field of a memory record into a data-set field buffer, widened to the form the data
// set expects (SHORTINT and BYTE to 16 bits, the AUTOINC kinds of one and two bytes to 32 bits,
// each with its sign or without, CARDINAL to 64 bits, SINGLE and EXTENDED to a double; BYTES and
// VARBYTES as exactly their size's bytes, without the memory form's spare last byte); BLOB and
// memo fields copy nothing. False when the field is NULL; a nil buffer only
// tests for NULL. 10000 "Invalid field number - FieldNo = %d, FieldCount = %d" for a field number
// outside the definitions, 10003 "Nil pointer occured" for a nil record buffer, 10002 "Error
// getting field data - FieldNo = %d, MemoryOffset = %d, MemoryDataSize = %d" for an extended value
// that has no double.
bool GetFieldDataFromBuffer(int32_t fieldNo, const TOrvFieldDefs& fieldDefs, void* buffer,
                            const void* recordBuffer);
// Stores a data-set field buffer (the field's MemoryDataSize bytes, or the wider form above) into
// a memory record, narrowed back to the field's form. A nil buffer, or an empty text (first
// character 0), makes the field NULL. 10004 for a field number outside the definitions, with the
// text of 10000; 30051 for a double beyond the SINGLE range.
void SetFieldDataToBuffer(int32_t fieldNo, const TOrvFieldDefs& fieldDefs, const void* buffer,
                          void* recordBuffer);
// Two buffers are compared byte for byte by CompareBuffers (OrvProtection.h).

}  // namespace orv
