/*
 * Turns a query's text into statements and runs them one after another. OpenQuery and
 * ParseStatements share one loop, which readies the lexer, lets the first words of each command
 * pick a factory from the statement table, and executes the result only when asked to run. Queries
 * holds the current statement alone, and the last one stays there after the loop because the
 * result cursor belongs to it. Old statements must go before the lexer is readied, since they may
 * share it.
 */
#include "engine/sql/OrvSQLProcessor.h"

#include <initializer_list>
#include <utility>

#include "engine/foundations/OrvExcept.h"
#include "engine/sql/OrvSQLCursorCommand.h"
#include "engine/storage/OrvCursor.h"

namespace orv {
namespace {

// Moves to the word after first (CREATE, DROP, ALTER), which chooses the statement; the lexer is
// left on it.
TOrvSQLStatementKind ChooseByFollowUpWord(
    TOrvLexer& lexer, const TToken& first,
    std::initializer_list<std::pair<TReservedWord, TOrvSQLStatementKind>> choices,
    int32_t wrongWordCode, int32_t endCode) {
  TToken word;
  // With no second word there is no token to report, so the error points at the first.
  if (!lexer.GetNextToken(word)) RaiseUnexpectedEnd(endCode, first);
  for (const auto& [reserved, kind] : choices) {
    if (IsReservedWord(word, reserved)) return kind;
  }
  RaiseAtToken(wrongWordCode, "Object type keyword expected, but '%s' found at line %d, column %d",
               word);
}

// The kind of statement the command's first words start, the lexer left on the statement's
// first word: the word after CREATE, DROP or ALTER, the word after RENAME [TABLE], else first.
TOrvSQLStatementKind ChooseStatementKind(TOrvLexer& lexer, const TToken& first) {
  if (first.TokenType == tktLeftParenthesis) return skQuery;
  if (first.TokenType == tktReservedWord) {
    switch (first.ReservedWord) {
      case rwALTER:
        return ChooseByFollowUpWord(lexer, first, {{rwTABLE, skAlterTable}}, 30151, 30152);
      case rwCOMMIT:
        return skCommit;
      case rwCREATE:
        // UNIQUE may only introduce an index here, so it chooses the same statement as INDEX.
        return ChooseByFollowUpWord(
            lexer, first,
            {{rwTABLE, skCreateTable}, {rwUNIQUE, skCreateIndex}, {rwINDEX, skCreateIndex}},
            30147, 30148);
      case rwDELETE:
        return skDelete;
      case rwDROP:
        return ChooseByFollowUpWord(lexer, first,
                                    {{rwTABLE, skDropTable}, {rwINDEX, skDropIndex}}, 30149,
                                    30150);
      case rwINSERT:
        return skInsert;
      case rwRENAME: {
        TToken next;
        if (!lexer.GetNextToken(next)) RaiseUnexpectedEnd(30353, first);
        // TABLE is optional: both RENAME T and RENAME TABLE T leave the lexer on T. The word
        // itself is not checked here.
        if (IsReservedWord(next, rwTABLE) && !lexer.GetNextToken(next)) {
          RaiseUnexpectedEnd(30353, first);
        }
        return skRenameTable;
      }
      case rwROLLBACK:
        return skRollback;
      case rwSELECT:
        return skQuery;
      case rwSTART:
        return skStartTransaction;
      case rwTRUNCATE:
        return skTruncateTable;
      case rwUPDATE:
        return skUpdate;
      default:
        RaiseAtToken(30153, "SQL token expected, but '%s' found at line %d, column %d", first);
    }
  }
  RaiseAtToken(30154, "SQL token expected, but '%s' found at line %d, column %d", first);
}

}  // namespace

int64_t AddRowsAffected(int64_t total, int64_t rows) {
  int64_t sum = 0;
  // The builtin returns true when the exact sum does not fit, so no wrapped total gets out.
  if (__builtin_add_overflow(total, rows, &sum)) throw EOrvException(20310, "Integer overflow");
  return sum;
}

TOrvSQLProcessor::TOrvSQLProcessor(TDataSet* query, const TOrvSQLStatementTable& statements)
    : OrvQuery(query), FStatements(statements) {}

TOrvCursor* TOrvSQLProcessor::OpenQuery() {
  RunCommands(true);
  TOrvCursor* cursor = Queries.empty() ? nullptr : Queries.back()->GetResultCursor();
  if (cursor) cursor->InternalFirst();
  return cursor;
}

void TOrvSQLProcessor::ParseStatements() { RunCommands(false); }

void TOrvSQLProcessor::RunCommands(bool run) {
  FRowsAffected = 0;
  // Must come before ReadyLexer: sub-query nodes of the old statements share the lexer, and it is
  // reused only when no one else holds it.
  ClearCommands();
  ReadyLexer();
  while (ParseNextCommand(*FLex)) {
    if (!run) continue;
    TOrvSQLCommand& statement = *Queries.back();
    if (auto* query = dynamic_cast<TOrvSQLCursorCommand*>(&statement)) {
      // Both settings have to be in place before ExecSQL, which opens the tables.
      query->SetResultMayBeReadInPlace(true);
      query->SetKeptTables(FKeptTables);
    } else {
      // A statement that changes tables or their structure finds none held open by this text.
      FKeptTables.Release();
    }
    statement.ExecSQL(OrvQuery, true, FRequestLive, FReadOnly, nullptr, nullptr);
    // Reached only when ExecSQL returns, so a failing command adds nothing while the total of
    // those before it stays.
    FRowsAffected = AddRowsAffected(FRowsAffected, statement.GetRowsAffected());
  }
}

void TOrvSQLProcessor::ReadyLexer() {
  // The statements of the last run are gone; a lexer still shared is read by something else.
  if (FLex && FLex.use_count() == 1 && FLex->GetSQL() == FSqlText &&
      FLex->BindParams(&FSQLParams)) {
    return;
  }
  // Dropped first, so that a scan error leaves FLex empty and not holding the earlier scan.
  FLex.reset();
  FLex = std::make_shared<TOrvLexer>(FSqlText, &FSQLParams, false);
}

bool TOrvSQLProcessor::ParseNextCommand(TOrvLexer& lexer) {
  if (lexer.GetNumCommands() == 0) throw EOrvException(30145, "Blank SQL command");
  // Returns before ClearCommands, which keeps the last statement and its cursor alive for
  // OpenQuery.
  if (!lexer.GetNextCommand()) return false;
  ClearCommands();
  TToken first;
  if (!lexer.GetCurrentToken(first)) throw EOrvException(30146, "Blank SQL command");
  const TOrvSQLStatementKind kind = ChooseStatementKind(lexer, first);
  const TOrvSQLStatementFactory create = FStatements[kind];
  if (!create) {
    RaiseAtToken(20450, "SQL statement '%s' is not supported at line %d, column %d", first);
  }
  // If create throws, nothing is added and Queries stays empty.
  Queries.push_back(create(lexer, OrvQuery));
  TToken leftOver;
  // A token still current means the query ended before its command did.
  if (kind == skQuery && lexer.GetCurrentToken(leftOver)) {
    RaiseAtToken(20260, "End of SQL command expected, but '%s' found at line %d, column %d",
                 leftOver);
  }
  return true;
}

}  // namespace orv
