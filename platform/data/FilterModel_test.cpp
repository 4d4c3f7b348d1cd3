// A seeded model test of a filtered dataset: rows whose V is odd are hidden by OnFilterRecord;
// random moves, record numbers, searches and edits that hide or show rows are checked after each
// step against the list of visible rows. The suite runs a slice; ORV_FULL_CAMPAIGNS=1 runs the
// long campaign.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/data/DataSet.h"
#include "testing/MemoryDataSet.h"

namespace orv {
namespace {

constexpr int Rows = 30;

class FilterModelRun {
public:
  FilterModelRun(uint32_t seed, int bufferCount) : FRandom(seed) {
    FData.FieldDefs().Add("ID", ftInteger);
    FData.FieldDefs().Add("V", ftInteger);
    FData.SetBufferCount(bufferCount);
    FData.Open();
    for (int id = 1; id <= Rows; ++id) {
      FValues.push_back(Pick(4));
      FData.Append();
      FData.FieldByName("ID")->SetAsInteger(id);
      FData.FieldByName("V")->SetAsInteger(FValues.back());
      FData.Post();
    }
    FData.SetOnFilterRecord(
        [this](TDataSet&, bool& accept) { accept = FData.FieldByName("V")->AsInteger() % 2 == 0; });
    FData.SetFiltered(true);
    Rebuild();
    FCur = FVisible.empty() ? -1 : 0;
    FBof = true;
    FEof = FVisible.empty();
  }

  void Step() {
    int n = static_cast<int>(FVisible.size());
    switch (Pick(8)) {
      case 0:
        FData.First();
        if (n) FCur = 0, FBof = true, FEof = false;
        break;
      case 1:
        FData.Last();
        if (n) FCur = n - 1, FEof = true, FBof = false;
        break;
      case 2: {
        int distance = Pick(7) - 3;
        FData.MoveBy(distance);
        MoveBy(distance);
        break;
      }
      case 3:
        if (n) {
          int recNo = 1 + Pick(n);
          FData.SetRecNo(recNo);
          FCur = recNo - 1;
          FBof = FEof = false;
        }
        break;
      case 4: {
        int id = 1 + Pick(Rows);
        int index = VisibleIndex(id);
        EXPECT_EQ(FData.Locate("ID", TVariant::FromInteger(id), 0), index >= 0);
        if (index >= 0) FCur = index, FBof = FEof = false;
        break;
      }
      case 5: {
        int id = 1 + Pick(Rows);
        TVariant value = FData.Lookup("ID", TVariant::FromInteger(id), "V");
        if (VisibleIndex(id) < 0)
          EXPECT_TRUE(value.IsNull());
        else
          EXPECT_EQ(value, TVariant::FromInteger(FValues[static_cast<size_t>(id - 1)]));
        break;
      }
      default:
        if (n) Edit(Pick(4));
        break;
    }
  }

  void Check() {
    ASSERT_EQ(FData.RecordCount(), static_cast<int>(FVisible.size()));
    EXPECT_EQ(FData.Bof(), FBof);
    EXPECT_EQ(FData.Eof(), FEof);
    if (FCur < 0) {
      EXPECT_TRUE(FData.IsEmpty());
      return;
    }
    EXPECT_EQ(FData.FieldByName("ID")->AsInteger(), FVisible[static_cast<size_t>(FCur)]);
    EXPECT_EQ(FData.RecNo(), FCur + 1);
  }

private:
  int Pick(int count) { return static_cast<int>(FRandom() % static_cast<uint32_t>(count)); }

  void Rebuild() {
    FVisible.clear();
    for (int id = 1; id <= Rows; ++id)
      if (FValues[static_cast<size_t>(id - 1)] % 2 == 0) FVisible.push_back(id);
  }
  int VisibleIndex(int id) const {
    for (size_t i = 0; i < FVisible.size(); ++i)
      if (FVisible[i] == id) return static_cast<int>(i);
    return -1;
  }
  void MoveBy(int distance) {
    int n = static_cast<int>(FVisible.size());
    if (distance == 0 || (distance > 0 && FEof) || (distance < 0 && FBof)) return;
    FBof = FEof = false;
    int target = FCur + distance;
    if (target > n - 1) {
      FCur = n - 1;
      FEof = true;
    } else if (target < 0) {
      FCur = 0;
      FBof = true;
    } else {
      FCur = target;
    }
  }
  // Gives the active row a new V; when that hides it, the next visible row becomes active (the
  // prior one at the end).
  void Edit(int value) {
    int id = FVisible[static_cast<size_t>(FCur)];
    FData.Edit();
    FData.FieldByName("V")->SetAsInteger(value);
    FData.Post();
    FValues[static_cast<size_t>(id - 1)] = value;
    Rebuild();
    int n = static_cast<int>(FVisible.size());
    if (value % 2 != 0 && FCur >= n) FCur = n - 1;
    FBof = FEof = n == 0;
  }

  std::mt19937 FRandom;
  testing::TMemoryDataSet FData;
  std::vector<int> FValues;   // V of each row, by ID - 1
  std::vector<int> FVisible;  // the IDs of the visible rows
  int FCur = -1;
  bool FBof = true, FEof = true;
};

TEST(FilterModel, RandomOperationsOnAFilteredDatasetMatchTheVisibleRows) {
  bool full = std::getenv("ORV_FULL_CAMPAIGNS") != nullptr;
  int seeds = full ? 100 : 4;
  int steps = full ? 3000 : 300;
  for (int bufferCount : {1, 2, 7}) {
    for (int seed = 1; seed <= seeds; ++seed) {
      SCOPED_TRACE("ring " + std::to_string(bufferCount) + ", seed " + std::to_string(seed));
      FilterModelRun run(static_cast<uint32_t>(seed), bufferCount);
      run.Check();
      for (int step = 0; step < steps; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        run.Step();
        run.Check();
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

}  // namespace
}  // namespace orv
