// The statements that create, drop and empty a stored table:
//   CREATE TABLE [IF NOT EXISTS] table ( column definitions )
//   DROP TABLE [IF EXISTS] table
//   TRUNCATE [TABLE] table
// (the table as TOrvDDLTableManipulation reads it). None changes RowsAffected.
#pragma once

#include "engine/sql/OrvDDLTableManipulation.h"

namespace orv {

class TOrvDDLCreateTable : public TOrvDDLTableManipulation {
public:
  using TOrvDDLTableManipulation::TOrvDDLTableManipulation;

  // The current token is TABLE. 30249 "Blank SQL command" when nothing follows; 30486, 30487
  // "Token '%s' expected, ..." naming NOT, EXISTS after IF; the column definitions' errors;
  // 30246 for a token after the list.
  void Parse() override;
  // Creates the table with the declared columns and indexes. 30247 "Cannot create table. Table
  // '%s' already exists" (nothing with IF NOT EXISTS); any failure of the creation is raised as
  // 30248 "Error creating table: '%s'" carrying its message.
  void ExecSQL(TDataSet* query, bool isRoot, bool requestLive, bool& readOnly,
               TOrvAO* parentQueryAO, TOrvCursor* parentCursor) override;

  bool GetCreateIfNotExists() const { return FCreateIfNotExists; }

private:
  bool FCreateIfNotExists = false;
};

class TOrvDDLDropTable : public TOrvDDLTableManipulation {
public:
  using TOrvDDLTableManipulation::TOrvDDLTableManipulation;

  // The current token is TABLE. 30251 "Blank SQL command"; 30485 naming EXISTS after IF; 30246.
  void Parse() override;
  // Deletes the table when it exists (a missing one is no error); a failure is raised as 30250
  // "Error dropping table: '%s'" carrying its message.
  void ExecSQL(TDataSet* query, bool isRoot, bool requestLive, bool& readOnly,
               TOrvAO* parentQueryAO, TOrvCursor* parentCursor) override;
};

class TOrvDDLTruncateTable : public TOrvDDLTableManipulation {
public:
  using TOrvDDLTableManipulation::TOrvDDLTableManipulation;

  // The current token is TRUNCATE. 30490 "Blank SQL command"; 30246.
  void Parse() override;
  // Deletes every row; a failure is raised as 30491 "Error truncating table: '%s'".
  void ExecSQL(TDataSet* query, bool isRoot, bool requestLive, bool& readOnly,
               TOrvAO* parentQueryAO, TOrvCursor* parentCursor) override;
};

}  // namespace orv
