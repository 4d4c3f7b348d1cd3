// A refused or failing write leaves a MEMORY table whole: a record manager that refuses the n-th
// write and page reads that fail (an index step raising before it changes a page) are injected
// into inserts, updates and deletes, and after each one the records and every index equal a model.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvIndexManager.h"
#include "engine/storage/OrvMemoryDatabase.h"
#include "engine/storage/OrvMemoryPageManager.h"
#include "engine/storage/OrvMemoryRecordManager.h"
#include "testing/PeopleTable.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using testing::TTableCursor;
using testing::TTestSession;

constexpr int32_t InjectedCode = 29999;

// Arms a countdown: the call that finds it at 0 fails; -1 is disarmed.
bool Fires(int32_t& countdown) { return countdown >= 0 && countdown-- == 0; }

// Memory pages whose n-th page read from now on raises, before the page is touched.
class TFailingPages : public TOrvMemoryPageManager {
public:
  TOrvPage* GetPage(int32_t sessionID, int32_t pageNo, uint16_t pageType,
                    bool synchronizeAllowed) override {
    if (Fires(FailReadAt)) throw EOrvException(InjectedCode, "Injected page read failure");
    return TOrvMemoryPageManager::GetPage(sessionID, pageNo, pageType, synchronizeAllowed);
  }
  int32_t FailReadAt = -1;
};

// Memory records whose n-th write from now on is refused.
class TRefusingRecords : public TOrvMemoryRecordManager {
public:
  TRefusingRecords(int32_t recordBufferSize, int32_t& refuseWriteAt)
      : TOrvMemoryRecordManager(recordBufferSize, 16), FRefuseWriteAt(refuseWriteAt) {}
  bool AddRecord(int32_t sessionID, const void* recordBuffer, TOrvPageItemID& recordID) override {
    return !Fires(FRefuseWriteAt) &&
           TOrvMemoryRecordManager::AddRecord(sessionID, recordBuffer, recordID);
  }
  bool UpdateRecord(int32_t sessionID, const void* recordBuffer,
                    const TOrvPageItemID& recordID) override {
    return !Fires(FRefuseWriteAt) &&
           TOrvMemoryRecordManager::UpdateRecord(sessionID, recordBuffer, recordID);
  }
  bool DeleteRecord(int32_t sessionID, TOrvPageItemID& recordID) override {
    return !Fires(FRefuseWriteAt) && TOrvMemoryRecordManager::DeleteRecord(sessionID, recordID);
  }

private:
  int32_t& FRefuseWriteAt;
};

class TFaultyMemoryTable : public TOrvMemoryTableData {
public:
  explicit TFaultyMemoryTable(TOrvDatabaseData* databaseData)
      : TOrvMemoryTableData(databaseData, 16, std::make_unique<TFailingPages>()) {}
  void CreateRecordManager() override {
    FRecordManager = std::make_unique<TRefusingRecords>(GetCheckedRecordBufferSize(),
                                                        RefuseWriteAt);
  }
  TFailingPages& Pages() { return static_cast<TFailingPages&>(*FPageManager); }

  int32_t RefuseWriteAt = -1;
};

class TFaultyDatabase : public TOrvMemoryDatabaseData {
public:
  TOrvTableData* CreateTableData(TOrvCursor& cursor) override {
    TOrvDatabaseDataLock lock(*this);
    auto tableData = std::make_unique<TFaultyMemoryTable>(this);
    tableData->SetTableName(cursor.GetTableName());
    FTableDataList.push_back(tableData.get());
    return tableData.release();
  }
};

enum class TFault { None, RefuseWrite, FailPageRead };
enum class TOperation { Insert, Update, Delete };

class MemoryWriteFailures : public ::testing::Test {
protected:
  MemoryWriteFailures() : FCursor(&FSession, "People") {
    TOrvFieldDefs fields;
    TOrvIndexDefs indexes;
    TOrvConstraintDefs constraints;
    testing::PeopleDefinitions(fields, indexes, constraints);
    FTable = static_cast<TFaultyMemoryTable*>(&FCursor.Create(FDatabase, fields, indexes,
                                                              constraints));
  }

  // Runs one write with the fault armed at step n; answers whether it took effect, and keeps the
  // model in step with it.
  bool Run(TOperation operation, int32_t id, int32_t newID, const std::string& newName,
           TFault fault, int32_t n) {
    if (operation != TOperation::Insert) Find(id);
    if (operation == TOperation::Update) FCursor.Edit();
    if (operation != TOperation::Delete) {
      if (operation == TOperation::Insert) FCursor.NewRecord();
      FCursor.SetInt("ID", newID);
      FCursor.SetText("NAME", newName);
    }
    if (fault == TFault::RefuseWrite) FTable->RefuseWriteAt = n;
    if (fault == TFault::FailPageRead) FTable->Pages().FailReadAt = n;
    bool done = false;
    try {
      done = operation == TOperation::Insert   ? FCursor.Insert()
             : operation == TOperation::Update ? FCursor.Post()
                                               : FCursor.Delete();
    } catch (const EOrvException& e) {
      EXPECT_EQ(e.NativeError, InjectedCode) << e.Message;
    }
    FTable->RefuseWriteAt = -1;
    FTable->Pages().FailReadAt = -1;
    if (done) {
      if (operation != TOperation::Insert) FModel.erase(id);
      if (operation != TOperation::Delete) FModel[newID] = newName;
    }
    return done;
  }

  void Find(int32_t id) {
    FCursor.UseIndex("");
    FCursor.First();
    while (FCursor.Move(grmNext) == grrOK) {
      if (FCursor.GetInt("ID") == id) return;
    }
    FAIL() << "no record " << id;
  }

  // Records, the primary index and the name index all hold exactly the model.
  void ExpectTableEqualsModel() {
    std::map<int32_t, std::string> records;
    FCursor.UseIndex("");
    FCursor.First();
    while (FCursor.Move(grmNext) == grrOK) records[FCursor.GetInt("ID")] = FCursor.GetText("NAME");
    EXPECT_EQ(records, FModel);
    EXPECT_EQ(FTable->GetRecordCount(FCursor), static_cast<int64_t>(FModel.size()));

    std::vector<int32_t> ids;
    std::map<std::string, int32_t> byName;
    for (const auto& [id, name] : FModel) {
      ids.push_back(id);
      byName[name] = id;
    }
    FCursor.UseIndex("PK");
    EXPECT_EQ(FCursor.ReadInts("ID"), ids);
    std::vector<int32_t> idsByName;
    for (const auto& item : byName) idsByName.push_back(item.second);
    FCursor.UseIndex("BY_NAME");
    EXPECT_EQ(FCursor.ReadInts("ID"), idsByName);
  }

  TFaultyDatabase FDatabase;
  TTestSession FSession;
  TTableCursor FCursor;
  TFaultyMemoryTable* FTable = nullptr;
  std::map<int32_t, std::string> FModel;
};

// Each write against each fault, at every step where it can strike (the n-th write or page read
// of the operation): the write either took effect whole or not at all.
TEST_F(MemoryWriteFailures, EveryFaultLeavesTheTableWhole) {
  for (int32_t id = 1; id <= 4; ++id) ASSERT_TRUE(Run(TOperation::Insert, id * 10, id * 10, "N" + std::to_string(id), TFault::None, 0));
  struct TCase {
    TOperation Operation;
    TFault Fault;
  };
  int32_t next = 100;
  for (const TCase& c : {TCase{TOperation::Insert, TFault::RefuseWrite},
                         TCase{TOperation::Insert, TFault::FailPageRead},
                         TCase{TOperation::Update, TFault::RefuseWrite},
                         TCase{TOperation::Update, TFault::FailPageRead},
                         TCase{TOperation::Delete, TFault::RefuseWrite},
                         TCase{TOperation::Delete, TFault::FailPageRead}}) {
    // Steps beyond the operation's own leave it untouched by the fault.
    bool reachedTheEnd = false;
    for (int32_t n = 0; !reachedTheEnd && n < 40; ++n) {
      SCOPED_TRACE(::testing::Message() << "operation " << static_cast<int>(c.Operation)
                                        << " fault " << static_cast<int>(c.Fault) << " at " << n);
      const int32_t target = FModel.begin()->first;
      ++next;
      const bool done = Run(c.Operation, target, next, "M" + std::to_string(next), c.Fault, n);
      ExpectTableEqualsModel();
      reachedTheEnd = done;
      // Put a deleted record back for the next round.
      if (done && c.Operation == TOperation::Delete) {
        ASSERT_TRUE(Run(TOperation::Insert, 0, target, "R" + std::to_string(target), TFault::None, 0));
      }
    }
    EXPECT_TRUE(reachedTheEnd);
  }
}

// A temporary index whose build fails half-way gives its pages back; the cursor stays where it
// was.
TEST_F(MemoryWriteFailures, AFailedTemporaryIndexBuildLeavesCursorAndPagesAsTheyWere) {
  for (int32_t id = 1; id <= 4; ++id) {
    ASSERT_TRUE(Run(TOperation::Insert, 0, id, "N" + std::to_string(id), TFault::None, 0));
  }
  Find(2);
  const TOrvPageItemID standing = FCursor.CurrentRecordID;
  const int32_t pages = FTable->GetPageManager()->GetPageCount();
  FTable->Pages().FailReadAt = 2;
  bool isCreated = false;
  EXPECT_EQ(testing::NativeErrorOf([&] {
              FTable->FindOrCreateIndex(FCursor, {"NAME", "ID"}, {"DESC", ""}, {"", ""},
                                        isCreated);
            }),
            InjectedCode);
  EXPECT_EQ(FTable->Pages().FailReadAt, -1);  // the build got that far
  EXPECT_EQ(FTable->GetPageManager()->GetPageCount(), pages);
  EXPECT_EQ(FCursor.CurrentRecordID, standing);
  EXPECT_FALSE(FCursor.FirstPosition || FCursor.LastPosition);
  EXPECT_EQ(FTable->GetIndexManager()->GetIndexDefs().GetCount(), 2);
  ExpectTableEqualsModel();
}

// Random inserts, updates and deletes, a quarter of them with a fault at a random step.
TEST_F(MemoryWriteFailures, RandomWritesWithFaultsKeepEveryIndexEqualToTheModel) {
  const int32_t steps = std::getenv("ORV_FULL_CAMPAIGNS") ? 20000 : 1500;
  std::mt19937 random(20261212);
  auto below = [&](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
  std::set<std::string> names;
  auto freshName = [&] {
    std::string name;
    do name = "P" + std::to_string(below(100000)); while (names.count(name));
    return name;
  };
  auto freshID = [&] {
    int32_t id;
    do id = below(100000); while (FModel.count(id));
    return id;
  };
  int32_t failed = 0;
  for (int32_t step = 0; step < steps; ++step) {
    // Records stay few enough for one leaf page: a failure inside a page split is not undone.
    const int32_t choice = below(10);
    const TOperation operation = FModel.empty() || (choice < 4 && FModel.size() < 60)
                                     ? TOperation::Insert
                                 : choice < 7 ? TOperation::Update
                                              : TOperation::Delete;
    const TFault fault = below(4) != 0       ? TFault::None
                         : below(2) == 0     ? TFault::RefuseWrite
                                             : TFault::FailPageRead;
    auto target = FModel.begin();
    std::advance(target, FModel.empty() ? 0 : below(static_cast<int32_t>(FModel.size())));
    const int32_t id = FModel.empty() ? 0 : target->first;
    const std::string oldName = FModel.empty() ? "" : target->second;
    const int32_t newID = below(2) == 0 && operation == TOperation::Update ? id : freshID();
    const std::string newName = freshName();
    if (!Run(operation, id, newID, newName, fault, below(6))) {
      ++failed;
    } else {
      if (operation != TOperation::Insert) names.erase(oldName);
      if (operation != TOperation::Delete) names.insert(newName);
    }
    ExpectTableEqualsModel();
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "at step " << step;
      return;
    }
  }
  EXPECT_GT(failed, steps / 20);
}

}  // namespace
}  // namespace orv
