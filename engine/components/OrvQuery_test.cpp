// The query component over a database file: parameters by name across changes of the text,
// preparing and running, the rows a run changed, live and read-only results, and its own errors.
#include "engine/components/OrvQuery.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundations/OrvExcept.h"
#include "platform/data/DatabaseError.h"
#include "platform/data/Field.h"
#include "testing/QueryComponentTests.h"
#include "testing/ErrorText.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using testing::MessageOf;
using testing::Raised;

class OrvQueryTest : public testing::TQueryComponentTest {
protected:
  // T (ID, S) with the rows 1 "uno", 2 "due", 3 "tre".
  OrvQueryTest() {
    Exec("CREATE TABLE T (ID INTEGER, S VARCHAR(20), PRIMARY KEY (ID))");
    Exec("INSERT INTO T (ID, S) VALUES (1, 'uno')");
    Exec("INSERT INTO T (ID, S) VALUES (2, 'due')");
    Exec("INSERT INTO T (ID, S) VALUES (3, 'tre')");
  }
  // The S of every row of T in ID order, read by a fresh query.
  static std::vector<std::string> Texts() {
    auto query = NewQuery("SELECT S FROM T ORDER BY ID");
    query->Open();
    std::vector<std::string> texts;
    for (; !query->Eof(); query->Next()) texts.push_back(query->FieldByName("S")->AsString());
    return texts;
  }
};

TEST_F(OrvQueryTest, OpensTheRowsOfItsParameterFoundInAnyCase) {
  auto query = NewQuery("SELECT * FROM T WHERE ID=:ID");
  ASSERT_EQ(query->GetParamCount(), 1);
  query->ParamByName("ID").SetAsInteger(2);
  EXPECT_EQ(&query->ParamByName("id"), &query->ParamByName("ID"));
  query->Open();
  EXPECT_EQ(query->RecordCount(), 1);
  EXPECT_EQ(query->FieldByName("S")->AsString(), "due");
  // Each open runs the text again with the values of that moment.
  query->Close();
  query->ParamByName("id").SetAsInteger(3);
  query->Open();
  EXPECT_EQ(query->FieldByName("S")->AsString(), "tre");
}

TEST_F(OrvQueryTest, ATextChangeKeepsTheParametersOfNamesThatStay) {
  auto query = NewQuery("SELECT * FROM T WHERE ID=:A");
  TParam& a = query->ParamByName("A");
  a.SetAsInteger(1);
  query->SQL().SetText("SELECT * FROM T WHERE ID=:b OR ID=:a");
  ASSERT_EQ(query->GetParamCount(), 2);
  EXPECT_EQ(query->Params().Items(0).Name(), "b");
  EXPECT_EQ(&query->Params().Items(1), &a);
  EXPECT_EQ(a.AsInteger(), 1);
  EXPECT_TRUE(query->ParamByName("B").IsNull());
  EXPECT_FALSE(query->ParamByName("B").Bound());
  // B binds as NULL, which no ID equals.
  query->Open();
  EXPECT_EQ(query->RecordCount(), 1);
  EXPECT_EQ(query->FieldByName("S")->AsString(), "uno");
  // A name the text no longer has goes; the query was closed by the change.
  query->SetSQL("SELECT * FROM T WHERE ID=:B");
  EXPECT_FALSE(query->Active());
  EXPECT_EQ(query->GetParamCount(), 1);
  EXPECT_EQ(query->Params().FindParam("A"), nullptr);
}

TEST_F(OrvQueryTest, WithoutParamCheckTheParametersStayAsTheyWere) {
  auto query = NewQuery("SELECT * FROM T WHERE ID=:A");
  query->SetParamCheck(false);
  query->SetSQL("SELECT * FROM T WHERE ID=:X");
  ASSERT_EQ(query->GetParamCount(), 1);
  EXPECT_EQ(query->Params().Items(0).Name(), "A");
  EOrvException e = Raised([&] { query->Open(); });
  EXPECT_EQ(e.NativeError, 30358);
  EXPECT_NE(std::string(e.what()).find("Value for parameter 'X' not found"), std::string::npos)
      << e.what();
  EXPECT_FALSE(query->Active());
  EXPECT_EQ(query->StmtHandle(), nullptr);
}

TEST_F(OrvQueryTest, OwnErrorsHaveTheirCodesAndTexts) {
  struct Case {
    const char* Name;
    const char* Sql;
    void (*Call)(TOrvQuery&);
    int32_t Code;
    const char* Text;
  };
  const std::vector<Case> cases = {
      {"ExecSQL without lines", "", [](TOrvQuery& q) { q.ExecSQL(); }, 20034,
       "No SQL statement available"},
      {"Open without lines", "", [](TOrvQuery& q) { q.Open(); }, 20034,
       "No SQL statement available"},
      {"Prepare of one character", "X", [](TOrvQuery& q) { q.Prepare(); }, 30142,
       "No SQL statement available"},
      {"Prepare while open", "SELECT * FROM T",
       [](TOrvQuery& q) {
         q.Open();
         q.Prepare();
       },
       30141, "Cannot perform this operation on an open dataset"},
      {"Open of a text whose last command returns nothing", "DELETE FROM T WHERE ID=99",
       [](TOrvQuery& q) { q.Open(); }, 20001, "Error creating table handle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto query = NewQuery(c.Sql);
    EOrvException e = Raised([&] { c.Call(*query); });
    EXPECT_EQ(e.NativeError, c.Code);
    EXPECT_NE(std::string(e.what()).find(c.Text), std::string::npos) << e.what();
    EXPECT_FALSE(query->GetPrepared());
  }
  // ExecSQL needs a closed query: the framework's text.
  auto query = NewQuery("SELECT * FROM T");
  query->Open();
  EXPECT_EQ(MessageOf([&] { query->ExecSQL(); }),
            "Cannot perform this operation on an open dataset");
}

TEST_F(OrvQueryTest, ExecSQLCountsTheRowsAndEndsUnpreparedUnlessPreparedExplicitly) {
  auto query = NewQuery("INSERT INTO T (ID, S) VALUES (:ID, :S)");
  EXPECT_EQ(query->GetRowsAffected(), -1);
  query->ParamByName("ID").SetAsInteger(4);
  query->ParamByName("S").SetAsString("quattro");
  query->ExecSQL();
  EXPECT_EQ(query->GetRowsAffected(), 1);
  EXPECT_EQ(query->StmtHandle(), nullptr);
  EXPECT_EQ(query->GetDatabase(), nullptr);

  // Prepared explicitly: two runs with new values, then UnPrepare keeps the last count.
  query->Prepare();
  for (int id : {5, 6}) {
    query->ParamByName("ID").SetAsInteger(id);
    query->ExecSQL();
    EXPECT_TRUE(query->GetPrepared());
    ASSERT_NE(query->StmtHandle(), nullptr);
    EXPECT_EQ(query->GetRowsAffected(), 1);
  }
  query->UnPrepare();
  EXPECT_EQ(query->GetRowsAffected(), 1);
  EXPECT_EQ(query->GetDatabase(), nullptr);

  auto update = NewQuery("UPDATE T SET S='x' WHERE ID > :ID");
  update->ParamByName("ID").SetAsInteger(2);
  update->ExecSQL();
  EXPECT_EQ(update->GetRowsAffected(), 4);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"uno", "due", "x", "x", "x", "x"}));
}

// A run's count is 64 bits wide; RowsAffected keeps 32 and never wraps one beyond them.
TEST(OrvQueryRowsAffected, ACountBeyond32BitsIsClampedNotWrapped) {
  const std::pair<int64_t, int32_t> cases[] = {
      {0, 0},
      {-1, -1},
      {2147483647, 2147483647},
      {2147483648, 2147483647},
      {4294967297, 2147483647},
      {INT64_MAX, 2147483647},
      {INT64_MIN, INT32_MIN},
  };
  for (const auto& [rows, read] : cases) EXPECT_EQ(ClampRowsAffected(rows), read) << rows;
}

TEST_F(OrvQueryTest, OpenOfAnInsertRunsItAndFailsClosed) {
  auto query = NewQuery("INSERT INTO T (ID, S) VALUES (7, 'sette')");
  EXPECT_EQ(testing::NativeErrorOf([&] { query->Open(); }), 20001);
  EXPECT_FALSE(query->Active());
  EXPECT_EQ(query->StmtHandle(), nullptr);
  EXPECT_EQ(query->GetDatabase(), nullptr);
  EXPECT_EQ(Texts().back(), "sette");
}

TEST_F(OrvQueryTest, AFailedRunLeavesTheQueryClosedAndAGoodOneFollows) {
  auto query = NewQuery("SELECT * FROM MISSING");
  query->Prepare();
  EXPECT_NE(testing::NativeErrorOf([&] { query->Open(); }), 0);
  EXPECT_FALSE(query->Active());
  EXPECT_TRUE(query->GetPrepared());  // prepared explicitly, so it stays so
  query->SetSQL("SELECT * FROM T");
  EXPECT_FALSE(query->GetPrepared());
  query->Open();
  EXPECT_EQ(query->RecordCount(), 3);
}

TEST_F(OrvQueryTest, ChangingTheTextOfAnOpenQueryClosesIt) {
  auto query = NewQuery("SELECT * FROM T");
  query->Open();
  query->SQL().Add("WHERE ID=2");
  EXPECT_FALSE(query->Active());
  EXPECT_EQ(query->StmtHandle(), nullptr);
  query->Open();
  EXPECT_EQ(query->RecordCount(), 1);
}

TEST_F(OrvQueryTest, ALiveResultIsEditableAndAReadOnlyOneIsRefusedAndReRunByRefresh) {
  auto live = NewQuery("SELECT * FROM T");
  live->SetRequestLive(true);
  live->Open();
  EXPECT_TRUE(live->CanModify());
  live->Edit();
  live->FieldByName("S")->SetAsString("UNO");
  live->Post();
  live->Close();
  EXPECT_EQ(Texts().front(), "UNO");

  auto readOnly = NewQuery("SELECT * FROM T");
  readOnly->Open();
  EXPECT_FALSE(readOnly->CanModify());
  EXPECT_EQ(MessageOf([&] { readOnly->Edit(); }), "Cannot modify a read-only dataset");
  EXPECT_EQ(MessageOf([&] { readOnly->Insert(); }), "Cannot modify a read-only dataset");
  EXPECT_EQ(MessageOf([&] { readOnly->Delete(); }), "Cannot modify a read-only dataset");
  // A copied answer keeps the rows of its run until Refresh runs it again; an answer read from
  // the table itself shows the table's rows as they are.
  auto copied = NewQuery("SELECT * FROM T ORDER BY S");
  copied->Open();
  Exec("INSERT INTO T (ID, S) VALUES (8, 'otto')");
  EXPECT_EQ(copied->RecordCount(), 3);
  copied->Refresh();
  EXPECT_TRUE(copied->Active());
  EXPECT_EQ(copied->RecordCount(), 4);
  EXPECT_EQ(readOnly->RecordCount(), 4);
  EXPECT_FALSE(readOnly->CanModify());
}

}  // namespace
}  // namespace orv
