// The constraint manager of a table: keeps the table's NOT NULL, CHECK, PRIMARY KEY and UNIQUE
// constraints, loads and saves them with the table's metadata, binds them to the table's field
// and index definitions by object id (so a renamed column stays bound), names unnamed NOT NULL and
// CHECK constraints, follows the table's unique and primary indexes, and checks a record about to
// be stored against every constraint, in definition order.
//
// It holds no lock: callers hold the table data's lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvConstraintDefs.h"
#include "engine/storage/OrvPageItemID.h"

namespace orv {

class TOrvFieldDef;
class TOrvIndexDef;
class TOrvTableData;
class TStream;

class TOrvBaseConstraintManager {
public:
  // The table data gives the field definitions, the index definitions, new object ids and the
  // duplicate test.
  explicit TOrvBaseConstraintManager(TOrvTableData* tableData) : FTableData(tableData) {}
  TOrvBaseConstraintManager(const TOrvBaseConstraintManager&) = delete;
  TOrvBaseConstraintManager& operator=(const TOrvBaseConstraintManager&) = delete;

  void LoadMetadata(TStream& stream) { FConstraintDefs.LoadFromStream(stream); }
  void SaveMetadata(TStream& stream) const { FConstraintDefs.SaveToStream(stream); }

  // Checks newRecordBuffer (memory form) against the constraints in definition order. At the
  // first violation: raises it with raiseException, else answers false. PRIMARY KEY and UNIQUE are
  // tested only with checkUniqueIndexes; oldRecordBuffer is the record before editing (an update's
  // duplicate test ignores an unchanged key). Violations:
  //   30026 NOT NULL; 30029 / 30030 below the minimum / above the maximum of a CHECK (a NULL
  //   value passes, a bound equal to the value passes); 30330 every PRIMARY KEY column NULL;
  //   30319 duplicate PRIMARY KEY; 30320 duplicate UNIQUE key.
  // Always raised: a column id not among the fields (30024 NOT NULL, 30028 CHECK, 30329 PRIMARY
  // KEY) and a constraint of another type (30036).
  bool CheckConstraints(int32_t sessionID, const void* newRecordBuffer,
                        const void* oldRecordBuffer, bool toInsert,
                        const TOrvPageItemID& currentRecordID, bool raiseException,
                        bool checkUniqueIndexes);

  // Finds a constraint's column (NOT NULL, CHECK: 30027) or index and columns (PRIMARY KEY: 30325,
  // 30331; UNIQUE: 30326, 30332) by name and takes their object ids; another type raises 30037.
  // A failure keeps the ids found before it.
  void LinkObjectId(TOrvConstraintDef& constraintDef);
  void LinkObjectIds();
  // Names every unnamed NOT NULL ("$C_NotNull$<table>$<column>") and CHECK ("$C_Check$...")
  // constraint, appending a random number from 0 to 65534 to the base name while the name is
  // taken (case-insensitive); 255 characters at most. An unnamed constraint of another type raises
  // 30038.
  void FillConstraintAutoNames();
  // Appends the constraint that a primary or unique index implies, with a new object id, linked;
  // when linking fails the constraint is removed again and the failure raised.
  void AddConstraintFromIndex(const TOrvIndexDef& indexDef);
  // Deletes the first PRIMARY KEY or UNIQUE constraint on the index, if any.
  void DeleteConstraintForIndexID(int32_t indexObjectID);
  // Every constraint column bound to the field's object id takes newName, so the stored
  // definitions name the column as the table does; all of them or, when a name is refused (too
  // long for a stored form), none.
  void RenameColumn(int32_t fieldObjectID, const std::string& newName);

  TOrvConstraintDefs& GetConstraintDefs() { return FConstraintDefs; }
  const TOrvConstraintDefs& GetConstraintDefs() const { return FConstraintDefs; }

private:
  // The violation of one constraint, if any.
  std::optional<EOrvException> CheckConstraint(const TOrvConstraintDef& constraintDef,
                                               int32_t sessionID, const void* newRecordBuffer,
                                               const void* oldRecordBuffer, bool toInsert,
                                               const TOrvPageItemID& currentRecordID,
                                               bool checkUniqueIndexes);
  std::optional<EOrvException> CheckCheck(const TOrvConstraintDefCheck& check,
                                          const void* newRecordBuffer) const;
  std::optional<EOrvException> CheckPrimaryKeyNulls(const TOrvConstraintDefUnique& primary,
                                                    const void* newRecordBuffer) const;
  // The field whose object id is given, and its number; notFoundCode when there is none.
  const TOrvFieldDef& FieldByObjectID(int32_t objectID, int32_t notFoundCode,
                                      int32_t& fieldNo) const;
  void LinkUnique(TOrvConstraintDefUnique& unique, int32_t indexNotFoundCode,
                  int32_t fieldNotFoundCode);

  TOrvConstraintDefs FConstraintDefs;
  TOrvTableData* FTableData;
};

}  // namespace orv
