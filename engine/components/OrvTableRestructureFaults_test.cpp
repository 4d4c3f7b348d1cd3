// A restructure whose file operations fail or crash at every point: the n-th write, flush or
// rename failing (alone, and from n on), or the system crashing at the n-th write. Opened again
// alone, the file holds the table exactly as it was or exactly as restructured, never a mix and
// never the temporary old table; its trees walk clean and the next ID follows the old counter.
//
// A seeded slice of the points runs in the suite; ORV_FULL_CAMPAIGNS=1 runs many more.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/components/OrvDatabase.h"
#include "engine/components/OrvLocalCursor.h"
#include "engine/components/OrvTable.h"
#include "platform/data/Field.h"
#include "testing/CrashCampaign.h"
#include "testing/DataSetTables.h"
#include "testing/FaultFileSystem.h"
#include "testing/TableIntegrity.h"

namespace orv {
namespace {

using testing::MakeTable;
using testing::NewTable;
using testing::TFileOp;

constexpr int kRows = 2000;
constexpr int kDeletedTop = 5;  // the highest IDs, deleted: the counter stands above the rows

std::string NameOf(int id) { return "P" + std::to_string(id); }
std::string PhotoOf(int id) { return std::string(40 + id % 200, static_cast<char>('a' + id % 26)); }

// How a point makes the restructure fail.
enum class TFault { FailOnly, FailFrom, Crash };

struct TPoint {
  TFault Fault;
  TFileOp Op;
  int64_t N;
};

class RestructureFaultsTest : public testing::TDataSetTablesTest {
protected:
  // PEOPLE with kRows rows (IDs 1..kRows), the top kDeletedTop IDs deleted; kept as the base.
  void SetUp() override {
    MakeTable("DB", "PEOPLE",
              {{"ID", ftAutoInc}, {"NAME", ftString, 20}, {"AGE", ftInteger}, {"PHOTO", ftBlob}},
              {{"PK", "ID", ixPrimary}});
    FDatabase->StartTransaction();
    {
      auto table = NewTable("DB", "PEOPLE");
      table->Open();
      for (int id = 1; id <= kRows + kDeletedTop; ++id) {
        table->Append();
        table->FieldByName("NAME")->SetAsString(NameOf(id));
        table->FieldByName("AGE")->SetAsInteger(id % 90);
        table->FieldByName("PHOTO")->SetAsString(PhotoOf(id));
        table->Post();
      }
      table->Last();
      for (int i = 0; i < kDeletedTop; ++i) table->Delete();
    }
    FDatabase->Commit(true);
    FDatabase->Close();
    std::filesystem::copy_file(File(), File("base.orv"));
  }

  // One restructure (NAME renamed COGNOME, AGE dropped, NOTE added) on a fresh copy of the base,
  // under the fault file system as the point sets it up; whatever it raises is taken.
  void Restructure(testing::TFaultFileSystem& fs) {
    testing::TFileSystemOverride install(fs);
    try {
      FDatabase->Open();
      auto table = NewTable("DB", "PEOPLE");
      table->UpdateIndexDefs();
      TOrvAdvFieldDefs& defs = table->RestructureFieldDefs();
      defs.Find("NAME")->SetName("COGNOME");
      defs.DeleteFieldDef("AGE");
      defs.Add("NOTE", aftString, 10, false);
      std::string log;
      table->RestructureTable(log);
    } catch (const std::exception&) {
      // A failure or a crash: what the file holds is checked after the reopen.
    }
    try {
      FDatabase->Close();
    } catch (const std::exception&) {
      // Handles a crash left dead close as they can.
    }
  }

  // The file opened alone with the plain file system; "" when it holds the old or the new table
  // whole, else what is wrong.
  std::string Check() {
    FDatabase->Open();
    std::vector<std::string> names;
    FDatabase->GetTablesList(names);
    if (names != std::vector<std::string>{"PEOPLE"}) return "tables: " + names.front();
    auto table = NewTable("DB", "PEOPLE");
    table->SetIndexName("PK");
    table->Open();
    const bool restructured = table->FindField("COGNOME") != nullptr;
    if (restructured == (table->FindField("AGE") != nullptr)) return "mixed columns";
    if (restructured != (table->FindField("NOTE") != nullptr)) return "mixed columns";
    TField* name = table->FieldByName(restructured ? "COGNOME" : "NAME");
    int id = 0;
    for (table->First(); !table->Eof(); table->Next()) {
      ++id;
      if (table->FieldByName("ID")->AsInteger() != id || name->AsString() != NameOf(id) ||
          table->FieldByName("PHOTO")->AsString() != PhotoOf(id) ||
          (!restructured && table->FieldByName("AGE")->AsInteger() != id % 90))
        return "row " + std::to_string(id) + " differs";
    }
    if (id != kRows) return "rows: " + std::to_string(id);
    auto* cursor = dynamic_cast<TOrvLocalCursor*>(table->Handle());
    try {
      testing::CheckTableIndexes(*cursor->GetTableData(), cursor->GetSessionID());
    } catch (const std::exception& error) {
      return std::string("trees: ") + error.what();
    }
    table->Append();
    table->Post();
    const int next = table->FieldByName("ID")->AsInteger();
    table->Close();
    FDatabase->Close();
    if (next != kRows + kDeletedTop + 1) return "next ID " + std::to_string(next);
    return "";
  }

  // The counts of each operation in a clean restructure.
  void CountCleanRun(int64_t& writes, int64_t& flushes, int64_t& renames) {
    testing::FreshCopy(File("base.orv"), File());
    testing::TFaultFileSystem fs;
    Restructure(fs);
    writes = fs.GetCount(TFileOp::Write);
    flushes = fs.GetCount(TFileOp::Flush);
    renames = fs.GetCount(TFileOp::Rename);
    EXPECT_EQ(Check(), "");
  }
};

TEST_F(RestructureFaultsTest, EveryFailureOrCrashLeavesTheOldOrTheNewTableWhole) {
  int64_t writes = 0, flushes = 0, renames = 0;
  CountCleanRun(writes, flushes, renames);
  ASSERT_GT(writes, 0);
  ASSERT_GT(flushes, 0);
  // Every point in the full run; in the suite a seeded few of each kind.
  std::vector<TPoint> points;
  std::mt19937_64 random(40);
  const auto pick = [&](TFault fault, TFileOp op, int64_t count, int64_t slice) {
    for (int64_t n = 1; n <= count; ++n) {
      if (testing::FullCampaigns() || static_cast<int64_t>(random() % count) < slice)
        points.push_back({fault, op, n});
    }
  };
  for (TFault fault : {TFault::FailOnly, TFault::FailFrom}) {
    pick(fault, TFileOp::Write, writes, 6);
    pick(fault, TFileOp::Flush, flushes, 4);
    pick(fault, TFileOp::Rename, renames, 2);
  }
  pick(TFault::Crash, TFileOp::Write, writes, 10);
  int restructured = 0;
  for (const TPoint& point : points) {
    testing::FreshCopy(File("base.orv"), File());
    testing::TFaultFileSystem fs;
    switch (point.Fault) {
      case TFault::FailOnly:
        fs.FailOnly(point.Op, point.N);
        break;
      case TFault::FailFrom:
        fs.FailFrom(point.Op, point.N);
        break;
      case TFault::Crash:
        fs.SetCrashSeed(testing::Mix(static_cast<uint64_t>(point.N)));
        fs.CrashAtWrite(point.N, point.N % 2 ? 512 : 0);
        break;
    }
    Restructure(fs);
    const std::string fault = std::string(point.Fault == TFault::Crash     ? "crash at"
                                          : point.Fault == TFault::FailOnly ? "only"
                                                                             : "from") +
                              " " + std::to_string(static_cast<int>(point.Op)) + " #" +
                              std::to_string(point.N);
    const std::string problem = Check();
    EXPECT_EQ(problem, "") << fault;
    auto table = NewTable("DB", "PEOPLE");
    table->Open();
    restructured += table->FindField("NOTE") != nullptr;
    table->Close();
    FDatabase->Close();
  }
  std::printf("restructure faults: %zu points over %lld writes, %lld flushes, %lld renames; %d "
              "found restructured\n",
              points.size(), static_cast<long long>(writes), static_cast<long long>(flushes),
              static_cast<long long>(renames), restructured);
  // Points late enough find the restructure done, early ones the old table.
  EXPECT_GT(restructured, 0);
  EXPECT_LT(restructured, static_cast<int>(points.size()));
}

}  // namespace
}  // namespace orv
