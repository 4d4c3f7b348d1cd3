// TOrvSQLProcessor runs the SQL text of one query dataset: the lexer splits the whole text into
// commands and binds every parameter first (a scan error runs nothing), then each command in turn
// gets the statement its first words choose, which parses itself and runs; the rows they change
// are summed and the last command's result is handed back.
//
// One statement object exists at a time: the previous one is freed before the next command is
// parsed. A statement whose parse failed is freed at once; one whose run failed stays until the
// next run or the processor's end, and the commands before it keep their effect and their rows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/sql/OrvKeptTables.h"
#include "engine/sql/OrvLexer.h"
#include "engine/sql/OrvSQLCommand.h"
#include "engine/sql/OrvSQLParams.h"
#include "engine/sql/OrvSQLStatements.h"

namespace orv {

class TDataSet;
class TOrvCursor;

class TOrvSQLProcessor {
public:
  // query (not owned) is handed to every statement; statements must outlive the processor.
  explicit TOrvSQLProcessor(TDataSet* query,
                            const TOrvSQLStatementTable& statements = EngineSQLStatements());
  TOrvSQLProcessor(const TOrvSQLProcessor&) = delete;
  TOrvSQLProcessor& operator=(const TOrvSQLProcessor&) = delete;

  // Stores the text; nothing is read until a run. A new text releases the tables the runs of the
  // one before kept open (see OpenQuery).
  void PrepareStatement(std::string sqlText) {
    if (sqlText != FSqlText) FKeptTables.Release();
    FSqlText = std::move(sqlText);
  }
  // Runs every command of the text, parsed and built again with the current parameter values (the
  // text is scanned once while it stays the same: its tokens take the new values), and
  // answers the last command's result cursor moved to its first row (nil when it has none). The
  // cursor belongs to the last statement and lives until the next run or the processor's end.
  //   30145 "Blank SQL command"                  a text without commands
  //   30147, 30149, 30151 "Object type keyword expected, but '%s' found at line %d, column %d"
  //                                              CREATE, DROP, ALTER followed by a wrong word
  //   30148, 30150, 30152, 30353 "Unexpected end of SQL command found at line %d, column %d"
  //                                              CREATE, DROP, ALTER, RENAME [TABLE] with nothing
  //                                              after, at the first word
  //   30153, 30154 "SQL token expected, but '%s' found at line %d, column %d"
  //                                              a first token that starts no statement (a
  //                                              reserved word, anything else)
  //   20260 "End of SQL command expected, but '%s' found at line %d, column %d"
  //                                              a token a query left unread
  //   20450 "SQL statement '%s' is not supported at line %d, column %d"
  //                                              a statement with no entry in the table
  //   20310 "Integer overflow"                   rows affected beyond 64 bits
  // and every error of the lexer and the statements.
  // A query's input tables read through a temporary index (a join's, a grouping's, a DISTINCT's
  // order) stay open until the next run of the text has opened its own, so that it finds those
  // indexes, kept up to date by the storage, instead of building them; a statement that is no
  // query, a new text, CloseResult and the processor's end release them.
  TOrvCursor* OpenQuery();
  void ExecuteQuery() { OpenQuery(); }
  // Ends the last run, as the query component does when its result closes: its statements go,
  // and with them the cursor they answered (a result read in place holds its table open), then
  // the input tables kept for the next run close. The text stays for the next run.
  void CloseResult() {
    ClearCommands();
    FKeptTables.Release();
  }
  // Parses every command of the text as OpenQuery does, with the same errors, and runs none.
  void ParseStatements();
  // Ends the last run (CloseResult) and hands over the text as scanned by it (nil before a run),
  // for a processor made later for the same text to bind its values to instead of scanning it
  // (UseScannedText); the text depends on no database or table. A processor given a lexer of
  // another text, or one that cannot take its parameters, scans its own.
  std::shared_ptr<TOrvLexer> TakeScannedText() {
    CloseResult();
    return std::move(FLex);
  }
  void UseScannedText(std::shared_ptr<TOrvLexer> lexer) {
    ClearCommands();
    FLex = std::move(lexer);
  }

  TOrvSQLParams& GetSQLParams() { return FSQLParams; }
  // Set by the last query run.
  bool GetReadOnly() const { return FReadOnly; }
  bool GetRequestLive() const { return FRequestLive; }
  void SetRequestLive(bool value) { FRequestLive = value; }
  bool GetInMemory() const { return FInMemory; }
  void SetInMemory(bool value) { FInMemory = value; }
  // The rows changed by the commands of the last run, up to a failing one.
  int64_t GetRowsAffected() const { return FRowsAffected; }
  // The last command's result dataset (nil when it has none); it lives as the cursor does.
  TDataSet* GetResultDataset() const {
    return Queries.empty() ? nullptr : Queries.back()->GetResultDataset();
  }

private:
  // Parses each command of the text in turn, running each one when run is set.
  void RunCommands(bool run);
  // The lexer of a run: the last run's, its parameters bound again to the current values, while
  // the text stays the same; else the text scanned anew with them.
  void ReadyLexer();
  // Makes and parses the statement of the lexer's next command; False when none is left.
  bool ParseNextCommand(TOrvLexer& lexer);
  void ClearCommands() { Queries.clear(); }

  TDataSet* OrvQuery;
  const TOrvSQLStatementTable& FStatements;
  bool FReadOnly = false;
  bool FRequestLive = false;
  bool FInMemory = false;
  int64_t FRowsAffected = 0;
  TOrvSQLParams FSQLParams;
  std::string FSqlText;
  // The input tables the last query of the text read through a temporary index, kept open for
  // the next run of the same text; declared before the statements, whose leaves hand their
  // tables to it as they go.
  TOrvKeptTables FKeptTables;
  std::shared_ptr<TOrvLexer> FLex;  // shared with the sub-query nodes of its statements
  // The statement of the current command, at most one; declared after FLex, which it reads.
  std::vector<std::unique_ptr<TOrvSQLCommand>> Queries;
};

// The query component's processor adds nothing to it.
using TOrvLocalSQLProcessor = TOrvSQLProcessor;

// total + rows; a sum beyond 64 bits raises 20310 "Integer overflow".
int64_t AddRowsAffected(int64_t total, int64_t rows);

}  // namespace orv
