#include "engine/components/OrvCopyRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundations/OrvExcept.h"
#include "platform/data/Field.h"
#include "platform/os/Format.h"
#include "testing/MemoryDataSet.h"

namespace orv {
namespace {

using testing::TMemoryDataSet;

// A memory dataset whose Next can be made to fail once after a chosen record, and whose records
// can be made unreachable by number, as a source with damaged pages would be.
class TUnsteadySource : public TMemoryDataSet {
public:
  int FailNextAfterId = 0;        // the ID whose Next fails (0: none)
  std::set<int> UnreachableRecNos;

  void SetRecNo(int value) override {
    if (UnreachableRecNos.count(value)) throw Exception("record " + std::to_string(value) + " lost");
    TMemoryDataSet::SetRecNo(value);
  }

protected:
  void InternalFirst() override {
    FLastId = 0;
    TMemoryDataSet::InternalFirst();
  }
  TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) override {
    if (mode == gmNext && FailNextAfterId != 0 && FLastId == FailNextAfterId) {
      FailNextAfterId = 0;
      throw Exception("bad page");
    }
    const TGetResult result = TMemoryDataSet::GetRecord(buffer, mode, doCheck);
    // The record image starts with ID: its NULL byte, then the integer.
    if (result == grOK) std::memcpy(&FLastId, buffer + 1, sizeof FLastId);
    return result;
  }

private:
  int32_t FLastId = 0;  // the ID last fetched
};

// A source of `rows` records (ID 1.., NAME "n<ID>" but "two" for the second) and an empty
// destination with the same columns (NAME of the given type).
struct TCopyPair {
  explicit TCopyPair(int rows, TFieldType destNameType = ftString) {
    Source.FieldDefs().Add("ID", ftInteger);
    Source.FieldDefs().Add("NAME", ftString, 20);
    Dest.FieldDefs().Add("ID", ftInteger);
    Dest.FieldDefs().Add("NAME", destNameType, destNameType == ftString ? 20 : 0);
    Source.Open();
    Dest.Open();
    for (int i = 1; i <= rows; ++i) {
      Source.Append();
      Source.FieldByName("ID")->SetAsInteger(i);
      Source.FieldByName("NAME")->SetAsString(i == 2 ? "two" : std::to_string(i));
      Source.Post();
    }
    Dest.SetAfterPost([this](TDataSet&) { ++Posted; });
  }
  bool Copy(bool ignoreErrors, const TOrvProgressEvent& progress = {}, int32_t min = 0,
            int32_t max = 100) {
    return CopyDataSetRecords(nullptr, Source, Dest, Log, Continue, ignoreErrors, false, progress,
                              min, max);
  }
  // The IDs the destination holds, in order (an insert goes before the current record).
  std::vector<int> DestIds() {
    std::vector<int> ids;
    for (Dest.First(); !Dest.Eof(); Dest.Next()) ids.push_back(Dest.FieldByName("ID")->AsInteger());
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  TUnsteadySource Source;
  TMemoryDataSet Dest;
  std::string Log;
  bool Continue = true;
  int Posted = 0;
};

std::vector<int> Range(int first, int last) {
  std::vector<int> ids;
  for (int i = first; i <= last; ++i) ids.push_back(i);
  return ids;
}

TEST(CopyRecordsTest, ProgressComesAfterTheFirstRecordThenEveryStep) {
  struct TCase {
    int Rows, Min, Max;
    std::vector<std::pair<int, int>> FirstCalls;  // (records copied, PercentDone)
    size_t Calls;
  } cases[] = {
      // 1000 records over 0..100: a step of 11 (45 records are 4.5 %, which goes to the even).
      {1000, 0, 100, {{1, 0}, {12, 1}, {23, 2}, {34, 3}, {45, 4}, {56, 6}}, 91},
      // An empty range: every record.
      {5, 40, 40, {{1, 40}, {2, 40}, {3, 40}}, 5},
      // A step above 30 reports every 30 records: 3000 over 20..30.
      {3000, 20, 30, {{1, 20}, {31, 20}, {61, 20}, {91, 20}, {121, 20}, {151, 21}}, 100},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Rows);
    TCopyPair pair(c.Rows);
    std::vector<std::pair<int, int>> calls;
    ASSERT_TRUE(pair.Copy(false,
                          [&](TComponent& sender, int32_t percent, bool& go) {
                            EXPECT_EQ(&sender, &pair.Source);
                            EXPECT_TRUE(go);
                            calls.emplace_back(pair.Posted, percent);
                          },
                          c.Min, c.Max));
    ASSERT_GE(calls.size(), c.FirstCalls.size());
    EXPECT_EQ(std::vector(calls.begin(), calls.begin() + static_cast<long>(c.FirstCalls.size())),
              c.FirstCalls);
    EXPECT_EQ(calls.size(), c.Calls);
    EXPECT_EQ(pair.DestIds(), Range(1, c.Rows));
    EXPECT_EQ(pair.Log, "");
  }
}

TEST(CopyRecordsTest, AStopFromTheProgressEventEndsTheCopyWithTheSourceBackOnItsRecord) {
  TCopyPair pair(100);
  pair.Source.SetRecNo(40);
  // Reports come after every second record; the one after record 11 (11 %) stops the copy.
  EXPECT_FALSE(pair.Copy(true, [](TComponent&, int32_t percent, bool& go) { go = percent < 10; }));
  EXPECT_FALSE(pair.Continue);
  EXPECT_EQ(pair.Log, "Terminated by User.\n");
  EXPECT_EQ(pair.DestIds(), Range(1, 11));
  EXPECT_EQ(pair.Source.RecNo(), 40);
}

// A failing post is logged with an empty line after it and its insert cancelled; a failing field
// is logged and copied as NULL. With IgnoreErrors the copy goes on, without it the error passes.
TEST(CopyRecordsTest, FailingPostsAndFieldsAreLoggedAndIgnoredOnRequest) {
  const std::string postLine =
      "Error copying table \"unknown\". Record #3 was not imported due to error: disk full\n\n";
  const std::string fieldLine =
      "Error copying table \"unknown\". Record #2, field 'NAME' was copied with Null value due "
      "to error: ";
  for (bool ignore : {true, false}) {
    SCOPED_TRACE(ignore);
    TCopyPair posts(5);
    posts.Dest.FailOn("InternalPost", 3, "disk full");
    posts.Source.SetRecNo(4);
    if (ignore) {
      EXPECT_FALSE(posts.Copy(true));
      EXPECT_EQ(posts.DestIds(), (std::vector<int>{1, 2, 4, 5}));
    } else {
      EXPECT_THROW(posts.Copy(false), Exception);
      EXPECT_EQ(posts.Dest.RowCount(), 2);
    }
    EXPECT_EQ(posts.Log, postLine);
    EXPECT_EQ(posts.Source.RecNo(), 4);

    TCopyPair fields(3, ftInteger);  // "two" is no integer
    if (ignore) {
      EXPECT_FALSE(fields.Copy(true));
      EXPECT_EQ(fields.DestIds(), Range(1, 3));
      fields.Dest.SetRecNo(2);
      EXPECT_TRUE(fields.Dest.FieldByName("NAME")->IsNull());
    } else {
      EXPECT_THROW(fields.Copy(false), Exception);
    }
    EXPECT_EQ(fields.Log.substr(0, fieldLine.size()), fieldLine);
    EXPECT_EQ(fields.Log.back(), '\n');
  }
}

// After a failed Next the copy goes on from the next record it can reach by number, logging the
// ones it cannot; each record is copied once, and a source stuck on its last record ends the copy.
TEST(CopyRecordsTest, AFailedNextResumesByNumberAndNeverCopiesARecordTwice) {
  constexpr int n = 6;
  const std::string stuck =
      "Error copying table \"unknown\". Cannot move past record #%d due to error: bad page\n";
  struct TCase {
    int FailAfter;
    std::set<int> Unreachable;
    std::string Log;  // %d: the record the copy stopped on
    int StuckOn;
  } cases[] = {
      {1, {}, "", 0},
      {n - 1, {}, "", 0},
      {n, {}, stuck, n},
      {1, {2, 3}, "Record #2 corrupted and skipped.\nRecord #3 corrupted and skipped.\n", 0},
      {n - 1, {n}, "Record #6 corrupted and skipped.\n" + stuck, n - 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.FailAfter);
    TCopyPair pair(n);
    pair.Source.SetBufferCount(1);  // each Next fetches exactly the record after
    pair.Source.FailNextAfterId = c.FailAfter;
    pair.Source.UnreachableRecNos = c.Unreachable;
    std::vector<int> model;
    for (int id = 1; id <= n; ++id)
      if (!c.Unreachable.count(id)) model.push_back(id);
    const bool clean = c.Log.empty();
    EXPECT_EQ(pair.Copy(true), clean);
    EXPECT_EQ(pair.Posted, static_cast<int>(model.size()));
    EXPECT_EQ(pair.DestIds(), model);
    const std::string log = c.StuckOn ? Format(c.Log, {c.StuckOn}) : c.Log;
    EXPECT_EQ(pair.Log, log);
    EXPECT_EQ(pair.Source.FailNextAfterId, 0) << "the failure was met";
  }
}

TEST(CopyRecordsTest, AnEmptySourceCopiesNothingAndSucceeds) {
  TCopyPair pair(0);
  int calls = 0;
  EXPECT_TRUE(pair.Copy(false, [&](TComponent&, int32_t, bool&) { ++calls; }));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(pair.Dest.RowCount(), 0);
}

}  // namespace
}  // namespace orv
