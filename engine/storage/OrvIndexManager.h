// TOrvBaseIndexManager: the indexes of one table. It holds the table's index definitions
// (permanent ones, saved with the metadata, and temporary ones, built for one session and never
// saved), keeps the indexes that are open (at most one per object id), builds, opens, empties and
// drops them, and keeps every index up to date with each insert, update and delete. Every index is
// a B-tree record index (OrvBTreeRecordIndex.h).
//
// An index definition's TableState is the record manager's table state its index reflects: each
// record change handed to an index raises it by one, and a temporary index whose state has fallen
// behind the record manager's is rebuilt (SynchronizeTemporaryIndexes).
//
// The manager has no lock of its own: the table data's lock is held around every call.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/storage/OrvIndexDefs.h"
#include "engine/storage/OrvRecordManager.h"

namespace orv {

class TOrvCursor;
class TOrvIndex;
class TOrvIndexPositionCache;
class TOrvPageManager;
class TOrvTableData;
class TStream;

// 20554: the index does not lead to the table's records as they are (a damaged index); recordID
// is the record where that showed.
[[noreturn]] void RaiseIndexMismatch(const std::string& indexName, const TOrvPageItemID& recordID);

class TOrvBaseIndexManager {
public:
  using TNames = std::vector<std::string>;

  // Temporary indexes take their pages from temporaryPageManager; the others from the table's.
  TOrvBaseIndexManager(TOrvTableData* tableData, TOrvPageManager* temporaryPageManager);
  // Closes every open index.
  virtual ~TOrvBaseIndexManager();
  TOrvBaseIndexManager(const TOrvBaseIndexManager&) = delete;
  TOrvBaseIndexManager& operator=(const TOrvBaseIndexManager&) = delete;

  // The index definitions in the table's metadata; temporary ones are never written.
  virtual void LoadMetadata(TStream& stream);
  virtual void SaveMetadata(TStream& stream) const;
  // Replaces the definitions by copies (10424 "Duplicate field name %s" for a repeated name).
  virtual void CreateIndexDefs(const TOrvIndexDefs& indexDefs);

  // The pages of an index: the temporary page manager for a temporary one.
  TOrvPageManager& GetPageManager(const TOrvIndexDef& indexDef) const;

  // The choice of an index by columns (TOrvIndexDefs::FindIndex).
  int32_t FindIndex(const TNames& fieldNames, const TNames& ascDescList,
                    const TNames& caseSensitivityList, int32_t sessionID,
                    const TOrvFieldDefs& fieldDefs) const;
  bool IsIndexExists(const TNames& fieldNames, const TNames& ascDescList,
                     const TNames& caseSensitivityList, int32_t sessionID,
                     const TOrvFieldDefs& fieldDefs) const {
    return FindIndex(fieldNames, ascDescList, caseSensitivityList, sessionID, fieldDefs) != -1;
  }
  // An index serving the columns for the cursor's session; a new temporary one (isCreated) when
  // there is none. Answers its object id.
  int32_t FindOrCreateIndex(TOrvCursor& cursor, const TNames& fieldNamesList,
                            const TNames& ascDescList, const TNames& caseSensitivityList,
                            bool& isCreated);
  // A temporary index of the cursor's session named "TEMPORARY_INDEX_" and a new GUID, built
  // from the table's records; answers its object id.
  int32_t CreateTemporaryIndex(TOrvCursor& cursor, const TNames& fieldNamesList,
                               const TNames& ascDescList, const TNames& caseSensitivityList);
  // Gives indexDef a new object id, keeps a copy and builds its tree (filled from the table's
  // records when a cursor is given); answers the object id.
  int32_t CreateIndex(TOrvCursor* cursor, TOrvIndexDef& indexDef);
  // Builds a tree for every definition, in order.
  void CreateIndexesByIndexDefs(TOrvCursor* cursor);

  // The open index with that object id, or nil; OpenIndex opens it when needed (20018 "Index not
  // found" without a definition). CloseIndex frees it (nothing when it is not open).
  TOrvIndex* FindOpenIndex(int32_t indexID) const;
  TOrvIndex& OpenIndex(int32_t indexID);
  void CloseIndex(int32_t indexID);
  // Frees the index's pages and removes its definition.
  void DropIndex(int32_t sessionID, int32_t indexID);
  // Removes every entry of the index, or of every index.
  void EmptyIndex(int32_t sessionID, int32_t indexID);
  void EmptyAllIndexes(int32_t sessionID);
  // Empties the index and fills it again from the table's records (TOrvIndex::RebuildIndex).
  void RebuildIndex(TOrvCursor& cursor, int32_t indexID);

  // Reads the current, next or prior record in the order of navigationInfo.IndexID. When the
  // current record no longer exists, the index continues from the closest entry to it. An index
  // that cannot place a record that exists raises 20554 (a damaged index).
  void GetRecordBuffer(int32_t sessionID, TOrvNavigationInfo& navigationInfo,
                       TOrvIndexPositionCache* indexPositionCache, int32_t tableState);
  // Raises 20554 for the index with that object id when it is a stored one; a temporary index,
  // which may lag behind other programs' changes until it is rebuilt, raises nothing.
  void RaiseStoredIndexMismatch(int32_t indexID, const TOrvPageItemID& recordID) const;

  // Record changes of the cursor's current record, handed to every index in definition order.
  // Each is all or nothing: when an index raises, the indexes already changed are put back as
  // they were (as far as putting back succeeds) and the error passes on.
  void InsertRecord(TOrvCursor& cursor);
  // Called before (true) and after (false) the record manager stores the new record; the edit
  // record buffer holds the record as stored before the update.
  void UpdateRecord(TOrvCursor& cursor, bool beforeNewRecordIsStored);
  // Undoes a completed UpdateRecord step on every index (when the record manager refused the
  // record, or the record was put back).
  void RevertUpdateRecord(TOrvCursor& cursor, bool beforeNewRecordIsStored);
  // Reads the stored record of CurrentRecordID into the current record buffer first; a record that
  // no longer exists changes no index.
  void DeleteRecord(TOrvCursor& cursor);

  // Rebuilds every temporary index whose TableState differs from the record manager's; isChanged
  // tells whether one was. Does nothing while a rebuild is under way.
  void SynchronizeTemporaryIndexes(TOrvCursor& cursor, bool& isChanged);

  // Every index column on fieldName (compared in the locale's lower case) gets newFieldName. The
  // definitions held by open indexes are left as they are.
  void RenameField(const std::string& fieldName, const std::string& newFieldName);

  // A one-column index that is unique or primary or over an autoinc field of fieldDefs: an
  // equality on it finds at most one record. False for an unknown index. The field of each index
  // is remembered by its position and taken again only when the field there no longer has the
  // column's name, so the answer follows every change of fields or indexes without being told.
  bool IsSelectiveIndex(int32_t indexID, const TOrvFieldDefs& fieldDefs) const;

  TOrvTableData* GetTableData() const { return FTableData; }
  TOrvIndexDefs& GetIndexDefs() { return FIndexDefs; }
  const TOrvIndexDefs& GetIndexDefs() const { return FIndexDefs; }

private:
  // Creates the tree of indexDef and copies the definition (with its root page) into the stored
  // one of the same object id. The index is not left open.
  void BuildIndexFromDef(TOrvCursor* cursor, TOrvIndexDef& indexDef);
  TOrvIndexDef& DefOf(int32_t indexID) const;
  using TIndexStep = std::function<void(TOrvIndex&)>;
  // Runs step on every index in definition order (counting it in the definition's TableState
  // when countsChange); when one raises, undo runs on those already changed, newest first, their
  // counts taken back, and the error passes on.
  void ChangeEveryIndex(const TIndexStep& step, const TIndexStep& undo, bool countsChange);
  void RevertUpdate(TOrvCursor& cursor, TOrvIndex& index, bool beforeNewRecordIsStored);
  TOrvBaseRecordManager& RecordManager() const;

  TOrvTableData* FTableData;
  TOrvIndexDefs FIndexDefs;
  std::vector<std::unique_ptr<TOrvIndex>> FOpenIndexList;
  TOrvPageManager* FPageManager;
  TOrvPageManager* FTemporaryPageManager;
  bool FSynchronizingTemporaryIndexes = false;  // guards against re-entry
  // Index object id and the position of its field among the table's fields, as last found by
  // IsSelectiveIndex (which runs under the table's lock).
  mutable std::vector<std::pair<int32_t, int32_t>> FFieldNoOfIndex;
};

}  // namespace orv
