// The statements that add and delete one index of a stored table:
//   CREATE [UNIQUE] INDEX name ON table ( column [ASC | DESC | CASE | NOCASE]... {, ...} )
//     (an item may also be PASSWORD password, the table's password)
//   DROP INDEX [file "."] table "." index [PASSWORD password]
// The table component's errors pass through unchanged.
#pragma once

#include <string>
#include <vector>

#include "engine/sql/OrvSQLCommand.h"
#include "engine/sql/OrvSQLFieldDefs.h"

namespace orv {

class TOrvDDLCreateIndex : public TOrvSQLCommand {
public:
  using TOrvSQLCommand::TOrvSQLCommand;

  // The current token is UNIQUE or INDEX. Errors at the token: 30266 "Blank SQL command"; 30267,
  // 30268 "'INDEX' keyword expected ..."; 30269 "index name expected ..."; 30270, 30271 "'ON'
  // keyword expected ..."; 30273 "'(' symbol expected ..."; 30274 "Field name expected ...";
  // 30275 a password that is no quoted text or parameter, 30276 "')' or ',' symbol expected ..."
  // after it; 30246 "Unexpected token ..." for another word in an item or a token after ")".
  void Parse() override;
  void ExecSQL(TDataSet* query, bool isRoot, bool requestLive, bool& readOnly,
               TOrvAO* parentQueryAO, TOrvCursor* parentCursor) override;

  bool Unique = false;
  std::string IndexName;
  std::string DatabaseFileName;
  std::string TableName;
  std::string TableAlias;
  std::string Password;
  bool InMemory = false;
  std::vector<ddl::TOrvIndexField> OrvIndexFields;
};

class TOrvDDLDropIndex : public TOrvSQLCommand {
public:
  using TOrvSQLCommand::TOrvSQLCommand;

  // The current token is INDEX. 30278 "Unexpected end ..." when nothing follows; 30281 (the
  // same) when no index follows a second "."; 30498 "Table name expected, but '%s' found at line
  // %d, column %d" naming the index when no table was written; 30282 a password that is no
  // quoted text or parameter.
  void Parse() override;
  void ExecSQL(TDataSet* query, bool isRoot, bool requestLive, bool& readOnly,
               TOrvAO* parentQueryAO, TOrvCursor* parentCursor) override;

  std::string IndexName;
  std::string DatabaseFileName;
  std::string TableName;
  std::string TableAlias;
  std::string Password;
  bool InMemory = false;
};

}  // namespace orv
