#include "engine/sql/OrvExprNodeSubquery.h"

#include <map>
#include <string>
#include <tuple>
#include <typeinfo>
#include <utility>

#include "engine/foundations/OrvExcept.h"
#include "engine/sql/OrvAO.h"
#include "engine/sql/OrvAOTable.h"
#include "engine/sql/OrvAOTableExpr.h"
#include "engine/sql/OrvEnclosingRows.h"
#include "engine/sql/OrvExprRoutines.h"
#include "engine/sql/OrvLexer.h"
#include "engine/sql/OrvSQLTable.h"
#include "engine/sql/OrvSQLUnion.h"
#include "engine/storage/OrvCursor.h"
#include "engine/storage/OrvFieldDefs.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

namespace orv {

// The answers of trial builds, by the query's start in the lexer.
struct TOrvExprNodeSubquery::TFacts {
  // (command, token, the columns offered and around, HAVING) -> every condition found its
  // columns.
  std::map<std::tuple<int32_t, int32_t, std::string, bool>, bool> Assignable;
  // (command, token) -> type and size of the first shown column.
  std::map<std::pair<int32_t, int32_t>, std::pair<TOrvAdvancedFieldType, int32_t>> FirstColumn;
};

namespace {

// Puts the lexer back where it stood, whatever happens in between.
class TLexerPosition {
public:
  explicit TLexerPosition(TOrvLexer& lexer)
      : FLexer(lexer),
        FCommandNo(lexer.GetCurrentCommandNo()),
        FTokenNo(lexer.GetCurrentTokenNo()) {}
  ~TLexerPosition() {
    FLexer.SetCurrentCommandNo(FCommandNo);
    FLexer.SetCurrentTokenNo(FTokenNo);
  }
  TLexerPosition(const TLexerPosition&) = delete;
  TLexerPosition& operator=(const TLexerPosition&) = delete;

private:
  TOrvLexer& FLexer;
  int32_t FCommandNo;
  int32_t FTokenNo;
};

// While the query runs, the enclosing cursor shows the row the node was pointed at, so the
// query's outer columns read that row; the cursor's own buffer comes back on every path.
class TCursorRow {
public:
  TCursorRow(TOrvCursor* cursor, uint8_t* row)
      : FCursor(row ? cursor : nullptr),
        FSaved(FCursor ? FCursor->GetCurrentRecordBuffer() : nullptr) {
    if (FCursor) FCursor->SetCurrentRecordBuffer(row);
  }
  ~TCursorRow() {
    if (FCursor) FCursor->SetCurrentRecordBuffer(FSaved);
  }
  TCursorRow(const TCursorRow&) = delete;
  TCursorRow& operator=(const TCursorRow&) = delete;

private:
  TOrvCursor* FCursor;
  uint8_t* FSaved;
};

// What a column lookup in ao sees: the names of its columns and of its subtree's. Two operators
// with the same text here answer every lookup alike.
void AppendColumnNames(const TOrvAO& ao, std::string& out) {
  out += '{';
  out += ao.GetTableName();
  out += '|';
  out += ao.GetTableAlias();
  for (int32_t i = 0; i < ao.GetFieldCount(); ++i) {
    const TOrvFieldLink& link = ao.GetFieldLink(i);
    out += '|';
    out += link.FieldName;
    out += '/';
    out += link.DisplayName;
    out += link.IsHidden ? "-" : "+";
  }
  if (ao.GetLeftAO()) AppendColumnNames(*ao.GetLeftAO(), out);
  if (ao.GetRightAO()) AppendColumnNames(*ao.GetRightAO(), out);
  out += '}';
}

void AppendColumnNames(const TOrvCursor& cursor, std::string& out) {
  out += '[';
  const TOrvFieldDefs& defs = cursor.GetFieldDefs();
  for (int32_t i = 0; i < defs.GetCount(); ++i) {
    out += defs.GetDef(i)->GetName();
    out += '|';
  }
  out += ']';
}

// What a column lookup of a query planned at ao sees: ao, the row around it and the rows
// further out.
std::string ColumnsInView(TOrvAO* ao, const TOrvEnclosingRow& around) {
  std::string out;
  const auto append = [&out](const TOrvEnclosingRow& row) {
    out += '<';
    if (row.AO) AppendColumnNames(*row.AO, out);
    if (row.Cursor) AppendColumnNames(*row.Cursor, out);
  };
  append({ao, nullptr});
  append(around);
  for (const TOrvEnclosingRow& row : TOrvEnclosingRows::Current()) append(row);
  return out;
}

// The shown columns of an executed statement's result.
TDataSet& ResultOf(TOrvSQLUnion& statement) { return *statement.GetResultDataset(); }

// The table whose rows through its filter are the query's rows one for one, when the query's
// tree (built, not run) is no more than that: the table alone, or a choice of its columns over it
// (no computed column, grouping, join, union, TOP or first row). Nil otherwise.
TOrvAOTable* TableOfRows(TOrvAO& root) {
  TOrvAO* node = &root;
  if (!node->IsAOTable()) {
    if (typeid(*node) != typeid(TOrvAOTableExpr) || node->GetFilter() || node->GetRightAO() ||
        !node->GetLeftAO() || !node->GetLeftAO()->IsAOTable() || node->GetTopRowCount() >= 0 ||
        node->GetFirstRowNo() > 1)
      return nullptr;
    for (int32_t i = 0; i < node->GetFieldCount(); ++i)
      if (node->GetFieldLink(i).IsExpression) return nullptr;
    node = node->GetLeftAO();
  }
  if (node->GetTopRowCount() >= 0 || node->GetFirstRowNo() > 1 || node->GetDistinctApplied() ||
      !node->GetResultTable())
    return nullptr;
  return static_cast<TOrvAOTable*>(node);
}

// The column of the table leaf that the query's first shown column reads: the leaf's own when it
// is the root, else the one the projection over it takes.
int32_t FirstColumnOfRows(TOrvAO& root, TOrvAOTable& leaf) {
  const int32_t shown = root.GetFieldNoByVisibleNumber(0);
  if (&root == &leaf) return shown;
  return root.GetFieldLink(shown).FieldNo;
}

}  // namespace

TOrvExprNodeSubquery::TOrvExprNodeSubquery(bool mustHaveOneField, bool mustHaveOneRow,
                                           TDataSet* dataset, std::shared_ptr<TOrvLexer> lexer,
                                           int32_t nestingLevel)
    : TOrvExprTreeNode(doUNDEFINED, true, false),
      FMustHaveOneField(mustHaveOneField),
      FMustHaveOneRow(mustHaveOneRow),
      LDataset(dataset),
      FLexer(std::move(lexer)),
      FNestingLevel(nestingLevel),
      FCommandNo(FLexer->GetCurrentCommandNo()),
      FTokenNo(FLexer->GetCurrentTokenNo()) {
  // The parse checks the text and moves the lexer past it; the statement is not kept.
  TOrvSQLUnion statement(*FLexer, LDataset, FNestingLevel);
  statement.Parse();
}

TOrvExprNodeSubquery::TOrvExprNodeSubquery(const TOrvExprNodeSubquery& source)
    : TOrvExprTreeNode(source),
      FMustHaveOneField(source.FMustHaveOneField),
      FMustHaveOneRow(source.FMustHaveOneRow),
      LDataset(source.LDataset),
      FLexer(source.FLexer),
      FNestingLevel(source.FNestingLevel),
      FCommandNo(source.FCommandNo),
      FTokenNo(source.FTokenNo),
      LAO(source.LAO),
      LCursor(source.LCursor),
      LCursorRecordBuffer(source.LCursorRecordBuffer),
      FAround(source.FAround) {}

TOrvExprNodeSubquery::~TOrvExprNodeSubquery() = default;

std::unique_ptr<TOrvExprTreeNode> TOrvExprNodeSubquery::Clone() const {
  return std::unique_ptr<TOrvExprTreeNode>(new TOrvExprNodeSubquery(*this));
}

TOrvExprNodeSubquery::TFacts& TOrvExprNodeSubquery::Facts() const {
  std::shared_ptr<void>& memo = FLexer->GetPlanningMemo();
  if (!memo) memo = std::make_shared<TFacts>();
  return *static_cast<TFacts*>(memo.get());
}

std::unique_ptr<TOrvSQLUnion> TOrvExprNodeSubquery::ParseStatement() const {
  TLexerPosition position(*FLexer);
  FLexer->SetCurrentCommandNo(FCommandNo);
  FLexer->SetCurrentTokenNo(FTokenNo);
  auto statement = std::make_unique<TOrvSQLUnion>(*FLexer, LDataset, FNestingLevel);
  statement->Parse();
  return statement;
}

// Binding.

void TOrvExprNodeSubquery::AssignAO(TOrvAO* ao, TOrvAO* parentQueryAO,
                                    TOrvCursor* parentCursor) {
  LAO = ao;
  FAround = {parentQueryAO, parentCursor};
  if (!ao || !IsCorrelated()) return;
  // ao's inputs are materialised before ao reads its rows and the query runs: the columns the
  // query reads through ao must stay in them.
  std::unique_ptr<TOrvSQLUnion> statement = ParseStatement();
  TOrvEnclosingRows rows(FAround);
  TOrvKeepOuterColumns keep;
  statement->BuildAOTree(LDataset, true, ao, nullptr, true);
}

void TOrvExprNodeSubquery::AssignCursor(TOrvCursor* cursor, void* parentQueryAO,
                                        TOrvCursor* parentCursor) {
  LCursor = cursor;
  LCursorRecordBuffer = cursor ? cursor->GetCurrentRecordBuffer() : nullptr;
  FAround = {static_cast<TOrvAO*>(parentQueryAO), parentCursor};
}

void TOrvExprNodeSubquery::AssignCursorBuffer(uint8_t* buffer, bool) {
  LCursorRecordBuffer = buffer;
}

bool TOrvExprNodeSubquery::CanBeAssigned(TOrvAO* ao, TOrvAO* parentQueryAO,
                                         TOrvCursor* parentCursor, bool forHavingClause) {
  const TOrvEnclosingRow around{parentQueryAO, parentCursor};
  auto key = std::make_tuple(FCommandNo, FTokenNo, ColumnsInView(ao, around), forHavingClause);
  TFacts& facts = Facts();
  if (const auto known = facts.Assignable.find(key); known != facts.Assignable.end())
    return known->second;
  std::unique_ptr<TOrvSQLUnion> statement = ParseStatement();
  // Columns of the queries around ao are found there too.
  TOrvEnclosingRows rows(around);
  statement->BuildAOTree(LDataset, true, ao, nullptr, true);
  const bool applied = statement->AllConditionsApplied();
  facts.Assignable.emplace(std::move(key), applied);
  return applied;
}

bool TOrvExprNodeSubquery::IsCorrelated() {
  if (FCorrelated < 0) {
    TOrvNoEnclosingRows alone;
    FCorrelated = CanBeAssigned(nullptr, nullptr, nullptr, false) ? 0 : 1;
  }
  return FCorrelated == 1;
}

TOrvAdvancedFieldType TOrvExprNodeSubquery::GetDataType() {
  TFacts& facts = Facts();
  const auto key = std::make_pair(FCommandNo, FTokenNo);
  auto known = facts.FirstColumn.find(key);
  if (known == facts.FirstColumn.end()) {
    std::unique_ptr<TOrvSQLUnion> statement = ParseStatement();
    std::unique_ptr<TOrvAO> tree = statement->BuildAOTree(LDataset, true, nullptr, nullptr, true);
    const int32_t column = tree->GetFieldNoByVisibleNumber(0);
    known = facts.FirstColumn
                .emplace(key, std::make_pair(tree->GetFieldType(column),
                                             tree->GetFieldSize(column)))
                .first;
  }
  return known->second.first;
}

int32_t TOrvExprNodeSubquery::GetDataSize() {
  GetDataType();
  return Facts().FirstColumn.at(std::make_pair(FCommandNo, FTokenNo)).second;
}

// Running.

void TOrvExprNodeSubquery::Run(const std::function<void(TOrvSQLUnion&)>& step) {
  if (FSubquery) {
    step(*FSubquery);
    return;
  }
  const bool correlated = IsCorrelated();
  std::unique_ptr<TOrvSQLUnion> statement = ParseStatement();
  {
    TCursorRow row(LCursor, LCursorRecordBuffer);
    TOrvEnclosingRows rows(FAround);
    bool readOnly = false;
    statement->ExecSQL(LDataset, true, false, readOnly, LAO, LCursor);
    CheckResult(*statement);
    FRowsChecked = true;
    step(*statement);
  }
  if (!correlated) FSubquery = std::move(statement);
}

bool TOrvExprNodeSubquery::PlanRowsOnce() {
  if (FRowsPlanned) return FRowsStatement != nullptr;
  FRowsPlanned = true;
  std::unique_ptr<TOrvSQLUnion> statement = ParseStatement();
  TCursorRow row(LCursor, LCursorRecordBuffer);
  TOrvEnclosingRows rows(FAround);
  statement->BuildForReading(LDataset, LAO, LCursor);
  LRowsTable = TableOfRows(*statement->GetRootAO());
  if (!LRowsTable) return false;
  LRowsColumn = FirstColumnOfRows(*statement->GetRootAO(), *LRowsTable);
  FRowsStatement = std::move(statement);
  return true;
}

void TOrvExprNodeSubquery::ReadRowsForCurrentRow(const std::function<void(TDataSet&)>& read) {
  TCursorRow row(LCursor, LCursorRecordBuffer);
  TOrvEnclosingRows rows(FAround);
  FRowsStatement->ReadUnderLocks([&] {
    BindRowsToView();
    read(LRowsTable->GetResultTable()->GetDataSet());
  });
}

void TOrvExprNodeSubquery::BindRowsToView() {
  // The filter's outer columns read the operators' current rows and the record buffers the
  // cursors showed when it was bound: while those are the same objects and buffers, the bound
  // filter reads the new row's values where it stands, and only the rows it accepted go.
  FViewScratch.clear();
  const auto add = [this](TOrvAO* ao, TOrvCursor* cursor) {
    FViewScratch.push_back(ao);
    FViewScratch.push_back(cursor);
    FViewScratch.push_back(cursor ? cursor->GetCurrentRecordBuffer() : nullptr);
  };
  add(LAO, LCursor);
  for (const TOrvEnclosingRow& around : TOrvEnclosingRows::Current()) add(around.AO, around.Cursor);
  if (FViewScratch == FBoundView) {
    LRowsTable->GetResultTable()->GetHandle()->DisableRecordBitmap();
    return;
  }
  FBoundView.clear();
  LRowsTable->BindFilter(LAO, LCursor);
  FBoundView.swap(FViewScratch);
}

bool TOrvExprNodeSubquery::ReadsRowsPerEnclosingRow(bool needsOrder) {
  if (FSubquery || !IsCorrelated()) return false;
  // The first evaluation runs the query whole, so that the checks of the node's place (one
  // column, one row) meet the query as a run of it does; later ones read the planned table.
  if (!FRowsChecked) return false;
  if (!PlanRowsOnce()) return false;
  // A value sub-query answers with its first row: only the table's own order gives the same
  // first row as the copy a run makes.
  if (!needsOrder) return true;
  TOrvAO& root = *FRowsStatement->GetRootAO();
  return root.GetResultIndexFields().empty() && LRowsTable->GetResultIndexFields().empty() &&
         !root.GetDistinctApplied();
}

void TOrvExprNodeSubquery::CheckResult(TOrvSQLUnion& statement) const {
  TDataSet& result = ResultOf(statement);
  if (FMustHaveOneField && result.FieldCount() != 1) {
    throw EOrvException(20246,
                        "Subquery must have only one result field, but subquery's FieldCount=%d",
                        {static_cast<int32_t>(result.FieldCount())});
  }
  if (FMustHaveOneRow) {
    result.First();
    if (result.Eof())
      throw EOrvException(20249, "Subquery must have one row, but it contains 0 rows");
    result.Next();
    if (!result.Eof()) throw EOrvException(20247, "Subquery must have only one row");
  }
}

TOrvVariant& TOrvExprNodeSubquery::Evaluate() {
  if (ReadsRowsPerEnclosingRow(true)) {
    ReadRowsForCurrentRow([this](TDataSet& table) {
      table.First();
      if (table.Eof()) {
        if (FMustHaveOneRow)
          throw EOrvException(20249, "Subquery must have one row, but it contains 0 rows");
        Value.Clear();
        return;
      }
      LRowsTable->GetFieldValue(Value, LRowsColumn, true);
      if (!FMustHaveOneRow) return;
      table.Next();
      if (!table.Eof()) throw EOrvException(20247, "Subquery must have only one row");
    });
    return Value;
  }
  Run([this](TOrvSQLUnion& statement) {
    TOrvAO& root = *statement.GetRootAO();
    root.First();
    if (root.GetEof()) Value.Clear();
    else root.GetFieldValue(Value, root.GetFieldNoByVisibleNumber(0), false);
  });
  return Value;
}

void TOrvExprNodeSubquery::ResetSubqueryFieldValues() {
  Run([this](TOrvSQLUnion& statement) {
    TOrvAO& root = *statement.GetRootAO();
    const int32_t count = ResultOf(statement).FieldCount();
    FFieldValues.resize(static_cast<size_t>(count));
    for (auto& value : FFieldValues) {
      if (!value) value = std::make_unique<TOrvVariant>();
      value->Clear();
    }
    root.First();
    if (root.GetEof()) return;
    for (int32_t i = 0; i < count; ++i)
      root.GetFieldValue(*FFieldValues[static_cast<size_t>(i)],
                         root.GetFieldNoByVisibleNumber(i), false);
  });
}

const TOrvVariant* TOrvExprNodeSubquery::GetSubqueryFieldValue(int32_t fieldNo) const {
  if (fieldNo < 0 || fieldNo >= static_cast<int32_t>(FFieldValues.size())) return nullptr;
  return FFieldValues[static_cast<size_t>(fieldNo)].get();
}

bool TOrvExprNodeSubquery::Exists() {
  // A correlated query over one table is planned once and its table read for each row.
  if (!FSubquery && !FMustHaveOneField && !FMustHaveOneRow && IsCorrelated() && PlanRowsOnce()) {
    bool found = false;
    ReadRowsForCurrentRow([&found](TDataSet& table) {
      table.First();
      found = !table.Eof();
    });
    return found;
  }
  bool found = false;
  Run([&found](TOrvSQLUnion& statement) { found = statement.GetRootAO()->GetRecordCount() > 0; });
  return found;
}

bool TOrvExprNodeSubquery::IsValueIn(const TOrvVariant& value) {
  // An uncorrelated result does not change: the same value gets the same answer.
  if (FSubquery && FPriorResultInitialized &&
      value.Compare(FPriorValueToCheck, false, false, false) == cmprEqual)
    return FPriorResult;
  bool found = false;
  if (ReadsRowsPerEnclosingRow(false)) {
    // The same probe as over a run's result, over the table's rows that pass its filter.
    ReadRowsForCurrentRow([&](TDataSet&) {
      found = LRowsTable->GetResultTable()->GetHandle()->IsAnyRecordMatchCondition(
          LRowsTable->GetFieldLink(LRowsColumn).FieldName, doEQ, value);
    });
    return found;
  }
  Run([&](TOrvSQLUnion& statement) {
    TDataSet& result = ResultOf(statement);
    // Two-valued, as the match probe compares: a NULL value is in a result holding a NULL.
    found = statement.GetResultCursor()->IsAnyRecordMatchCondition(
        result.Fields()[0]->FieldName(), doEQ, value);
  });
  if (FSubquery) {
    FPriorValueToCheck.Assign(value, true);
    FPriorResult = found;
    FPriorResultInitialized = true;
  }
  return found;
}

bool TOrvExprNodeSubquery::QuantifiedCompare(TOrvDataOperator op, TOrvQuantifier quantifier,
                                             const TOrvVariant& value) {
  // value op ANY c: some row's c has c op' value, op' being op with its sides swapped; value op
  // ALL c: no row's c has c (not op') value. Over no rows no row fails ALL and none satisfies ANY.
  TOrvDataOperator columnOp = SwapComparisonOperator(op);
  if (quantifier == qALL) columnOp = NegateComparisonOperator(columnOp);
  const auto answer = [&](TDataSet& rows, TOrvCursor& cursor, const std::string& column) {
    rows.First();
    if (rows.Eof()) return quantifier == qALL;
    const bool someRow = cursor.IsAnyRecordMatchCondition(column, columnOp, value);
    return quantifier == qALL ? !someRow : someRow;
  };
  bool result = false;
  if (ReadsRowsPerEnclosingRow(false)) {
    ReadRowsForCurrentRow([&](TDataSet& table) {
      result = answer(table, *LRowsTable->GetResultTable()->GetHandle(),
                      LRowsTable->GetFieldLink(LRowsColumn).FieldName);
    });
    return result;
  }
  Run([&](TOrvSQLUnion& statement) {
    TDataSet& rows = ResultOf(statement);
    result = answer(rows, *statement.GetResultCursor(), rows.Fields()[0]->FieldName());
  });
  return result;
}

}  // namespace orv
