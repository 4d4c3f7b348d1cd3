// The statements that change an existing table:
//   ALTER TABLE table ADD ( column definitions )
//   ALTER TABLE table MODIFY ( column definitions )
//   ALTER TABLE table DROP [COLUMN | (] names [)]
//   ALTER TABLE table RENAME [COLUMN] old TO new
//   ALTER TABLE table RENAME TO new table
//   RENAME [TABLE] table TO new table
// Every run error is raised as 30265 "Error altering table: '%s'" carrying the error's message.
#pragma once

#include <string>
#include <vector>

#include "engine/sql/OrvDDLTableManipulation.h"

namespace orv {

enum TAlterType : uint8_t { atAdd, atDrop, atModify, atRenameColumn, atRenameTable };

class TOrvDDLAlterTable : public TOrvDDLTableManipulation {
public:
  using TOrvDDLTableManipulation::TOrvDDLTableManipulation;

  // The current token is TABLE. 30261 "Blank SQL command"; 30253 (no word) and 30252 (another
  // word) "ADD, DROP or MODIFY keyword expected, but '%s' found at line %d, column %d"; the
  // column definitions' errors; 30352 naming TO; 30246 for a token after the statement.
  void Parse() override;
  // Renames run through the table component; adding, dropping and changing columns rebuild the
  // table keeping its rows (TOrvSQLDefinitionTable::ChangeColumns gives the errors).
  void ExecSQL(TDataSet* query, bool isRoot, bool requestLive, bool& readOnly,
               TOrvAO* parentQueryAO, TOrvCursor* parentCursor) override;

  TAlterType GetAlterType() const { return AlterType; }
  const std::vector<std::string>& GetDropColumnNames() const { return DropColumnNamesList; }
  const std::vector<std::string>& GetRenameColumnOldNames() const {
    return RenameColumnOldNamesList;
  }
  const std::vector<std::string>& GetRenameColumnNewNames() const {
    return RenameColumnNewNamesList;
  }
  const std::string& GetNewTableName() const { return NewTableName; }

protected:
  // The name at the token after the current one, which then becomes the token after the name.
  std::string ParseNewName();

  TAlterType AlterType = atAdd;
  std::vector<std::string> DropColumnNamesList;
  std::vector<std::string> RenameColumnOldNamesList;
  std::vector<std::string> RenameColumnNewNamesList;
  std::string NewTableName;
};

class TOrvDDLRenameTable : public TOrvDDLAlterTable {
public:
  using TOrvDDLAlterTable::TOrvDDLAlterTable;

  // The current token is the table (RENAME [TABLE] was read). 30354 "Blank SQL command"; 30355
  // naming TO; 30246.
  void Parse() override;
};

}  // namespace orv
