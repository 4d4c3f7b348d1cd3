// A compaction whose file operations fail or crash at every point: the n-th write, flush or
// rename failing (alone, and from n on), or the system crashing at the n-th write, on a plain and
// on an encrypted file. Afterwards the name opens, its trees walk clean and it holds exactly the
// rows it held: the original byte for byte, or the whole compacted file. A watch on the file
// system finds the name present before and after every operation, a hard link to the original
// shows that no write reached it, and a failure leaves no working copy or journal of it.
//
// A seeded slice of the points runs in the suite; ORV_FULL_CAMPAIGNS=1 runs every point.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <tuple>
#include <string>
#include <vector>

#include "engine/components/OrvDatabase.h"
#include "engine/components/OrvLocalCursor.h"
#include "engine/components/OrvTable.h"
#include "engine/file/OrvRollbackJournal.h"
#include "platform/data/Field.h"
#include "testing/ChildProcess.h"
#include "testing/CrashCampaign.h"
#include "testing/DataSetTables.h"
#include "testing/FaultFileSystem.h"
#include "testing/FileBytes.h"
#include "testing/TableIntegrity.h"

namespace orv {
namespace {

using testing::MakeTable;
using testing::NewTable;
using testing::TFileOp;

constexpr int kRows = 60;
const char* const kTables[] = {"A", "B", "C"};

std::string TextOf(const std::string& table, int id) { return table + std::to_string(id); }
std::string BlobOf(int id) { return std::string(200 + 37 * id, static_cast<char>('a' + id % 26)); }

// The fault file system, watching that the name is present before and after every operation
// on names.
class TWatchedFileSystem : public testing::TFaultFileSystem {
public:
  explicit TWatchedFileSystem(std::string name) : FName(std::move(name)) {}

  std::unique_ptr<TFile> CreateFile(const std::string& fileName, bool temporary) override {
    return Watch([&] { return TFaultFileSystem::CreateFile(fileName, temporary); });
  }
  std::unique_ptr<TFile> OpenFile(const std::string& fileName, uint16_t mode) override {
    return Watch([&] { return TFaultFileSystem::OpenFile(fileName, mode); });
  }
  void DeleteFile(const std::string& fileName) override {
    Watch([&] { TFaultFileSystem::DeleteFile(fileName); });
  }
  void RenameFile(const std::string& oldName, const std::string& newName,
                  bool replaceExisting) override {
    Watch([&] { TFaultFileSystem::RenameFile(oldName, newName, replaceExisting); });
  }
  void CopyFile(const std::string& source, const std::string& target, bool failIfExists) override {
    Watch([&] { TFaultFileSystem::CopyFile(source, target, failIfExists); });
  }
  void FlushFolder(const std::string& folderName) override {
    Watch([&] { TFaultFileSystem::FlushFolder(folderName); });
  }

  int Missing = 0;  // operations before or after which the name was missing

private:
  template <typename Call>
  auto Watch(Call call) -> decltype(call()) {
    Check();
    struct TAfter {
      TWatchedFileSystem& Self;
      ~TAfter() { Self.Check(); }
    } after{*this};
    return call();
  }
  void Check() { Missing += !std::filesystem::exists(FName); }

  std::string FName;
};

enum class TFault { FailOnly, FailFrom, Crash };

class CompactionFaultsTest : public testing::TDataSetTablesTest {
protected:
  // Three tables of kRows rows with BLOBs, every third row deleted so that compaction has room
  // to win; kept as "plain.orv", and encrypted as "secret.orv".
  void SetUp() override {
    for (const char* name : kTables) {
      MakeTable("DB", name, {{"ID", ftInteger, 0, true}, {"NAME", ftString, 20}, {"DATA", ftBlob}},
                {{"PK", "ID", ixPrimary}});
      auto table = NewTable("DB", name);
      table->Open();
      for (int id = 1; id <= kRows; ++id) {
        table->Append();
        table->FieldByName("ID")->SetAsInteger(id);
        table->FieldByName("NAME")->SetAsString(TextOf(name, id));
        table->FieldByName("DATA")->SetAsString(BlobOf(id));
        table->Post();
      }
      for (table->First(); !table->Eof();) {
        if (table->FieldByName("ID")->AsInteger() % 3 == 0)
          table->Delete();
        else
          table->Next();
      }
    }
    FDatabase->Close();
    std::filesystem::copy_file(File(), File("plain.orv"));
    FDatabase->ChangePassword("segreta");
    std::filesystem::copy_file(File(), File("secret.orv"));
  }

  // "" when the name opens and every table holds exactly its rows with clean trees.
  std::string CheckRows() {
    try {
      FDatabase->Open();
      for (const char* name : kTables) {
        auto table = NewTable("DB", name);
        table->SetIndexName("PK");
        table->Open();
        int id = 0;
        for (table->First(); !table->Eof(); table->Next()) {
          do ++id;
          while (id % 3 == 0);
          if (table->FieldByName("ID")->AsInteger() != id ||
              table->FieldByName("NAME")->AsString() != TextOf(name, id) ||
              table->FieldByName("DATA")->AsString() != BlobOf(id))
            return std::string(name) + " row " + std::to_string(id) + " differs";
        }
        if (id != kRows - 1) return std::string(name) + " ends at " + std::to_string(id);
        auto* cursor = dynamic_cast<TOrvLocalCursor*>(table->Handle());
        testing::CheckTableIndexes(*cursor->GetTableData(), cursor->GetSessionID());
      }
      FDatabase->Close();
    } catch (const std::exception& error) {
      return error.what();
    }
    return "";
  }

  // One compaction of a fresh copy of base under the point's fault (none for n = 0), run in a
  // child process as a crash ends the program; "" when all is well. counts, when given, gets the
  // writes, flushes and renames of the run.
  std::string CompactAt(const std::string& base, const std::string& password, TFault fault,
                        TFileOp op, int64_t n, int64_t* counts) {
    testing::FreshCopy(File(base), File());
    const std::vector<uint8_t> original = testing::ReadFileBytes(File());
    std::filesystem::remove(File("original.link"));
    std::filesystem::create_hard_link(File(), File("original.link"));
    const std::string report = File("report.txt");
    std::filesystem::remove(report);
    FDatabase->SetPassword(password);
    testing::TChildProcess child([&](testing::TChildProcess&) {
      TWatchedFileSystem fs(File());
      if (n > 0) {
        switch (fault) {
          case TFault::FailOnly:
            fs.FailOnly(op, n);
            break;
          case TFault::FailFrom:
            fs.FailFrom(op, n);
            break;
          case TFault::Crash:
            fs.SetCrashSeed(testing::Mix(static_cast<uint64_t>(n)));
            fs.CrashAtWrite(n, n % 2 ? 512 : 0);
            break;
        }
      }
      std::string failure;
      {
        testing::TFileSystemOverride install(fs);
        try {
          FDatabase->CompactDatabase();
        } catch (const std::exception& error) {
          failure = error.what();
        }
      }
      std::ofstream(report) << fs.GetCount(TFileOp::Write) << ' ' << fs.GetCount(TFileOp::Flush)
                            << ' ' << fs.GetCount(TFileOp::Rename) << ' ' << fs.Missing << '\n'
                            << failure;
      ::_exit(0);
    });
    if (child.Wait() != 0) return "the child ended abnormally";
    std::ifstream read(report);
    int64_t writes = 0, flushes = 0, renames = 0;
    int missing = 0;
    read >> writes >> flushes >> renames >> missing;
    std::string failure;
    read.ignore(1);
    std::getline(read, failure);
    if (counts) {
      counts[0] = writes;
      counts[1] = flushes;
      counts[2] = renames;
    }
    std::string problem;
    if (n == 0 && !failure.empty()) problem += "the clean compaction failed: " + failure + "; ";
    if (missing) problem += "name missing around " + std::to_string(missing) + " calls; ";
    if (testing::ReadFileBytes(File("original.link")) != original)
      problem += "a write reached the original; ";
    if (!failure.empty() && fault != TFault::Crash) {
      for (const std::string& left : {File("db.orv.tmp"), JournalFileName(File("db.orv.tmp"))})
        if (std::filesystem::exists(left)) problem += left + " left; ";
    }
    // A crash may leave the working copy; the next compaction makes it anew.
    for (const std::string& left : {File("db.orv.tmp"), JournalFileName(File("db.orv.tmp"))})
      std::filesystem::remove(left);
    if (const std::string rows = CheckRows(); !rows.empty()) problem += rows;
    return problem;
  }
};

TEST_F(CompactionFaultsTest, EveryFailureOrCrashLeavesTheOriginalOrTheWholeCompactedFile) {
  struct TBase {
    std::string File, Password;
    int Slice;  // points of each fault and operation in the suite
  };
  const TFileOp ops[] = {TFileOp::Write, TFileOp::Flush, TFileOp::Rename};
  for (const TBase& base : {TBase{"plain.orv", "", 1}, TBase{"secret.orv", "segreta", 0}}) {
    SCOPED_TRACE(base.File);
    int64_t counts[3] = {};
    ASSERT_EQ(CompactAt(base.File, base.Password, TFault::FailOnly, TFileOp::Write, 0, counts),
              "");
    ASSERT_GT(counts[0], 0);
    ASSERT_GT(counts[1], 0);
    ASSERT_GT(counts[2], 0);
    // Every point in the full run; in the suite a seeded few, and on the encrypted file only a
    // failing write, a failing rename and a crash.
    std::vector<std::tuple<TFault, TFileOp, int64_t>> points;
    for (TFault fault : {TFault::FailOnly, TFault::FailFrom, TFault::Crash}) {
      for (int k = 0; k < 3; ++k) {
        if (fault == TFault::Crash && ops[k] != TFileOp::Write) continue;
        const int64_t count = counts[k];
        if (testing::FullCampaigns()) {
          for (int64_t n = 1; n <= count; ++n) points.emplace_back(fault, ops[k], n);
          continue;
        }
        const bool few = fault == TFault::FailOnly || ops[k] == TFileOp::Write;
        const int slice = base.Slice + (few && ops[k] != TFileOp::Flush ? 1 : 0);
        for (int j = 0; j < slice; ++j) {
          const uint64_t seed = testing::Mix(static_cast<uint64_t>(points.size() * 7 + j));
          points.emplace_back(fault, ops[k], 1 + static_cast<int64_t>(seed % count));
        }
      }
    }
    for (const auto& [fault, op, n] : points) {
      EXPECT_EQ(CompactAt(base.File, base.Password, fault, op, n, nullptr), "")
          << "fault " << static_cast<int>(fault) << " op " << static_cast<int>(op) << " #" << n;
    }
    std::printf("compaction faults on %s: %zu points over %lld writes, %lld flushes, %lld "
                "renames\n",
                base.File.c_str(), points.size(), static_cast<long long>(counts[0]),
                static_cast<long long>(counts[1]), static_cast<long long>(counts[2]));
  }
}

}  // namespace
}  // namespace orv
