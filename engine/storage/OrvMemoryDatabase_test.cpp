// The MEMORY database: object ids, tables created, filled, read in every order, emptied and
// dropped; where a delete leaves the cursor; record numbers; the refusals of its writes.
#include "engine/storage/OrvMemoryDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/storage/OrvIndexManager.h"
#include "engine/storage/OrvMemoryPageManager.h"
#include "engine/storage/OrvMemoryRecordManager.h"
#include "testing/PeopleTable.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using testing::NativeErrorOf;
using testing::PeopleTable;
using testing::Raised;
using testing::TTableCursor;
using testing::TTestSession;

// The counter belongs to the database object, so a fresh instance starts at 1 again and this test
// does not depend on others.
TEST(MemoryDatabase, IsNamedMemoryAndNumbersObjectsFromOne) {
  TOrvMemoryDatabaseData database;
  EXPECT_EQ(database.GetDatabaseName(), "MEMORY");
  EXPECT_EQ(database.GetPageManager(), nullptr);
  EXPECT_EQ(database.GetNewObjectId(), 1);
  EXPECT_EQ(database.GetNewObjectId(), 2);

  // The session starts with 7, so reading 0 after connecting shows that ConnectSession overwrote
  // the number and did not just leave a default.
  TTestSession session(7);
  database.ConnectSession(session);
  EXPECT_EQ(session.GetSessionID(), 0);
  database.DisconnectSession(session);
}

TEST(MemoryDatabase, MakesOneMemoryTableDataPerName) {
  TOrvMemoryDatabaseData database;
  // A cursor without a session is enough here, since finding or creating table data goes by the
  // table name.
  TTableCursor cursor(nullptr, "Orders");
  TOrvTableData* tableData = database.FindOrCreateTableData(cursor);
  auto* memoryTable = dynamic_cast<TOrvMemoryTableData*>(tableData);
  ASSERT_NE(memoryTable, nullptr);
  EXPECT_EQ(memoryTable->GetAllocRecordsBy(), 1000);
  EXPECT_TRUE(memoryTable->GetDisableTempFiles());
  EXPECT_NE(memoryTable->GetPageManager(), nullptr);
  EXPECT_EQ(memoryTable->GetTableName(), "Orders");

  // Names that differ only in case find the same table data: the second call returns the first
  // pointer and the list stays at one entry.
  TTableCursor upperCase(nullptr, "ORDERS");
  EXPECT_EQ(database.FindOrCreateTableData(upperCase), tableData);
  EXPECT_EQ(database.GetTableDataList().size(), 1u);
}

TEST(MemoryDatabase, CreateTableRefusals) {
  TOrvMemoryDatabaseData database;
  TTestSession session;
  TTableCursor cursor(&session, "T");
  TOrvTableData& table = *database.FindOrCreateTableData(cursor);
  TOrvFieldDefs noFields;
  TOrvIndexDefs indexes;
  TOrvConstraintDefs constraints;
  EXPECT_EQ(Raised([&] { table.CreateTable(cursor, noFields, indexes, constraints); }).Message,
            "Error creating table - no fields were specified - Native error: 10025");

  // A foreign key is refused before any index is built.
  TOrvFieldDefs fields;
  TOrvIndexDefs byID;
  testing::PeopleDefinitions(fields, byID, constraints);
  // The definitions are otherwise complete, with fields and indexes, so the foreign key alone
  // causes the refusal.
  constraints.InternalAdd(std::make_unique<TOrvConstraintDef>(ctFK));
  EXPECT_EQ(Raised([&] { table.CreateTable(cursor, fields, byID, constraints); }).Message,
            "Not implemented yet - Native error: 30040");
  // Index pages come from the table's own page manager, so a count of 0 shows the refused call
  // allocated none.
  EXPECT_EQ(table.GetPageManager()->GetPageCount(), 0);
}

// Gives these tests their own suite name; googletest builds a new fixture object for each test, so
// rows added in one are not seen in another.
class MemoryTable : public PeopleTable {};

TEST_F(MemoryTable, ReadsInEveryIndexOrderAndInPhysicalOrder) {
  // Names fall as IDs rise (10 is Enzo, 50 is Anna), so the two indexes give exactly opposite
  // orders, and the insertion order matches neither.
  const std::vector<std::pair<int32_t, std::string>> rows = {
      {30, "Carla"}, {10, "Enzo"}, {50, "Anna"}, {20, "Dario"}, {40, "Bruno"}};
  for (const auto& [id, name] : rows) ASSERT_TRUE(Add(id, name));
  EXPECT_EQ(FTable->GetRecordCount(FCursor), 5);

  // No index is selected yet, so records come in slot order, which here is the order they were
  // added.
  EXPECT_EQ(FCursor.ReadInts("ID"), (std::vector<int32_t>{30, 10, 50, 20, 40}));
  FCursor.UseIndex("PK");
  EXPECT_EQ(FCursor.ReadInts("ID"), (std::vector<int32_t>{10, 20, 30, 40, 50}));
  FCursor.UseIndex("BY_NAME");
  EXPECT_EQ(FCursor.ReadInts("ID"), (std::vector<int32_t>{50, 40, 30, 20, 10}));

  // Backwards from after the last record.
  FCursor.UseIndex("PK");
  FCursor.Last();
  std::vector<int32_t> backwards;
  while (FCursor.Move(grmPrior) == grrOK) backwards.push_back(FCursor.GetInt("ID"));
  EXPECT_EQ(backwards, (std::vector<int32_t>{50, 40, 30, 20, 10}));
}

TEST_F(MemoryTable, AnEmptyTableGivesEndOfFileInEveryMode) {
  for (TOrvGetRecordMode mode : {grmCurrent, grmNext, grmPrior}) {
    // Rewinding on each pass keeps the position left by one mode from affecting the next.
    FCursor.First();
    EXPECT_EQ(FCursor.Move(mode), grrEOF);
  }
  EXPECT_EQ(FTable->GetRecordCount(FCursor), 0);
  EXPECT_EQ(FTable->GetRecNo(FCursor), -1);
  // There is no record 3 to go to, so the call must leave the cursor before the first record,
  // where the last First() put it.
  FTable->SetRecNo(FCursor, 3);
  EXPECT_TRUE(FCursor.FirstPosition);
}

TEST_F(MemoryTable, UpdateMovesTheRecordInItsIndexes) {
  for (int32_t id = 1; id <= 3; ++id) ASSERT_TRUE(Add(id, "N" + std::to_string(id)));
  Find(FCursor, 1);
  FCursor.Edit();
  FCursor.SetInt("ID", 9);
  // The two keys behave differently: ID 1 to 9 moves the record from first to last in PK, while N1
  // to A keeps it first in BY_NAME. An old key left behind would show up as an extra entry.
  FCursor.SetText("NAME", "A");
  ASSERT_TRUE(FCursor.Post());
  FCursor.UseIndex("PK");
  EXPECT_EQ(FCursor.ReadInts("ID"), (std::vector<int32_t>{2, 3, 9}));
  FCursor.UseIndex("BY_NAME");
  EXPECT_EQ(FCursor.ReadInts("ID"), (std::vector<int32_t>{9, 2, 3}));
}

// Where the cursor stands after a delete: the next record in its order, else the prior one,
// else before the first record.
TEST_F(MemoryTable, DeleteLeavesTheCursorOnTheNextOrPriorRecord) {
  // Slots hold 3, 1, 2, so stepping from 2 to 3 under PK goes back to slot 0; a cursor following
  // physical order would find nothing there.
  for (int32_t id : {3, 1, 2}) ASSERT_TRUE(Add(id, "N" + std::to_string(id)));
  FCursor.UseIndex("PK");
  FCursor.First();
  ASSERT_EQ(FCursor.Move(grmNext), grrOK);  // 1
  ASSERT_TRUE(FCursor.Delete());
  // grmCurrent reads the record the delete left the cursor on, without stepping past it.
  ASSERT_EQ(FCursor.Move(grmCurrent), grrOK);
  EXPECT_EQ(FCursor.GetInt("ID"), 2);

  ASSERT_EQ(FCursor.Move(grmNext), grrOK);  // 3, the last
  ASSERT_TRUE(FCursor.Delete());
  ASSERT_EQ(FCursor.Move(grmCurrent), grrOK);
  EXPECT_EQ(FCursor.GetInt("ID"), 2);

  // Record 2 is the only one left, so there is neither a next nor a prior record to land on.
  ASSERT_TRUE(FCursor.Delete());
  EXPECT_TRUE(FCursor.FirstPosition);
  EXPECT_FALSE(FCursor.LastPosition);
  EXPECT_EQ(FTable->GetRecordCount(FCursor), 0);
  EXPECT_EQ(FCursor.Move(grmNext), grrEOF);
}

TEST_F(MemoryTable, RecordNumbersInPhysicalAndIndexOrder) {
  for (int32_t id : {30, 10, 20}) ASSERT_TRUE(Add(id, "N" + std::to_string(id)));
  // Physical order: slots 0, 1, 2; a number past the count means the last record.
  struct TCase {
    const char* Index;
    int64_t RecNo;
    int32_t ID;
  };
  // With slots holding 30, 10, 20, number 2 under PK is 20, and number 99 is cut to 3, giving 20
  // physically but 30 under PK.
  for (const TCase& c : {TCase{"", 1, 30}, TCase{"", 99, 20}, TCase{"PK", 1, 10},
                         TCase{"PK", 2, 20}, TCase{"PK", 99, 30}, TCase{"BY_NAME", 2, 20}}) {
    SCOPED_TRACE(std::string(c.Index) + " " + std::to_string(c.RecNo));
    FCursor.UseIndex(c.Index);
    // Sets FirstPosition, so the check after SetRecNo shows that the call itself cleared it.
    FCursor.First();
    FTable->SetRecNo(FCursor, c.RecNo);
    EXPECT_FALSE(FCursor.FirstPosition);
    ASSERT_EQ(FCursor.Move(grmCurrent), grrOK);
    EXPECT_EQ(FCursor.GetInt("ID"), c.ID);
    EXPECT_EQ(FTable->GetRecNo(FCursor), std::min<int64_t>(c.RecNo, 3));
  }
  FCursor.First();
  EXPECT_EQ(FTable->GetRecNo(FCursor), -1);

  // After a deletion physical numbers count live records only.
  FCursor.UseIndex("");
  FTable->SetRecNo(FCursor, 2);
  ASSERT_TRUE(FCursor.Delete());  // 10, in slot 1
  // Slots 0 and 2 are still in use, so number 2 now means slot 2, holding 20, and GetRecNo answers
  // 2 rather than 3.
  FTable->SetRecNo(FCursor, 2);
  ASSERT_EQ(FCursor.Move(grmCurrent), grrOK);
  EXPECT_EQ(FCursor.GetInt("ID"), 20);
  EXPECT_EQ(FTable->GetRecNo(FCursor), 2);
}

}  // namespace
}  // namespace orv
