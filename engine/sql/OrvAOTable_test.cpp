// The table leaf: its columns, hidden until a lookup unhides them, and its use of the table's
// indexes: a WHERE on a key tests no row beside the one it finds, ORDER BY takes an index the
// table has (walked backwards for the reversed order) or makes a temporary one, and TOP over an
// ORDER BY stops reading once it has its rows (over an order no index serves, it reads the table
// once and sorts only the rows it keeps). Rows tested are counted by a filter that counts its
// evaluations.
#include "engine/sql/OrvAOTable.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/foundations/OrvVariant.h"
#include "engine/sql/OrvSQLTable.h"
#include "engine/storage/OrvExpression.h"
#include "platform/data/Field.h"
#include "testing/ForwardingSQLTable.h"
#include "testing/QueryRunner.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

// The table's SQL filter, counting the rows it is asked about.
class TCountingFilter : public TOrvBaseExpression {
public:
  TCountingFilter(TOrvBaseExpression& inner, int64_t& tested) : FInner(inner), FTested(tested) {}
  bool ParseForDefaultValueExpression(const std::string& text) override {
    return FInner.ParseForDefaultValueExpression(text);
  }
  TOrvVariant* GetValue(bool trueFalseNullLogic) override {
    return FInner.GetValue(trueFalseNullLogic);
  }
  bool GetResult() override {
    ++FTested;
    return FInner.GetResult();
  }
  bool IsEmpty() const override { return FInner.IsEmpty(); }
  void AssignCursor(TOrvCursor* cursor, void* parentQueryAO, TOrvCursor* parentCursor) override {
    FInner.AssignCursor(cursor, parentQueryAO, parentCursor);
  }
  void AssignCursorBuffer(uint8_t* buffer, bool applyToParentQueryFields) override {
    FInner.AssignCursorBuffer(buffer, applyToParentQueryFields);
  }
  void CreateIndexScanConditions(const TOrvIndexDefs& indexDefs,
                                 TOrvScanSearchConditionArray& scanConditions,
                                 int32_t sessionID) override {
    FInner.CreateIndexScanConditions(indexDefs, scanConditions, sessionID);
  }
  bool ExtendMultiFieldIndexCondition(TOrvScanSearchCondition& scanCondition,
                                      const TOrvIndexDef& indexDef) override {
    return FInner.ExtendMultiFieldIndexCondition(scanCondition, indexDef);
  }
  void RemoveExtractedNodes(TOrvScanSearchConditionArray& scanConditions, int32_t scanConditionNo,
                            int32_t scanEndConditionNo) override {
    FInner.RemoveExtractedNodes(scanConditions, scanConditionNo, scanEndConditionNo);
  }
  void AddNode(TOrvExprNode* node) override { FInner.AddNode(node); }

private:
  TOrvBaseExpression& FInner;
  int64_t& FTested;
};

// A FROM table whose SQL filter counts the rows tested.
class TCountingTable : public testing::TForwardingSQLTable {
public:
  TCountingTable(std::unique_ptr<TOrvSQLTable> inner, int64_t& tested)
      : TForwardingSQLTable(std::move(inner)), FTested(tested) {}
  void SetSQLFilter(TOrvBaseExpression* filter, void* parentQueryAO,
                    TOrvCursor* parentCursor) override {
    FFilter = filter ? std::make_unique<TCountingFilter>(*filter, FTested) : nullptr;
    TForwardingSQLTable::SetSQLFilter(FFilter.get(), parentQueryAO, parentCursor);
  }

private:
  int64_t& FTested;
  std::unique_ptr<TCountingFilter> FFilter;
};

class LeafIndexTest : public testing::TQueryTest {
protected:
  static constexpr int32_t RowCount = 10000;

  LeafIndexTest() {
    testing::MakeTable("MEMORY", "T",
                       {{"ID", ftInteger}, {"COGNOME", ftString, 20}, {"ETA", ftInteger}},
                       {{"PK", "ID", ixPrimary | ixUnique}, {"BYNAME", "COGNOME"}});
    auto table = testing::NewTable("MEMORY", "T");
    table->SetInMemory(true);
    table->Open();
    for (int32_t id = 1; id <= RowCount; ++id) {
      table->Append();
      table->FieldByName("ID")->SetAsInteger(id);
      table->FieldByName("COGNOME")->SetAsString("N" + std::to_string((id * 7919) % RowCount));
      table->FieldByName("ETA")->SetAsInteger(id % 90);
      table->Post();
    }
  }
  // The name of the index the last result is read by.
  std::string ResultIndexName() { return dynamic_cast<TOrvTable&>(Result()).GetIndexName(); }

  int64_t Tested = 0;
  testing::TScopedStatementTableWrapper Counting{[this](std::unique_ptr<TOrvSQLTable> table) {
    return std::make_unique<TCountingTable>(std::move(table), Tested);
  }};
};

TEST_F(LeafIndexTest, AKeyConditionTestsAtMostTheRowItFinds) {
  SetIntegerParam("ID", 4321);
  Open("SELECT ID, ETA FROM MEMORY T WHERE ID = :ID");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"4321|1"}));
  EXPECT_LE(Tested, 1);
  // A condition no index serves is asked of every row (the answer is read from the table itself,
  // so as its rows are read).
  Tested = 0;
  Open("SELECT ID FROM MEMORY T WHERE ETA = 1");
  Rows();
  EXPECT_EQ(Tested, RowCount);
}

TEST_F(LeafIndexTest, ABetweenOnTheKeyReadsItsRangeAndAgreesWithTheRowTest) {
  // Each condition against the same one over ID + 0, which no index serves.
  struct TCase {
    const char* Condition;
    int64_t MostTested;
  };
  const TCase cases[] = {
      {"BETWEEN 4000 AND 4009", 12},
      {"BETWEEN 9995 AND 20000", 8},
      {"BETWEEN 0 AND 2", 4},
      {"BETWEEN 10 AND 1", 2},
      {"BETWEEN 2.5 AND 4", RowCount},  // 2.5 is no key of an INTEGER column
      {"NOT BETWEEN 2 AND 9999", RowCount},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Condition);
    Open(std::string("SELECT ID, ETA FROM MEMORY T WHERE ID + 0 ") + c.Condition);
    const std::vector<std::string> filtered = Rows();
    Tested = 0;
    Open(std::string("SELECT ID, ETA FROM MEMORY T WHERE ID ") + c.Condition);
    EXPECT_EQ(Rows(), filtered);
    EXPECT_LE(Tested, c.MostTested);
  }
}

TEST_F(LeafIndexTest, OrderByTakesTheTablesIndexOrMakesATemporaryOne) {
  Open("SELECT COGNOME, ID FROM MEMORY T ORDER BY COGNOME", true);
  EXPECT_EQ(ResultIndexName(), "BYNAME");
  Open("SELECT ID FROM MEMORY T WHERE ID < 4 ORDER BY ETA DESC", true);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"3", "2", "1"}));
  const std::string made = ResultIndexName();
  EXPECT_EQ(made.rfind("TEMPORARY_INDEX_", 0), 0u);
  // The index made stays with the table and serves the same order again.
  Open("SELECT ID FROM MEMORY T WHERE ID > 9996 ORDER BY ETA DESC", true);
  EXPECT_EQ(ResultIndexName(), made);
  // A read-only result is ordered in its own table when the table has no index for the order.
  Open("SELECT ID AS X FROM MEMORY T WHERE ID < 4 OR ID = 90 ORDER BY ETA, X");
  EXPECT_EQ(ResultIndexName().rfind("TEMPORARY_INDEX_", 0), 0u);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"90", "1", "2", "3"}));
}

TEST_F(LeafIndexTest, TopOverAnIndexedOrderStopsReadingAtItsRows) {
  Open("SELECT TOP 3 COGNOME FROM MEMORY T WHERE ETA <> 1000 ORDER BY COGNOME");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"N0", "N1", "N10"}));
  EXPECT_LE(Tested, 4);
  // The reversed order walks the same index backwards and stops as soon.
  Tested = 0;
  Open("SELECT TOP 3 ID FROM MEMORY T WHERE ETA <> 1000 ORDER BY ID DESC");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"10000", "9999", "9998"}));
  EXPECT_LE(Tested, 4);
}

// A FROM table counting the indexes made for it.
class TIndexCountingTable : public testing::TForwardingSQLTable {
public:
  TIndexCountingTable(std::unique_ptr<TOrvSQLTable> inner, int64_t& made)
      : TForwardingSQLTable(std::move(inner)), FMade(made) {}
  std::string FindOrCreateIndex(const TNames& fieldNames, const TNames& ascDesc,
                                const TNames& caseIns, bool& isCreated) override {
    std::string name =
        TForwardingSQLTable::FindOrCreateIndex(fieldNames, ascDesc, caseIns, isCreated);
    if (isCreated) ++FMade;
    return name;
  }

private:
  int64_t& FMade;
};

// ORDER BY DESC over a table whose index orders the column ascending: the node above the leaf
// walks that index from its last key to its first instead of having a descending one made. W
// has the index, V the same rows and none, so V's order is the one a made index gives.
class BackwardWalkTest : public testing::TQueryTest {
protected:
  BackwardWalkTest() {
    const std::vector<std::vector<std::string>> rows = {
        {"1", "NULL"}, {"2", "3"}, {"3", "1"}, {"4", "3"}, {"5", "NULL"}, {"6", "2"}, {"7", "5"}};
    testing::MakeTable("DB", "W", {{"ID", ftInteger}, {"K", ftInteger}},
                       {{"PK", "ID", ixPrimary | ixUnique}, {"BYK", "K"}});
    testing::MakeTable("DB", "V", {{"ID", ftInteger}, {"K", ftInteger}});
    for (const auto& row : rows) {
      AddRow("W", row);
      AddRow("V", row);
    }
  }
  // The first column of the rows, in order.
  std::vector<std::string> FirstColumn() {
    std::vector<std::string> column;
    for (const std::string& row : Rows()) column.push_back(row.substr(0, row.find('|')));
    return column;
  }
  std::vector<std::string> Sorted(std::vector<std::string> rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  int64_t Made = 0;
  testing::TScopedStatementTableWrapper Counting{[this](std::unique_ptr<TOrvSQLTable> table) {
    return std::make_unique<TIndexCountingTable>(std::move(table), Made);
  }};
};

TEST_F(BackwardWalkTest, ADescendingOrderWalksTheAscendingIndexAsASortWouldOrder) {
  // NULL keys come last and ties stay together; TOP cuts the walk, TOP 0 and a TOP past the
  // table's rows included, with or without a filter.
  const char* const queries[] = {
      "SELECT TOP 0 K, ID FROM %s ORDER BY K DESC",
      "SELECT TOP 1 K, ID FROM %s ORDER BY K DESC",
      "SELECT TOP 3 K, ID FROM %s ORDER BY K DESC",
      "SELECT TOP 100 K, ID FROM %s ORDER BY K DESC",
      "SELECT TOP 3, 2 K, ID FROM %s ORDER BY K DESC",
      "SELECT TOP 3 K, ID FROM %s WHERE ID > 2 ORDER BY K DESC",
      "SELECT K, ID FROM %s ORDER BY K DESC",
      "SELECT K, ID FROM %s WHERE ID <> 7 ORDER BY K DESC",
      "SELECT ID, K FROM %s ORDER BY ID DESC",
      "SELECT TOP 4 ID FROM %s ORDER BY ID DESC",
  };
  const auto on = [](const char* query, const char* table) {
    std::string sql = query;
    return sql.replace(sql.find("%s"), 2, table);
  };
  for (const char* query : queries) {
    SCOPED_TRACE(query);
    Open(on(query, "V"));
    const std::vector<std::string> sortedKeys = FirstColumn();
    const std::vector<std::string> sortedRows = Rows();
    Made = 0;
    Open(on(query, "W"));
    EXPECT_EQ(Made, 0);
    EXPECT_EQ(FirstColumn(), sortedKeys);
    // Rows of equal keys may come in another order, so they are compared as sets; no TOP here
    // cuts between them.
    EXPECT_EQ(Sorted(Rows()), Sorted(sortedRows));
  }
}

TEST_F(BackwardWalkTest, ALiveOrAnInPlaceAnswerStillHasItsDescendingIndexMade) {
  // The caller reads these through the table itself, forwards only.
  Open("SELECT ID FROM W ORDER BY K DESC, ID", true);
  EXPECT_EQ(Made, 1);
  EXPECT_EQ(FirstColumn(), (std::vector<std::string>{"7", "2", "4", "6", "3", "1", "5"}));
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

class LeafColumnsTest : public testing::TQueryTest {
protected:
  LeafColumnsTest() {
    testing::MakeTable("DB", "T", {{"A", ftInteger}, {"S", ftString, 10}});
    AddRow("T", {"7", "sette"});
  }
  std::unique_ptr<TOrvAOTable> Leaf(const std::string& tableName) {
    return std::make_unique<TOrvAOTable>(
        tableName, "X", SQLTableFactory().NewStatementTable(&Query, "", false, "", tableName));
  }
};

TEST_F(LeafColumnsTest, ColumnsStayHiddenUntilALookupUnhidesThem) {
  std::unique_ptr<TOrvAOTable> leaf = Leaf("T");
  ASSERT_EQ(leaf->GetFieldCount(), 2);
  leaf->First();
  TOrvVariant value;
  EXPECT_EQ(testing::Raised([&] { leaf->GetFieldValue(value, 1, false); }).Message,
            "Cannot access hidden field: table name = T, field name = S, display name = , "
            "FieldNo = 1 - Native error: 10310");
  leaf->GetFieldValue(value, 1, true);
  EXPECT_EQ(value.GetAsAnsiString(), AnsiString("sette"));
  std::vector<int32_t> found;
  EXPECT_EQ(leaf->FieldExists("S", "X", true, &found, false, false), 1);
  leaf->GetFieldValue(value, 1, false);
  EXPECT_EQ(value.GetAsAnsiString(), AnsiString("sette"));
  EXPECT_EQ(leaf->FieldExists("S", "U", true, &found, false, false), 0);
}

TEST_F(LeafColumnsTest, AMissingTableNamesItsOpeningError) {
  EXPECT_EQ(testing::Raised([&] { Leaf("NONE"); }).NativeError, 10303);
}

}  // namespace
}  // namespace orv

// TOP over an order no index serves: the rows are read once and only those kept are sorted, with
// no index made over the table, and the rows come out as the full sort gives its first ones,
// ties (kept in the table's record order) and NULLs included.
namespace orv {
namespace {

// T holds keys with ties and NULLs in K and D; rows were deleted and others added after, so the
// table's record order is not the order of the IDs.
class TopRowsTest : public testing::TQueryTest {
protected:
  TopRowsTest() {
    testing::MakeTable("DB", "T",
                       {{"ID", ftInteger}, {"K", ftInteger}, {"F", ftFloat}, {"D", ftDate},
                        {"B", ftBoolean}, {"S", ftString, 10}},
                       {{"PK", "ID", ixPrimary | ixUnique}});
    for (int id = 1; id <= 40; ++id) {
      const std::string k = id % 7 == 0 ? "NULL" : std::to_string((id * 5) % 6);
      const char* const halves[] = {"-1", "-0,5", "0", "0,5"};
      const std::string f = id % 9 == 0 ? "NULL" : halves[id % 4];
      const std::string d = id % 11 == 0 ? "NULL" : "0" + std::to_string(1 + id % 3) + "/01/2024";
      AddRow("T", {std::to_string(id), k, f, d, id % 2 ? "True" : "False",
                   "s" + std::to_string(id % 5)});
    }
    std::unique_ptr<TOrvTable> table = testing::NewTable("DB", "T");
    table->Open();
    for (int id : {3, 8, 15, 16, 30}) {
      EXPECT_TRUE(table->Locate("ID", TVariant::FromInteger(id), 0));
      table->Delete();
    }
    table->Close();
    for (int id = 41; id <= 46; ++id) {
      AddRow("T", {std::to_string(id), std::to_string(id % 3), "0,5", "02/01/2024", "True", "x"});
    }
  }
  // The rows of the query without its TOP, from row first on, at most count of them.
  std::vector<std::string> FullSortRows(const std::string& rest, size_t first, size_t count) {
    Open("SELECT " + rest);
    const std::vector<std::string> all = Rows();
    std::vector<std::string> rows;
    for (size_t i = first - 1; i < all.size() && rows.size() < count; ++i) rows.push_back(all[i]);
    return rows;
  }

  int64_t Made = 0;
  testing::TScopedStatementTableWrapper Counting{[this](std::unique_ptr<TOrvSQLTable> table) {
    return std::make_unique<TIndexCountingTable>(std::move(table), Made);
  }};
};

TEST_F(TopRowsTest, TopGivesTheFullSortsFirstRowsWithoutAnIndexOverTheTable) {
  struct TCase {
    int Top;
    int First;  // 0: none given
    const char* Rest;
  };
  const TCase cases[] = {
      {5, 0, "ID, K FROM T ORDER BY K"},
      {5, 0, "ID, K FROM T ORDER BY K DESC"},
      {1, 0, "ID FROM T ORDER BY K DESC"},
      {12, 0, "K, ID, S FROM T ORDER BY K, D DESC"},
      {7, 0, "ID, F, D FROM T ORDER BY F DESC, D"},
      {9, 0, "ID, B FROM T ORDER BY B"},
      {6, 0, "ID, K FROM T WHERE ID > 20 ORDER BY K DESC"},
      {6, 0, "ID FROM T WHERE K IS NULL OR D IS NULL ORDER BY D, K DESC"},
      {4, 3, "ID, K FROM T ORDER BY K"},
      {4, 38, "ID, K FROM T ORDER BY K DESC"},
      {100, 0, "ID, K, D FROM T ORDER BY D DESC, K"},
      {100, 2, "ID, K FROM T ORDER BY K"},
  };
  for (const TCase& c : cases) {
    const std::string top = "SELECT TOP " + std::to_string(c.Top) +
                            (c.First ? ", " + std::to_string(c.First) : std::string()) + " ";
    SCOPED_TRACE(top + c.Rest);
    const std::vector<std::string> expected =
        FullSortRows(c.Rest, c.First ? static_cast<size_t>(c.First) : 1,
                     static_cast<size_t>(c.Top));
    Made = 0;
    Open(top + c.Rest);
    EXPECT_EQ(Made, 0);
    EXPECT_EQ(Rows(), expected);
  }
}

TEST_F(TopRowsTest, AnOrderOfTextsStillReadsThroughAnIndexAndAgreesWithTheSort) {
  // Texts order by the collation, which only the index applies.
  const std::vector<std::string> expected = FullSortRows("ID, S FROM T ORDER BY S DESC, K", 1, 6);
  Made = 0;
  Open("SELECT TOP 6 ID, S FROM T ORDER BY S DESC, K");
  EXPECT_EQ(Made, 1);
  EXPECT_EQ(Rows(), expected);
}

}  // namespace
}  // namespace orv
