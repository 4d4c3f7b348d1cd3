#include "engine/sql/OrvSQLCursorCommand.h"

#include <algorithm>

#include "engine/foundations/OrvExcept.h"
#include "engine/sql/OrvAO.h"
#include "engine/sql/OrvAOTable.h"
#include "engine/sql/OrvHeldReadLocks.h"
#include "engine/sql/OrvKeptTables.h"
#include "engine/sql/OrvSQLTable.h"
#include "engine/sql/OrvSQLTableServices.h"
#include "platform/os/AsciiCase.h"
#include "platform/os/NumberText.h"
#include "platform/os/ScopeGuard.h"
#include "platform/os/SystemServices.h"

namespace orv {

namespace {

// The lock loop: attempts and the pause between them (ms).
constexpr int32_t LockAttempts = 900;
constexpr uint32_t LockRetryDelay = 100;

}  // namespace

TOrvSQLCursorCommand::TOrvSQLCursorCommand(TOrvLexer& lexer, TDataSet* query,
                                           int32_t nestingLevel)
    : TOrvSQLCommand(lexer, query), FNestingLevel(nestingLevel) {}

TOrvSQLCursorCommand::~TOrvSQLCursorCommand() { TOrvHeldReadLocks::Forget(*this); }

namespace {
thread_local int64_t QueryRuns = 0;

// Every leaf below node hands its table to kept when it goes. The top operator's own table is
// the statement's result, read by the caller, and is never kept.
void KeepInputTables(TOrvAO& node, TOrvKeptTables& kept) {
  for (TOrvAO* child : {node.GetLeftAO(), node.GetRightAO()}) {
    if (!child) continue;
    if (child->IsAOTable()) static_cast<TOrvAOTable*>(child)->SetKeptTables(&kept);
    KeepInputTables(*child, kept);
  }
}
}  // namespace

int64_t TOrvSQLCursorCommand::GetRunCount() { return QueryRuns; }

void TOrvSQLCursorCommand::ExecSQL(TDataSet* query, bool isRoot, bool requestLive,
                                   bool& readOnly, TOrvAO* parentQueryAO,
                                   TOrvCursor* parentCursor) {
  ++QueryRuns;
  RowsAffected = 0;
  RootAO.reset();
  const bool into = !FInto.Table.empty();
  RootAO = BuildAOTree(query, requestLive, parentQueryAO, parentCursor, false);
  TOrvAO& root = *RootAO;
  if (FKeptTables) {
    // This run's leaves have their tables open, so the temporary indexes of the tables kept
    // from the last run stay with them when those go.
    FKeptTables->Release();
    KeepInputTables(root, *FKeptTables);
  }
  // Only an operator that makes its own result table can make the INTO table itself; otherwise
  // the result is copied into it after the run.
  const bool copyInto = into && (root.IsAOTable() || !FInto.Immediate);
  if (into && !copyInto) {
    const TOrvSQLQueryInfo info = SQLTableFactory().DescribeQuery(query);
    std::string database = FInto.Database;
    if (!IntoMemory && database.empty()) database = info.DatabaseName;
    root.SetResultTable(IntoMemory || info.InMemory, FInto.Immediate, FInto.Table, database);
  }
  // A failed run releases and closes the tables quietly, each step going ahead when the one
  // before it fails, and drops the tree with its temporary tables.
  TScopeGuard dropTree([&] {
    try {
      root.UnlockTables();
    } catch (...) {
    }
    try {
      root.CloseTables();
    } catch (...) {
    }
    RootAO.reset();
  });
  if (!root.OpenTables()) throw EOrvException(20225, "Table is locked");
  LockTablesWithRetries(root);
  {
    // The sub-queries read for every row keep their tables' locks until the run ends.
    TOrvHeldReadLocks heldByRun;
    root.Execute(isRoot, parentQueryAO, parentCursor);
    heldByRun.Release();
  }
  dropTree.Dismiss();
  if (!root.UnlockTables()) throw EOrvException(20227, "Cannot unlock table");
  if (copyInto) CopyResultInto(query);
  if (!isRoot) return;
  const bool live = requestLive && ((root.IsAOTable() && !root.GetDistinctApplied()) || into);
  readOnly = !live;
  root.GetResultTable()->SetReadOnly(readOnly);
}

void TOrvSQLCursorCommand::LockTablesWithRetries(TOrvAO& root) {
  for (int32_t attempt = 1;; ++attempt) {
    if (root.LockTables()) return;
    if (!root.UnlockTables()) throw EOrvException(20226, "Cannot unlock table");
    if (attempt == LockAttempts) throw EOrvException(20225, "Table is locked");
    Sleep(LockRetryDelay);
  }
}

void TOrvSQLCursorCommand::BuildForReading(TDataSet* query, TOrvAO* parentQueryAO,
                                           TOrvCursor* parentCursor) {
  ++QueryRuns;
  RootAO.reset();
  RootAO = BuildAOTree(query, false, parentQueryAO, parentCursor, false);
  if (!RootAO->OpenTables()) throw EOrvException(20225, "Table is locked");
}

void TOrvSQLCursorCommand::ReadUnderLocks(const std::function<void()>& read) {
  TOrvAO& root = *RootAO;
  if (TOrvHeldReadLocks* run = TOrvHeldReadLocks::Current()) {
    if (!FReadLocksHeld) {
      LockTablesWithRetries(root);
      run->Hold(*this);
    }
    read();
    return;
  }
  LockTablesWithRetries(root);
  TScopeGuard unlockAfterFailure([&] { root.UnlockTables(); });
  read();
  unlockAfterFailure.Dismiss();
  if (!root.UnlockTables()) throw EOrvException(20227, "Cannot unlock table");
}

bool TOrvSQLCursorCommand::ReleaseReadLocks() noexcept {
  FReadLocksHeld = false;
  try {
    return !RootAO || RootAO->UnlockTables();
  } catch (...) {
    return false;
  }
}

TOrvCursor* TOrvSQLCursorCommand::GetResultCursor() {
  return RootAO && RootAO->GetResultTable() ? RootAO->GetResultTable()->GetHandle() : nullptr;
}

TDataSet* TOrvSQLCursorCommand::GetResultDataset() {
  return RootAO && RootAO->GetResultTable() ? &RootAO->GetResultTable()->GetDataSet() : nullptr;
}

void TOrvSQLCursorCommand::ParseOrderBy() {
  if (!IsReservedWord(Token, rwORDER)) return;
  ReadNextToken();
  if (!IsReservedWord(Token, rwBY)) RaiseTokenExpected(30188, "BY", Token);
  constexpr TTokenTypes firstTypes = {tktString,       tktQuotedString, tktBracketedString,
                                      tktInt,          tktReservedWord, tktParameter};
  constexpr TTokenTypes afterDot = {tktString, tktQuotedString, tktBracketedString,
                                    tktReservedWord, tktParameter};
  constexpr TTokenTypes afterComma = {tktString, tktQuotedString, tktBracketedString, tktInt,
                                      tktReservedWord};
  ExpectNextToken(firstTypes, 30187, "Field name expected, but '%s' found at line %d, column %d");
  while (true) {
    TOrvSortSpecification spec;
    spec.ColumnName = NameOfToken();
    ReadNextToken();
    if (Token.TokenType == tktDot) {
      spec.TableName = std::move(spec.ColumnName);
      ExpectNextToken(afterDot, 30186, "Unexpected token '%s' found at line %d, column %d");
      spec.ColumnName = NameOfToken();
      ReadNextToken();
    }
    if (IsReservedWord(Token, rwASC)) {
      ReadNextToken();
    } else if (IsReservedWord(Token, rwDESC)) {
      spec.Descending = true;
      ReadNextToken();
    }
    OrderBySpecs.push_back(std::move(spec));
    if (Token.TokenType != tktComma) return;
    ExpectNextToken(afterComma, 30189, "Unexpected token '%s' found at line %d, column %d");
  }
}

void TOrvSQLCursorCommand::ApplyOrderBy(TOrvAO& ao) const {
  if (OrderBySpecs.empty()) return;
  std::string sortFields;
  std::string descendingFields;
  std::vector<std::string> sorted;  // the columns sorted by so far, upper-cased
  const auto append = [](std::string& list, const std::string& name) {
    if (!list.empty()) list += ';';
    list += name;
  };
  for (const TOrvSortSpecification& spec : OrderBySpecs) {
    std::string column = spec.ColumnName;
    int32_t position = 0;
    if (spec.TableName.empty() && TryStrToInt(column, position) && position != -1) {
      column = ao.GetFieldNameByVisibleNumber(static_cast<int64_t>(position) - 1);
    }
    std::vector<int32_t> found;
    if (ao.FieldExists(column, spec.TableName, !ao.IsAOGroupBy(), &found, false, false) == 0) {
      throw EOrvException(30195, "Column '%s' from ORDER BY clause not found", {column});
    }
    const std::string name = ao.GetFieldName(found[0], true);
    // A column sorted by already decides every tie a second mention would break, whichever
    // way that mention sorts.
    if (std::find(sorted.begin(), sorted.end(), AsciiUpperCase(name)) != sorted.end()) continue;
    sorted.push_back(AsciiUpperCase(name));
    append(sortFields, name);
    if (spec.Descending) append(descendingFields, name);
  }
  ao.SetIndex(sortFields, descendingFields, "");
}

void TOrvSQLCursorCommand::CheckNesting() const {
  if (FNestingLevel > MaxQueryNesting) {
    throw EOrvException(20473, "Query nesting too deep at line %d, column %d",
                        {Token.LineNum, Token.ColumnNum});
  }
}

void TOrvSQLCursorCommand::CopyResultInto(TDataSet* query) {
  const TOrvSQLQueryInfo info = SQLTableFactory().DescribeQuery(query);
  const std::unique_ptr<TOrvSQLTable> target = SQLTableFactory().NewStatementTable(
      query, IntoMemory ? std::string() : FInto.Database, IntoMemory || info.InMemory, "",
      FInto.Table);
  std::string log;
  if (!SQLTableServices().ImportTable(*target, *GetResultDataset(), log)) {
    throw EOrvException(10403, "Error importing table. Cannot copy data due to error: %s\n",
                        {log});
  }
}

}  // namespace orv
