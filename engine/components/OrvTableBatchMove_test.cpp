// Batch moves from a table into another: the six kinds against the rows they must leave, the
// index found or made to match records, progress over both passes of a synchronize, and an error
// that puts everything back.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/components/OrvTable.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "testing/DataSetTables.h"

namespace orv {
namespace {

using testing::MakeTable;
using testing::NewTable;
using TRows = std::map<int, std::string>;

class BatchMoveTest : public testing::TDataSetTablesTest {
protected:
  enum TKeys { kPrimary, kPlainIndex, kNoIndex };
  // Table name (ID, NAME) in the database holding rows, with a primary index PK on ID and an
  // index BYNAME on NAME, or only an index BYID on ID that is not primary, or no index.
  static void Make(const std::string& database, const std::string& name, const TRows& rows,
                   TKeys keys = kPrimary) {
    std::vector<testing::TTableIndex> indexes;
    if (keys == kPrimary) indexes = {{"PK", "ID", ixPrimary}, {"BYNAME", "NAME"}};
    if (keys == kPlainIndex) indexes = {{"BYID", "ID"}};
    MakeTable(database, name, {{"ID", ftInteger, 0, true}, {"NAME", ftString, 20}}, indexes);
    auto table = NewTable(database, name);
    table->Open();
    for (const auto& [id, text] : rows) {
      table->Append();
      table->FieldByName("ID")->SetAsInteger(id);
      table->FieldByName("NAME")->SetAsString(text);
      table->Post();
    }
  }
  static TRows Rows(TOrvTable& table) {
    TRows rows;
    const TBookmark place = table.GetBookmark();
    for (table.First(); !table.Eof(); table.Next())
      rows[table.FieldByName("ID")->AsInteger()] = table.FieldByName("NAME")->AsString();
    if (!place.empty()) table.GotoBookmark(place);
    return rows;
  }
  static size_t IndexCount(TOrvTable& table) {
    table.IndexDefs().SetUpdated(false);
    table.IndexDefs().Update();
    return static_cast<size_t>(table.IndexDefs().Count());
  }

  const TRows FSource{{1, "a"}, {2, "b"}, {3, "c"}, {5, "e"}};
  const TRows FDest{{2, "X"}, {4, "Y"}, {5, "Z"}};
};

TEST_F(BatchMoveTest, EachKindLeavesTheRowsItShould) {
  struct TCase {
    TOrvBatchMoveType Type;
    TRows Expected;
  } cases[] = {
      {bmtAppend, {{1, "a"}, {2, "X"}, {3, "c"}, {4, "Y"}, {5, "Z"}}},
      {bmtAppendUpdate, {{1, "a"}, {2, "b"}, {3, "c"}, {4, "Y"}, {5, "e"}}},
      {bmtCopy, {{1, "a"}, {2, "b"}, {3, "c"}, {5, "e"}}},
      {bmtDelete, {{4, "Y"}}},
      {bmtUpdate, {{2, "b"}, {4, "Y"}, {5, "e"}}},
      {bmtSynchronize, {{1, "a"}, {2, "b"}, {3, "c"}, {5, "e"}}},
  };
  Make("DB", "SRC", FSource);
  for (const TKeys keys : {kPrimary, kPlainIndex}) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::to_string(c.Type) +
                   (keys == kPrimary ? " by the primary index" : " by the index named"));
      Make("DB", "DST", FDest, keys);
      auto source = NewTable("DB", "SRC");
      source->Open();
      source->SetRecNo(3);
      auto dest = NewTable("DB", "DST");
      dest->BatchMove(*source, c.Type, keys == kPrimary ? "" : "BYID");
      EXPECT_EQ(Rows(*dest), c.Expected);
      EXPECT_EQ(Rows(*source), FSource) << "the source is not changed";
      EXPECT_EQ(source->RecNo(), 3);
    }
  }
}

// Without the table, any kind makes it from the source's definitions and appends every row.
TEST_F(BatchMoveTest, AMissingTableIsMadeFromTheSource) {
  Make("DB", "SRC", FSource);
  auto source = NewTable("DB", "SRC");
  auto dest = NewTable("MEMORY", "NEWDST");
  dest->BatchMove(*source, bmtAppendUpdate);
  EXPECT_EQ(Rows(*dest), FSource);
  dest->Close();
  EXPECT_EQ(IndexCount(*dest), 2U);
}

TEST_F(BatchMoveTest, ASynchronizeReportsOverBothPassesAndLooksUpThroughAMadeSourceIndex) {
  Make("DB", "SRC", FSource, kNoIndex);
  Make("DB", "DST", FDest);
  auto source = NewTable("DB", "SRC");
  auto dest = NewTable("DB", "DST");
  std::vector<int> percents;
  TComponent* sender = nullptr;
  dest->SetBeforeBatchMove([&](TComponent& s) { sender = &s; });
  dest->SetOnBatchMoveProgress([&](TComponent&, int32_t percent, bool&) {
    percents.push_back(percent);
  });
  dest->BatchMove(*source, bmtSynchronize);
  EXPECT_EQ(sender, source.get());
  // First pass: 4 source rows of 7 (4 + 3); the second counts on over the 5 rows then in the
  // table, of 9 (4 + 5).
  EXPECT_EQ(percents, (std::vector<int>{14, 29, 43, 57, 56, 67, 78, 89, 100}));
  EXPECT_EQ(Rows(*dest), FSource);
  EXPECT_FALSE(source->IndexExists({"ID"}, {"ASC"}, {"CASE"}))
      << "the source's lookup index is gone";
}

TEST_F(BatchMoveTest, AStopEndsTheMoveWhereItIs) {
  Make("DB", "SRC", FSource);
  Make("DB", "DST", {});
  auto source = NewTable("DB", "SRC");
  auto dest = NewTable("DB", "DST");
  dest->SetOnBatchMoveProgress([](TComponent&, int32_t percent, bool& go) { go = percent < 60; });
  dest->BatchMove(*source, bmtAppend);
  EXPECT_EQ(Rows(*dest), (TRows{{1, "a"}, {2, "b"}}));
}

// An error inside the move: the after event runs, everything is put back, and the error raised
// is the move's own.
TEST_F(BatchMoveTest, AnErrorPutsEverythingBackAndIsTheOneRaised) {
  Make("DB", "SRC", FSource);
  Make("DB", "DST", FDest, kPlainIndex);
  Make("DB", "MASTER", {{4, "Y"}});
  auto master = NewTable("DB", "MASTER");
  master->Open();
  TDataSource link(nullptr);
  link.SetDataSet(master.get());
  auto source = NewTable("DB", "SRC");
  source->SetIndexName("BYNAME");
  source->Open();
  source->SetRecNo(2);
  auto dest = NewTable("DB", "DST");
  dest->SetIndexFieldNames("ID");
  dest->SetMasterSource(&link);
  dest->SetMasterFields("ID");
  dest->Open();
  ASSERT_EQ(Rows(*dest), (TRows{{4, "Y"}}));
  int after = 0;
  dest->SetAfterBatchMove([&](TComponent&) { ++after; });
  dest->SetOnBatchMoveProgress([](TComponent&, int32_t percent, bool&) {
    if (percent > 50) throw std::runtime_error("disk unplugged");
  });
  try {
    dest->BatchMove(*source, bmtSynchronize);
    FAIL() << "the move went through";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "disk unplugged");
  }
  EXPECT_EQ(after, 1);
  EXPECT_EQ(dest->GetIndexFieldNames(), "ID");
  EXPECT_EQ(dest->GetMasterSource(), &link);
  EXPECT_EQ(Rows(*dest), (TRows{{4, "Y"}})) << "the master range is back";
  EXPECT_FALSE(dest->ControlsDisabled());
  EXPECT_FALSE(source->ControlsDisabled());
  EXPECT_EQ(source->GetIndexName(), "BYNAME");
  EXPECT_EQ(source->RecNo(), 2);
  EXPECT_FALSE(dest->IndexExists({"ID", "NAME"}, {"ASC", "ASC"}, {"CASE", "CASE"}))
      << "the index made to match records is gone";
}

}  // namespace
}  // namespace orv
