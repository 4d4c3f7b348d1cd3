// A seeded model test of the dataset's ring: random moves, edits, inserts, deletes, record
// numbers and bookmarks on the test dataset, checked after each step against a plain vector.
// The suite runs a slice; ORV_FULL_CAMPAIGNS=1 runs the long campaign.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/data/DataSet.h"
#include "testing/MemoryDataSet.h"
#include "testing/NavigationModel.h"

namespace orv {
namespace {

using testing::TMemoryDataSet;

constexpr int MaxRows = 50;

struct ModelRow {
  int Id;
  int Value;
};

// What the dataset should show: the rows in order, the active one, and the end flags.
struct Model : testing::TNavigationModel {
  std::vector<ModelRow> Rows;

  int Count() const { return static_cast<int>(Rows.size()); }
  // Call this, like MoveBy, once Rows has its new size, since both pass the current count on to
  // the base model.
  void Resynced() { TNavigationModel::Resynced(Count()); }
  void MoveBy(int distance) { TNavigationModel::MoveBy(distance, Count()); }
  int IndexOf(int id) const {
    for (int i = 0; i < Count(); ++i)
      if (Rows[static_cast<size_t>(i)].Id == id) return i;
    return -1;
  }
};

class ModelRun {
public:
  // The seed fixes the sequence drawn from FRandom, so a run can be repeated with the same seed
  // and bufferCount.
  ModelRun(uint32_t seed, int bufferCount) : FRandom(seed) {
    FData.FieldDefs().Add("ID", ftInteger);
    FData.FieldDefs().Add("V", ftInteger);
    FData.SetBufferCount(bufferCount);
    FData.Open();
  }

  void Step() {
    int n = FModel.Count();
    // Two of the thirteen values insert and one deletes, the latter only two times in three, so
    // the row count tends to grow until MaxRows stops it.
    switch (Pick(13)) {
      case 0: FData.First(); if (n) { FModel.Cur = 0; FModel.Bof = true; FModel.Eof = false; } break;
      case 1: FData.Last(); if (n) { FModel.Cur = n - 1; FModel.Eof = true; FModel.Bof = false; } break;
      case 2: FData.Next(); FModel.MoveBy(1); break;
      case 3: FData.Prior(); FModel.MoveBy(-1); break;
      case 4: {
        int distance = Pick(11) - 5;
        FData.MoveBy(distance);
        FModel.MoveBy(distance);
        break;
      }
      case 5:
        if (n) {
          // Record numbers start at 1 and Cur at 0: with n = 4, Pick gives 0 to 3 and recNo is 1
          // to 4.
          int recNo = 1 + Pick(n);
          FData.SetRecNo(recNo);
          FModel.Cur = recNo - 1;
          FModel.Resynced();
        }
        break;
      case 6:
        if (n) {
          int value = Pick(1000);
          FData.Edit();
          FData.FieldByName("V")->SetAsInteger(value);
          FData.Post();
          FModel.Rows[static_cast<size_t>(FModel.Cur)].Value = value;
          FModel.Resynced();
        }
        break;
      case 7:
      case 8:
        if (n < MaxRows) {
          bool append = Pick(2) == 0;
          // Ids are never reused, even after a delete, so an Id missing from the model proves that
          // the bookmarked row is gone.
          ModelRow row{++FLastId, Pick(1000)};
          append ? FData.Append() : FData.Insert();
          FData.FieldByName("ID")->SetAsInteger(row.Id);
          FData.FieldByName("V")->SetAsInteger(row.Value);
          FData.Post();
          // An append goes to the end; an insert takes the active row's place and pushes it down.
          // With n = 4 and Cur = 2 that is 4 or 2. On an empty table both give 0 and Cur is not
          // read.
          int at = append || n == 0 ? (append ? n : 0) : FModel.Cur;
          FModel.Rows.insert(FModel.Rows.begin() + at, row);
          FModel.Cur = at;
          FModel.Resynced();
        }
        break;
      case 9:
        if (n && Pick(3) != 0) {
          FData.Delete();
          FModel.Rows.erase(FModel.Rows.begin() + FModel.Cur);
          // The following row slides into Cur, unless the last one was deleted: with Cur = 2 of
          // three rows, min(2, 1) steps back to 1. Deleting the only row leaves -1.
          FModel.Cur = std::min(FModel.Cur, FModel.Count() - 1);
          FModel.Resynced();
        }
        break;
      case 10: {
        // A new or edited record cancelled; a cancelled append leaves the last row active.
        int kind = Pick(3);
        if (kind == 1 && n == 0) break;
        kind == 0 ? FData.Insert() : kind == 1 ? FData.Edit() : FData.Append();
        // Stored values are 0 to 999, so a -1 that survives the cancel in the active row fails
        // Check.
        FData.FieldByName("V")->SetAsInteger(-1);
        FData.Cancel();
        if (kind == 2 && n) FModel.Cur = n - 1;
        FModel.Resynced();
        break;
      }
      case 11:
        if (n) FBookmarks.push_back({FModel.Rows[static_cast<size_t>(FModel.Cur)].Id,
                                     FData.GetBookmark()});
        break;
      case 12:
        if (!FBookmarks.empty()) {
          const auto& [id, bookmark] = FBookmarks[static_cast<size_t>(Pick(
              static_cast<int>(FBookmarks.size())))];
          int index = FModel.IndexOf(id);
          if (index >= 0) {
            FData.GotoBookmark(bookmark);
            FModel.Cur = index;
            FModel.Resynced();
          } else {
            // The row was deleted. The model stays as it is, so the next Check also requires that
            // the failed jump did not move the dataset.
            EXPECT_THROW(FData.GotoBookmark(bookmark), EDatabaseError);
          }
        }
        break;
    }
  }

  // The dataset shows what the model says.
  void Check() {
    ASSERT_EQ(FData.State(), dsBrowse);
    ASSERT_EQ(FData.RecordCount(), FModel.Count());
    ASSERT_EQ(FData.Bof(), FModel.Bof);
    ASSERT_EQ(FData.Eof(), FModel.Eof);
    if (FModel.Count() == 0) {
      ASSERT_EQ(FData.RecNo(), -1);
      ASSERT_TRUE(FData.FieldByName("ID")->IsNull());
      return;
    }
    const ModelRow& row = FModel.Rows[static_cast<size_t>(FModel.Cur)];
    ASSERT_EQ(FData.RecNo(), FModel.Cur + 1);
    ASSERT_EQ(FData.FieldByName("ID")->AsInteger(), row.Id);
    ASSERT_EQ(FData.FieldByName("V")->AsInteger(), row.Value);
  }

  // Every row in order, then the bookmarks of the living rows lead to them.
  void CheckAll() {
    // Walking the rows moves the dataset but not the model, so Check no longer applies afterwards
    // until both are brought to the same row again.
    std::vector<int> seen;
    for (FData.First(); !FData.Eof(); FData.Next())
      seen.push_back(FData.FieldByName("ID")->AsInteger());
    std::vector<int> expected;
    for (const ModelRow& row : FModel.Rows) expected.push_back(row.Id);
    ASSERT_EQ(seen, expected);
    for (const auto& [id, bookmark] : FBookmarks) {
      if (FModel.IndexOf(id) < 0) continue;
      FData.GotoBookmark(bookmark);
      ASSERT_EQ(FData.FieldByName("ID")->AsInteger(), id);
    }
  }

private:
  // The result is 0 to count - 1. The count must be at least 1, which is why the cases test n or
  // the bookmark list first.
  int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(FRandom); }

  std::mt19937 FRandom;
  TMemoryDataSet FData;
  Model FModel;
  int FLastId = 0;
  // Each bookmark is kept with the Id of its row, because indexes shift with inserts and deletes.
  // Entries stay after their row is deleted.
  std::vector<std::pair<int, TBookmark>> FBookmarks;
};

TEST(DataSetModel, RandomOperationsMatchAPlainVector) {
  testing::RunModelCampaign<ModelRun>(6, 600, 200, 5000);
}

}  // namespace
}  // namespace orv
