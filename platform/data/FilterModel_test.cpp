// A seeded model test of a filtered dataset: rows whose V is odd are hidden by OnFilterRecord;
// random moves, record numbers, searches and edits that hide or show rows are checked after each
// step against the list of visible rows. The suite runs a slice; ORV_FULL_CAMPAIGNS=1 runs the
// long campaign.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/data/DataSet.h"
#include "testing/MemoryDataSet.h"
#include "testing/NavigationModel.h"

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
    FNav.Cur = FVisible.empty() ? -1 : 0;
    FNav.Eof = FVisible.empty();
  }

  void Step() {
    int n = static_cast<int>(FVisible.size());
    switch (Pick(8)) {
      case 0:
        FData.First();
        if (n) FNav.Cur = 0, FNav.Bof = true, FNav.Eof = false;
        break;
      case 1:
        FData.Last();
        if (n) FNav.Cur = n - 1, FNav.Eof = true, FNav.Bof = false;
        break;
      case 2: {
        int distance = Pick(7) - 3;
        FData.MoveBy(distance);
        FNav.MoveBy(distance, n);
        break;
      }
      case 3:
        if (n) {
          int recNo = 1 + Pick(n);
          FData.SetRecNo(recNo);
          FNav.Cur = recNo - 1;
          FNav.Resynced(n);
        }
        break;
      case 4: {
        int id = 1 + Pick(Rows);
        int index = VisibleIndex(id);
        EXPECT_EQ(FData.Locate("ID", TVariant::FromInteger(id), 0), index >= 0);
        if (index >= 0) FNav.Cur = index, FNav.Resynced(n);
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
    ASSERT_EQ(FData.Bof(), FNav.Bof);
    ASSERT_EQ(FData.Eof(), FNav.Eof);
    if (FNav.Cur < 0) {
      ASSERT_TRUE(FData.IsEmpty());
      return;
    }
    ASSERT_EQ(FData.FieldByName("ID")->AsInteger(), FVisible[static_cast<size_t>(FNav.Cur)]);
    ASSERT_EQ(FData.RecNo(), FNav.Cur + 1);
  }

  // The visible rows in order, read through the dataset.
  void CheckAll() {
    std::vector<int> seen;
    for (FData.First(); !FData.Eof(); FData.Next())
      seen.push_back(FData.FieldByName("ID")->AsInteger());
    ASSERT_EQ(seen, FVisible);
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
  // Gives the active row a new V; when that hides it, the next visible row becomes active (the
  // prior one at the end).
  void Edit(int value) {
    int id = FVisible[static_cast<size_t>(FNav.Cur)];
    FData.Edit();
    FData.FieldByName("V")->SetAsInteger(value);
    FData.Post();
    FValues[static_cast<size_t>(id - 1)] = value;
    Rebuild();
    int n = static_cast<int>(FVisible.size());
    if (value % 2 != 0 && FNav.Cur >= n) FNav.Cur = n - 1;
    FNav.Resynced(n);
  }

  std::mt19937 FRandom;
  testing::TMemoryDataSet FData;
  std::vector<int> FValues;   // V of each row, by ID - 1
  std::vector<int> FVisible;  // the IDs of the visible rows
  testing::TNavigationModel FNav;
};

TEST(FilterModel, RandomOperationsOnAFilteredDatasetMatchTheVisibleRows) {
  testing::RunModelCampaign<FilterModelRun>(4, 300, 100, 3000);
}

}  // namespace
}  // namespace orv
