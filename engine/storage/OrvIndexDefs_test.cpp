// Index definitions: building columns from name lists, copying, and the choice of an index for a
// list of requested columns.
#include "engine/storage/OrvIndexDefs.h"

#include <gtest/gtest.h>

#include "engine/storage/OrvFieldDefs.h"
#include "testing/RaisedErrors.h"
#include "testing/TableDefinitions.h"

namespace orv {
namespace {

using testing::NativeErrorOf;
using TNames = std::vector<std::string>;

// Several indexes here can serve the same request, so the order in which they are added decides
// the expected ids. The text fields are short on purpose: FindIndex passes over an index whose
// keys cut a requested text, so longer fields could turn expected ids into -1.
class FindIndexTest : public ::testing::Test {
protected:
  FindIndexTest() {
    AddField("A", aftInteger);
    AddField("B", aftString, 10);
    AddField("C", aftString, 10);
    AddIndex(1, {"A", "B"}, {"ASC", "ASC"}, {"CASE", "CASE"});
    AddIndex(2, {"B"}, {"DESC"}, {"NO_CASE"});
    AddIndex(3, {"B"}, {"ASC"}, {"CASE"});
    AddIndex(4, {"A"}, {"ASC"}, {"NO_CASE"});
    // The only index on C, so a request for C shows whether the session check works: no other
    // index can answer in its place.
    TOrvIndexDef* temporary = AddIndex(5, {"C"}, {"ASC"}, {"CASE"});
    temporary->SetTemporary(true);
    temporary->SetSessionID(7);
  }
  void AddField(const char* name, TOrvAdvancedFieldType type, int32_t size = 0) {
    testing::AddField(Fields, name, type, size);
  }
  TOrvIndexDef* AddIndex(int32_t id, const TNames& names, const TNames& order,
                         const TNames& caseRule) {
    return &testing::AddIndexDef(Indexes, id, names, order, caseRule);
  }

  // The default session 0 does not own the temporary index, so cases that leave it at 0 see
  // permanent indexes only.
  int32_t Find(const TNames& names, const TNames& order, const TNames& caseRule,
               int32_t session = 0) {
    return Indexes.FindIndex(&names, &order, &caseRule, session, Fields);
  }

  TOrvFieldDefs Fields;
  TOrvIndexDefs Indexes;
};

TEST_F(FindIndexTest, EachRequestFindsTheFirstIndexThatServesIt) {
  struct TCase {
    TNames Names, Order, CaseRule;
    int32_t Session;
    // The object id given to AddIndex, which is one more than the index's position in the
    // collection; -1 when nothing serves the request.
    int32_t Found;
  };
  // A request for B with empty entries fails on index 1, whose first column is A. Index 2 begins
  // with B, and the empty order accepts its descending column, so 2 is found before 3 is looked
  // at. Asking for "ASC" rules out index 2 and gives 3.
  const TCase cases[] = {
      {{"A"}, {""}, {""}, 0, 1},                      // a leading column of (A, B)
      {{"a", "b"}, {"ASC", "ASC"}, {"", ""}, 0, 1},   // names in ASCII upper case
      {{"B"}, {""}, {""}, 0, 2},                      // not the second column of (A, B)
      {{"B"}, {"ASC"}, {""}, 0, 3},                   // index 2 is descending
      {{"B"}, {"DESC"}, {""}, 0, 2},
      {{"B"}, {""}, {"CASE"}, 0, 3},                  // text: CASE wants a case-sensitive column
      {{"B"}, {""}, {"NO_CASE"}, 0, 2},
      {{"A"}, {""}, {"CASE"}, 0, 1},                  // not text: CASE takes either
      {{"A"}, {""}, {"NO_CASE"}, 0, 4},               // NO_CASE wants the marked column
      {{"A"}, {"asc"}, {""}, 0, 1},                   // entries match exactly: "asc" asks nothing
      {{"B"}, {""}, {"no_case"}, 0, 2},
      {{"C"}, {""}, {""}, 7, 5},                      // a temporary index of this session
      {{"C"}, {""}, {""}, 8, -1},                     // of another session
      {{"A", "B", "C"}, {"", "", ""}, {"", "", ""}, 0, -1},  // more columns than any index
      {{"D"}, {""}, {""}, 0, -1},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Find(c.Names, c.Order, c.CaseRule, c.Session), c.Found)
        << c.Names[0] << " " << c.Order[0] << " " << c.CaseRule[0] << " session " << c.Session;
  }
  const TNames a = {"A"}, one = {""};
  EXPECT_TRUE(Indexes.IsIndexExists(&a, &one, &one, 0, Fields));
}

TEST_F(FindIndexTest, MissingOrUnequalListsAreRefused) {
  const TNames names = {"A", "B"}, two = {"", ""}, one = {""};
  // Each call leaves out one list and keeps the others valid, so the code tells which pointer was
  // refused.
  EXPECT_EQ(NativeErrorOf([&] { Indexes.FindIndex(nullptr, &two, &two, 0, Fields); }), 10389);
  EXPECT_EQ(NativeErrorOf([&] { Indexes.FindIndex(&names, nullptr, &two, 0, Fields); }), 10390);
  EXPECT_EQ(NativeErrorOf([&] { Indexes.FindIndex(&names, &two, nullptr, 0, Fields); }), 10391);
  // L1 is the length of the field names and L2 that of the list compared with them, so the message
  // also pins the order of the two.
  const auto error = testing::Raised([&] { Indexes.FindIndex(&names, &one, &two, 0, Fields); });
  EXPECT_EQ(error.NativeError, 10276);
  EXPECT_NE(error.Message.find("L1 = 2, L2 = 1"), std::string::npos);
  EXPECT_EQ(NativeErrorOf([&] { Indexes.FindIndex(&names, &two, &one, 0, Fields); }), 10277);
}

TEST(IndexDef, AssignByNamesBuildsColumnsFromExactEntries) {
  TOrvIndexDef index;
  // X matches both exact words. The lower-case "desc" of Y and "no_case" of Z must fall back to
  // ascending and case-sensitive.
  index.AssignByNames({"X", "Y", "Z"}, {"DESC", "desc", "ASC"}, {"NO_CASE", "CASE", "no_case"});
  ASSERT_EQ(index.GetColumnCount(), 3);
  EXPECT_TRUE(index.GetIndexColumn(0)->Descending);
  EXPECT_FALSE(index.GetIndexColumn(1)->Descending);
  EXPECT_TRUE(index.GetIndexColumn(0)->CaseInsensitive);
  EXPECT_FALSE(index.GetIndexColumn(2)->CaseInsensitive);
  EXPECT_EQ(index.GetIndexColumn(2)->MaxIndexedSize, 20);
  EXPECT_EQ(NativeErrorOf([&] { index.AssignByNames({"X"}, {}, {"CASE"}); }), 10278);
  EXPECT_EQ(NativeErrorOf([&] { index.AssignByNames({"X"}, {"ASC"}, {}); }), 10279);
}

TEST(IndexDef, CopyTakesTheSessionStateAndEveryColumn) {
  TOrvIndexDefs source;
  TOrvIndexDef* index = source.AddCreated();
  index->SetName("T");
  // Each value set here differs from a new definition's default, such as -1 for the session or 0
  // for the table state, so a member that Assign forgets shows up below.
  index->SetTemporary(true);
  index->SetSessionID(3);
  index->SetTableState(9);
  index->SetNeedRebuild(true);
  index->SetRootPageNo(12);
  index->AssignByNames({"X", "Y"}, {"ASC", "DESC"}, {"CASE", "NO_CASE"});
  TOrvIndexDefs copy;
  // Copying the whole collection also checks that its entries arrive as index definitions with
  // their columns, not just as base definitions.
  copy.Assign(source);
  const TOrvIndexDef& copied = *copy.GetIndexDef(0);
  EXPECT_TRUE(copied.GetTemporary());
  EXPECT_EQ(copied.GetSessionID(), 3);
  EXPECT_EQ(copied.GetTableState(), 9);
  EXPECT_TRUE(copied.GetNeedRebuild());
  EXPECT_EQ(copied.GetRootPageNo(), 12);
  ASSERT_EQ(copied.GetColumnCount(), 2);
  EXPECT_EQ(copied.GetIndexColumn(1)->FieldName, "Y");
  EXPECT_TRUE(copied.GetIndexColumn(1)->Descending);
  // Compares addresses: equal pointers would mean that a change to one definition reaches the
  // other.
  EXPECT_NE(copied.GetIndexColumn(1), index->GetIndexColumn(1)) << "columns are copies";
}

}  // namespace
}  // namespace orv
