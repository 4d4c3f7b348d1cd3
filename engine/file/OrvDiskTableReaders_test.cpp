// Programs that read a table while another program changes it, each a real process of its own:
// whatever a reader kept in its page cache, a read that starts after another program's commit
// returned sees that commit, and never a row it deleted nor a page it freed.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/storage/OrvConstraintDefs.h"
#include "testing/ChildProcess.h"
#include "testing/DiskTableSample.h"
#include "testing/FaultFileSystem.h"
#include "testing/ScratchFolder.h"

namespace orv {
namespace {

using testing::TChildProcess;
using testing::TDiskTableCursor;
using testing::TOpenSampleTable;

// Small pages, so that a few hundred rows fill many record pages.
constexpr int32_t kPageSize = 1024;

// A counter in memory shared with the processes forked after it is made.
class TSharedCounter {
public:
  TSharedCounter() {
    void* memory = ::mmap(nullptr, sizeof(std::atomic<int32_t>), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::runtime_error("cannot map shared memory");
    FValue = new (memory) std::atomic<int32_t>(0);
  }
  ~TSharedCounter() { ::munmap(FValue, sizeof(std::atomic<int32_t>)); }
  TSharedCounter(const TSharedCounter&) = delete;
  TSharedCounter& operator=(const TSharedCounter&) = delete;

  int32_t Get() const { return FValue->load(); }
  void Set(int32_t value) { FValue->store(value); }

private:
  std::atomic<int32_t>* FValue;
};

void Require(bool condition, const char* what) {
  if (!condition) throw std::runtime_error(what);
}

// A database file holding the sample table with rows 1..rows.
void CreateFilledDatabase(const std::string& file, int32_t rows) {
  testing::CreateDatabaseWithTable(file, {}, kPageSize);
  TOpenSampleTable filler(file);
  for (int32_t i = 1; i <= rows; ++i) Require(testing::InsertRow(filler.Cursor(), i), "insert");
}

std::vector<int32_t> IdsIn(TDiskTableCursor& cursor, const std::string& order) {
  cursor.UseIndex(order);
  std::vector<int32_t> ids = cursor.ReadAll([&] { return cursor.GetInt("ID"); });
  std::sort(ids.begin(), ids.end());
  return ids;
}

// The writer's commit t deletes row t and names row kLastRow "commit t", each in a commit of its
// own; a reader that saw commit t finds no row up to t and row kLastRow named after a commit from
// t on.
constexpr int32_t kRows = 120;
constexpr int32_t kLastRow = kRows;
constexpr int32_t kCommits = 40;

std::string CommitName(int32_t t) { return "commit " + std::to_string(t); }

int32_t CommitOfName(const std::string& name) {
  if (name.rfind("commit ", 0) != 0) return 0;
  return std::stoi(name.substr(7));
}

void RenameLastRow(TDiskTableCursor& cursor, int32_t t) {
  Require(cursor.FindInt("PK_ID", "ID", kLastRow), "the row to rename");
  cursor.Edit();
  cursor.SetText("NAME", CommitName(t));
  Require(cursor.Update(), "the update");
}

// Row kLastRow is named "commit 0" first, so that it stays the first row in IX_NAME order and a
// scan in that order meets it whatever the renames done meanwhile. Every tenth commit waits for
// the reader to begin another round, so that reads fall among the commits however the two
// programs are scheduled.
void WriteCommits(TOpenSampleTable& program, TSharedCounter& committed,
                  const TSharedCounter& rounds) {
  TDiskTableCursor& cursor = program.Cursor();
  for (int32_t t = 1; t <= kCommits; ++t) {
    if (t % 10 == 1) {
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (rounds.Get() <= t / 10 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      Require(rounds.Get() > t / 10, "the reader's rounds");
    }
    Require(cursor.FindInt("PK_ID", "ID", t), "the row to delete");
    Require(cursor.Delete(), "the delete");
    committed.Set(2 * t - 1);
    RenameLastRow(cursor, t);
    committed.Set(2 * t);
  }
}

// One reader's view, checked against the commits that had returned when its read began.
struct TReaderCheck {
  int32_t Reads = 0;
  std::vector<std::string> Failures;

  void Check(int32_t returned, const std::vector<int32_t>& ids, const std::string& lastName,
             const char* read) {
    ++Reads;
    const int32_t deleted = (returned + 1) / 2;  // rows 1..deleted are gone
    const int32_t renamed = returned / 2;        // row kLastRow carries a commit from renamed on
    std::string failure;
    if (!ids.empty() && ids.front() <= deleted)
      failure = "row " + std::to_string(ids.front()) + " deleted by then";
    else if (!ids.empty() && ids.back() != kLastRow)
      failure = "the last row missing";
    else if (CommitOfName(lastName) < renamed)
      failure = "the last row named \"" + lastName + "\"";
    if (!failure.empty() && Failures.size() < 5)
      Failures.push_back(std::string(read) + " after " + std::to_string(returned) +
                         " commits: " + failure);
  }
};

// While one program commits deletes and updates, another loops over lookups by key and full
// scans (no transaction, no lock of its own): in single-user mode the reader is the program the
// writer leaves reading only, in multi-user mode a program like the writer.
TEST(DiskTableReadersTest, EveryReadSeesTheCommitsThatReturnedBeforeItBegan) {
  for (const bool multiUser : {false, true}) {
    SCOPED_TRACE(multiUser ? "multi-user" : "single-user");
    testing::TScratchFolder folder;
    const std::string file = folder.File("Famiglia.orv");
    CreateFilledDatabase(file, kRows);
    TSharedCounter committed;
    TSharedCounter rounds;  // the reader's rounds begun
    TChildProcess writer([&](TChildProcess& self) {
      TOpenSampleTable program(file, multiUser);
      RenameLastRow(program.Cursor(), 0);
      self.SignalReady();
      Require(self.WaitGo(), "go");
      WriteCommits(program, committed, rounds);
    });
    ASSERT_TRUE(writer.WaitReady());
    TOpenSampleTable reader(file, multiUser);
    TDiskTableCursor& cursor = reader.Cursor();
    // Every page of the table in the reader's cache before the writer starts.
    ASSERT_EQ(IdsIn(cursor, "PK_ID").size(), static_cast<size_t>(kRows));
    writer.Go();
    TReaderCheck check;
    // Rounds until one has begun after the last commit returned.
    for (int round = 0;; ++round) {
      rounds.Set(round + 1);
      int32_t returned = committed.Get();
      const bool last = returned == 2 * kCommits;
      std::vector<int32_t> ids = IdsIn(cursor, round % 2 ? "IX_NAME" : "");
      std::string lastName;
      if (cursor.FindInt("PK_ID", "ID", kLastRow)) lastName = cursor.GetText("NAME");
      check.Check(returned, ids, lastName, "a scan");
      returned = committed.Get();
      const int32_t deletedId = std::max((returned + 1) / 2, 1);
      ids.clear();
      if (cursor.FindInt("PK_ID", "ID", deletedId)) ids.push_back(deletedId);
      ids.push_back(kLastRow);
      lastName = cursor.FindInt("PK_ID", "ID", kLastRow) ? cursor.GetText("NAME") : "";
      check.Check(returned, ids, lastName, "a lookup");
      if (last) break;
    }
    EXPECT_EQ(writer.Wait(), 0);
    EXPECT_TRUE(check.Failures.empty()) << ::testing::PrintToString(check.Failures);
    EXPECT_GT(check.Reads, 4);
    std::vector<int32_t> expected;
    for (int32_t id = kCommits + 1; id <= kRows; ++id) expected.push_back(id);
    for (const std::string order : {"PK_ID", "IX_NAME", ""})
      EXPECT_EQ(IdsIn(cursor, order), expected) << "order \"" << order << "\"";
  }
}

// A reader left reading only stands on a record, every page cached, while the holder of the file
// deletes every even row after it. Steps that stay on the record's cached page go on with the read
// that page belongs to; the first step onto another page checks the file again, so from there on
// the reader finds exactly the rows committed.
TEST(DiskTableReadersTest, AStepOntoAnotherPageSeesTheCommitsThatReturnedBeforeIt) {
  constexpr int32_t kTableRows = 200;
  enum TStand { kLastOfPage, kFirstOfPage };
  for (const TStand stand : {kLastOfPage, kFirstOfPage}) {
    SCOPED_TRACE(stand == kLastOfPage ? "on the last row of a page" : "on the first row of a page");
    testing::TScratchFolder folder;
    const std::string file = folder.File("Famiglia.orv");
    CreateFilledDatabase(file, kTableRows);
    TSharedCounter committedStand;  // the row the reader stands on, told to the writer
    TChildProcess writer([&](TChildProcess& self) {
      TOpenSampleTable program(file, false);
      self.SignalReady();
      const int32_t standOn = self.WaitGo() ? committedStand.Get() : 0;
      Require(standOn > 0, "go");
      TDiskTableCursor& cursor = program.Cursor();
      for (int32_t id = standOn + 1; id <= kTableRows; ++id) {
        if (id % 2 != 0) continue;
        Require(cursor.FindInt("PK_ID", "ID", id), "the row to delete");
        Require(cursor.Delete(), "the delete");
      }
    });
    ASSERT_TRUE(writer.WaitReady());
    TOpenSampleTable reader(file, false);
    TDiskTableCursor& cursor = reader.Cursor();
    // Every page cached, and the page of each row.
    cursor.UseIndex("");
    std::vector<std::pair<int32_t, int32_t>> rows;  // (ID, page)
    cursor.First();
    while (cursor.Next() == grrOK)
      rows.emplace_back(cursor.GetInt("ID"), cursor.CurrentRecordID.PageNo);
    ASSERT_EQ(rows.size(), static_cast<size_t>(kTableRows));
    // A row in the middle of the table that ends (starts) its page.
    size_t at = rows.size() / 2;
    const auto boundary = [&](size_t i) {
      return stand == kLastOfPage ? rows[i].second != rows[i + 1].second
                                  : rows[i].second != rows[i - 1].second;
    };
    while (!boundary(at)) ++at;
    const int32_t standOn = rows[at].first;
    const int32_t standPage = rows[at].second;
    cursor.First();
    while (cursor.Next() == grrOK && cursor.GetInt("ID") != standOn) {
    }
    ASSERT_EQ(cursor.GetInt("ID"), standOn);
    committedStand.Set(standOn);
    writer.Go();
    ASSERT_EQ(writer.Wait(), 0);

    std::vector<int32_t> readOnPastThePage;
    while (cursor.Next() == grrOK)
      if (cursor.CurrentRecordID.PageNo != standPage) readOnPastThePage.push_back(cursor.GetInt("ID"));
    std::vector<int32_t> expected;
    for (size_t i = at + 1; i < rows.size(); ++i)
      if (rows[i].second != standPage && rows[i].first % 2 != 0) expected.push_back(rows[i].first);
    EXPECT_EQ(readOnPastThePage, expected);
  }
}

// A reader left reading only steps through the rows in IX_NAME order while the holder of the file
// deletes the row the step goes to: the commit lands after the step checked the file and read the
// index from it, before it reads the record's page. The step raises nothing and answers the file
// as the commit left it.
TEST(DiskTableReadersTest, ACommitLandingBetweenTheIndexAndTheRecordOfAStepIsNotMixedIn) {
  testing::TScratchFolder folder;
  const std::string file = folder.File("Famiglia.orv");
  CreateFilledDatabase(file, kRows);
  TSharedCounter doomed;  // the row the writer's next commit deletes
  TChildProcess writer([&](TChildProcess& self) {
    TOpenSampleTable program(file, false);
    TDiskTableCursor& cursor = program.Cursor();
    self.SignalReady();
    while (self.WaitGo()) {
      Require(cursor.FindInt("PK_ID", "ID", doomed.Get()), "the row to delete");
      Require(cursor.Delete(), "the delete");
      self.SignalReady();
    }
  });
  ASSERT_TRUE(writer.WaitReady());
  testing::TFaultFileSystem faults;
  testing::TFileSystemOverride installed(faults);
  TOpenSampleTable reader(file, false);
  TDiskTableCursor& cursor = reader.Cursor();
  cursor.UseIndex("IX_NAME");
  const std::vector<int32_t> order = cursor.ReadAll([&] { return cursor.GetInt("ID"); });
  ASSERT_EQ(order.size(), static_cast<size_t>(kRows));
  const auto deleteRow = [&](int32_t id) {
    doomed.Set(id);
    writer.Go();
    return writer.WaitReady();
  };
  cursor.First();
  ASSERT_EQ(cursor.Next(), grrOK);
  ASSERT_EQ(cursor.GetInt("ID"), order[0]);
  // The page reads of a step after a commit, which drops every cached page.
  ASSERT_TRUE(deleteRow(order[kRows - 1]));
  int32_t pageReads = 0;
  faults.BeforeRead = [&](int64_t, int32_t count) { pageReads += count == kPageSize; };
  ASSERT_EQ(cursor.Next(), grrOK);
  ASSERT_EQ(cursor.GetInt("ID"), order[1]);
  ASSERT_GE(pageReads, 2);  // the index, then the record's page
  faults.BeforeRead = nullptr;
  ASSERT_EQ(cursor.Prior(), grrOK);
  ASSERT_EQ(cursor.GetInt("ID"), order[0]);
  // The same step after another commit, with the delete of its row landing before its last page
  // read.
  ASSERT_TRUE(deleteRow(order[kRows - 2]));
  const int32_t lastPageRead = pageReads;
  pageReads = 0;
  bool deleted = false;
  faults.BeforeRead = [&](int64_t, int32_t count) {
    if (count == kPageSize && ++pageReads == lastPageRead) deleted = deleteRow(order[1]);
  };
  TOrvGetRecordResult step = grrError;
  EXPECT_NO_THROW(step = cursor.Next());
  faults.BeforeRead = nullptr;
  ASSERT_TRUE(deleted);
  EXPECT_EQ(step, grrOK);
  EXPECT_EQ(cursor.GetInt("ID"), order[2]);
  writer.Kill();
}

// A multi-user reader stands in the middle of the table with every page cached; another program
// deletes the rows around it, so that their pages are freed and some of them taken by another
// table. Read on from where it stood and read again whole, the reader finds exactly the rows
// committed: never a row of a freed page kept in its cache.
TEST(DiskTableReadersTest, APageAnotherProgramFreedIsReadAgainNotServedFromTheCache) {
  constexpr int32_t kTableRows = 240;
  constexpr int32_t kFirstDeleted = 30;
  constexpr int32_t kLastDeleted = 220;
  for (const int32_t standOn : {40, 120, 200}) {
    SCOPED_TRACE("standing on row " + std::to_string(standOn));
    testing::TScratchFolder folder;
    const std::string file = folder.File("Famiglia.orv");
    CreateFilledDatabase(file, kTableRows);
    {
      auto database = testing::NewDatabase(file);
      testing::TTestSession session(-1, false);
      database->ConnectSession(session);
      TOrvFieldDefs fields;
      TOrvIndexDefs indexes;
      TOrvConstraintDefs constraints;
      testing::DefineTable(fields, indexes);
      TDiskTableCursor(*database, session, "Other").CreateTable(fields, indexes, constraints);
      database->DisconnectSession(session);
    }
    TChildProcess deleter([&](TChildProcess& self) {
      TOpenSampleTable program(file, true);
      self.SignalReady();
      Require(self.WaitGo(), "go");
      TDiskTableCursor& cursor = program.Cursor();
      testing::TTestSession& session = program.Session();
      session.StartTransaction();
      for (int32_t id = kFirstDeleted; id <= kLastDeleted; ++id) {
        Require(cursor.FindInt("PK_ID", "ID", id), "the row to delete");
        Require(cursor.Delete(), "the delete");
      }
      program.Database().Commit(session.GetSessionID(), true);
      session.Commit(true);
      TDiskTableCursor other(program.Database(), session, "Other");
      other.Open();
      for (int32_t i = 1; i <= 40; ++i) Require(testing::InsertRow(other, i), "the insert");
      other.Close();
    });
    ASSERT_TRUE(deleter.WaitReady());
    TOpenSampleTable reader(file, true);
    TDiskTableCursor& cursor = reader.Cursor();
    ASSERT_EQ(IdsIn(cursor, "").size(), static_cast<size_t>(kTableRows));
    cursor.UseIndex("");
    cursor.First();
    while (cursor.Next() == grrOK && cursor.GetInt("ID") != standOn) {
    }
    ASSERT_EQ(cursor.GetInt("ID"), standOn);
    deleter.Go();
    ASSERT_EQ(deleter.Wait(), 0);

    std::vector<int32_t> readOn;
    while (cursor.Next() == grrOK) readOn.push_back(cursor.GetInt("ID"));
    std::vector<int32_t> after;
    for (int32_t id = kLastDeleted + 1; id <= kTableRows; ++id) after.push_back(id);
    EXPECT_EQ(readOn, after);
    std::vector<int32_t> committed;
    for (int32_t id = 1; id < kFirstDeleted; ++id) committed.push_back(id);
    committed.insert(committed.end(), after.begin(), after.end());
    for (const std::string order : {"PK_ID", "IX_NAME", ""}) {
      SCOPED_TRACE("order \"" + order + "\"");
      EXPECT_EQ(IdsIn(cursor, order), committed);
    }
    cursor.UseIndex("PK_ID");
    EXPECT_EQ(cursor.ReadAll([&] { return cursor.GetBlob("DATA"); }).size(), committed.size());
  }
}

}  // namespace
}  // namespace orv
