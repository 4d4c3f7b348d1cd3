// UPDATE and DELETE: their grammar, the rows they change and count, and a failure part-way
// leaving the table as it was.
#include "engine/sql/OrvSQLUpdate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/file/OrvLockTypes.h"
#include "engine/sql/OrvSQLRowChanges.h"
#include "engine/sql/OrvSQLSelect.h"
#include "engine/storage/OrvCursor.h"
#include "testing/ForwardingSQLTable.h"
#include "testing/SQLStatementParse.h"
#include "testing/SQLStatementRun.h"

namespace orv {
namespace {

using orv::testing::StatementParse;
using TNames = std::vector<std::string>;

TEST(UpdateParse, AssignmentsAndTheInternalSelect) {
  StatementParse<TOrvSQLUpdate> parse;
  const TOrvSQLUpdate& update =
      parse.Parse("UPDATE T SET A = A + 1, T.B = NULL WHERE ID = 3 ORDER BY ID", 0);
  EXPECT_EQ(update.GetTableName(), "T");
  EXPECT_EQ(update.GetFieldNames(), (TNames{"A", "B"}));
  EXPECT_NE(update.GetInternalSelecter().SearchCondition, nullptr);
  EXPECT_TRUE(update.GetInternalSelecter().AllFields);
  EXPECT_EQ(parse.Parse("UPDATE MEMORY T X SET A = 1", 0).GetTablePseudonym(), "X");
  EXPECT_EQ(parse.Parse("UPDATE T SET A = 1", 0).GetInternalSelecter().SearchCondition, nullptr);
}

TEST(UpdateParse, ErrorsNameTheirCodeAndToken) {
  testing::ExpectParseErrors({
      {"UPDATE", 30161, "Unexpected end of SQL command found at line 1, column 1"},
      {"UPDATE 5 SET A = 1", 30217, "Table name expected, but '5' found"},
      {"UPDATE T A = 1", 30220, "Token 'SET' expected, but '=' found"},
      {"UPDATE T SET A 1", 30221, "Token '=' expected, but '1' found"},
      {"UPDATE T X SET X.A = 1", 30221, "Token '=' expected, but '.' found"},
      {"UPDATE T SET A = 1 B = 2", 30222, "Token ',' expected, but 'B' found"},
      {"UPDATE T SET A = 1,", 30223, "Unexpected end of SQL command"},
      {"UPDATE T SET (A, B = (SELECT 1 FROM U))", 30494, "Token ')' expected, but '='"},
      {"UPDATE T SET (A, B) (SELECT 1, 2 FROM U)", 30495, "Token '=' expected, but '('"},
      {"UPDATE T SET (A, B) = 5", 20494, "Token 'SELECT' expected, but '5' found"},
      {"UPDATE T SET (A, B) =", 30497, "Unexpected end of SQL command"},
      {"UPDATE T SET (A, B) = ((SELECT X, Y FROM U) WHERE (A = 1))", 20493,
       "Missing symbol ')' at line 1, column 45"},
      {"DELETE T WHERE A = 1", 30184, "Token 'FROM' expected, but 'T' found"},
      {"DELETE FROM T WHERE A = 1 B", 20260, "End of SQL command expected, but 'B' found"},
  });
}

// T (ID AUTOINC key, A INTEGER unique, S VARCHAR(20)) with rows (1, 10, 'LIQ_1'), (2, 20,
// 'LIQ_2'), (3, 30, 'LIQ'), ... up to (Count, Count * 10, ...), every third S 'LIQ' (which
// LIKE 'LIQ_%' does not take), on the file or on MEMORY.
class UpdateRunTest : public testing::TSQLStatementsTest,
                      public ::testing::WithParamInterface<bool> {
protected:
  static constexpr int Count = 6;
  void SetUp() override {
    Run("CREATE TABLE " + Table() + " (ID AUTOINC, A INTEGER, S VARCHAR(20), PRIMARY KEY (ID), "
        "UNIQUE INDEX UA (A))");
    for (int i = 1; i <= Count; ++i) {
      const std::string s = i % 3 == 0 ? "LIQ" : "LIQ_" + std::to_string(i);
      Run("INSERT INTO " + Table() + " (A, S) VALUES (" + std::to_string(i * 10) + ", '" + s +
          "')");
    }
  }
  bool InMemory() const { return GetParam(); }
  std::string Table() const { return InMemory() ? "MEMORY T" : "T"; }
  TNames Content() { return Rows("T", InMemory() ? "MEMORY" : "DB"); }
};

TEST_P(UpdateRunTest, UpdateChangesAndCountsItsRowsOnce) {
  Params.AddCreated().Name = "ID";
  Params.GetValue(0).SetAsInteger(2);
  EXPECT_EQ(Run("UPDATE " + Table() + " SET A = A + 1 WHERE ID = :ID"), 1);
  EXPECT_EQ(Content()[1], "2|21|LIQ_2");
  // Each row moves once although its key moves past rows still to come.
  EXPECT_EQ(Run("UPDATE " + Table() + " SET ID = ID + 100 WHERE ID > 3"), 3);
  EXPECT_EQ(Content(), (TNames{"1|10|LIQ_1", "2|21|LIQ_2", "3|30|LIQ", "104|40|LIQ_4",
                               "105|50|LIQ_5", "106|60|LIQ"}));
  EXPECT_EQ(Run("UPDATE " + Table() + " SET T.S = NULL WHERE S = 'LIQ'"), 2);
  EXPECT_EQ(Content()[2], "3|30|NULL");
  EXPECT_EQ(Run("UPDATE " + Table() + " SET S = 'z'"), Count);
}

TEST_P(UpdateRunTest, DeleteRemovesAndCountsExactlyItsRows) {
  EXPECT_EQ(Run("DELETE FROM " + Table() + " WHERE S LIKE 'LIQ_%'"), 4);
  EXPECT_EQ(Content(), (TNames{"3|30|LIQ", "6|60|LIQ"}));
  EXPECT_EQ(Run("DELETE FROM " + Table()), 2);
  EXPECT_EQ(Content(), TNames{});
}

// A unique violation at the k-th row changed: after 15 attempts 100 ms apart the error passes on
// and the table is as it was, the k - 1 rows changed before the violation put back.
TEST_P(UpdateRunTest, FailedUpdateChangesNothingAfterItsAttempts) {
  for (int k : {1, 3, 5}) {
    SCOPED_TRACE(k);
    // The row that A = A + 1 of row k meets.
    Run("INSERT INTO " + Table() + " (A, S) VALUES (" + std::to_string(10 * k + 1) + ", 'B')");
    const TNames before = Content();
    const int64_t sleeps = FClock.GetSleepCount();
    const std::string message =
        FailureOf("UPDATE " + Table() + " SET A = A + 1 WHERE S <> 'B'");
    EXPECT_NE(message.find("Duplicate found"), std::string::npos) << message;
    EXPECT_EQ(Content(), before);
    EXPECT_EQ(FClock.GetSleepCount() - sleeps, TOrvSQLUpdate::UpdateAttempts - 1);
    EXPECT_EQ(Run("DELETE FROM " + Table() + " WHERE S = 'B'"), 1);
  }
}

// A DELETE whose k-th row cannot be deleted (first, middle, last): the error passes on as it was
// raised and every row is still there (a MEMORY table's deleted rows come back at the end, so the
// rows are compared in key order); in a transaction a file's rows wait for the rollback.
TEST_P(UpdateRunTest, DeleteFailingAtAnyRowDeletesNothing) {
  const auto sorted = [this] {
    TNames rows = Content();
    std::sort(rows.begin(), rows.end());
    return rows;
  };
  const TNames before = sorted();
  for (const bool inTransaction : {false, true}) {
    for (const int k : {1, Count / 2, Count}) {
      SCOPED_TRACE((inTransaction ? "in a transaction, row " : "row ") + std::to_string(k));
      int deletes = 0;
      std::string message;
      {
        const testing::TScopedStatementTableWrapper failAtK(
            [&](std::unique_ptr<TOrvSQLTable> table) {
              table->GetDataSet().SetBeforeDelete([&](TDataSet&) {
                if (++deletes == k) throw Exception("row " + std::to_string(k) + " refused");
              });
              return table;
            });
        if (inTransaction) Run("START TRANSACTION");
        message = FailureOf("DELETE FROM " + Table() + " WHERE ID > 0");
      }
      EXPECT_EQ(message, "row " + std::to_string(k) + " refused");
      EXPECT_EQ(deletes, k);
      if (inTransaction) {
        if (InMemory()) {
          EXPECT_EQ(sorted(), before);
        }
        Run("ROLLBACK");
      }
      EXPECT_EQ(sorted(), before);
    }
  }
}

TEST_P(UpdateRunTest, InATransactionFileRowsWaitForTheRollback) {
  const TNames before = Content();
  Run("START TRANSACTION");
  EXPECT_EQ(Run("INSERT INTO " + Table() + " (A, S) VALUES (99, 'new')"), 1);
  EXPECT_EQ(Run("UPDATE " + Table() + " SET S = 'changed' WHERE ID <= 2"), 2);
  EXPECT_EQ(Run("DELETE FROM " + Table() + " WHERE ID = 3"), 1);
  EXPECT_EQ(Content().size(), before.size());
  // A failing UPDATE in the transaction: a MEMORY table's rows are put back at once.
  Run("INSERT INTO " + Table() + " (A, S) VALUES (41, 'B')");
  const TNames inside = Content();
  EXPECT_FALSE(FailureOf("UPDATE " + Table() + " SET A = A + 1 WHERE S <> 'B'").empty());
  if (InMemory()) {
    EXPECT_EQ(Content(), inside);
  }
  Run("ROLLBACK");
  if (!InMemory()) {
    EXPECT_EQ(Content(), before);
  }
}

INSTANTIATE_TEST_SUITE_P(FileAndMemory, UpdateRunTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Memory" : "File"; });

// Another program holds a shared lock of T: it may be read, not written.
class HeldTableTest : public testing::TSQLStatementsTest {
protected:
  void SetUp() override {
    Run("CREATE TABLE T (ID AUTOINC, A INTEGER, PRIMARY KEY (ID))");
    Run("CREATE TABLE U (X INTEGER)");
    Run("INSERT INTO T (A) VALUES (1), (2)");
    Run("INSERT INTO U VALUES (5)");
    AddOtherProgram();
    FHeld = testing::NewTable("DB", "T");
    FHeld->SetSessionName("OTHER");
    FHeld->Open();
    ASSERT_TRUE(FHeld->Handle()->LockTable(ltS, 1, 0, true));
  }
  void TearDown() override { FHeld->Handle()->UnlockTable(ltS, true); }

  std::unique_ptr<TOrvTable> FHeld;
};

TEST_F(HeldTableTest, UpdateAndDeleteWaitThenGiveUp) {
  for (const char* sql : {"UPDATE T SET A = 3", "DELETE FROM T WHERE A = 1"}) {
    SCOPED_TRACE(sql);
    const int64_t slept = FClock.GetSleptMilliseconds();
    const EOrvException e = Refused(sql);
    EXPECT_EQ(e.NativeError, 20223) << e.Message;
    EXPECT_NE(e.Message.find("Table is locked"), std::string::npos);
    // 1124 pauses between the 1125 tries.
    EXPECT_EQ(FClock.GetSleptMilliseconds() - slept,
              (TOrvTableWriteLock::WriteLockTries - 1) * TOrvTableWriteLock::WriteLockPause);
  }
  const EOrvException insert = Refused("INSERT INTO T (A) SELECT X FROM U");
  EXPECT_EQ(insert.NativeError, 20224) << insert.Message;
  FHeld->Handle()->UnlockTable(ltS, true);
  EXPECT_EQ(Run("DELETE FROM T WHERE A = 1"), 1);
}

}  // namespace
}  // namespace orv
