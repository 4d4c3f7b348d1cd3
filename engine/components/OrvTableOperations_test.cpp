// The definition operations (CreateTable, DeleteTable, AddIndex) with their refusals, a table
// replaced by one of its name, the SQL engine's hooks (projection, SQL filter), the last
// autoincrement values of a session (LastAutoincValue, LASTAUTOINC).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/components/OrvDatabase.h"
#include "engine/components/OrvSession.h"
#include "engine/components/OrvTable.h"
#include "engine/storage/OrvCursor.h"
#include "engine/storage/OrvDataSetHandle.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/sql/OrvExpressions.h"
#include "engine/sql/OrvLexer.h"
#include "platform/data/NumericFields.h"
#include "platform/data/StringFields.h"
#include "testing/DataSetTables.h"
#include "testing/ExprTesting.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using testing::MakeTable;
using testing::NewTable;
using testing::Raised;

// Runs definition operations, projections, filters and autoincrement lookups against small tables
// and checks both the result and what a refusal leaves behind. Most tests start from MakePeople
// and then reach the stored table through fresh components from NewTable, so what one component
// changed is seen through another. Refusals are caught by Raised or NativeErrorOf and compared by
// native code, in places by full message too. Tests that need a second user call AddOtherProgram
// first and then open a table under the session name OTHER.
class OrvTableOperationsTest : public testing::TDataSetTablesTest {
protected:
  // PEOPLE (ID autoincrement, NAME) with rows Anna, Bruno, Carla.
  static void MakePeople(const std::string& databaseName = "DB") {
    MakeTable(databaseName, "PEOPLE", {{"ID", ftAutoInc}, {"NAME", ftString, 20}},
              {{"PK", "ID", ixPrimary}});
    auto table = NewTable(databaseName, "PEOPLE");
    table->Open();
    // ID is left unset, so the autoincrement gives Anna 1, Bruno 2 and Carla 3; later tests rely
    // on these numbers.
    for (const char* name : {"Anna", "Bruno", "Carla"}) {
      table->Append();
      table->FieldByName("NAME")->SetAsString(name);
      table->Post();
    }
  }
  // The value of LASTAUTOINC(PEOPLE, column) parsed for the database and session.
  static int64_t LastAutoinc(const std::string& column, const std::string& databaseName = "DB",
                             const std::string& sessionName = "") {
    TOrvLexer lexer("LASTAUTOINC(PEOPLE, " + column + ")", nullptr, false);
    lexer.GetNextCommand();
    TOrvExpression expression;
    // The names are set before parsing, because PEOPLE stands in the text without a database and
    // has to be resolved from FDatabaseName.
    expression.FDatabaseName = databaseName;
    expression.FSessionName = sessionName;
    expression.ParseForValueExpression(lexer);
    return expression.GetValue(true)->GetAsInt64();
  }
};

TEST_F(OrvTableOperationsTest, RefusalsAsATable) {
  MakePeople();
  struct Case {
    const char* Name;
    std::function<void(TOrvTable&)> Operation;
    int32_t Code;
    const char* Text;
  };
  const std::vector<Case> cases = {
      {"CreateTable, a field without a name",
       [](TOrvTable& t) {
         // The valid ID field comes first so that the nameless one has index 1: the FieldNo in the
         // expected message counts from 0.
         t.AdvFieldDefs().Add("ID", aftInteger, 0, false);
         t.AdvFieldDefs().Add("", aftInteger, 0, false);
         t.CreateTable();
       },
       30499, "Missing field name. FieldNo=1, table 'NEW'"},
      {"CreateTable, a text of size 0",
       [](TOrvTable& t) {
         t.FieldDefs().Add("NAME", ftString, 0);
         t.CreateTable();
       },
       30453, "Cannot create table 'NEW' with field: NAME VARCHAR(0)"},
      {"CreateTable, a compressed BLOB without a mode",
       [](TOrvTable& t) {
         // The last argument is the compression mode; 0 lies just below the accepted range 1..9.
         t.AdvFieldDefs().Add("DATA", aftBlob, 0, false, caZLIB, 0);
         t.CreateTable();
       },
       20257,
       "Invalid BlobCompressionMode (must be in 1..9 range) for blob field 'DATA'. Cannot create "
       "table 'NEW'"},
      {"AddIndex without a name", [](TOrvTable& t) { t.AddIndex("", "NAME", 0); }, 20046,
       "Invalid index name ''"},
      {"AddIndex without fields", [](TOrvTable& t) { t.AddIndex("BYNAME", "", 0); }, 20047,
       "Cannot find index field ''"},
      {"AddIndex of a name taken", [](TOrvTable& t) { t.AddIndex("PK", "NAME", 0); }, 20022,
       "Cannot create index 'PK'. Index already exists"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The case's name picks the table: one beginning with "CreateTable" works on NEW, which does
    // not exist, and the others on PEOPLE. A case added under another kind of name therefore runs
    // against PEOPLE.
    auto table = NewTable("DB", std::string(c.Name).starts_with("CreateTable") ? "NEW" : "PEOPLE");
    const EOrvException error = Raised([&] { c.Operation(*table); });
    EXPECT_EQ(error.NativeError, c.Code);
    EXPECT_EQ(error.Message, std::string(c.Text) + " - Native error: " + std::to_string(c.Code));
    // A refused operation must also let go of the database it attached to, or the component would
    // be left half connected.
    EXPECT_EQ(table->GetDatabase(), nullptr);
  }
  // Asked through a fresh component: none of the three refused creations may have left a NEW
  // behind.
  EXPECT_FALSE(NewTable("DB", "NEW")->Exists());
}

TEST_F(OrvTableOperationsTest, NothingRunsInATransaction) {
  MakePeople();
  FDatabase->StartTransaction();
  struct Case {
    const char* Name;
    std::function<void(TOrvTable&)> Operation;
    int32_t Code;
  };
  // Name is also compared with the operation quoted in the message, so it must match the engine's
  // spelling exactly.
  const Case cases[] = {
      {"CreateTable",
       [](TOrvTable& t) {
         t.FieldDefs().Add("ID", ftInteger);
         t.CreateTable();
       },
       20182},
      {"DeleteTable", [](TOrvTable& t) { t.DeleteTable(); }, 20183},
      {"AddIndex", [](TOrvTable& t) { t.AddIndex("BYNAME", "NAME", 0); }, 20175},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // CreateTable is aimed at PEOPLE, a table that exists, so the refusal has to come before any
    // replacing starts; the three records counted after the rollback show that neither it nor
    // DeleteTable touched the table.
    auto table = NewTable("DB", "PEOPLE");
    const EOrvException error = Raised([&] { c.Operation(*table); });
    EXPECT_EQ(error.NativeError, c.Code);
    EXPECT_EQ(error.Message, std::string("Cannot perform '") + c.Name +
                                 "' operation on a database in a transaction - Native error: " +
                                 std::to_string(c.Code));
  }
  FDatabase->Rollback();
  auto table = NewTable("DB", "PEOPLE");
  table->Open();
  EXPECT_EQ(table->RecordCount(), 3);
}

TEST_F(OrvTableOperationsTest, AddIndexWaitsForTheTableHeldElsewhere) {
  MakePeople();
  AddOtherProgram();
  auto held = NewTable("DB", "PEOPLE");
  held->SetSessionName("OTHER");
  held->Open();
  auto table = NewTable("DB", "PEOPLE");
  table->SetName("People");
  // FClock's total is read before and after, so that only sleeping done during AddIndex counts: it
  // must wait at least once and give up within 5000 ms.
  const int64_t before = FClock.GetSleptMilliseconds();
  const EOrvException error = Raised([&] { table->AddIndex("BYNAME", "NAME", 0); });
  EXPECT_EQ(error.NativeError, 20228);
  EXPECT_EQ(error.Message,
            "Cannot access table 'PEOPLE' in exclusive mode. Table is open by another user - "
            "Native error: 20228");
  const int64_t slept = FClock.GetSleptMilliseconds() - before;
  EXPECT_GT(slept, 0);
  EXPECT_LE(slept, 50 * 100);
  held->Close();
  // The same component tries again once the holder has closed, so the earlier refusal must not
  // leave it unusable.
  table->AddIndex("BYNAME", "NAME", 0);
  table->SetIndexName("BYNAME");
  table->Open();
  table->Last();
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "Carla");
}

TEST_F(OrvTableOperationsTest, CreateReplacesATableOfItsNameUnlessItIsOpen) {
  MakePeople();
  auto reader = NewTable("DB", "PEOPLE");
  reader->Open();
  auto creator = NewTable("DB", "PEOPLE");
  creator->FieldDefs().Add("CODE", ftInteger);
  // With a reader on the table the creation is refused, and the reader still counts its three
  // records. The same creator succeeds after the reader closes, with its field definitions still
  // in place.
  EXPECT_EQ(testing::NativeErrorOf([&] { creator->CreateTable(); }), 20017);
  EXPECT_EQ(reader->RecordCount(), 3);
  reader->Close();
  creator->CreateTable();
  auto table = NewTable("DB", "PEOPLE");
  table->Open();
  EXPECT_EQ(table->RecordCount(), 0);
  EXPECT_NE(table->FindField("CODE"), nullptr);
  EXPECT_EQ(table->FindField("NAME"), nullptr);
  // The table is still open here; DeleteTable closes it itself, which the check of Active
  // confirms.
  table->DeleteTable();
  EXPECT_FALSE(table->Active());
  EXPECT_FALSE(table->Exists());
}

TEST_F(OrvTableOperationsTest, ProjectionShowsTheProjectedFields) {
  MakePeople();
  auto table = NewTable("DB", "PEOPLE");
  table->Open();
  // The first list gives the source columns in the order wanted, the second the names to show.
  // Both ask for X, so the later one becomes X_1: X holds NAME ("Anna") and X_1 holds ID (1).
  table->ApplyProjection({"NAME", "ID"}, {"X", "X"});
  ASSERT_EQ(table->FieldCount(), 2);
  EXPECT_EQ(table->Fields()[0]->FieldName(), "X");
  EXPECT_EQ(table->Fields()[1]->FieldName(), "X_1");
  EXPECT_EQ(table->FieldByName("X")->AsString(), "Anna");
  EXPECT_EQ(table->FieldByName("X_1")->AsInteger(), 1);
  EXPECT_EQ(table->RecordCount(), 3);
  EXPECT_EQ(testing::NativeErrorOf([&] { table->ApplyProjection({"NOPE"}, {""}); }), 10323);
  // The table shows its own fields again, from the first record.
  EXPECT_TRUE(table->Active());
  ASSERT_EQ(table->FieldCount(), 2);
  EXPECT_EQ(table->Fields()[0]->FieldName(), "ID");
  EXPECT_EQ(table->Fields()[1]->FieldName(), "NAME");
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "Anna");
}

TEST_F(OrvTableOperationsTest, SQLFilterRestrictsTheRecords) {
  MakePeople();
  auto table = NewTable("DB", "PEOPLE");
  table->Open();
  auto filter = testing::ParseCondition("ID > 1");
  table->SetSQLFilter(filter.get(), nullptr, nullptr);
  // First moves to the first record that passes: ID 1 fails "ID > 1", which leaves Bruno and
  // Carla.
  table->First();
  EXPECT_EQ(table->RecordCount(), 2);
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "Bruno");
  // The table was given a bare pointer, while the expression belongs to the local filter, which is
  // destroyed before the table; the filter is taken off while the expression still lives.
  table->SetSQLFilter(nullptr, nullptr, nullptr);
  table->First();
  EXPECT_EQ(table->RecordCount(), 3);
}

// The storage engine's row test calls a record filter with the dataset and a buffer of the
// dataset's own cursor, as it does beside an SQL filter.
TEST_F(OrvTableOperationsTest, TheRowTestSeesTheDatasetsOwnBuffers) {
  MakePeople();
  auto table = NewTable("DB", "PEOPLE");
  table->Open();
  // Being static, it can be used by a lambda without captures. It is set to null separately, since
  // a static's initialiser would run only on the first pass of a repeated test.
  static TOrvTable* seen;
  seen = nullptr;
  table->Handle()->FilterRecord = [](const void* buffer, void* dataset) {
    // The void pointer is first cast to the handle type and then dynamically to TOrvTable, so that
    // any offset between the two types is accounted for.
    auto* handle = static_cast<TOrvDataSetHandle*>(dataset);
    seen = dynamic_cast<TOrvTable*>(handle);
    int32_t id = 0;
    // Column 0 is ID, read from the buffer passed in and not from the table's current record.
    handle->GetHandle().GetFieldData(0, &id, buffer);
    return id != 2;
  };
  // "ID > 0" holds for all three records, so Bruno can be dropped only by the record filter, which
  // rejects ID 2.
  auto filter = testing::ParseCondition("ID > 0");
  table->SetSQLFilter(filter.get(), nullptr, nullptr);
  table->Handle()->DisableRecordBitmap();
  table->First();
  EXPECT_EQ(table->RecordCount(), 2);
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "Anna");
  table->Next();
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "Carla");
  EXPECT_EQ(seen, table.get());
  table->Handle()->FilterRecord = nullptr;
  table->SetSQLFilter(nullptr, nullptr, nullptr);
}

// A calculated field and a reordered field list ahead of ID: the value is the ID column's.
TEST_F(OrvTableOperationsTest, LastAutoincValueNamesTheColumnOfTheField) {
  MakePeople();
  auto table = NewTable("DB", "PEOPLE");
  // The fields are attached before Open in the order CALC, NAME, ID, whereas the stored columns
  // are ID, NAME. ID is thus field 2 but column 0.
  for (auto [name, kind] : {std::pair{"CALC", fkCalculated}, {"NAME", fkData}}) {
    auto* field = new TStringField(table.get(), 20);
    field->SetFieldName(name);
    field->SetFieldKind(kind);
    field->SetDataSet(table.get());
  }
  auto* id = new TAutoIncField(table.get());
  id->SetFieldName("ID");
  id->SetDataSet(table.get());
  table->Open();
  table->Append();
  table->FieldByName("NAME")->SetAsString("Dario");
  table->Post();
  EXPECT_EQ(table->LastAutoincValue("ID"), 4);
  // The number is a column's, not a position in the field list: 0 means ID here, although field 0
  // is CALC. Dario follows the IDs 1 to 3 and so gets 4.
  EXPECT_EQ(table->LastAutoincValue(0), 4);
}

TEST_F(OrvTableOperationsTest, LastAutoincBelongsToTheSession) {
  MakePeople();
  // The component that added the rows is already gone, so the 3 must come from the session.
  EXPECT_EQ(LastAutoinc("ID"), 3);
  EXPECT_EQ(Raised([] { LastAutoinc("NOPE"); }).NativeError, 30337);
  MakePeople("MEMORY");
  // The database stands inside the text, after the table's name, so the expression needs no
  // FDatabaseName.
  TOrvLexer lexer("LASTAUTOINC(PEOPLE MEMORY, ID)", nullptr, false);
  lexer.GetNextCommand();
  TOrvExpression expression;
  expression.ParseForValueExpression(lexer);
  EXPECT_EQ(expression.GetValue(true)->GetAsInt64(), 3);

  AddOtherProgram();
  // The sessions take turns on one counter: the unnamed session gets 4, OTHER gets 5, the unnamed
  // one 6. Each must then report its own last value, so OTHER still answers 5 after the counter
  // has reached 6.
  for (const char* session : {"", "OTHER", ""}) {
    auto table = NewTable("DB", "PEOPLE");
    table->SetSessionName(session);
    table->Open();
    table->Append();
    table->FieldByName("NAME")->SetAsString(session);
    table->Post();
  }
  EXPECT_EQ(LastAutoinc("ID"), 6);
  EXPECT_EQ(LastAutoinc("ID", "DB", "OTHER"), 5);
}

}  // namespace
}  // namespace orv
