// The index manager over a table in memory: choosing or creating indexes, temporary indexes per
// session and their rebuild, table states, metadata, renames and unknown indexes.
#include "engine/storage/OrvIndexManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundations/OrvStreams.h"
#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvFieldManager.h"
#include "engine/storage/OrvIndex.h"
#include "testing/RaisedErrors.h"
#include "testing/TestIndexTable.h"

namespace orv {
namespace {

using testing::NativeErrorOf;
using testing::TTestCursor;
using testing::TTestIndexTable;
using TNames = std::vector<std::string>;

class IndexManager : public ::testing::Test {
protected:
  IndexManager() {
    FTable.AddField("ID", bftSignedInt32);
    FTable.AddField("N", bftSignedInt32);
    FTable.Open();
    FCursor = std::make_unique<TTestCursor>(FTable, 0);
    TOrvIndexDef byID;
    byID.SetName("PK");
    byID.AssignByNames({"ID"}, {""}, {""});
    byID.SetPrimary(true);
    FByID = Indexes().CreateIndex(FCursor.get(), byID);
  }

  TOrvBaseIndexManager& Indexes() { return FTable.Indexes(); }
  TOrvPageItemID Insert(TTestCursor& cursor, int32_t id, int32_t n) {
    cursor.NewRecord();
    cursor.SetInt("ID", id);
    cursor.SetInt("N", n);
    return cursor.Insert();
  }
  int64_t EntryCount(int32_t indexID) {
    FCursor->First();
    int64_t count = 0;
    while (FCursor->Move(indexID, grmNext) == grrOK) ++count;
    return count;
  }
  int32_t FindOrCreate(TTestCursor& cursor, const TNames& fields, bool& isCreated) {
    return Indexes().FindOrCreateIndex(cursor, fields, TNames(fields.size()),
                                       TNames(fields.size()), isCreated);
  }
  const TOrvIndexDef& Def(int32_t indexID) {
    return static_cast<const TOrvIndexDef&>(*Indexes().GetIndexDefs().GetDefByObjectId(indexID));
  }

  TTestIndexTable FTable;
  std::unique_ptr<TTestCursor> FCursor;
  int32_t FByID = -1;
};

TEST_F(IndexManager, TemporaryIndexesArePerSessionAndReused) {
  for (int32_t i = 1; i <= 40; ++i) Insert(*FCursor, i, i % 7);
  TTestCursor other(FTable, 1);
  bool isCreated = true;
  EXPECT_EQ(FindOrCreate(*FCursor, {"ID"}, isCreated), FByID);
  EXPECT_FALSE(isCreated);

  const int32_t byN = FindOrCreate(*FCursor, {"N"}, isCreated);
  EXPECT_TRUE(isCreated);
  const TOrvIndexDef& temporary = Def(byN);
  EXPECT_TRUE(temporary.GetTemporary());
  EXPECT_EQ(temporary.GetSessionID(), 0);
  EXPECT_EQ(temporary.GetName().rfind("TEMPORARY_INDEX_{", 0), 0u);
  EXPECT_EQ(temporary.GetName().size(), 16u + 38u);
  EXPECT_EQ(EntryCount(byN), 40);
  // Its pages are the table's, not yet applied.
  EXPECT_GT(FTable.Pages().FindSessionInfo(0)->AddedPageNumbers.ItemCount, 0);

  EXPECT_EQ(FindOrCreate(*FCursor, {"N"}, isCreated), byN);
  EXPECT_FALSE(isCreated);
  const int32_t othersByN = FindOrCreate(other, {"N"}, isCreated);
  EXPECT_TRUE(isCreated);
  EXPECT_NE(othersByN, byN);
}

TEST_F(IndexManager, MetadataKeepsOnlyPermanentIndexes) {
  bool isCreated = false;
  FindOrCreate(*FCursor, {"N"}, isCreated);
  TOrvMemoryStream stream;
  Indexes().SaveMetadata(stream);
  stream.Seek(int64_t{0}, TSeekOrigin::soBeginning);
  TOrvIndexDefs loaded;
  loaded.LoadFromStream(stream);
  ASSERT_EQ(loaded.GetCount(), 1);
  EXPECT_EQ(loaded.GetIndexDef(0)->GetName(), "PK");
  EXPECT_EQ(loaded.GetIndexDef(0)->GetRootPageNo(), Def(FByID).GetRootPageNo());
}

TEST_F(IndexManager, RecordChangesRaiseTableStatesAndTemporaryIndexesCatchUp) {
  bool isCreated = false;
  const int32_t byN = FindOrCreate(*FCursor, {"N"}, isCreated);
  const int32_t permanentState = Def(FByID).GetTableState();
  const int32_t temporaryState = Def(byN).GetTableState();
  const TOrvPageItemID first = Insert(*FCursor, 1, 10);
  EXPECT_EQ(Def(FByID).GetTableState(), permanentState + 1);
  EXPECT_EQ(Def(byN).GetTableState(), temporaryState + 1);
  EXPECT_EQ(Def(byN).GetTableState(), FTable.GetRecordManager()->GetTableState());
  bool isChanged = true;
  Indexes().SynchronizeTemporaryIndexes(*FCursor, isChanged);
  EXPECT_FALSE(isChanged);

  // Records stored past the indexes (as another program's changes are) leave the temporary index
  // behind until it is rebuilt.
  TOrvPageItemID id;
  FCursor->NewRecord();
  FCursor->SetInt("N", 20);
  FTable.GetRecordManager()->AddRecord(0, FCursor->GetCurrentRecordBuffer(), id);
  EXPECT_EQ(EntryCount(byN), 1);
  Indexes().SynchronizeTemporaryIndexes(*FCursor, isChanged);
  EXPECT_TRUE(isChanged);
  EXPECT_EQ(EntryCount(byN), 2);
  EXPECT_EQ(Def(byN).GetTableState(), FTable.GetRecordManager()->GetTableState());

  // Deleting a record that no longer exists changes no index.
  TOrvPageItemID deleted = id;  // the memory record manager moves it to the prior live record
  FTable.GetRecordManager()->DeleteRecord(0, deleted);
  Indexes().SynchronizeTemporaryIndexes(*FCursor, isChanged);
  const int32_t stateBefore = Def(FByID).GetTableState();
  FCursor->Delete(id);
  EXPECT_EQ(Def(FByID).GetTableState(), stateBefore);
  EXPECT_EQ(EntryCount(byN), 1);
  FCursor->Delete(first);
  EXPECT_EQ(EntryCount(byN), 0);
  EXPECT_EQ(EntryCount(FByID), 0);
}

// A stored index whose entry no longer matches its record (a damaged file) reports the damage
// instead of ending the walk with an error result and no error; a temporary index, which may lag
// behind, still answers the result.
TEST_F(IndexManager, AStoredIndexThatCannotPlaceALiveRecordIsDamage) {
  for (int32_t id = 1; id <= 3; ++id) Insert(*FCursor, id, id * 10);
  bool isCreated = false;
  const int32_t byN = FindOrCreate(*FCursor, {"N"}, isCreated);
  for (const int32_t indexID : {FByID, byN}) {
    FCursor->First();
    ASSERT_EQ(FCursor->Move(indexID, grmNext), grrOK);
    ASSERT_EQ(FCursor->Move(indexID, grmNext), grrOK);
    // The record changes past the indexes: its entries keep the old keys.
    const TOrvPageItemID second = FCursor->CurrentRecordID;
    FCursor->SetInt("ID", 20 + indexID);
    FCursor->SetInt("N", 200 + indexID);
    ASSERT_TRUE(
        FTable.GetRecordManager()->UpdateRecord(0, FCursor->GetCurrentRecordBuffer(), second));
    if (indexID == FByID) {
      const EOrvException e = testing::Raised([&] { FCursor->Move(indexID, grmNext); });
      EXPECT_EQ(e.NativeError, 20554);
      EXPECT_EQ(e.Message.rfind("Index 'PK' does not match its table.", 0), 0u) << e.Message;
    } else {
      EXPECT_EQ(FCursor->Move(indexID, grmNext), grrError);
    }
  }
}

TEST_F(IndexManager, RenamingAFieldRenamesItsIndexColumnsInAnyCase) {
  TOrvIndexDef both;
  both.SetName("BOTH");
  both.AssignByNames({"n", "ID"}, {"", ""}, {"", ""});
  const int32_t bothID = Indexes().CreateIndex(nullptr, both);
  Indexes().RenameField("Id", "KEY");
  EXPECT_EQ(Def(FByID).GetIndexColumn(0)->FieldName, "KEY");
  EXPECT_EQ(Def(bothID).GetIndexColumn(0)->FieldName, "n");
  EXPECT_EQ(Def(bothID).GetIndexColumn(1)->FieldName, "KEY");
}

TEST_F(IndexManager, UnknownAndDroppedIndexes) {
  EXPECT_EQ(NativeErrorOf([&] { Indexes().OpenIndex(12345); }), 20018);
  for (int32_t i = 1; i <= 5; ++i) Insert(*FCursor, i, i);
  TOrvIndex& index = Indexes().OpenIndex(FByID);
  EXPECT_EQ(Indexes().FindOpenIndex(FByID), &index);
  Indexes().EmptyIndex(0, FByID);
  EXPECT_EQ(Indexes().FindOpenIndex(FByID), nullptr);
  // The emptied index holds no entry, which for a table with records is a damaged index.
  EXPECT_EQ(NativeErrorOf([&] { EntryCount(FByID); }), 20554);
  Indexes().DropIndex(0, FByID);
  EXPECT_EQ(Indexes().GetIndexDefs().GetCount(), 0);
  EXPECT_EQ(NativeErrorOf([&] { Indexes().OpenIndex(FByID); }), 20018);
}

// Whether an equality on an index finds at most one record, over a table of an autoinc ID, a
// whole number N and a text NAME. Each answer is asked twice, the second time from the field the
// manager remembered, and again after the fields or the indexes change.
class SelectiveIndex : public ::testing::Test {
protected:
  SelectiveIndex() {
    FTable.AddField("ID", bftSignedInt32);
    Field("ID").SetFieldDefDataType(aftAutoInc, 0);
    FTable.AddField("N", bftSignedInt32);
    FTable.AddField("NAME", bftVarchar, 20);
    FTable.Open();
  }

  TOrvFieldDefs& Fields() { return FTable.GetFieldManager()->GetFieldDefs(); }
  TOrvFieldDef& Field(const std::string& name) { return *Fields().GetFieldDefByName(name); }
  TOrvBaseIndexManager& Indexes() { return FTable.Indexes(); }
  int32_t Add(const TNames& columns, bool unique, bool primary) {
    TOrvIndexDef def;
    def.SetName("IX" + std::to_string(++FAdded));
    def.AssignByNames(columns, TNames(columns.size()), TNames(columns.size()));
    def.SetUnique(unique);
    def.SetPrimary(primary);
    return Indexes().CreateIndex(nullptr, def);
  }
  bool Selective(int32_t indexID) { return Indexes().IsSelectiveIndex(indexID, Fields()); }

  TTestIndexTable FTable;
  int32_t FAdded = 0;
};

TEST_F(SelectiveIndex, OneColumnIndexesThatAreUniquePrimaryOrOnAnAutoincField) {
  struct TCase {
    TNames Columns;
    bool Unique;
    bool Primary;
    bool Selective;
  };
  const TCase cases[] = {
      {{"N"}, true, false, true},          {{"N"}, false, true, true},
      {{"ID"}, false, false, true},        {{"id"}, false, false, true},
      {{"N"}, false, false, false},        {{"NAME"}, false, false, false},
      {{"ID", "N"}, true, true, false},    {{"N", "ID"}, false, false, false},
  };
  for (const TCase& c : cases) {
    const int32_t indexID = Add(c.Columns, c.Unique, c.Primary);
    EXPECT_EQ(Selective(indexID), c.Selective) << c.Columns[0] << " of " << c.Columns.size();
    EXPECT_EQ(Selective(indexID), c.Selective) << c.Columns[0] << " of " << c.Columns.size();
  }
  EXPECT_FALSE(Selective(12345));
}

TEST_F(SelectiveIndex, FollowsChangesOfFieldsAndIndexes) {
  const int32_t onN = Add({"N"}, false, false);
  const int32_t onID = Add({"ID"}, false, false);
  ASSERT_FALSE(Selective(onN));
  ASSERT_TRUE(Selective(onID));
  // A field's type changed in place.
  Field("N").SetFieldDefDataType(aftAutoInc, 0);
  EXPECT_TRUE(Selective(onN));
  Field("N").SetFieldDefDataType(bftSignedInt32, 0);
  EXPECT_FALSE(Selective(onN));
  // The fields in another order (N, ID, NAME): each remembered position now holds the other field.
  Fields().Move(0, 1);
  EXPECT_FALSE(Selective(onN));
  EXPECT_TRUE(Selective(onID));
  // A field renamed: alone its index no longer finds it, with its index columns it does again.
  Field("ID").SetName("KEY");
  EXPECT_FALSE(Selective(onID));
  Indexes().RenameField("ID", "KEY");
  EXPECT_TRUE(Selective(onID));
  // Dropped, and the definitions replaced by others of the same object ids (as a reload of the
  // table's metadata does).
  Indexes().DropIndex(0, onID);
  EXPECT_FALSE(Selective(onID));
  EXPECT_TRUE(Selective(Add({"KEY"}, false, false)));
  EXPECT_FALSE(Selective(onN));
  TOrvIndexDefs reloaded;
  reloaded.Assign(Indexes().GetIndexDefs());
  ASSERT_EQ(reloaded.GetCount(), 2);
  reloaded.GetIndexDef(0)->GetIndexColumn(0)->FieldName = "KEY";
  Indexes().CreateIndexDefs(reloaded);
  EXPECT_TRUE(Selective(onN));
}

}  // namespace
}  // namespace orv
