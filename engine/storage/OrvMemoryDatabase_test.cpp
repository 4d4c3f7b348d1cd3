// The MEMORY database: object ids, tables created, filled, read in every order, emptied and
// dropped; where a delete leaves the cursor; record numbers; the refusals of its writes.
#include "engine/storage/OrvMemoryDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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

TEST(MemoryDatabase, IsNamedMemoryAndNumbersObjectsFromOne) {
  TOrvMemoryDatabaseData database;
  EXPECT_EQ(database.GetDatabaseName(), "MEMORY");
  EXPECT_EQ(database.GetPageManager(), nullptr);
  EXPECT_EQ(database.GetNewObjectId(), 1);
  EXPECT_EQ(database.GetNewObjectId(), 2);

  TTestSession session(7);
  database.ConnectSession(session);
  EXPECT_EQ(session.GetSessionID(), 0);
  database.DisconnectSession(session);
}

TEST(MemoryDatabase, MakesOneMemoryTableDataPerName) {
  TOrvMemoryDatabaseData database;
  TTableCursor cursor(nullptr, "Orders");
  TOrvTableData* tableData = database.FindOrCreateTableData(cursor);
  auto* memoryTable = dynamic_cast<TOrvMemoryTableData*>(tableData);
  ASSERT_NE(memoryTable, nullptr);
  EXPECT_EQ(memoryTable->GetAllocRecordsBy(), 1000);
  EXPECT_TRUE(memoryTable->GetDisableTempFiles());
  EXPECT_NE(memoryTable->GetPageManager(), nullptr);
  EXPECT_EQ(memoryTable->GetTableName(), "Orders");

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
  constraints.InternalAdd(std::make_unique<TOrvConstraintDef>(ctFK));
  EXPECT_EQ(Raised([&] { table.CreateTable(cursor, fields, byID, constraints); }).Message,
            "Not implemented yet - Native error: 30040");
  EXPECT_EQ(table.GetPageManager()->GetPageCount(), 0);
}

// Dropping a table (or the database) frees everything, also page changes a session in a
// transaction has not applied yet.
TEST(MemoryDatabase, DroppingATableDiscardsEverySessionsPendingPages) {
  TOrvMemoryDatabaseData database;
  TTestSession session;
  session.StartTransaction();
  TTableCursor cursor(&session, "People");
  TOrvFieldDefs fields;
  TOrvIndexDefs indexes;
  TOrvConstraintDefs constraints;
  testing::PeopleDefinitions(fields, indexes, constraints);
  TOrvTableData& table = cursor.Create(database, fields, indexes, constraints);
  for (int32_t id = 1; id <= 3; ++id) {
    cursor.NewRecord();
    cursor.SetInt("ID", id);
    cursor.SetText("NAME", "N" + std::to_string(id));
    ASSERT_TRUE(cursor.Insert());
  }
  const TOrvSessionPageInfo* pending = table.GetPageManager()->FindSessionInfo(0);
  ASSERT_NE(pending, nullptr);
  EXPECT_GT(pending->DirtyPages.GetItemCount() + pending->AddedPageNumbers.ItemCount, 0);
  cursor.Close();
  table.DeleteTable(nullptr, false);
  EXPECT_TRUE(database.GetTableDataList().empty());

  // The same with the database going while the table still holds pending pages.
  TTableCursor again(&session, "People");
  TOrvFieldDefs moreFields;
  TOrvIndexDefs moreIndexes;
  TOrvConstraintDefs moreConstraints;
  testing::PeopleDefinitions(moreFields, moreIndexes, moreConstraints);
  again.Create(database, moreFields, moreIndexes, moreConstraints);
  again.Close();
}

TEST(MemoryDatabase, RecordWorkNeedsARecordManagerAndABuffer) {
  TOrvMemoryDatabaseData database;
  TTableCursor cursor(nullptr, "T");
  TOrvTableData& bare = *database.FindOrCreateTableData(cursor);
  struct TCase {
    const char* Operation;
    std::function<void()> Call;
    int32_t Code;
  };
  const TCase cases[] = {
      {"insert", [&] { bare.InsertRecord(cursor); }, 10010},
      {"delete", [&] { bare.DeleteRecord(cursor); }, 10013},
      {"update", [&] { bare.UpdateRecord(cursor); }, 10014},
      {"count", [&] { bare.InternalGetRecordCount(cursor); }, 10009},
      {"get number", [&] { bare.InternalGetRecNo(cursor); }, 10033},
      {"set number", [&] { bare.InternalSetRecNo(cursor, 1); }, 10074},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Operation);
    EXPECT_EQ(Raised(c.Call).Message, "Nil pointer occured - Native error: " + std::to_string(c.Code));
  }
}

class MemoryTable : public PeopleTable {};

TEST_F(MemoryTable, OpeningTakesTheCursorsSpellingOfTheName) {
  TTableCursor upper(&FSession, "PEOPLE");
  upper.Open(*FTable);
  EXPECT_EQ(FTable->GetTableName(), "PEOPLE");
  EXPECT_EQ(FTable->GetCursorList().size(), 2u);
  upper.Close();
  EXPECT_EQ(FTable->GetCursorList().size(), 1u);
}

// Index changes are applied at once, unless the cursor's session is in a transaction.
TEST_F(MemoryTable, IndexChangesAreAppliedOutsideATransaction) {
  for (int32_t id = 1; id <= 3; ++id) ASSERT_TRUE(Add(id, "N" + std::to_string(id)));
  auto pending = [&] {
    const TOrvSessionPageInfo* info = FTable->GetPageManager()->FindSessionInfo(0);
    return info && info->DirtyPages.GetItemCount() + info->AddedPageNumbers.ItemCount +
                           info->RemovedPageNumbers.ItemCount > 0;
  };
  FSession.StartTransaction();
  TOrvIndexDef byName;
  byName.SetName("BY_NAME_DESC");
  byName.AssignByNames({"NAME"}, {"DESC"}, {""});
  FTable->AddIndex(byName, FCursor);
  EXPECT_TRUE(pending());
  FSession.Commit(false);
  FTable->ApplyChanges(0, false);
  EXPECT_FALSE(pending());
  FTable->DeleteIndex(IndexID("BY_NAME_DESC"), &FCursor);
  EXPECT_FALSE(pending());
  FTable->AddIndex(byName, FCursor);
  EXPECT_FALSE(pending());
  FCursor.UseIndex("BY_NAME_DESC");
  EXPECT_EQ(FCursor.ReadInts("ID"), (std::vector<int32_t>{3, 2, 1}));
}

TEST_F(MemoryTable, WritesNeedTheCursorsRecordBuffer) {
  uint8_t* buffer = FCursor.GetCurrentRecordBuffer();
  FCursor.SetCurrentRecordBuffer(nullptr);
  EXPECT_EQ(NativeErrorOf([&] { FTable->InsertRecord(FCursor); }), 10018);
  EXPECT_EQ(NativeErrorOf([&] { FTable->UpdateRecord(FCursor); }), 10017);
  FCursor.SetCurrentRecordBuffer(buffer);
}

TEST_F(MemoryTable, ReadsInEveryIndexOrderAndInPhysicalOrder) {
  const std::vector<std::pair<int32_t, std::string>> rows = {
      {30, "Carla"}, {10, "Enzo"}, {50, "Anna"}, {20, "Dario"}, {40, "Bruno"}};
  for (const auto& [id, name] : rows) ASSERT_TRUE(Add(id, name));
  EXPECT_EQ(FTable->GetRecordCount(FCursor), 5);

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
    FCursor.First();
    EXPECT_EQ(FCursor.Move(mode), grrEOF);
  }
  EXPECT_EQ(FTable->GetRecordCount(FCursor), 0);
  EXPECT_EQ(FTable->GetRecNo(FCursor), -1);
  FTable->SetRecNo(FCursor, 3);
  EXPECT_TRUE(FCursor.FirstPosition);
}

TEST_F(MemoryTable, UpdateMovesTheRecordInItsIndexes) {
  for (int32_t id = 1; id <= 3; ++id) ASSERT_TRUE(Add(id, "N" + std::to_string(id)));
  Find(FCursor, 1);
  FCursor.Edit();
  FCursor.SetInt("ID", 9);
  FCursor.SetText("NAME", "A");
  ASSERT_TRUE(FCursor.Post());
  FCursor.UseIndex("PK");
  EXPECT_EQ(FCursor.ReadInts("ID"), (std::vector<int32_t>{2, 3, 9}));
  FCursor.UseIndex("BY_NAME");
  EXPECT_EQ(FCursor.ReadInts("ID"), (std::vector<int32_t>{9, 2, 3}));
}

// The indexes are kept from the record as stored, not as the cursor last read it: another cursor
// may have changed it in between.
TEST_F(MemoryTable, UpdateTakesTheStoredRecordAsTheOldOne) {
  ASSERT_TRUE(Add(1, "Anna"));
  ASSERT_TRUE(Add(2, "Bruno"));
  TTableCursor other(&FSession, "People");
  other.Open(*FTable);
  Find(other, 1);
  other.Edit();
  Find(FCursor, 1);
  FCursor.Edit();
  FCursor.SetText("NAME", "Carla");
  ASSERT_TRUE(FCursor.Post());

  // The other cursor's whole buffer is stored (its name too); no entry of "Carla" is left.
  other.SetInt("ID", 3);
  ASSERT_TRUE(other.Post());
  FCursor.UseIndex("BY_NAME");
  EXPECT_EQ(FCursor.ReadInts("ID"), (std::vector<int32_t>{3, 2}));
  FCursor.UseIndex("PK");
  EXPECT_EQ(FCursor.ReadInts("ID"), (std::vector<int32_t>{2, 3}));
}

// Where the cursor stands after a delete: the next record in its order, else the prior one,
// else before the first record.
TEST_F(MemoryTable, DeleteLeavesTheCursorOnTheNextOrPriorRecord) {
  for (int32_t id : {3, 1, 2}) ASSERT_TRUE(Add(id, "N" + std::to_string(id)));
  FCursor.UseIndex("PK");
  FCursor.First();
  ASSERT_EQ(FCursor.Move(grmNext), grrOK);  // 1
  ASSERT_TRUE(FCursor.Delete());
  ASSERT_EQ(FCursor.Move(grmCurrent), grrOK);
  EXPECT_EQ(FCursor.GetInt("ID"), 2);

  ASSERT_EQ(FCursor.Move(grmNext), grrOK);  // 3, the last
  ASSERT_TRUE(FCursor.Delete());
  ASSERT_EQ(FCursor.Move(grmCurrent), grrOK);
  EXPECT_EQ(FCursor.GetInt("ID"), 2);

  // A cursor standing on its record with a stale position flag still moves to a neighbour.
  ASSERT_TRUE(Add(7, "N7"));
  Find(FCursor, 2);
  FCursor.UseIndex("PK");
  FCursor.FirstPosition = true;
  ASSERT_TRUE(FCursor.Delete());
  EXPECT_FALSE(FCursor.FirstPosition);
  ASSERT_EQ(FCursor.Move(grmCurrent), grrOK);
  EXPECT_EQ(FCursor.GetInt("ID"), 7);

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
  for (const TCase& c : {TCase{"", 1, 30}, TCase{"", 99, 20}, TCase{"PK", 1, 10},
                         TCase{"PK", 2, 20}, TCase{"PK", 99, 30}, TCase{"BY_NAME", 2, 20}}) {
    SCOPED_TRACE(std::string(c.Index) + " " + std::to_string(c.RecNo));
    FCursor.UseIndex(c.Index);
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
  FTable->SetRecNo(FCursor, 2);
  ASSERT_EQ(FCursor.Move(grmCurrent), grrOK);
  EXPECT_EQ(FCursor.GetInt("ID"), 20);
  EXPECT_EQ(FTable->GetRecNo(FCursor), 2);
}

}  // namespace
}  // namespace orv
