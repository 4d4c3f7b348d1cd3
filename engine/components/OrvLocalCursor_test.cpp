// The local cursor on MEMORY tables: creating, opening, filling and reading a table in each
// index's order, editing, posting, deleting and cancelling with the result codes of each outcome,
// constraint violations that leave the table as it was, and the table-level operations with
// their errors.
#include "engine/components/OrvLocalCursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/foundations/OrvVariant.h"
#include "engine/storage/OrvConstraintDefs.h"
#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvIndexConstraint.h"
#include "engine/storage/OrvIndexDefs.h"
#include "engine/storage/OrvPageManager.h"
#include "engine/storage/OrvTableData.h"
#include "platform/os/Random.h"
#include "testing/MemoryTableCursor.h"
#include "testing/RaisedErrors.h"
#include "testing/ScopedEngineDatabases.h"
#include "testing/ScopedRandom.h"
#include "testing/ScratchFolder.h"
#include "testing/TableDefinitions.h"
#include "testing/TableIntegrity.h"

namespace orv {
namespace {

using testing::NativeErrorOf;
using testing::Raised;
using testing::TMemorySession;
using testing::TMemoryTableCursor;
using TNames = std::vector<std::string>;

// EMP: ID AUTOINC with a primary index, NAME VARCHAR(20) NOT NULL with a unique index, AGE
// INTEGER between 18 and 99 with a plain index.
void BuildEmployees(TOrvFieldDefs& fields, TOrvIndexDefs& indexes,
                    TOrvConstraintDefs& constraints) {
  testing::AddField(fields, "ID", aftAutoInc);
  testing::AddField(fields, "NAME", aftString, 20);
  testing::AddField(fields, "AGE", aftInteger);

  TOrvIndexDef& primary = testing::AddPrimaryKey(indexes, "PK_EMP", {"ID"}, {"CASE"}, {"ASC"});
  TOrvIndexDef& byName = testing::AddIndex(indexes, "IX_NAME", {"NAME"}, {"CASE"}, {"ASC"});
  byName.SetUnique(true);
  testing::AddIndex(indexes, "IX_AGE", {"AGE"}, {"CASE"}, {"DESC"});

  IndexDefToConstraintDef(primary, constraints);
  IndexDefToConstraintDef(byName, constraints);
  TOrvConstraintDefNotNull* notNull = constraints.AddNotNull();
  notNull->SetName("NN_NAME");
  notNull->SetNames("NAME", "EMP", "");
  TOrvConstraintDefCheck* check = constraints.AddCheck();
  check->SetName("CK_AGE");
  check->SetNames("AGE", "EMP", "");
  check->GetMinValue().Clear(bftSignedInt32);
  check->GetMinValue().SetAsInteger(18);
  check->GetMaxValue().Clear(bftSignedInt32);
  check->GetMaxValue().SetAsInteger(99);
}

class LocalCursor : public ::testing::Test {
protected:
  LocalCursor() {
    CreateEmployees(FTable);
    FTable.Open();
  }

  static void CreateEmployees(TMemoryTableCursor& table) {
    TOrvFieldDefs fields;
    TOrvIndexDefs indexes;
    TOrvConstraintDefs constraints;
    BuildEmployees(fields, indexes, constraints);
    table->CreateTable(fields, indexes, constraints);
  }
  // Adds an employee; the result code.
  static int32_t Add(TMemoryTableCursor& table, const std::string& name, int32_t age) {
    table.NewRecord();
    table.SetText("NAME", name);
    table.SetInt("AGE", age);
    return table.Insert();
  }
  int32_t Add(const std::string& name, int32_t age) { return Add(FTable, name, age); }

  // Everything a failed write must leave alone: the rows in every order and the next autoinc.
  struct TState {
    std::vector<int32_t> Physical, ByID, ByAge;
    std::vector<std::string> ByName;
    int64_t Count;
    bool operator==(const TState&) const = default;
  };
  TState State() {
    TState state{FTable.Column("ID"), FTable.Column("ID", "PK_EMP"), FTable.Column("ID", "IX_AGE"),
                 FTable.TextColumn("NAME", "IX_NAME"), FTable->GetRecordCount()};
    return state;
  }

  testing::TScopedEngineDatabases FDatabases;
  TMemorySession FSession;
  TMemoryTableCursor FTable{FSession, "EMP"};
};

TEST_F(LocalCursor, RecordBufferHoldsTheFieldsThenTheIdAndTheBookmarkFlag) {
  // Null bitmap 1 byte, ID 4, NAME 21, AGE 4.
  EXPECT_EQ(FTable->GetFieldValuesOffset(), 1);
  EXPECT_EQ(FTable->GetBookmarkOffset(), 30);
  EXPECT_EQ(FTable->GetKeyOffset(), 30);
  EXPECT_EQ(FTable->GetKeyBufferSize(), 36);
  EXPECT_EQ(FTable->GetRecordSize(), 37);
  EXPECT_EQ(FTable->GetRecordBufferSize(), 37);
  EXPECT_EQ(FTable->GetCalculatedFieldsOffset(), 37);

  FTable.NewRecord();
  EXPECT_EQ(FTable.Current()[0], 0xFF);
  EXPECT_EQ(FTable.GetInt("ID"), std::nullopt);
  ASSERT_EQ(Add("ROSSI", 40), 0);
  EXPECT_EQ(FTable.Current()[36], 3);  // an inserted record
  EXPECT_EQ(TOrvPageItemID::Load(FTable.Current() + 30).PageNo, FTable->CurrentRecordID.PageNo);
}

// A thousand random rows: every index reads in its own sorted order, storage order is the order
// of insertion, and the autoinc key numbers the rows from 1.
TEST_F(LocalCursor, ThousandRandomRowsReadInEveryIndexOrder) {
  testing::TScopedRandom seeded(13);
  std::set<std::string> names;
  std::vector<std::pair<int32_t, int32_t>> byAge;  // (age, id)
  std::vector<std::string> inserted;
  while (inserted.size() < 1000) {
    std::string name;
    for (int32_t length = 1 + Random(12); length > 0; --length) name += char('A' + Random(26));
    if (!names.insert(name).second) continue;
    const int32_t age = 18 + Random(82);
    ASSERT_EQ(Add(name, age), 0) << FTable->GetErrorMessage();
    inserted.push_back(name);
    byAge.emplace_back(age, static_cast<int32_t>(inserted.size()));
  }
  EXPECT_EQ(FTable->GetRecordCount(), 1000);
  EXPECT_EQ(FTable.TextColumn("NAME"), inserted);
  std::vector<int32_t> ids(1000);
  for (int32_t i = 0; i < 1000; ++i) ids[i] = i + 1;
  EXPECT_EQ(FTable.Column("ID", "PK_EMP"), ids);
  EXPECT_EQ(FTable.TextColumn("NAME", "IX_NAME"), std::vector<std::string>(names.begin(), names.end()));
  // Descending ages; equal ages stay in record order.
  std::stable_sort(byAge.begin(), byAge.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<int32_t> idsByAge;
  for (const auto& [age, id] : byAge) idsByAge.push_back(id);
  EXPECT_EQ(FTable.Column("ID", "IX_AGE"), idsByAge);
  EXPECT_EQ(FTable->LastAutoincValue(0), 1000);
}

// Each violation answers -8 with the constraint's message and leaves the rows, every index and
// the autoinc counter as they were; the next good row takes the next number.
TEST_F(LocalCursor, ViolationsLeaveRecordsIndexesAndCountersAsTheyWere) {
  ASSERT_EQ(Add("ROSSI", 40), 0);
  ASSERT_EQ(Add("BIANCHI", 30), 0);
  const TState before = State();
  struct Case {
    const char* name;
    bool update;  // edits BIANCHI, else inserts
    std::optional<std::string> newName;
    int32_t age;
    std::optional<int32_t> id;
    std::string message;
  };
  const Case cases[] = {
      {"null name", false, std::nullopt, 30, std::nullopt,
       "Constraint 'NN_NAME' violated. Value in field 'NAME' cannot be null - Native error: 30026"},
      {"too young", false, "VERDI", 17, std::nullopt,
       "Constraint 'CK_AGE' violated. Value in field 'AGE' cannot be lower than '18' - Native "
       "error: 30029"},
      {"too old", false, "VERDI", 100, std::nullopt,
       "Constraint 'CK_AGE' violated. Value in field 'AGE' cannot be greater than '99' - Native "
       "error: 30030"},
      {"duplicate key", false, "VERDI", 50, 1,
       "Primary Key constraint 'C_PK$ID' violated. Duplicate found. - Native error: 30319"},
      {"duplicate name", false, "ROSSI", 50, std::nullopt,
       "Constraint unique 'C_Unique$NAME' violated. Duplicate found. - Native error: 30320"},
      {"update to a taken name", true, "ROSSI", 30, std::nullopt,
       "Constraint unique 'C_Unique$NAME' violated. Duplicate found. - Native error: 30320"},
      {"update to a taken key", true, "BIANCHI", 30, 1,
       "Primary Key constraint 'C_PK$ID' violated. Duplicate found. - Native error: 30319"},
      {"update out of range", true, "BIANCHI", 5, std::nullopt,
       "Constraint 'CK_AGE' violated. Value in field 'AGE' cannot be lower than '18' - Native "
       "error: 30029"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.update) {
      ASSERT_TRUE(FTable.Find("ID", 2));
      ASSERT_EQ(FTable.Edit(), 0);
    } else {
      FTable.NewRecord();
    }
    c.newName ? FTable.SetText("NAME", *c.newName) : FTable.SetNull("NAME");
    FTable.SetInt("AGE", c.age);
    if (c.id) FTable.SetInt("ID", *c.id);
    std::vector<uint8_t> given(FTable.Current(), FTable.Current() + FTable->GetRecordBufferSize());
    EXPECT_EQ(c.update ? FTable.Post() : FTable.Insert(), -8);
    EXPECT_EQ(FTable->GetErrorMessage(), c.message);
    EXPECT_EQ(std::vector<uint8_t>(FTable.Current(), FTable.Current() + given.size()), given);
    EXPECT_EQ(FTable->LastAutoincValue(0), 2);
    EXPECT_TRUE(State() == before);
    EXPECT_NO_THROW(testing::CheckTableIndexes(*FTable->GetTableData(), FTable->GetSessionID()));
  }
  ASSERT_EQ(Add("VERDI", 50), 0);
  EXPECT_EQ(FTable.GetInt("ID"), 3);
}

TEST_F(LocalCursor, EditPostsTheChangeAndTheIndexesFollow) {
  ASSERT_EQ(Add("ROSSI", 40), 0);
  ASSERT_EQ(Add("BIANCHI", 30), 0);
  ASSERT_TRUE(FTable.Find("ID", 1));
  ASSERT_EQ(FTable.Edit(), 0);
  FTable.SetText("NAME", "ALBERTI");
  FTable.SetInt("AGE", 20);
  ASSERT_EQ(FTable.Post(), 0);
  EXPECT_EQ(FTable.TextColumn("NAME", "IX_NAME"), (std::vector<std::string>{"ALBERTI", "BIANCHI"}));
  EXPECT_EQ(FTable.Column("ID", "IX_AGE"), (std::vector<int32_t>{2, 1}));
  // Posting the same record again without a change is no duplicate of itself.
  ASSERT_TRUE(FTable.Find("ID", 1));
  ASSERT_EQ(FTable.Edit(), 0);
  EXPECT_EQ(FTable.Post(), 0);
}

// Two cursors on one record: an edit posted after the other changed the record gives -4, after
// it deleted the record -6; a delete after a change gives -5, after a delete -7. The record
// buffer keeps what the user typed.
TEST_F(LocalCursor, ChangesFromAnotherCursorAreNotOverwritten) {
  ASSERT_EQ(Add("ROSSI", 40), 0);
  ASSERT_EQ(Add("BIANCHI", 30), 0);
  TMemoryTableCursor other(FSession, "EMP");
  other.Open();

  ASSERT_TRUE(FTable.Find("ID", 1));
  ASSERT_EQ(FTable.Edit(), 0);
  FTable.SetInt("AGE", 41);
  ASSERT_TRUE(other.Find("ID", 1));
  ASSERT_EQ(other.Edit(), 0);
  other.SetInt("AGE", 50);
  ASSERT_EQ(other.Post(), 0);
  EXPECT_EQ(FTable.Post(), -4);
  EXPECT_EQ(FTable.GetInt("AGE"), 41);
  ASSERT_TRUE(FTable.Find("ID", 1));
  EXPECT_EQ(FTable.GetInt("AGE"), 50);

  ASSERT_TRUE(FTable.Find("ID", 2));
  ASSERT_EQ(FTable.Edit(), 0);
  FTable.SetInt("AGE", 31);
  ASSERT_TRUE(other.Find("ID", 2));
  ASSERT_EQ(other.Delete(), 0);
  EXPECT_EQ(FTable.Post(), -6);
  EXPECT_EQ(FTable.Delete(), -7);

  ASSERT_TRUE(FTable.Find("ID", 1));
  ASSERT_TRUE(other.Find("ID", 1));
  ASSERT_EQ(other.Edit(), 0);
  other.SetInt("AGE", 60);
  ASSERT_EQ(other.Post(), 0);
  EXPECT_EQ(FTable.Delete(), -5);
  EXPECT_EQ(FTable->GetRecordCount(), 1);
  ASSERT_TRUE(FTable.Find("ID", 1));
  EXPECT_EQ(FTable.Delete(), 0);
  EXPECT_EQ(FTable->GetRecordCount(), 0);
  EXPECT_TRUE(FTable.Column("ID", "IX_AGE").empty());
}

TEST_F(LocalCursor, CancelStoresNothing) {
  ASSERT_EQ(Add("ROSSI", 40), 0);
  FTable.NewRecord();
  FTable.SetText("NAME", "VERDI");
  FTable.Cancel(true);
  EXPECT_EQ(FTable->GetErrorCode(), 0);
  ASSERT_TRUE(FTable.Find("ID", 1));
  ASSERT_EQ(FTable.Edit(), 0);
  FTable.SetInt("AGE", 20);
  FTable.Cancel(false);
  EXPECT_EQ(FTable.Column("ID"), (std::vector<int32_t>{1}));
  ASSERT_TRUE(FTable.Find("ID", 1));
  EXPECT_EQ(FTable.GetInt("AGE"), 40);
}

TEST_F(LocalCursor, NavigationCountsAndNumbersRecords) {
  for (const char* name : {"C", "A", "B"}) ASSERT_EQ(Add(name, 30), 0);
  FTable.First("IX_NAME");
  EXPECT_EQ(FTable->GetRecNo(), -1);
  ASSERT_TRUE(FTable.Next());
  EXPECT_EQ(FTable.GetText("NAME"), "A");
  EXPECT_EQ(FTable->GetRecNo(), 1);
  FTable->SetRecNo(3);
  ASSERT_EQ(FTable->GetRecordBuffer(grmCurrent), grrOK);
  EXPECT_EQ(FTable.GetText("NAME"), "C");
  FTable->InternalLast();
  EXPECT_EQ(FTable->GetRecordBuffer(grmPrior), grrOK);
  EXPECT_EQ(FTable.GetText("NAME"), "C");
  EXPECT_EQ(FTable->GetRecordCount(), 3);
  // By name then by id: C (1), A (2).
  EXPECT_EQ(FTable->CompareRecordsOrder({0, 0}, {1, 0}), 1);
  FTable.First();
  EXPECT_EQ(FTable->CompareRecordsOrder({0, 0}, {1, 0}), -1);
  EXPECT_EQ(FTable->CompareRecordsOrder({1, 0}, {1, 0}), 0);
}

TEST_F(LocalCursor, TableLevelOperationsAndTheirErrors) {
  ASSERT_EQ(Add("ROSSI", 40), 0);
  FTable.Close();
  TMemoryTableCursor cursor(FSession, "EMP");
  // Renaming: another letter case only, into itself, onto another table, a missing table.
  cursor->RenameTable("Emp");
  EXPECT_EQ(cursor->GetTableName(), "Emp");
  EXPECT_FALSE(cursor->GetIsOpen());
  EXPECT_EQ(Raised([&] { cursor->RenameTable("Emp"); }).Message,
            "Cannot rename table 'Emp' into itself - Native error: 30452");
  TMemoryTableCursor second(FSession, "DEPT");
  CreateEmployees(second);
  EXPECT_EQ(Raised([&] { cursor->RenameTable("dept"); }).Message,
            "Table dept already exists - Native error: 30451");
  TMemoryTableCursor missing(FSession, "NONE");
  EXPECT_EQ(NativeErrorOf([&] { missing->RenameTable("X"); }), 20134);
  EXPECT_EQ(NativeErrorOf([&] { missing->EmptyTable(); }), 20133);
  EXPECT_EQ(Raised([&] { missing->DeleteTable(); }).Message,
            "Table 'NONE' not found - Native error: 20132");
  EXPECT_EQ(Raised([&] { missing.Open(); }).Message,
            "Table not found, table name = NONE - Native error: 10028");

  // Open tables cannot be renamed or deleted; the cursor that tries stays closed.
  cursor.Open();
  EXPECT_EQ(cursor->GetRecordCount(), 1);
  TMemoryTableCursor other(FSession, "EMP");
  EXPECT_EQ(NativeErrorOf([&] { other->RenameTable("X"); }), 10150);
  const int32_t idObject = cursor->GetFieldDefs().GetDef(0)->GetObjectID();
  ASSERT_NE(FSession.GetObjectByID(idObject), nullptr);  // the session's last ID
  EXPECT_EQ(NativeErrorOf([&] { other->DeleteTable(); }), 20017);
  EXPECT_NE(FSession.GetObjectByID(idObject), nullptr);
  cursor.Close();

  // Creating over an existing table replaces it; emptying keeps its definitions.
  CreateEmployees(cursor);
  cursor.Open();
  EXPECT_EQ(cursor->GetRecordCount(), 0);
  ASSERT_EQ(Add(cursor, "VERDI", 20), 0);
  ASSERT_EQ(Add(cursor, "NERI", 25), 0);
  cursor.Close();
  cursor->EmptyTable();
  cursor.Open();
  EXPECT_EQ(cursor->GetRecordCount(), 0);
  ASSERT_EQ(Add(cursor, "VERDI", 20), 0);
  EXPECT_EQ(cursor.GetInt("ID"), 1);
  const int32_t newIDObject = cursor->GetFieldDefs().GetDef(0)->GetObjectID();
  ASSERT_NE(FSession.GetObjectByID(newIDObject), nullptr);
  cursor.Close();

  cursor->DeleteTable();
  EXPECT_FALSE(FSession.TableExists("EMP"));
  EXPECT_EQ(FSession.GetObjectByID(newIDObject), nullptr);
  // A table that cannot be created is not left in the database.
  TOrvFieldDefs noFields;
  TOrvIndexDefs noIndexes;
  TOrvConstraintDefs noConstraints;
  EXPECT_EQ(NativeErrorOf([&] { cursor->CreateTable(noFields, noIndexes, noConstraints); }), 10025);
  EXPECT_FALSE(FSession.TableExists("EMP"));
  EXPECT_EQ(NativeErrorOf([&] { cursor.Open(); }), 10028);
  second->DeleteTable();
}

TEST_F(LocalCursor, ClosedCursorRefusesRecordWork) {
  TMemoryTableCursor closed(FSession, "EMP");
  EXPECT_EQ(Raised([&] { closed->GetRecordCount(); }).Message,
            "Cursor is not open - Native error: 20366");
  EXPECT_EQ(NativeErrorOf([&] { closed->LockTableData(); }), 10260);
  EXPECT_EQ(NativeErrorOf([&] { closed->UnlockTableData(); }), 10261);
  TOrvLocalCursor unbound;
  unbound.SetTableName("EMP");
  EXPECT_EQ(NativeErrorOf([&] { unbound.DeleteTable(); }), 20367);
  // The engine's own cursor opens a table data it is given, session or not; what needs a session
  // is refused without one.
  unbound.OpenTable(*FTable->GetTableData());
  EXPECT_EQ(unbound.GetRecordCount(), 0);
  EXPECT_EQ(NativeErrorOf([&] { unbound.LastAutoincValue(0); }), 20367);
  unbound.CloseTable();
}

// Renaming a field keeps its NOT NULL constraint; dropping a unique index drops its UNIQUE
// constraint; index names are checked by the cursor.
TEST_F(LocalCursor, SchemaChangesKeepTheConstraintsRight) {
  ASSERT_EQ(Add("ROSSI", 40), 0);
  FTable->RenameField("NAME", "COGNOME");
  EXPECT_EQ(FTable->GetVisibleFieldDefs().GetDef(1)->GetName(), "COGNOME");
  FTable.NewRecord();
  FTable.SetInt("AGE", 30);
  EXPECT_EQ(FTable.Insert(), -8);
  EXPECT_EQ(FTable->GetErrorMessage(),
            "Constraint 'NN_NAME' violated. Value in field 'COGNOME' cannot be null - Native "
            "error: 30026");

  EXPECT_EQ(Raised([&] { FTable->DeleteIndex("IX_NONE"); }).Message,
            "Cannot delete index 'IX_NONE'. Index not found - Native error: 20021");
  TOrvIndexDef again;
  again.SetName("IX_NAME");
  again.AssignByNames({"AGE"}, {"ASC"}, {"CASE"});
  EXPECT_EQ(Raised([&] { FTable->AddIndex(again); }).Message,
            "Cannot create index 'IX_NAME'. Index already exists - Native error: 20022");

  const int32_t constraints = FTable->GetConstraintDefs().GetCount();
  FTable->DeleteIndex("IX_NAME");
  EXPECT_EQ(FTable->GetConstraintDefs().GetCount(), constraints - 1);
  EXPECT_EQ(FTable->GetIndexDefs().GetIndexDefByName("IX_NAME"), nullptr);
  FTable.NewRecord();
  FTable.SetText("COGNOME", "ROSSI");  // a second ROSSI is no violation any more
  FTable.SetInt("AGE", 50);
  EXPECT_EQ(FTable.Insert(), 0);
  EXPECT_EQ(FTable.TextColumn("COGNOME"), (std::vector<std::string>{"ROSSI", "ROSSI"}));
}

// FindOrCreateIndex and IndexExists take a projection's aliases for their table fields; a
// request that fails leaves the cursor where it stood.
TEST_F(LocalCursor, TemporaryIndexesByVisibleNames) {
  for (const char* name : {"C", "A", "B"}) ASSERT_EQ(Add(name, 30), 0);
  FTable->ApplyProjection({"ID", "NAME"}, {"", "N"});
  EXPECT_TRUE(FTable->IndexExists({"N"}, {"ASC"}, {"CASE"}));
  EXPECT_FALSE(FTable->IndexExists({"AGE", "N"}, {"ASC", "ASC"}, {"CASE", "CASE"}));
  bool isCreated = true;
  EXPECT_EQ(FTable->FindOrCreateIndex({"N"}, {"ASC"}, {"CASE"}, isCreated), "IX_NAME");
  EXPECT_FALSE(isCreated);
  const std::string made = FTable->FindOrCreateIndex({"ID"}, {"DESC"}, {"CASE"}, isCreated);
  EXPECT_TRUE(isCreated);
  EXPECT_EQ(FTable.Column("ID", made), (std::vector<int32_t>{3, 2, 1}));

  ASSERT_TRUE(FTable.Find("ID", 2));
  const TOrvPageItemID at = FTable->CurrentRecordID;
  const int32_t indexCount = FTable->GetIndexDefs().GetCount();
  const int32_t pageCount = FTable->GetTableData()->GetPageManager()->GetPageCount();
  EXPECT_NE(NativeErrorOf([&] { FTable->FindOrCreateIndex({"NOPE"}, {"ASC"}, {"CASE"}, isCreated); }),
            0);
  EXPECT_EQ(FTable->GetIndexDefs().GetCount(), indexCount);
  EXPECT_EQ(FTable->GetTableData()->GetPageManager()->GetPageCount(), pageCount);
  EXPECT_EQ(FTable->CurrentRecordID, at);
  EXPECT_FALSE(FTable->FirstPosition);
}

// A new record starts with every field NULL; insert mode fills the column defaults, except on a
// cursor of a temporary table.
TEST_F(LocalCursor, NewRecordsTakeTheDefaultsOnlyForInserts) {
  TOrvFieldDefs fields;
  TOrvVariant seven(bftSignedInt32);
  seven.SetAsInteger(7);
  testing::AddField(fields, "RATE", aftInteger).SetDefaultValue(seven);
  testing::AddField(fields, "NOTE", aftString, 5);
  TOrvIndexDefs indexes;
  TOrvConstraintDefs constraints;
  TMemoryTableCursor table(FSession, "RATES");
  table->CreateTable(fields, indexes, constraints);
  table.Open();
  table.NewRecord();
  EXPECT_EQ(table.GetInt("RATE"), 7);
  EXPECT_EQ(table.GetText("NOTE"), std::nullopt);
  table->InternalInitRecord(table.Current(), false);
  EXPECT_EQ(table.GetInt("RATE"), std::nullopt);
  table->SetTemporary(true);
  table->InternalInitRecord(table.Current(), true);
  EXPECT_EQ(table.GetInt("RATE"), std::nullopt);
}

// A table opened in design mode that does not exist is made from the definitions given; an
// in-memory one goes again when the cursor closes.
TEST_F(LocalCursor, DesignModeMakesAMissingTableForTheTimeItIsOpen) {
  TOrvFieldDefs fields;
  TOrvIndexDefs indexes;
  TOrvConstraintDefs constraints;
  BuildEmployees(fields, indexes, constraints);
  TOrvLocalCursor cursor;
  cursor.SetSession(&FSession);
  cursor.SetTableName("DESIGN");
  cursor.SetIsDesignMode(true);
  cursor.SetInMemory(true);
  cursor.OpenTableByFieldDefs(fields, indexes, constraints);
  EXPECT_TRUE(cursor.GetIsOpen());
  EXPECT_TRUE(FSession.TableExists("DESIGN"));
  cursor.CloseTable();
  EXPECT_FALSE(FSession.TableExists("DESIGN"));
}

TEST_F(LocalCursor, CheckConstraintsAnswersWithoutRaising) {
  ASSERT_EQ(Add("ROSSI", 40), 0);
  FTable.NewRecord();
  FTable.SetText("NAME", "VERDI");
  FTable.SetInt("AGE", 30);
  EXPECT_FALSE(FTable->CheckConstraints(true));  // a NULL key: no autoinc value is given here
  FTable.SetInt("ID", 5);
  FTable.SetText("NAME", "ROSSI");
  EXPECT_FALSE(FTable->CheckConstraints(true));
  FTable.SetText("NAME", "VERDI");
  EXPECT_TRUE(FTable->CheckConstraints(true));
  FTable.SetInt("AGE", 10);
  EXPECT_FALSE(FTable->CheckConstraints(true));
}

TEST_F(LocalCursor, CopyFieldValueBetweenCursors) {
  ASSERT_EQ(Add("ROSSI", 40), 0);
  TMemoryTableCursor copy(FSession, "COPY");
  CreateEmployees(copy);
  copy.Open();
  copy.NewRecord();
  ASSERT_TRUE(FTable.Find("ID", 1));
  FTable->CopyFieldValue(1, false, 1, copy.Cursor());
  FTable->CopyFieldValue(2, true, 2, copy.Cursor());
  EXPECT_EQ(copy.GetText("NAME"), "ROSSI");
  EXPECT_EQ(copy.GetInt("AGE"), 40);
  EXPECT_EQ(Raised([&] { FTable->CopyFieldValue(3, false, 0, copy.Cursor()); }).Message,
            "Invalid field number - FieldNo = 3, FieldCount = 3 - Native error: 10501");
  EXPECT_EQ(NativeErrorOf([&] { FTable->CopyFieldValue(0, false, 5, copy.Cursor()); }), 10502);
  copy.Close();
  copy->DeleteTable();
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// A TEMP table through the local cursor: records are appended and read back, and the cursor
// refuses to edit (-9) or delete (-10) them.
TEST(LocalCursorOnTemp, AppendsAndReadsButRefusesEditsAndDeletes) {
  testing::TScopedEngineDatabases databases;
  TOrvLocalSession session;
  session.SetDatabaseName("TEMP");
  session.SetConnected(true);
  {
    TMemoryTableCursor table(session, "RESULT");
    TOrvFieldDefs fields;
    testing::AddField(fields, "ID", aftInteger);
    testing::AddField(fields, "NAME", aftString, 20);
    TOrvIndexDefs indexes;
    TOrvConstraintDefs constraints;
    table->CreateTable(fields, indexes, constraints);
    table.Open();
    for (int32_t key : {3, 1, 2}) {
      table.NewRecord();
      table.SetInt("ID", key);
      table.SetText("NAME", "N" + std::to_string(key));
      ASSERT_EQ(table.Insert(), 0);
    }
    EXPECT_EQ(table.Column("ID"), (std::vector<int32_t>{3, 1, 2}));
    EXPECT_EQ(table->GetRecordCount(), 3);

    ASSERT_TRUE(table.Find("ID", 1));
    EXPECT_EQ(table.Edit(), -9);
    EXPECT_EQ(table.Delete(), -10);
    EXPECT_EQ(table.Column("ID"), (std::vector<int32_t>{3, 1, 2}));
    table.Close();
  }
  session.SetConnected(false);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

using testing::AddField;

// A unique or primary index over rows that already hold a key twice is refused on every kind of
// table, and leaves no definition, no constraint and no page behind; the table reads and takes
// rows as before, and an index over distinct keys is still made.
class UniqueIndexOverDuplicates : public ::testing::TestWithParam<const char*> {
protected:
  UniqueIndexOverDuplicates() {
    const std::string kind = GetParam();
    if (kind == "DISK") {
      FSession.SetDatabaseName("DB");
      FSession.SetDatabaseFileName(FFolder.File("rows.orv"));
      FSession.SetPageSize(4096);
      FSession.SetPageCountInExtent(8);
      FSession.SetMaxSessionCount(8);
      FSession.CreateDatabase();
    } else {
      FSession.SetDatabaseName(kind);
    }
    FSession.SetConnected(true);
  }
  ~UniqueIndexOverDuplicates() override {
    FTable.Close();
    FSession.SetConnected(false);
  }

  // ID 1..5; CODE A, B, A, C, D; NOTE x, y, NULL, z, NULL.
  void CreateRows() {
    TOrvFieldDefs fields;
    AddField(fields, "ID", aftInteger);
    AddField(fields, "CODE", aftString, 10);
    AddField(fields, "NOTE", aftString, 10);
    TOrvIndexDefs indexes;
    TOrvConstraintDefs constraints;
    FTable->CreateTable(fields, indexes, constraints);
    FTable.Open();
    const char* codes[] = {"A", "B", "A", "C", "D"};
    const char* notes[] = {"x", "y", nullptr, "z", nullptr};
    for (int32_t i = 0; i < 5; ++i) ASSERT_EQ(AddRow(i + 1, codes[i], notes[i]), 0);
  }
  int32_t AddRow(int32_t id, const char* code, const char* note) {
    FTable.NewRecord();
    FTable.SetInt("ID", id);
    FTable.SetText("CODE", code);
    if (note) FTable.SetText("NOTE", note); else FTable.SetNull("NOTE");
    return FTable.Insert();
  }
  // Adds a unique (or primary) index over the fields.
  void AddUnique(const char* name, const TNames& fields, bool primary) {
    TOrvIndexDef index;
    index.SetName(name);
    index.AssignByNames(fields, TNames(fields.size(), "ASC"), TNames(fields.size(), "CASE"));
    index.SetUnique(true);
    index.SetPrimary(primary);
    FTable->AddIndex(index);
  }
  TOrvPageManager& PageManager() { return *FTable->GetTableData()->GetPageManager(); }
  // Whether the session holds page changes that were neither applied nor cancelled.
  bool PendingPages() {
    const TOrvSessionPageInfo* info = PageManager().FindSessionInfo(FTable->GetSessionID());
    return info && info->DirtyPages.GetItemCount() + info->AddedPageNumbers.ItemCount +
                           info->RemovedPageNumbers.ItemCount > 0;
  }

  testing::TScopedEngineDatabases FDatabases;
  testing::TScratchFolder FFolder;
  TOrvLocalSession FSession;
  TMemoryTableCursor FTable{FSession, "ROWS"};
};

TEST_P(UniqueIndexOverDuplicates, IsRefusedAndChangesNothing) {
  CreateRows();
  const int32_t pages = PageManager().GetPageCount();
  const struct {
    const char* Name;
    TNames Fields;
    bool Primary;
  } refused[] = {
      {"UQ_CODE", {"CODE"}, false},
      {"PK_CODE", {"CODE"}, true},
      {"UQ_NOTE", {"NOTE"}, false},  // two NULLs count as one key
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.Name);
    const EOrvException e = Raised([&] { AddUnique(r.Name, r.Fields, r.Primary); });
    EXPECT_EQ(e.Message, std::string("Cannot create unique index '") + r.Name +
                             "'. Duplicate key found - Native error: 20552");
    EXPECT_EQ(FTable->GetIndexDefs().GetCount(), 0);
    EXPECT_EQ(FTable->GetConstraintDefs().GetCount(), 0);
    EXPECT_EQ(PageManager().GetPageCount(), pages);
    EXPECT_FALSE(PendingPages());
  }
  EXPECT_EQ(FTable.Column("ID"), (std::vector<int32_t>{1, 2, 3, 4, 5}));

  AddUnique("PK_ID", {"ID"}, true);
  AddUnique("UQ_NOTE_CODE", {"NOTE", "CODE"}, false);  // (NULL, A) and (NULL, D) differ
  EXPECT_EQ(FTable.Column("ID", "PK_ID"), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(FTable.Column("ID", "UQ_NOTE_CODE"), (std::vector<int32_t>{3, 5, 1, 2, 4}));
  EXPECT_EQ(FTable->GetConstraintDefs().GetCount(), 2);
  // A TEMP table takes result rows without checking constraints.
  if (std::string(GetParam()) != "TEMP") {
    EXPECT_NE(AddRow(2, "E", "w"), 0);
  }
  EXPECT_EQ(AddRow(6, "A", "w"), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryTableKind, UniqueIndexOverDuplicates,
                         ::testing::Values("MEMORY", "TEMP", "DISK"));

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// A unique index over BYTES tells values apart by every byte, zeros included, and orders them by
// their unsigned bytes.
TEST(LocalCursorBytes, AUniqueIndexTellsBytesApartByEveryByte) {
  testing::TScopedEngineDatabases databases;
  testing::TMemorySession session;
  {
    TMemoryTableCursor table(session, "KEYS");
    TOrvFieldDefs fields;
    AddField(fields, "ID", aftInteger);
    AddField(fields, "K", aftBytes, 3);
    TOrvIndexDefs indexes;
    TOrvIndexDef& byKey = testing::AddIndex(indexes, "UQ_K", {"K"}, {"CASE"}, {"ASC"});
    byKey.SetUnique(true);
    TOrvConstraintDefs constraints;
    IndexDefToConstraintDef(byKey, constraints);
    table->CreateTable(fields, indexes, constraints);
    table.Open();

    const auto insert = [&](int32_t id, const std::string& key) {
      table.NewRecord();
      table.SetInt("ID", id);
      TOrvVariant value;
      value.SetData(key.data(), static_cast<int32_t>(key.size()), bftBytes, true);
      table->SetFieldValue(value, table.FieldNo("K"), false);
      return table.Insert();
    };
    const std::string keys[] = {std::string("a\0b", 3), std::string("ab\0", 3),
                                std::string("\x80\0\0", 3), std::string("A\0\0", 3),
                                std::string("a\0\0", 3)};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(insert(i + 1, keys[i]), 0) << i;
    EXPECT_EQ(table.Column("ID", "UQ_K"), (std::vector<int32_t>{4, 5, 1, 2, 3}));
    EXPECT_EQ(insert(6, keys[0]), -8);
    table.Close();
  }
  session.SetConnected(false);
}

}  // namespace
}  // namespace orv
