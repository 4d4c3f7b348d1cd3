// TOrvDataSet: the data-set framework's TDataSet over an engine cursor. It binds itself to a
// database component of a session (by DatabaseName), opens the cursor its descendant makes
// (CreateHandle), lays the framework's record buffers over the cursor's and moves field values
// between the framework's native forms and the engine's memory forms.
//
// A record buffer is the cursor's record buffer (null bitmap and fields, the 6-byte record id at
// the cursor's bookmark offset, a 1-byte bookmark flag) followed by the calculated area of
// CalcFieldsSize bytes at the cursor's calculated-fields offset; a bookmark is those 7 bytes.
// Six key buffers (search key, range start and end being entered, range start and end applied,
// the copy saved when a key edit began) exist while open; each is a record cut at the cursor's
// key offset followed by Modified (1 byte), Exclusive (1 byte) and FieldCount (int32, 0: all
// columns of the active index).
//
// Record operations raise EOrvEngineError from the cursor's result code and leave the dataset
// in its state with the user's values. A missing cursor or buffer raises EOrvException "Nil
// pointer occured" with a code of its own site; wrong states the framework's texts. The dataset
// owns its cursor, except one lent to it by a projection. It refuses Edit, Insert and Delete on
// a read-only dataset, cursor or database before any buffer changes (CanModify).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/components/OrvAdvFieldDefs.h"
#include "engine/components/OrvAdvIndexDefs.h"
#include "engine/storage/OrvConstraintDefs.h"
#include "engine/storage/OrvDataSetHandle.h"
#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvIndexDefs.h"
#include "platform/data/DataSet.h"
#include "platform/data/IndexDefs.h"

namespace orv {

class TOrvBaseExpression;
class TOrvBLOBStream;
class TOrvCursor;
class TOrvDatabase;
class TOrvSession;
class TOrvStream;
class TOrvVariant;

class TOrvDataSet : public TDataSet, public TOrvDataSetHandle {
public:
  // Usage flags that hold the database while set.
  static constexpr int DBFlagOpen = 0;         // the open cursor
  static constexpr int DBFlagTable = 3;        // create, delete, empty, rename
  static constexpr int DBFlagFieldDefs = 4;    // field definitions of a closed table
  static constexpr int DBFlagIndexes = 5;      // index definitions and index operations
  static constexpr int DBFlagRepair = 11;      // opening a table for repair

  // Number of key buffers and their roles.
  static constexpr int KeyBufferCount = 6;
  enum TKeyIndex : int { kiLookup, kiRangeStart, kiRangeEnd, kiCurRangeStart, kiCurRangeEnd, kiSave };

  explicit TOrvDataSet(TComponent* owner);
  // Cancels an edit, closes quietly and frees what it holds.
  ~TOrvDataSet() override;

  // "7.96 ", whatever was stored.
  static std::string CurrentVersion();

  // ---- Binding ----
  const std::string& GetDatabaseName() const { return FDatabaseName; }
  // Refused while open ("Cannot perform this operation on an open dataset") and while a database
  // is bound ("Cannot perform this operation on an open database"). InMemory is set only for the
  // name "MEMORY" written exactly so: the local session binds the built-in database only then.
  void SetDatabaseName(const std::string& value);
  const std::string& GetSessionName() const { return FSessionName; }
  void SetSessionName(const std::string& value);
  bool GetInMemory() const { return FInMemory; }
  // True also sets DatabaseName to "MEMORY".
  void SetInMemory(bool value);
  bool GetReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value);
  // The bound database; nil while no usage flag is set.
  TOrvDatabase* GetDatabase() const { return FDatabase; }
  // The database's session when bound, else the named session, else the default one.
  TOrvSession& FindDataSetSession() const;
  // Sets or clears a usage flag (0..15); the first one binds the database (opening it through
  // the session), the last one cleared releases it.
  virtual void SetDBFlag(int flag, bool value);
  bool GetDBFlag(int flag) const { return (FDBFlags >> flag) & 1U; }
  // The DatabaseName of every database of the dataset's session.
  void GetDatabaseNameList(std::vector<std::string>& list) const;
  // How the database closes its datasets: a query closes and unprepares.
  virtual void CloseDataSet() { Close(); }
  // Whether the database closes this dataset before the others (a query).
  virtual bool ClosesFirst() const { return false; }

  // ---- The cursor ----
  // The open cursor; nil while closed.
  TOrvCursor* Handle() const { return FHandle; }
  // The row test's view: the open cursor (20366 "Cursor is not open" while closed).
  TOrvCursor& GetHandle() override;
  bool IsDistinctApplied() const;

  // ---- Definitions ----
  TIndexDefs& IndexDefs() { return FIndexDefs; }
  TOrvAdvFieldDefs& AdvFieldDefs() { return FAdvFieldDefs; }
  TOrvAdvIndexDefs& AdvIndexDefs() { return FAdvIndexDefs; }
  TOrvAdvFieldDefs& RestructureFieldDefs() { return FRestructureFieldDefs; }
  TOrvAdvIndexDefs& RestructureIndexDefs() { return FRestructureIndexDefs; }
  TOrvFieldDefs& OrvFieldDefs() { return FOrvFieldDefs; }
  TOrvIndexDefs& OrvIndexDefs() { return FOrvIndexDefs; }
  TOrvConstraintDefs& OrvConstraintDefs() { return FOrvConstraintDefs; }

  // ---- Framework operations ----
  // Deactivating in dsEdit or dsInsert cancels first, so the cursor's locks go.
  void SetActive(bool value) override;
  bool GetFieldData(const TField* field, void* buffer) const override;
  void SetFieldData(TField* field, const void* buffer) override;
  int CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2) const override;
  bool BookmarkValid(const TBookmark& bookmark) const override;
  void SetRecNo(int value) override;
  std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode) override;
  // Writes a BLOB stream of the field into the record and frees the cursor's stream.
  void CloseBlob(TField* field);

  // ---- Filters (OrvDataSetFilters.cpp) ----
  // The filter text and OnFilterRecord are evaluated by the storage engine as it reads records
  // through the cursor, while the dataset is open and Filtered (installed at each open); RecordCount
  // and RecNo then count the visible records. On an open dataset the setters end an edit first
  // and move to the first record when Filtered (SetFiltered(False) refreshes instead). A filter
  // text that does not parse raises the expression's error and the dataset keeps the text,
  // options and filter it had. OnFilterRecord reads the tested record through the fields (state
  // dsFilter); its exception goes to the application's handler and the scan goes on. Refresh
  // asks the handler again for every record.
  void SetFiltered(bool value) override;
  void SetFilterText(const std::string& value) override;
  void SetFilterOptions(TFilterOptions value) override;
  void SetOnFilterRecord(TFilterRecordEvent value) override;
  void SetFilterData(const std::string& text, TFilterOptions options);
  // Installs the filter text (none when empty) and the record filter (when a handler is
  // assigned) in the cursor (10269 without one); DeactivateFilters removes both (10270).
  void ActivateFilters();
  void DeactivateFilters();

  // ---- The SQL engine's access ----
  // A field of the record of the current state as an engine value: a visible field number, or a
  // table field number with directAccess. BLOB fields are read whole through a stream.
  void GetFieldValue(TOrvVariant& value, int32_t fieldNo, bool directAccess);
  // Writes the value; a BLOB field is written whole through a stream (a text without its
  // terminating zero). The value is cast to the field's type.
  void SetFieldValue(TOrvVariant& value, int32_t fieldNo, bool directAccess);
  void CopyFieldValue(int32_t srcFieldNo, bool directAccess, int32_t destFieldNo,
                      TOrvDataSet* destDataSet);
  // The SQL statement's condition as the cursor's filter (not owned).
  void SetSQLFilter(TOrvBaseExpression* filterExpr, void* parentQueryAO, TOrvCursor* parentCursor);
  // The visible fields become the named table fields under the aliases (auto-increment ones as
  // plain integers with autoincAsInteger); the dataset reopens on the same cursor, so its fields
  // are the projected ones. When reopening fails, the dataset opens again without the
  // projection and the error passes on.
  void ApplyProjection(const std::vector<std::string>& fieldNamesList,
                       const std::vector<std::string>& aliasList, bool autoincAsInteger = false);

protected:
  // ---- Own virtual operations ----
  // A new cursor for the open; nil here (20001 "Error creating table handle"). A descendant that
  // lends a cursor instead answers nil and sets FExternalHandle.
  virtual std::unique_ptr<TOrvCursor> CreateHandle();
  // Called with the cursor the dataset is about to open on (its own or a lent one).
  virtual void InitHandle(TOrvCursor&) {}
  // Frees an owned cursor; a lent one is only dropped.
  virtual void DestroyHandle();
  // After each internal open (a table applies its master range).
  virtual void AfterInternalOpen() {}

  // ---- Framework hooks ----
  void OpenCursor(bool infoQuery) override;
  void CloseCursor() override;
  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() const override { return FHandle != nullptr; }
  void InternalInitFieldDefs() override;
  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer& buffer) override;
  void InternalInitRecord(TRecordBuffer buffer) override;
  void InitRecord(TRecordBuffer buffer) override;
  TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) override;
  void InternalFirst() override;
  void InternalLast() override;
  void InternalGotoBookmark(const uint8_t* bookmark) override;
  void InternalSetToRecord(TRecordBuffer buffer) override;
  void GetBookmarkData(TRecordBuffer buffer, uint8_t* data) const override;
  void SetBookmarkData(TRecordBuffer buffer, const uint8_t* data) override;
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) const override;
  void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) override;
  void InternalInsert() override;
  void InternalEdit() override;
  void InternalPost() override;
  void InternalCancel() override;
  void InternalDelete() override;
  int GetRecordCount() const override;
  int GetRecNo() const override;
  bool GetCanModify() const override;
  bool GetIsIndexField(const TField& field) const override;
  void ClearCalcFields(TRecordBuffer buffer) override;
  bool LocateRecord(const std::string& keyFields, const TVariant& keyValues,
                    TLocateOptions options, bool syncCursor) override;
  // Discards the record filter's answers, so that OnFilterRecord is asked again.
  void InternalRefresh() override;
  // FindFirst .. FindLast: the next or prior record (from the first or last with restart) that
  // passes the filters, installed for the search alone when the dataset is not Filtered.
  bool FindRecord(bool restart, bool goForward) override;

  // ---- Services for the descendants ----
  // Lets the cursor lay out its definitions and fills the dataset's copies from them: the engine
  // field definitions, FieldDefs, and the declared definitions with their restructure copy.
  void ReadFieldDefs(TOrvCursor& cursor);
  // The cursor, or EOrvException(code, "Nil pointer occured").
  TOrvCursor& CheckedHandle(int32_t code) const;
  // The record buffer fields read and write in the current state; nil when none.
  TRecordBuffer ActiveRecordBufferForState() const;
  // Reads the active index's columns (10325 "Cannot find index %s" for an unknown name).
  void ReadIndexInfo();
  // Switches the cursor to the index (clearing an applied range, the cursor on the active record).
  void ChangeActiveIndex(const std::string& indexName);
  // Resets the cursor's range; True when an applied range was removed.
  bool ClearCursorRange();
  uint8_t* KeyBuffer(int index) const { return FKeyBuffers[index]; }
  // Key buffer i made fresh: all NULL, key info zero.
  void InitKeyBuffer(uint8_t* buffer);
  // The key info of a key buffer.
  bool& KeyModified(uint8_t* buffer) const;
  bool& KeyExclusiveOf(uint8_t* buffer) const;
  int32_t KeyFieldCountOf(const uint8_t* buffer) const;
  void SetKeyFieldCountOf(uint8_t* buffer, int32_t count) const;
  // The key buffer being entered in dsSetKey.
  uint8_t* FKeyBuffer = nullptr;
  int32_t FIndexFieldCount = 0;
  std::vector<uint16_t> FIndexFieldMap;  // per active index column: 1 + its table field number
  int32_t FKeySize = 0;
  bool FIgnoreDesignMode = false;
  // The lent cursor of a projection being set up; not owned.
  TOrvCursor* FExternalHandle = nullptr;

  friend class TOrvBLOBStream;
  // The cursor's stream over the field in the record of the current state; nil when the record
  // cannot be read.
  TOrvStream* OpenFieldBlobStream(TField* field, TBlobStreamMode mode);

private:
  // Checks made before a database is bound by name.
  void CheckDatabaseSessionName();
  // The database opened through the session; CloseDatabase lets it go.
  TOrvDatabase& OpenDatabase();
  void CloseDatabase(TOrvDatabase* database);
  // The cursor's stream over a visible field of the record of the current state (nil when the
  // record cannot be read), and the close of the field's streams.
  TOrvStream* OpenBlobStream(int32_t fieldNo, TBlobStreamMode mode);
  void CloseBlobStream(int32_t fieldNo);
  // The visible field a field number names (a table field number with directAccess).
  int32_t VisibleFieldNo(int32_t fieldNo, bool directAccess) const;
  void AllocateKeyBuffers();
  void FreeKeyBuffers() noexcept;
  void FreeEditBuffer() noexcept;
  // The cursor's record filter: OnFilterRecord of the dataset passed as `dataSet` (a
  // TOrvDataSetHandle), while it is Filtered or searching.
  static bool FilterRecordHook(const void* recordBuffer, void* dataSet);
  // The cursor's current buffer set for a call and restored afterwards.
  class TCurrentBufferSwap;

  TOrvCursor* FHandle = nullptr;  // FOwnedHandle, or FExternalHandle
  std::unique_ptr<TOrvCursor> FOwnedHandle;
  std::string FSessionName;
  uint16_t FDBFlags = 0;
  TOrvDatabase* FDatabase = nullptr;
  std::string FDatabaseName;
  bool FInMemory = false;
  bool FReadOnly = false;
  uint8_t* FEditRecordBuffer = nullptr;  // the record as it was when the edit began
  bool FIsRefreshing = false;
  bool FFindingRecord = false;  // a FindRecord of an unfiltered dataset has installed the filters
  std::array<uint8_t*, KeyBufferCount> FKeyBuffers{};
  TIndexDefs FIndexDefs{this};
  TOrvFieldDefs FOrvFieldDefs;
  TOrvIndexDefs FOrvIndexDefs;
  TOrvConstraintDefs FOrvConstraintDefs;
  TOrvAdvFieldDefs FAdvFieldDefs;
  TOrvAdvIndexDefs FAdvIndexDefs;
  TOrvAdvFieldDefs FRestructureFieldDefs;
  TOrvAdvIndexDefs FRestructureIndexDefs;
};

// Holds a usage flag of a dataset for a scope; the flag is cleared also when the scope fails.
class TOrvDBFlagScope {
public:
  TOrvDBFlagScope(TOrvDataSet& dataSet, int flag) : FDataSet(dataSet), FFlag(flag) {
    dataSet.SetDBFlag(flag, true);
  }
  ~TOrvDBFlagScope() {
    try {
      FDataSet.SetDBFlag(FFlag, false);
    } catch (...) {
      // The operation's own outcome is the one to report.
    }
  }
  TOrvDBFlagScope(const TOrvDBFlagScope&) = delete;
  TOrvDBFlagScope& operator=(const TOrvDBFlagScope&) = delete;

private:
  TOrvDataSet& FDataSet;
  int FFlag;
};

}  // namespace orv
