// The table data's own behaviour, over MEMORY tables: schema operations and their refusals,
// index upkeep with the constraints it implies, the choice of indexes, navigation reads, temporary
// indexes after a rollback and the record comparison used before updates and deletes.
#include "engine/storage/OrvTableData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/storage/OrvConstraintManager.h"
#include "engine/storage/OrvDesignTimeMode.h"
#include "engine/storage/OrvIndexManager.h"
#include "engine/storage/OrvMemoryDatabase.h"
#include "engine/storage/OrvMemoryRecordManager.h"
#include "engine/storage/OrvPageManager.h"
#include "testing/PeopleTable.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using testing::NativeErrorOf;
using testing::Raised;
using testing::TTableCursor;
using testing::TTestSession;
using TNames = std::vector<std::string>;

// FTable, FCursor, FSession and FDatabase come from the base fixture; the methods here only
// shorten steps that several tests repeat. Session 0 is the number passed wherever a test asks for
// pages or adds a record directly.
class TableData : public testing::PeopleTable {
protected:
  // The ids go in as 3, 1, 2 so that the order of adding differs from the order of keys: a read
  // that answers 1, 2, 3 has followed an index. A failed assertion leaves only this method, and
  // the calling test carries on.
  void Fill() {
    for (int32_t id : {3, 1, 2}) ASSERT_TRUE(Add(id, "N" + std::to_string(id)));
  }
  // Whether the constraint manager holds a constraint of that type.
  bool HasConstraint(TOrvConstraintType type) {
    for (int32_t i = 0; i < Constraints().GetCount(); ++i) {
      if (Constraints().GetDef(i)->GetConstraintType() == type) return true;
    }
    return false;
  }
  // Stands on the first record in the index's order; answers its id.
  TOrvPageItemID StandOnFirst(const std::string& indexName) {
    // After First the cursor is still before the first record, so one grmNext is needed before
    // CurrentRecordID names a record. Tests keep the answered id to show that a later call left
    // the cursor in its place.
    FCursor.UseIndex(indexName);
    FCursor.First();
    EXPECT_EQ(FCursor.Move(grmNext), grrOK);
    return FCursor.CurrentRecordID;
  }
  // Whether the session has page changes not yet applied.
  bool PendingPages(int32_t sessionID) {
    // A session without page info has nothing pending, so null counts as false. Changed, added and
    // removed pages are asked for separately, because a pending change may show in just one of the
    // three.
    const TOrvSessionPageInfo* info = FTable->GetPageManager()->FindSessionInfo(sessionID);
    return info && (info->DirtyPages.GetItemCount() > 0 || info->AddedPageNumbers.ItemCount > 0 ||
                    info->RemovedPageNumbers.ItemCount > 0);
  }
  bool Violates(const std::string& name) {
    // The record is built in the cursor's buffer and checked there, not added. ID 99 lies outside
    // the ids 1 to 3 of Fill, so it does not clash with a stored key. An empty name stands for
    // NULL, and any native error other than 0 counts as a violation, whichever constraint raised
    // it.
    FCursor.NewRecord();
    FCursor.SetInt("ID", 99);
    if (name.empty()) FCursor.SetNull("NAME"); else FCursor.SetText("NAME", name);
    return NativeErrorOf([&] {
             FTable->GetConstraintManager()->CheckConstraints(
                 0, FCursor.GetCurrentRecordBuffer(), nullptr, true, {}, true, false);
           }) != 0;
  }
};

// One counter runs through fields, then indexes, then constraints: the fields take 1 to 3, the two
// indexes 4 and 5, and the NOT NULL constraint 6. The constraint points to its column by object
// id, here 2 for NAME.
TEST_F(TableData, CreatingGivesObjectIdsInDefinitionOrderAndLinksConstraints) {
  const TOrvFieldDefs& fields = FTable->GetFieldManager()->GetFieldDefs();
  EXPECT_EQ(fields.GetDef(0)->GetObjectID(), 1);
  EXPECT_EQ(fields.GetDef(2)->GetObjectID(), 3);
  EXPECT_EQ(FTable->GetIndexManager()->GetIndexDefs().GetDef(0)->GetObjectID(), 4);
  EXPECT_EQ(FTable->GetIndexManager()->GetIndexDefs().GetDef(1)->GetObjectID(), 5);
  auto* notNull = static_cast<TOrvConstraintDefNotNull*>(Constraints().GetDef(0));
  EXPECT_EQ(notNull->GetObjectID(), 6);
  EXPECT_EQ(notNull->GetColumnObjectID(), 2);
  EXPECT_EQ(notNull->GetTableName(), "People");
  EXPECT_EQ(notNull->GetName(), "$C_NotNull$People$NAME");
  // The cursor's sizes are the table's.
  EXPECT_EQ(FCursor.GetRecordSize(), FTable->GetCheckedRecordBufferSize());
  EXPECT_EQ(FCursor.GetFieldValuesOffset(), fields.GetDef(0)->GetMemoryOffset());
}

// The fixture's open FCursor is what causes both refusals, and closing it lifts them. The table
// renamed to Staff is then found by a cursor on STAFF, so table names are matched without regard
// to case.
TEST_F(TableData, RenameAndDeleteAreRefusedWhileTheTableIsOpen) {
  EXPECT_EQ(Raised([&] { FTable->RenameTable("Staff", nullptr); }).Message,
            "Cannot rename table 'People'. Table is open by another dataset - Native error: 10150");
  EXPECT_EQ(Raised([&] { FTable->DeleteTable(nullptr, false); }).Message,
            "Cannot delete table 'People'. Table is open by another dataset - Native error: 20017");
  // In design mode an open table is kept, not refused.
  FTable->DeleteTable(nullptr, true);
  EXPECT_EQ(FDatabase.GetTableDataList().size(), 1u);

  FCursor.Close();
  FTable->RenameTable("Staff", nullptr);
  TTableCursor staff(&FSession, "STAFF");
  EXPECT_EQ(FDatabase.FindTableData(staff), FTable);
  FTable->DeleteTable(nullptr, false);
  EXPECT_TRUE(FDatabase.GetTableDataList().empty());
}

TEST_F(TableData, EmptyingKeepsDefinitionsAndIndexesAndResetsCounters) {
  Fill();
  FTable->EmptyTable(&FCursor);
  EXPECT_EQ(FTable->GetRecordCount(FCursor), 0);
  FCursor.UseIndex("PK");
  EXPECT_TRUE(FCursor.ReadInts("ID").empty());
  EXPECT_EQ(FTable->GetIndexManager()->GetIndexDefs().GetCount(), 2);
  EXPECT_EQ(FTable->GetRecordBitmapSize(0), 0);
  // The same ids are added a second time through the same index. Reading each of them once shows
  // that the old entries left the index together with the records.
  Fill();
  EXPECT_EQ(FCursor.ReadInts("ID"), (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(TableData, RenameFieldRenamesIndexColumnsAndKeepsConstraintsBound) {
  Fill();
  EXPECT_EQ(Raised([&] { FTable->RenameField("AGE", "YEARS"); }).Message,
            "Field 'AGE' not found - Native error: 30343");
  // Field names are compared without regard to case, so the new name id meets the existing ID. A
  // field's own name is refused with the same 30344, since it is taken as well.
  EXPECT_EQ(Raised([&] { FTable->RenameField("NAME", "id"); }).Message,
            "Cannot rename field 'NAME'. Field 'id' already exists - Native error: 30344");
  EXPECT_EQ(NativeErrorOf([&] { FTable->RenameField("NAME", "NAME"); }), 30344);

  TOrvIndexDef uniqueByName;
  uniqueByName.SetName("UQ");
  // Two columns are used so that the constraint made for this index has one column the rename must
  // change and one it must leave alone, both in their old order.
  uniqueByName.AssignByNames({"ID", "NAME"}, {"", ""}, {"", ""});
  uniqueByName.SetUnique(true);
  FTable->AddIndex(uniqueByName, FCursor);

  FTable->RenameField("name", "FULLNAME");
  EXPECT_NE(FTable->GetFieldManager()->GetFieldDefs().GetDefByName("FULLNAME"), nullptr);
  const auto* byName = FTable->GetIndexManager()->GetIndexDefs().GetIndexDefByName("BY_NAME");
  EXPECT_EQ(byName->GetIndexColumn(0)->FieldName, "FULLNAME");
  // The constraint definitions name the column as the table does.
  const auto* notNull = static_cast<TOrvConstraintDefNotNull*>(Constraints().GetDef(0));
  EXPECT_EQ(notNull->GetColumnName(), "FULLNAME");
  const auto* unique = static_cast<TOrvConstraintDefUnique*>(Constraints().GetDef(1));
  ASSERT_EQ(unique->GetColumns().size(), 2u);
  EXPECT_EQ(unique->GetColumns()[0].ColumnName, "ID");
  EXPECT_EQ(unique->GetColumns()[1].ColumnName, "FULLNAME");
  // NOT NULL still binds the renamed column.
  EXPECT_TRUE(Violates(""));
  EXPECT_FALSE(Violates("Someone"));
  // The index still orders by the renamed column.
  FCursor.UseIndex("BY_NAME");
  EXPECT_EQ(FCursor.ReadInts("ID"), (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(TableData, AddingAndDroppingAUniqueIndexAddsAndDropsItsConstraint) {
  Fill();
  const TOrvPageItemID standing = StandOnFirst("PK");

  TOrvIndexDef byIDAndName;
  byIDAndName.SetName("UQ");
  byIDAndName.AssignByNames({"NAME", "ID"}, {"", ""}, {"", ""});
  byIDAndName.SetUnique(true);
  FTable->AddIndex(byIDAndName, FCursor);
  // AddIndex was given a cursor that already stood on a record. The same record id and a false
  // FirstPosition show that building the index did not cost the caller its place.
  EXPECT_EQ(FCursor.CurrentRecordID, standing);
  EXPECT_FALSE(FCursor.FirstPosition);
  EXPECT_TRUE(HasConstraint(ctUnique));
  FCursor.UseIndex("UQ");
  EXPECT_EQ(FCursor.ReadInts("ID"), (std::vector<int32_t>{1, 2, 3}));

  FTable->DeleteIndex(IndexID("UQ"), &FCursor);
  EXPECT_FALSE(HasConstraint(ctUnique));
  EXPECT_EQ(FTable->GetIndexManager()->GetIndexDefs().GetIndexDefByName("UQ"), nullptr);

  // A temporary cursor adds no constraint; without a cursor none is dropped.
  FCursor.SetTemporary(true);
  TOrvIndexDef again;
  again.SetName("UQ2");
  again.AssignByNames({"NAME"}, {"DESC"}, {""});
  again.SetUnique(true);
  FTable->AddIndex(again, FCursor);
  EXPECT_FALSE(HasConstraint(ctUnique));
  FCursor.SetTemporary(false);
  // UQ2 was added without a constraint, so this count covers what the table had before it. It must
  // stay the same although the number of indexes drops to 0.
  const int32_t constraints = Constraints().GetCount();
  FTable->DeleteAllIndexes(nullptr);
  EXPECT_EQ(FTable->GetIndexManager()->GetIndexDefs().GetCount(), 0);
  EXPECT_EQ(Constraints().GetCount(), constraints);
}

TEST_F(TableData, FindOrCreateIndexTakesAnExistingIndexOrBuildsATemporaryOne) {
  Fill();
  // Starting with true makes the check below meaningful: the false must have been written by the
  // call.
  bool isCreated = true;
  EXPECT_EQ(FTable->FindOrCreateIndex(FCursor, {"ID"}, {""}, {""}, isCreated), "PK");
  EXPECT_FALSE(isCreated);
  // An index on ID alone does not pass for one on ID and NAME, so the next request has to build
  // its own.
  EXPECT_FALSE(FTable->IndexExists(FCursor, {"ID", "NAME"}, {"", ""}, {"", ""}));
  const std::string name = FTable->FindOrCreateIndex(FCursor, {"ID", "NAME"}, {"DESC", ""},
                                                     {"", ""}, isCreated);
  EXPECT_TRUE(isCreated);
  // With position 0, rfind can match only at the very start of the string, so the answer 0 means
  // that the name begins with this prefix. The rest of the name is left open.
  EXPECT_EQ(name.rfind("TEMPORARY_INDEX_", 0), 0u);
  EXPECT_TRUE(FTable->IndexExists(FCursor, {"ID", "NAME"}, {"DESC", ""}, {"", ""}));
  // Its pages are the table's, applied.
  EXPECT_FALSE(PendingPages(0));
  FCursor.UseIndex(name);
  EXPECT_EQ(FCursor.ReadInts("ID"), (std::vector<int32_t>{3, 2, 1}));
}

TEST_F(TableData, AFailedFindOrCreateIndexLeavesCursorAndPagesAsTheyWere) {
  Fill();
  const TOrvPageItemID standing = StandOnFirst("PK");
  // Page count, index count and position are noted before a call that must fail on its second
  // column. Comparing them afterwards shows that nothing half built stays behind.
  const int32_t pages = FTable->GetPageManager()->GetPageCount();
  const int32_t indexes = FTable->GetIndexManager()->GetIndexDefs().GetCount();
  bool isCreated = false;
  EXPECT_NE(NativeErrorOf([&] {
              FTable->FindOrCreateIndex(FCursor, {"ID", "NOSUCHFIELD"}, {"", ""}, {"", ""},
                                        isCreated);
            }),
            0);
  EXPECT_EQ(FCursor.CurrentRecordID, standing);
  EXPECT_FALSE(FCursor.FirstPosition);
  EXPECT_EQ(FTable->GetPageManager()->GetPageCount(), pages);
  EXPECT_FALSE(PendingPages(0));
  EXPECT_EQ(FTable->GetIndexManager()->GetIndexDefs().GetCount(), indexes);
}

TEST_F(TableData, ARestrictedViewIsReadThroughTheSearchNotAsAWholeTable) {
  Fill();
  // The callback turns every record down, which also makes the view a restricted one. The three
  // stored records would otherwise let the move answer grrOK.
  FCursor.FilterRecord = [](const void*, void*) { return false; };
  FCursor.First();
  EXPECT_EQ(FCursor.Move(grmNext), grrEOF);
  // Counting and numbering go through the cursor's record bitmap, which this cursor lacks.
  EXPECT_EQ(NativeErrorOf([&] { FTable->GetRecordCount(FCursor); }), 20371);
  FCursor.FilterRecord = nullptr;
}

TEST_F(TableData, NavigationReadsNeedTheManagersAndABuffer) {
  TOrvNavigationInfo navigation;
  // The managers exist here and only the buffer is null, which gives 10016. The bare table below
  // gets the same null buffer but answers 10015, so the managers are looked at before the buffer.
  EXPECT_EQ(NativeErrorOf([&] { FTable->ReadNavigationRecord(0, navigation, 0, nullptr); }),
            10016);
  TTableCursor bare(&FSession, "Bare");
  TOrvTableData& empty = *FDatabase.FindOrCreateTableData(bare);
  EXPECT_EQ(NativeErrorOf([&] { empty.ReadNavigationRecord(0, navigation, 0, nullptr); }), 10015);
  EXPECT_EQ(Raised([&] { empty.GetCheckedRecordBufferSize(); }).Message,
            "Error creating table - no fields were specified - Native error: 10131");
  // This flag is global. It turns the refusal of a table without fields into a size of 0, and it
  // has to go back to false or later tests in the same process would run in design mode.
  DesignTimeMode = true;
  EXPECT_EQ(empty.GetCheckedRecordBufferSize(), 0);
  DesignTimeMode = false;
  // Without managers the index work does nothing.
  empty.DeleteAllIndexes(nullptr);
  empty.EmptyAllIndexes(-2);
  empty.RebuildTemporaryIndexes(0);
}

// A rollback rebuilds outdated temporary indexes through the cursors of the rolled-back session;
// a session without cursors on the table changes nothing.
TEST_F(TableData, RollbackRebuildsTemporaryIndexesThroughTheSessionsCursors) {
  Fill();
  TTestSession otherSession(1);
  TTableCursor other(&otherSession, "People");
  other.Open(*FTable);
  bool isCreated = false;
  // Both sessions ask for the same columns, yet the second gets an index of its own. That gives
  // the rollbacks below two temporary indexes to tell apart.
  const std::string mine = FTable->FindOrCreateIndex(FCursor, {"NAME", "ID"}, {"", ""}, {"", ""},
                                                     isCreated);
  const std::string theirs = FTable->FindOrCreateIndex(other, {"NAME", "ID"}, {"", ""}, {"", ""},
                                                       isCreated);
  ASSERT_NE(mine, theirs);
  // Records change behind the temporary indexes' back.
  TOrvPageItemID added;
  FCursor.NewRecord();
  FCursor.SetInt("ID", 4);
  FCursor.SetText("NAME", "N4");
  // Adding through the record manager goes around the index upkeep: the table state moves on while
  // both temporary indexes keep the older one, and this gap is what makes them outdated.
  ASSERT_TRUE(FTable->GetRecordManager()->AddRecord(0, FCursor.GetCurrentRecordBuffer(), added));
  const int32_t tableState = FTable->GetRecordManager()->GetTableState();
  const TOrvIndexDefs& defs = FTable->GetIndexManager()->GetIndexDefs();

  // Session 5 has no cursor on the table, so both indexes stay behind. Session 0 has FCursor, and
  // its rollback brings its index up to the table's state; id 4 in the read shows that the entries
  // were rebuilt, not just the state copied.
  FDatabase.Rollback(5);
  EXPECT_NE(defs.GetIndexDefByName(mine)->GetTableState(), tableState);
  EXPECT_NE(defs.GetIndexDefByName(theirs)->GetTableState(), tableState);
  FDatabase.Rollback(0);
  EXPECT_EQ(defs.GetIndexDefByName(mine)->GetTableState(), tableState);
  FCursor.UseIndex(mine);
  EXPECT_EQ(FCursor.ReadInts("ID"), (std::vector<int32_t>{1, 2, 3, 4}));
}

// The comparison a cursor makes before an update or a delete: values count, a BLOB field's cache
// handle does not.
TEST_F(TableData, SameRecordValuesSkipsTheBLOBCacheHandle) {
  Fill();
  FCursor.WriteBlob("NOTE", "text");
  std::vector<uint8_t> first(FCursor.GetCurrentRecordBuffer(),
                             FCursor.GetCurrentRecordBuffer() + FCursor.GetRecordBufferSize());
  std::vector<uint8_t> second = first;
  const int32_t note =
      FTable->GetFieldManager()->GetFieldDefs().GetFieldDefByName("NOTE")->GetMemoryOffset();
  // One byte inside the handle is flipped and the records must still count as equal. The next flip
  // hits the first byte of the field, which belongs to the value, and must be noticed.
  second[note + BLOBCacheHandleOffset] ^= 0x5A;
  EXPECT_TRUE(FTable->SameRecordValues(first.data(), second.data()));
  second[note] ^= 0x01;  // another BLOB value
  EXPECT_FALSE(FTable->SameRecordValues(first.data(), second.data()));
  // A fresh copy undoes both flips, so the ID byte is the only difference left for the last
  // comparison.
  second = first;
  second[FTable->GetFieldManager()->GetFieldDefs().GetFieldDefByName("ID")->GetMemoryOffset()] ^= 1;
  EXPECT_FALSE(FTable->SameRecordValues(first.data(), second.data()));
  FCursor.Cancel();
}

TEST(TableDataBase, ConstraintsOtherThanKeysNotNullAndCheckAreNotImplemented) {
  // The database is declared before the table and is therefore destroyed after it, so the pointer
  // handed to the table stays valid for the table's whole life.
  TOrvMemoryDatabaseData database;
  TOrvTableData table(&database);
  TOrvConstraintDefs constraints;
  constraints.InternalAdd(std::make_unique<TOrvConstraintDef>(ctFK));
  EXPECT_EQ(Raised([&] { table.CreateConstraintManager(constraints); }).Message,
            "Not implemented yet - Native error: 30058");
  // The table data is not in the database's list; it leaves nothing behind.
  database.RemoveTableData(&table);
}

}  // namespace
}  // namespace orv
