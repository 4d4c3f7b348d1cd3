// START TRANSACTION, COMMIT and ROLLBACK as parsed.
#include "engine/sql/OrvSQLTransaction.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/SQLStatementParse.h"

namespace orv {
namespace {

using orv::testing::ParseError;
using orv::testing::StatementParse;

TEST(TransactionStatementParse, CommitFlushesWhenFlushIsWrittenAnywhere) {
  StatementParse<TOrvSQLCommit> parse;
  EXPECT_FALSE(parse.Parse("COMMIT", 0).GetFlush());
  EXPECT_FALSE(parse.Parse("COMMIT WORK", 0).GetFlush());
  EXPECT_TRUE(parse.Parse("COMMIT FLUSH", 0).GetFlush());
  EXPECT_TRUE(parse.Parse("COMMIT WORK FLUSH", 0).GetFlush());
}

TEST(TransactionStatementParse, AcceptedAndRefusedTexts) {
  for (const char* sql : {"START TRANSACTION", "START TRANSACTION READ WRITE", "ROLLBACK",
                          "ROLLBACK WORK", "COMMIT ANYTHING"}) {
    TOrvSQLProcessor processor(nullptr);
    processor.PrepareStatement(sql);
    EXPECT_NO_THROW(processor.ParseStatements()) << sql;
  }
  struct {
    const char* Sql;
    int32_t Code;
    const char* Message;
  } cases[] = {
      {"START", 30459, "Unexpected end of SQL command found at line 1, column 1"},
      {"START WORK", 30460, "Token 'TRANSACTION' expected, but 'WORK' found"},
      {"ROLLBACK TO SAVEPOINT S", 20481, "Unexpected token 'TO' found at line 1, column 10"},
      {"ROLLBACK WORK NOW", 20481, "Unexpected token 'NOW' found at line 1, column 15"},
  };
  for (const auto& c : cases) {
    const EOrvException e = ParseError(c.Sql);
    EXPECT_EQ(e.NativeError, c.Code) << c.Sql << ": " << e.Message;
    EXPECT_NE(e.Message.find(c.Message), std::string::npos) << c.Sql << ": " << e.Message;
  }
}

}  // namespace
}  // namespace orv
