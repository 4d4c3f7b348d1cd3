// START TRANSACTION, COMMIT and ROLLBACK as parsed.
#include "engine/sql/OrvSQLTransaction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/sql/OrvSQLTableServices.h"
#include "testing/FaultFileSystem.h"
#include "testing/SQLStatementParse.h"
#include "testing/SQLStatementRun.h"

namespace orv {
namespace {

using orv::testing::StatementParse;

// COMMIT WORK FLUSH shows that the scan goes on past words it does not know: WORK leaves the flag
// alone and the next round sets it.
TEST(TransactionStatementParse, CommitFlushesWhenFlushIsWrittenAnywhere) {
  StatementParse<TOrvSQLCommit> parse;
  EXPECT_FALSE(parse.Parse("COMMIT", 0).GetFlush());
  EXPECT_FALSE(parse.Parse("COMMIT WORK", 0).GetFlush());
  EXPECT_TRUE(parse.Parse("COMMIT FLUSH", 0).GetFlush());
  EXPECT_TRUE(parse.Parse("COMMIT WORK FLUSH", 0).GetFlush());
}

TEST(TransactionStatementParse, AcceptedAndRefusedTexts) {
  // READ WRITE passes because parsing stops at TRANSACTION, and COMMIT ANYTHING because COMMIT
  // skips unknown words. ROLLBACK is the strict one, so its refused texts are in the list below.
  for (const char* sql : {"START TRANSACTION", "START TRANSACTION READ WRITE", "ROLLBACK",
                          "ROLLBACK WORK", "COMMIT ANYTHING"}) {
    TOrvSQLProcessor processor(nullptr);
    processor.PrepareStatement(sql);
    EXPECT_NO_THROW(processor.ParseStatements()) << sql;
  }
  // Columns count from 1 and point at the offending token: ROLLBACK fills 1 to 8, so TO stands at
  // 10, and after WORK at 10 to 13 NOW stands at 15. For a text that ends too early the place is
  // that of the last token, here START at column 1.
  testing::ExpectParseErrors({
      {"START", 30459, "Unexpected end of SQL command found at line 1, column 1"},
      {"START WORK", 30460, "Token 'TRANSACTION' expected, but 'WORK' found"},
      {"ROLLBACK TO SAVEPOINT S", 20481, "Unexpected token 'TO' found at line 1, column 10"},
      {"ROLLBACK WORK NOW", 20481, "Unexpected token 'NOW' found at line 1, column 15"},
  });
}

// VOCI (ID AUTOINC key, DATA DATE, IMPORTO CURRENCY) with a row for each of the first 28 days
// of January and February 2024.
class TransactionRunTest : public testing::TSQLStatementsTest {
protected:
  // The insert order fixes the IDs the tests rely on: 1 to 28 are January and 29 to 56 February.
  // Dates are written day first, and the amount is the day plus a half, so row 29 is 1 February
  // with 1.5.
  void SetUp() override {
    Run("CREATE TABLE VOCI (ID AUTOINC, DATA DATE, IMPORTO CURRENCY, PRIMARY KEY (ID))");
    for (int month = 1; month <= 2; ++month) {
      for (int day = 1; day <= 28; ++day) {
        Run("INSERT INTO VOCI (DATA, IMPORTO) VALUES ('" + std::to_string(day) + "/" +
            std::to_string(month) + "/2024', " + std::to_string(day) + ".5)");
      }
    }
  }
};

TEST_F(TransactionRunTest, RollbackTakesBackWhatTheTransactionChanged) {
  // Whole rows are kept, not just their number, so that the last check also notices a row that
  // came back with other values.
  const std::vector<std::string> before = Rows("VOCI");
  Run("START TRANSACTION");
  EXPECT_EQ(Run("INSERT INTO VOCI (DATA, IMPORTO) VALUES ('01/03/2024', 1)"), 1);
  // The range runs to the 31st but only 28 January rows exist. With the inserted March row the
  // table then holds 56 + 1 - 28 = 29 rows.
  EXPECT_EQ(Run("DELETE FROM VOCI WHERE DATA BETWEEN '01/01/2024' AND '31/01/2024'"), 28);
  EXPECT_EQ(Rows("VOCI").size(), 29u);
  Run("ROLLBACK");
  EXPECT_EQ(Rows("VOCI"), before);
}

// The committed rows are on the file: a program started afresh finds them.
TEST_F(TransactionRunTest, CommittedRowsAreThereForAFreshProgram) {
  Run("START TRANSACTION");
  Run("DELETE FROM VOCI WHERE DATA BETWEEN '01/01/2024' AND '31/01/2024'");
  // Row 29 is the first one left after January is deleted, and its amount goes from 1.5 to 3,
  // which is the text checked below.
  Run("UPDATE VOCI SET IMPORTO = IMPORTO * 2 WHERE ID = 29");
  Run("COMMIT FLUSH");
  const std::vector<std::string> committed = Rows("VOCI");
  ASSERT_EQ(committed.size(), 28u);
  EXPECT_EQ(committed.front(), "29|01/02/2024|3");
  // The same listing is read again by a fresh program, so rows held just in this program's memory
  // would not satisfy the comparison.
  EXPECT_EQ(InAFreshProgram([this] { return Rows("VOCI"); }), committed);
}

// A commit is durable by itself: the file's changes are all flushed before COMMIT returns, alone
// on the file or beside another program. So COMMIT FLUSH, which asks the file to flush what is
// still unflushed, finds nothing left and costs no flush of its own.
TEST_F(TransactionRunTest, ACommitLeavesNothingUnflushed) {
  AddOtherProgram();
  testing::TFaultFileSystem files;
  // Declared after files, so it is destroyed first and the override ends while files still exists.
  const testing::TFileSystemOverride install(files);
  int64_t mostUnflushed = 0;
  // Taken before each write, because the count is back at 0 when the commit returns; the peak is
  // what shows that there was something to flush.
  files.BeforeWrite = [&](int64_t) {
    mostUnflushed = std::max(mostUnflushed, files.GetUnflushedCount(File()));
  };
  // Runs the same small update and returns the flushes its commit cost. Since the same three rows
  // change each time, the counts of two commits can be compared.
  const auto flushesOf = [&](const std::string& commit) {
    SCOPED_TRACE(commit);
    Run("START TRANSACTION");
    Run("UPDATE VOCI SET IMPORTO = IMPORTO + 1 WHERE ID <= 3");
    // Reset after the UPDATE, so that the peak covers the writes of the commit alone.
    mostUnflushed = 0;
    const int64_t before = files.GetFlushCount();
    Run(commit);
    EXPECT_GT(mostUnflushed, 0) << "the commit wrote the file";
    EXPECT_EQ(files.GetUnflushedCount(File()), 0);
    return files.GetFlushCount() - before;
  };
  FDatabase->Open();
  const int64_t alone = flushesOf("COMMIT");
  EXPECT_EQ(flushesOf("COMMIT FLUSH"), alone);
  // The comparison is made again with the second database open, against a COMMIT measured under
  // that same condition rather than against the count for one program.
  FOther->Open();
  const int64_t shared = flushesOf("COMMIT");
  EXPECT_EQ(flushesOf("COMMIT WORK FLUSH"), shared);
  FOther->Close();
  FDatabase->Close();
}

// The services the statements are given, recording the transaction calls.
class TRecordingServices : public TOrvSQLTableServices {
public:
  // None of the statements run with these services defines or imports a table, so the two table
  // methods just return an empty result.
  std::unique_ptr<TOrvSQLDefinitionTable> MakeDefinitionTable(TDataSet*,
                                                              const TOrvSQLTableName&) override {
    return nullptr;
  }
  bool ImportTable(TOrvSQLTable&, TDataSet&, std::string&) override { return false; }
  void StartTransaction(TDataSet*) override { Calls.push_back("start"); }
  void Commit(TDataSet*, bool flushBuffers) override {
    Calls.push_back(flushBuffers ? "commit flush" : "commit");
  }
  void Rollback(TDataSet*) override { Calls.push_back("rollback"); }

  std::vector<std::string> Calls;
};

// ROLLBACK WORK comes with no transaction open, which the recording services accept, as they keep
// no state but the list of calls. Two commits, one with FLUSH, show that the flag belongs to its
// own statement.
TEST(TransactionStatementRun, EachStatementMakesItsCall) {
  TRecordingServices services;
  TOrvSQLTableServices* previous = InstallSQLTableServices(&services);
  TOrvSQLProcessor processor(nullptr);
  processor.PrepareStatement(
      "START TRANSACTION; COMMIT; START TRANSACTION; COMMIT WORK FLUSH; ROLLBACK WORK");
  processor.ExecuteQuery();
  // The services are a local object, so the previous ones must be back in place before it goes out
  // of scope.
  InstallSQLTableServices(previous);
  EXPECT_EQ(services.Calls, (std::vector<std::string>{"start", "commit", "start",
                                                      "commit flush", "rollback"}));
  EXPECT_EQ(processor.GetRowsAffected(), 0);
}

}  // namespace
}  // namespace orv
