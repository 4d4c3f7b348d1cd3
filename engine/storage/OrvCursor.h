// TOrvCursor: one open view of one table, through which a data set or an internal table of the
// SQL engine reads and writes records. The storage engine knows a cursor only through what this
// class holds: its session, its current record and position, its record buffers and their sizes,
// the active index, the range, the filters, the record bitmap and the field definitions. The
// database components implement the cursor (opening, navigation, editing); the operations here are
// the ones every cursor shares: field access on record buffers, saved positions, projection, and
// range and filter state.
//
// Record buffers are in memory form (OrvFieldManager.h) and come from the engine memory manager.
// A cursor is used by one thread at a time; shared table state is guarded by the table data.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundations/OrvCompression.h"
#include "engine/foundations/OrvSecurity.h"
#include "engine/storage/OrvBLOBOpenMode.h"
#include "engine/storage/OrvConstraintDefs.h"
#include "engine/storage/OrvCountedWalk.h"
#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvIndexDefs.h"
#include "engine/storage/OrvPageItemID.h"
#include "engine/storage/OrvRecordManager.h"
#include "engine/storage/OrvScanConditions.h"
#include "platform/os/Variant.h"

namespace orv {

class TOrvBaseSession;
class TOrvBaseExpression;
class TOrvIndexPosition;
class TOrvRecordBitmap;
class TOrvStream;
class TOrvTableData;
class TOrvVariant;
enum TOrvLockType : uint8_t;

// The record filter of a data set: whether the record in recordBuffer is accepted.
using TOrvFilterRecordFunc = bool (*)(const void* recordBuffer, void* dataset);

class TOrvCursor {
public:
  TOrvCursor();
  virtual ~TOrvCursor();
  TOrvCursor(const TOrvCursor&) = delete;
  TOrvCursor& operator=(const TOrvCursor&) = delete;

  using TNames = std::vector<std::string>;

  // --- The operations the implementing class gives (abstract here: EAbstractError) ---
  // Table-level work on the table named by TableName; each leaves the cursor closed.
  virtual void CreateTable(TOrvFieldDefs& fieldDefs, TOrvIndexDefs& indexDefs,
                           TOrvConstraintDefs& constraintDefs);
  virtual void DeleteTable();
  virtual void EmptyTable();
  virtual void RenameTable(const std::string& newTableName);
  // Copies the table's definitions and lays out the record buffer.
  virtual void InternalInitFieldDefs();
  // Opens the table named by TableName, or a table data the caller already holds (the storage
  // engine's own cursors).
  virtual void OpenTableByFieldDefs(TOrvFieldDefs& fieldDefs, TOrvIndexDefs& indexDefs,
                                    TOrvConstraintDefs& constraintDefs);
  virtual void OpenTable(TOrvTableData& tableData);
  virtual void CloseTable();
  // Enter and leave the table data's lock.
  virtual void LockTableData();
  virtual void UnlockTableData();
  // A table lock of the cursor's session on a table of a database file, granted within tryCount
  // attempts delay ms apart, and its release; tables of other databases answer True.
  virtual bool LockTable(TOrvLockType lockType, int32_t tryCount, int32_t delay,
                         bool allowXIRWAfterSIRW);
  virtual bool UnlockTable(TOrvLockType lockType, bool ignoreIfNoLock);

  // Renames the field named fieldName (case-insensitive) to newFieldName, cut to 255 characters.
  // 30345 "Field '%s' not found" when there is none; 30346 "Cannot rename field '%s'. Field '%s'
  // already exists" when a field has the new name. The implementing class extends it.
  virtual void RenameField(const std::string& fieldName, const std::string& newFieldName);
  virtual TOrvIndexDefs& GetIndexDefs() { return FIndexDefs; }
  virtual void AddIndex(TOrvIndexDef& indexDef);
  virtual void DeleteIndex(const std::string& name);
  virtual void DeleteAllIndexes();
  // The name of an index over the fields (a new temporary one when none fits).
  virtual std::string FindOrCreateIndex(const TNames& fieldNamesList, const TNames& ascDescList,
                                        const TNames& caseSensitivityList, bool& isCreated);
  virtual bool IndexExists(const TNames& fieldNamesList, const TNames& ascDescList,
                           const TNames& caseSensitivityList);
  // Copies one field of the current record into the current record of destCursor.
  virtual void CopyFieldValue(int32_t srcFieldNo, bool directAccess, int32_t destFieldNo,
                              TOrvCursor& destCursor);
  // Fills a new record (defaults when insertMode) in recordBuffer.
  virtual void InternalInitRecord(void* recordBuffer, bool insertMode);
  // Gives back a block of AllocateRecordBuffer and sets buffer to nil.
  virtual void FreeRecordBuffer(uint8_t*& buffer);

  // Navigation in the cursor's order; record numbers are 1-based, -1 for none.
  virtual int64_t GetRecordCount();
  virtual TOrvGetRecordResult GetRecordBuffer(TOrvGetRecordMode getRecordMode);
  virtual void SetRecNo(int64_t value);
  virtual int64_t GetRecNo();
  // -1, 0 or 1: the order of two records in the cursor's order.
  virtual int32_t CompareRecordsOrder(const TOrvPageItemID& recordID1,
                                      const TOrvPageItemID& recordID2);
  virtual void InternalFirst();
  virtual void InternalLast();

  // Record operations: they leave their outcome in ErrorCode (0 success, -1 .. -13) and
  // ErrorMessage rather than raise for it.
  virtual void InternalInsert();
  virtual void InternalEdit();
  virtual void InternalCancel(bool toInsert);
  virtual void InternalPost(bool toInsert);
  virtual void InternalDelete();
  virtual bool IsRecordLocked();

  // A stream over a BLOB field (visible number) of the current record, kept in the cursor's list
  // until the field's BLOB is closed; nil when the record cannot be read.
  virtual TOrvStream* InternalCreateBlobStream(bool toInsert, bool toEdit, int32_t fieldNo,
                                               TOrvBLOBOpenMode openMode,
                                               bool canDoGetRecordBuffer);
  virtual void InternalCloseBLOB(int32_t fieldNo);
  virtual void ClearBLOBStreams(bool writeOnly);
  virtual int64_t LastAutoincValue(int32_t fieldNo);
  // The autoinc counter of a table field (by table field number), and its continuation from a
  // higher value, written as a record write is (the same write lock in multi-user mode).
  virtual int64_t GetAutoincCounter(int32_t fieldNo);
  virtual void ContinueAutoincCounter(int32_t fieldNo, int64_t value);
  // Whether the current record passes the table's constraints; raises nothing for a violation.
  virtual bool CheckConstraints(bool toInsert);

  // Restricted views and searches.
  // One record per run of equal keys over the fields, through an index found or made for them.
  virtual void ApplyDistinct(const TNames& fieldNamesList, const TNames& ascDescList,
                             const TNames& caseSensitivityList);
  // A filter over the fields (replacing the one before), and none.
  virtual void ActivateFilters(const std::string& filterText, bool caseInsensitive,
                               bool partialKey);
  virtual void DeactivateFilters();
  // The first record of the view, in its order, whose fields (";"-separated) equal the key values
  // (an array of them when keyValuesIsArray); the cursor stands on it, else stays where it was.
  virtual bool Locate(const std::string& keyFields, const std::vector<TVariant>& keyValues,
                      bool keyValuesIsArray, bool caseInsensitive, bool partialKey);
  // The same for one comparison of a field with a value.
  virtual bool IsAnyRecordMatchCondition(const std::string& fieldName, TOrvDataOperator op,
                                         const TOrvVariant& value);
  // The first record of the view whose active index key compares with the key buffer as
  // searchCondition says; the cursor stands on it without reading it, else stays where it was.
  virtual bool FindKey(TOrvSearchCondition searchCondition);
  // Outside a transaction, the page changes of the writes between Begin and End are applied
  // together at the end, or thrown away by Cancel.
  virtual void BeginBatchUpdate();
  virtual void EndBatchUpdate();
  virtual void CancelBatchUpdate();

  // Data-set field buffers of visible field fieldNo (10005 / 10006 "Invalid field number -
  // FieldNo = %d, FieldCount = %d" beyond the visible fields); see GetFieldDataFromBuffer.
  bool GetFieldData(int32_t fieldNo, void* buffer, const void* recordBuffer) const;
  void SetFieldData(int32_t fieldNo, const void* buffer, void* recordBuffer) const;
  // Zero-fills every string field past its text (a NULL one entirely), so that equal strings have
  // equal bytes.
  void ClearStringFieldsGarbage(void* recordBuffer) const;
  // A field of the current record: a table field number with directAccess (20191 beyond), else a
  // visible one (10317). A NULL field gives a NULL value, otherwise a copy of the field's bytes.
  void GetFieldValue(TOrvVariant& value, int32_t fieldNo, bool directAccess) const;
  // Writes value into a field of recordBuffer (the current record buffer when nil); 20192 / 20193
  // for the field number. A NULL value only sets the null flag. Otherwise value is cast to the
  // field's type (the caller's value changes) and its bytes copied (20056 beyond the field).
  void SetFieldValue(TOrvVariant& value, int32_t fieldNo, bool directAccess,
                     void* recordBuffer = nullptr);

  // A zero-filled record buffer of RecordBufferSize bytes.
  uint8_t* AllocateRecordBuffer() const;
  // A key buffer of KeyBufferSize bytes, not zero-filled; InternalInitKeyBuffer zero-fills one and
  // initialises it as a record.
  uint8_t* AllocateKeyRecordBuffer() const;
  void InternalInitKeyBuffer(void* recordBuffer);

  // An 8-byte block holding FirstPosition, LastPosition and CurrentRecordID, to restore the
  // position after a search moved the cursor.
  void* SavePosition() const;
  void RestorePosition(const void* pos);
  void FreePosition(void* pos) const;

  // Clears the record bitmap, when there is one, so that it is rebuilt before its next use.
  void DisableRecordBitmap();
  // VisibleFieldDefs become copies of the named table fields in order, named by their aliases
  // where given (a taken alias gets "_1", "_2", ...). 10321 for lists of other lengths, 10322 for
  // no fields, 10323 "Cannot find field %s" (the visible fields are then partly rebuilt).
  void ApplyProjection(const std::vector<std::string>& fieldNamesList,
                       const std::vector<std::string>& aliasList);

  // While set, InternalInitFieldDefs keeps the visible fields a projection made.
  bool GetSettingProjection() const { return FSettingProjection; }
  void SetSettingProjection(bool value) { FSettingProjection = value; }
  bool IsIndexApplied() const { return FIndexID != -1; }
  bool IsDistinctApplied() const { return FDistinctFieldCount > 0; }
  bool IsFilterApplied() const {
    return FFilterExpression || FSQLFilterExpression || FilterRecord;
  }
  bool IsRangeApplied() const { return FRangeStartBuffer || FRangeEndBuffer; }
  // A filter, range or DISTINCT: records are then counted and numbered through the bitmap.
  bool IsViewRestricted() const {
    return IsFilterApplied() || IsRangeApplied() || IsDistinctApplied();
  }
  // The range bounds are record buffers of the caller's, nil for an open side; neither call frees
  // them.
  void ApplyRange(uint8_t* startBuffer, uint8_t* endBuffer, int32_t startKeyFieldCount,
                  int32_t endKeyFieldCount, bool startExclusive, bool endExclusive);
  void ResetRange();
  // Keeps the filter of an SQL statement (not owned) and, when there is one, binds it to this
  // cursor, the parent query's operator and the parent cursor.
  void SetSQLFilter(TOrvBaseExpression* filterExpr, void* parentQueryAO, TOrvCursor* parentCursor);

  const std::string& GetTableName() const { return FTableName; }
  void SetTableName(const std::string& value) { FTableName = value; }
  const std::string& GetIndexName() const { return FIndexName; }
  // Also sets IndexID: the object id of the index of that name (case-insensitive), -1 for none.
  void SetIndexName(const std::string& value);
  int32_t GetIndexID() const { return FIndexID; }
  void SetIndexID(int32_t value) { FIndexID = value; }
  TOrvBaseSession* GetSession() const { return FSession; }
  void SetSession(TOrvBaseSession* value) { FSession = value; }
  // The session's id; -2 (the engine's own) without a session.
  int32_t GetSessionID() const;
  bool GetIsOpen() const { return FIsOpen; }
  bool GetPhysicalOrder() const { return FPhysicalOrder; }
  void SetPhysicalOrder(bool value) { FPhysicalOrder = value; }
  bool GetTemporary() const { return FTemporary; }
  void SetTemporary(bool value) { FTemporary = value; }
  // The table refuses changes through this cursor.
  bool GetReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value) { FReadOnly = value; }
  bool GetExclusive() const { return FExclusive; }
  void SetExclusive(bool value) { FExclusive = value; }
  // The cursor holds its table's lock taken at open (multi-user disk tables).
  bool GetTableLockedByCursor() const { return FTableLockedByCursor; }
  void SetTableLockedByCursor(bool value) { FTableLockedByCursor = value; }
  bool GetBatchUpdate() const { return FBatchUpdate; }
  void SetBatchUpdate(bool value) { FBatchUpdate = value; }
  TOrvIndexPosition* GetCurrentRecordPositionInIndex() const {
    return FCurrentRecordPositionInIndex.get();
  }
  void SetCurrentRecordPositionInIndex(std::unique_ptr<TOrvIndexPosition> value);
  uint8_t* GetCurrentRecordBuffer() const { return FCurrentRecordBuffer; }
  void SetCurrentRecordBuffer(uint8_t* value) { FCurrentRecordBuffer = value; }
  uint8_t* GetEditRecordBuffer() const { return FEditRecordBuffer; }
  void SetEditRecordBuffer(uint8_t* value) { FEditRecordBuffer = value; }
  uint8_t* GetDistinctRecordBuffer() const { return FDistinctRecordBuffer; }
  void SetDistinctRecordBuffer(uint8_t* value) { FDistinctRecordBuffer = value; }
  const TOrvPassword& GetPassword() const { return FPassword; }
  void SetPassword(const TOrvPassword& value) { FPassword = value; }
  TOrvConstraintDefs& GetConstraintDefs() { return FConstraintDefs; }
  const TOrvCompression& GetBLOBCompression() const { return FBLOBCompression; }
  void SetBLOBCompression(const TOrvCompression& value) { FBLOBCompression = value; }
  TOrvFieldDefs& GetFieldDefs() { return FFieldDefs; }
  const TOrvFieldDefs& GetFieldDefs() const { return FFieldDefs; }
  TOrvFieldDefs& GetVisibleFieldDefs() { return FVisibleFieldDefs; }
  TOrvRecordBitmap* GetRecordBitmap() const { return FRecordBitmap; }
  void SetRecordBitmap(TOrvRecordBitmap* value) { FRecordBitmap = value; }
  TOrvIndexPositionCache& GetIndexPositionCache() { return FIndexPositionCache; }
  // The walk of the cursor's reads in its order, counted by a table data that checks it.
  TOrvCountedWalk& GetCountedWalk() { return FCountedWalk; }
  bool GetDisableTempFiles() const { return FDisableTempFiles; }
  void SetDisableTempFiles(bool value) { FDisableTempFiles = value; }
  int32_t GetRecordBufferSize() const { return FRecordBufferSize; }
  void SetRecordBufferSize(int32_t value) { FRecordBufferSize = value; }
  int32_t GetRecordSize() const { return FRecordSize; }
  void SetRecordSize(int32_t value) { FRecordSize = value; }
  int32_t GetKeyBufferSize() const { return FKeyBufferSize; }
  // The key searched for by FindKey (a record buffer) and the leading index columns it fills.
  uint8_t* GetKeyBuffer() const { return FKeyBuffer; }
  int32_t GetKeyFieldCount() const { return FKeyFieldCount; }
  // The data set's key buffer (not owned) and the columns it fills.
  void SetKeyBuffer(uint8_t* value, int32_t keyFieldCount) {
    FKeyBuffer = value;
    FKeyFieldCount = keyFieldCount;
  }
  void SetKeyBufferSize(int32_t value) { FKeyBufferSize = value; }
  int32_t GetFieldValuesOffset() const { return FFieldValuesOffset; }
  void SetFieldValuesOffset(int32_t value) { FFieldValuesOffset = value; }
  TOrvBaseExpression* GetFilterExpression() const { return FFilterExpression; }
  void SetFilterExpression(TOrvBaseExpression* value) { FFilterExpression = value; }
  TOrvBaseExpression* GetSQLFilterExpression() const { return FSQLFilterExpression; }
  uint8_t* GetRangeStartBuffer() const { return FRangeStartBuffer; }
  uint8_t* GetRangeEndBuffer() const { return FRangeEndBuffer; }
  bool GetRangeStartExclusive() const { return FRangeStartExclusive; }
  bool GetRangeEndExclusive() const { return FRangeEndExclusive; }
  int32_t GetRangeStartKeyFieldCount() const { return FRangeStartKeyFieldCount; }
  int32_t GetRangeEndKeyFieldCount() const { return FRangeEndKeyFieldCount; }
  int32_t GetDistinctFieldCount() const { return FDistinctFieldCount; }
  void SetDistinctFieldCount(int32_t value) { FDistinctFieldCount = value; }
  int32_t GetBookmarkOffset() const { return FBookmarkOffset; }
  int32_t GetCalculatedFieldsOffset() const { return FCalculatedFieldsOffset; }
  int32_t GetKeyOffset() const { return FKeyOffset; }
  // The outcome of the last record operation.
  int32_t GetErrorCode() const { return FErrorCode; }
  const std::string& GetErrorMessage() const { return FErrorMessage; }
  bool GetInMemory() const { return FInMemory; }
  void SetInMemory(bool value) { FInMemory = value; }
  bool GetIsDesignMode() const { return FIsDesignMode; }
  void SetIsDesignMode(bool value) { FIsDesignMode = value; }
  bool GetIsRepairing() const { return FIsRepairing; }
  void SetIsRepairing(bool value) { FIsRepairing = value; }
  bool GetInBatchUpdate() const { return FBatchUpdate; }

  TOrvPageItemID CurrentRecordID;  // the current record
  int32_t CurrentIndexID = -1;     // the index of the current position
  bool FirstPosition = false;      // before the first record
  bool LastPosition = false;       // after the last record
  TOrvFilterRecordFunc FilterRecord = nullptr;
  void* Dataset = nullptr;         // the data set that owns the cursor

protected:
  // Resolves a field number to a table field: with directAccess a table field number (badCode
  // beyond), else a visible one mapped by FieldNoReference (visibleCode beyond).
  const TOrvFieldDef& FieldOf(int32_t fieldNo, bool directAccess, int32_t directCode,
                              int32_t visibleCode) const;

  bool FSettingProjection = false;
  std::string FTableName;
  std::string FIndexName;
  int32_t FIndexID = -1;  // -1: physical order
  bool FReadOnly = false;
  bool FExclusive = false;
  bool FInMemory = false;
  bool FTemporary = false;  // a temporary table: no defaults are applied
  TOrvBaseSession* FSession = nullptr;
  bool FIsOpen = false;
  bool FPhysicalOrder = false;
  std::unique_ptr<TOrvIndexPosition> FCurrentRecordPositionInIndex;
  uint8_t* FCurrentRecordBuffer = nullptr;   // owned by the implementing class
  uint8_t* FDistinctRecordBuffer = nullptr;  // owned by the implementing class
  uint8_t* FEditRecordBuffer = nullptr;      // owned by the implementing class
  TOrvPassword FPassword;
  TOrvConstraintDefs FConstraintDefs;
  TOrvCompression FBLOBCompression;  // for new BLOB values
  TOrvFieldDefs FFieldDefs;
  TOrvFieldDefs FVisibleFieldDefs;  // each entry's FieldNoReference: the table field shown
  TOrvIndexDefs FIndexDefs;
  TOrvRecordBitmap* FRecordBitmap = nullptr;  // owned by the implementing class; may be absent
  TOrvIndexPositionCache FIndexPositionCache;
  TOrvCountedWalk FCountedWalk;
  bool FTableLockedByCursor = false;
  bool FBatchUpdate = false;
  bool FDisableTempFiles = false;
  bool FIsRepairing = false;
  int32_t FErrorCode = 0;
  std::string FErrorMessage;
  bool FIsDesignMode = false;
  int32_t FRecordBufferSize = 0;
  int32_t FRecordSize = 0;
  int32_t FKeyBufferSize = 0;
  int32_t FKeyOffset = 0;
  int32_t FKeyFieldCount = 0;
  int32_t FFieldValuesOffset = 0;
  int32_t FCalculatedFieldsOffset = 0;
  int32_t FBookmarkOffset = 0;
  TOrvBaseExpression* FFilterExpression = nullptr;     // not owned
  TOrvBaseExpression* FSQLFilterExpression = nullptr;  // not owned
  uint8_t* FKeyBuffer = nullptr;
  uint8_t* FRangeStartBuffer = nullptr;  // nil: unbounded
  uint8_t* FRangeEndBuffer = nullptr;
  bool FRangeStartExclusive = false;
  bool FRangeEndExclusive = false;
  int32_t FRangeStartKeyFieldCount = 0;
  int32_t FRangeEndKeyFieldCount = 0;
  int32_t FDistinctFieldCount = 0;  // 0: no DISTINCT
};

}  // namespace orv
