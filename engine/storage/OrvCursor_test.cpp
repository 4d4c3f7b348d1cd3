// The cursor's own operations: the active index by name, projection with aliases, saved
// positions, field values and NULLs, string garbage, ranges and field renames.
#include "engine/storage/OrvCursor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/foundations/OrvContainers.h"
#include "engine/foundations/OrvVariant.h"
#include "testing/RaisedErrors.h"
#include "testing/TestExpression.h"
#include "testing/TestIndexTable.h"

namespace orv {
namespace {

using testing::NativeErrorOf;
using testing::TTestCursor;
using testing::TTestIndexTable;
using TNames = std::vector<std::string>;

// Gives each test its own open table with A as field 0 and B as field 1, an index on A, and a
// cursor over that table. The table is opened before the index is created, and the cursor comes
// last.
class Cursor : public ::testing::Test {
protected:
  Cursor() {
    FTable.AddField("A", bftSignedInt32);
    FTable.AddField("B", bftVarchar, 10);
    FTable.Open();
    TOrvIndexDef byA;
    byA.SetName("By_A");
    byA.AssignByNames({"A"}, {""}, {""});
    FByA = FTable.Indexes().CreateIndex(nullptr, byA);
    FCursor = std::make_unique<TTestCursor>(FTable, 0);
  }

  // Declared before FCursor because members are destroyed in reverse order: the cursor goes first,
  // while the table it refers to still exists.
  TTestIndexTable FTable;
  std::unique_ptr<TTestCursor> FCursor;
  int32_t FByA = -1;
};

TEST_F(Cursor, IndexNameSetsTheIndexId) {
  // The index was created as "By_A", so this also shows that the lookup ignores case.
  FCursor->SetIndexName("by_a");
  EXPECT_EQ(FCursor->GetIndexID(), FByA);
  EXPECT_TRUE(FCursor->IsIndexApplied());
  // "NONE" deselects the index and brings the id back to -1.
  FCursor->SetIndexName("NONE");
  EXPECT_EQ(FCursor->GetIndexID(), -1);
  EXPECT_FALSE(FCursor->IsIndexApplied());
}

TEST_F(Cursor, ProjectionNamesFieldsByAliases) {
  // Reads the names afresh on each call, so one lambda serves each projection below.
  const auto names = [&] {
    TNames shown;
    for (int32_t i = 0; i < FCursor->GetVisibleFieldDefs().GetCount(); ++i)
      shown.push_back(FCursor->GetVisibleFieldDefs().GetDef(i)->GetName());
    return shown;
  };
  // Both fields ask for alias X. The first keeps it and the second becomes X_1; "a" finds field A
  // in spite of its case.
  FCursor->ApplyProjection({"B", "a"}, {"X", "X"});
  EXPECT_EQ(names(), (TNames{"X", "X_1"}));
  // Visible field 1 came from "a", so its reference is A's number in the table, 0, and not its
  // place in the projection.
  EXPECT_EQ(FCursor->GetVisibleFieldDefs().GetDef(1)->GetFieldNoReference(), 0);
  FCursor->ApplyProjection({"A", "B"}, {"", ""});
  EXPECT_EQ(names(), (TNames{"A", "B"}));
  // The first A has no alias and shows under its own name. The second asks for alias "A", which is
  // now taken, and becomes A_1.
  FCursor->ApplyProjection({"A", "A"}, {"", "A"});
  EXPECT_EQ(names(), (TNames{"A", "A_1"}));

  // The checks have separate codes: one name with no aliases is a count mismatch (10321), an empty
  // projection is 10322, and a field the table lacks is 10323.
  EXPECT_EQ(NativeErrorOf([&] { FCursor->ApplyProjection({"A"}, {}); }), 10321);
  EXPECT_EQ(NativeErrorOf([&] { FCursor->ApplyProjection({}, {}); }), 10322);
  EXPECT_EQ(NativeErrorOf([&] { FCursor->ApplyProjection({"A", "C"}, {"", ""}); }), 10323);
  // Two visible fields of one name: a field shown twice, or under a name an alias took before it.
  EXPECT_EQ(NativeErrorOf([&] { FCursor->ApplyProjection({"A", "A"}, {"", ""}); }), 10424);
  // Only a requested alias gets a suffix. Here B takes the name A first, and field A, which has no
  // alias to adjust, then collides and raises; the next line shows that the clash ignores case.
  EXPECT_EQ(NativeErrorOf([&] { FCursor->ApplyProjection({"B", "A"}, {"A", ""}); }), 10424);
  EXPECT_EQ(NativeErrorOf([&] { FCursor->ApplyProjection({"B", "A"}, {"a", ""}); }), 10424);
}

TEST_F(Cursor, RestoredPositionIsTheSavedOne) {
  FCursor->CurrentRecordID = {7, 3};
  FCursor->FirstPosition = false;
  FCursor->LastPosition = true;
  void* saved = FCursor->SavePosition();
  // Each of the three saved values is changed to something different, so a restore that skipped
  // one would be noticed.
  FCursor->CurrentRecordID = {1, 1};
  FCursor->FirstPosition = true;
  FCursor->LastPosition = false;
  FCursor->RestorePosition(saved);
  // Restoring does not release the saved position; it is freed separately, once.
  FCursor->FreePosition(saved);
  EXPECT_EQ(FCursor->CurrentRecordID, (TOrvPageItemID{7, 3}));
  EXPECT_FALSE(FCursor->FirstPosition);
  EXPECT_TRUE(FCursor->LastPosition);
}

TEST_F(Cursor, FieldValuesAndNulls) {
  // Reverses the order so that the two numberings differ: visible field 0 is B and visible field 1
  // is A, while in the table A is 0 and B is 1. The last argument of GetFieldValue and
  // SetFieldValue picks the numbering: false for visible, true for table.
  FCursor->ApplyProjection({"B", "A"}, {"", ""});
  FCursor->NewRecord();
  FCursor->SetInt("A", 42);
  TOrvVariant value;
  FCursor->GetFieldValue(value, 0, false);  // B
  EXPECT_TRUE(value.IsNull());
  FCursor->GetFieldValue(value, 1, false);
  EXPECT_EQ(value.GetAsInteger(), 42);

  // A NULL value sets only the flag; a value is cast to the field's type.
  TOrvVariant null;
  // Table field 0 is A, so A becomes NULL. Its bytes stay, which is why GetInt still reads 42
  // below.
  FCursor->SetFieldValue(null, 0, true);
  EXPECT_TRUE(GetNullFlag(0, FCursor->GetCurrentRecordBuffer()));
  EXPECT_EQ(FCursor->GetInt("A"), 42);
  TOrvVariant seven;
  seven.SetAsInt64(7);
  // Visible field 1 is A again. The cast is done on the caller's variant itself, so seven changes
  // from a 64-bit to a 32-bit integer, and storing it clears A's NULL flag.
  FCursor->SetFieldValue(seven, 1, false);
  EXPECT_EQ(seven.GetDataType(), bftSignedInt32);
  EXPECT_FALSE(GetNullFlag(0, FCursor->GetCurrentRecordBuffer()));
  EXPECT_EQ(FCursor->GetInt("A"), 7);

  // With two fields, 2 is the first number out of range in either numbering. Reads and writes each
  // have one code per numbering.
  EXPECT_EQ(NativeErrorOf([&] { FCursor->GetFieldValue(value, 2, true); }), 20191);
  EXPECT_EQ(NativeErrorOf([&] { FCursor->GetFieldValue(value, 2, false); }), 10317);
  EXPECT_EQ(NativeErrorOf([&] { FCursor->SetFieldValue(value, 2, true); }), 20192);
  EXPECT_EQ(NativeErrorOf([&] { FCursor->SetFieldValue(value, -1, false); }), 20193);
  int32_t data = 0;
  EXPECT_EQ(NativeErrorOf([&] { FCursor->GetFieldData(2, &data, nullptr); }), 10005);
  EXPECT_EQ(NativeErrorOf([&] { FCursor->SetFieldData(2, &data, nullptr); }), 10006);
}

TEST_F(Cursor, EqualStringsHaveEqualBytesOnceGarbageIsCleared) {
  const int32_t offset = FCursor->GetFieldDefs().GetDef(1)->GetMemoryOffset();
  const int32_t size = FCursor->GetFieldDefs().GetDef(1)->GetMemoryDataSize();
  std::vector<std::vector<uint8_t>> records;
  for (const char* garbage : {"abcdefghij", "zzzzzzzzzz"}) {
    FCursor->NewRecord();
    uint8_t* data = FCursor->GetCurrentRecordBuffer() + offset;
    // Each literal has 11 bytes with its terminator, so this copy relies on size being at most 11.
    std::memcpy(data, garbage, size);
    // Three bytes include the terminator. The buffer then holds "hi", a zero and leftovers that
    // differ between the rounds: "defghij" in one and "zzzzzzz" in the other.
    std::memcpy(data, "hi", 3);
    // B is NULL after NewRecord. Without this the field would be cleared entirely and the
    // comparison would not test the bytes behind the terminator.
    SetNullFlag(false, 1, FCursor->GetCurrentRecordBuffer());
    FCursor->ClearStringFieldsGarbage(FCursor->GetCurrentRecordBuffer());
    records.emplace_back(data, data + size);
  }
  EXPECT_EQ(records[0], records[1]);
  // A NULL string is cleared entirely.
  FCursor->NewRecord();
  // The NULL flag is left set here, so even these three bytes must become zero.
  std::memcpy(FCursor->GetCurrentRecordBuffer() + offset, "abc", 3);
  FCursor->ClearStringFieldsGarbage(FCursor->GetCurrentRecordBuffer());
  EXPECT_EQ(std::vector<uint8_t>(FCursor->GetCurrentRecordBuffer() + offset,
                                 FCursor->GetCurrentRecordBuffer() + offset + size),
            std::vector<uint8_t>(size));
}

TEST_F(Cursor, ResetRangeKeepsTheCallersBuffers) {
  uint8_t* start = FCursor->AllocateRecordBuffer();
  uint8_t* end = FCursor->AllocateRecordBuffer();
  FCursor->ApplyRange(start, end, 1, 1, true, false);
  EXPECT_TRUE(FCursor->IsRangeApplied());
  EXPECT_TRUE(FCursor->IsViewRestricted());
  EXPECT_TRUE(FCursor->GetRangeStartExclusive());
  FCursor->ResetRange();
  EXPECT_FALSE(FCursor->IsRangeApplied());
  EXPECT_FALSE(FCursor->IsViewRestricted());
  start[0] = 1;  // still the caller's to use and free
  // The call also sets the caller's pointer to null, as the last check confirms for start.
  FCursor->FreeRecordBuffer(start);
  FCursor->FreeRecordBuffer(end);
  EXPECT_EQ(start, nullptr);
}

TEST_F(Cursor, SQLFilterIsBoundToTheCursor) {
  testing::TTestExpression filter;
  FCursor->SetSQLFilter(&filter, nullptr, nullptr);
  EXPECT_EQ(filter.GetCursor(), FCursor.get());
  EXPECT_TRUE(FCursor->IsFilterApplied());
  EXPECT_TRUE(FCursor->IsViewRestricted());
  // A null expression removes the filter. The expression is a local that is destroyed before the
  // fixture's cursor, so the cursor should not keep its address.
  FCursor->SetSQLFilter(nullptr, nullptr, nullptr);
  EXPECT_FALSE(FCursor->IsFilterApplied());
}

TEST_F(Cursor, RenameFieldRefusesUnknownAndTakenNames) {
  // After this the table has A and C. Renaming "B" then fails as unknown (30345), and giving C the
  // name "a" fails because A holds it, whatever the case (30346).
  FCursor->RenameField("b", "C");
  EXPECT_NE(FCursor->GetFieldDefs().GetFieldDefByName("C"), nullptr);
  EXPECT_EQ(NativeErrorOf([&] { FCursor->RenameField("B", "D"); }), 30345);
  EXPECT_EQ(NativeErrorOf([&] { FCursor->RenameField("C", "a"); }), 30346);
}

}  // namespace
}  // namespace orv
