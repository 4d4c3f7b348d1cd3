/*
 * Checks the stored bytes of directory and table list items, then drives the table list through
 * several page managers opened on one database file, each playing a program of its own. The
 * fixture is built anew for each TEST_F, so a test starts from a database with system files and no
 * tables. A change is saved to the page cache and applied under the engine's session before
 * another manager is expected to see it. Lists opened earlier must then find it, since their
 * operations read the file again.
 */
#include "engine/file/OrvSystemDirectory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/file/OrvDiskFileLayout.h"
#include "engine/file/OrvDiskPageManager.h"
#include "testing/HexBytes.h"
#include "testing/RaisedErrors.h"
#include "testing/TestDatabase.h"

namespace orv {
namespace {

using testing::HexToBytes;
using testing::NativeErrorOf;
using testing::Raised;
using testing::TTestDatabase;

constexpr int32_t kEngine = TTestDatabase::EngineSession;

// The int32 is stored low byte first right after the one-byte FileID, with no padding: 0x01020304
// becomes 04 03 02 01.
TEST(SystemDirectoryItems, StoredFormsAreFiveAndTwoHundredSeventyTwoBytes) {
  uint8_t item[5];
  TOrvSystemDirectoryListItem{dbftTablesList, 0x01020304}.Store(item);
  EXPECT_EQ(std::vector<uint8_t>(item, item + 5), HexToBytes("01 04030201"));
  EXPECT_EQ(TOrvSystemDirectoryListItem::Load(item).FirstPageNo, 0x01020304);

  TOrvTableListItem table{AnsiString("DATORI"), 7, 10, 11, -1};
  // The 0xEE fill shows that Store writes the whole item: the bytes behind a short name must come
  // out as zeros, not as what the buffer held before.
  std::vector<uint8_t> stored(272, 0xEE);
  table.Store(stored.data());
  std::vector<uint8_t> expected(272, 0);
  const std::vector<uint8_t> name = HexToBytes("06 444154 4F5249");
  std::copy(name.begin(), name.end(), expected.begin());
  // The numbers start at 256, after the length byte and 255 name bytes, whatever the name's
  // length. Four int32 values end the item at 256 + 16 = 272.
  const std::vector<uint8_t> tail = HexToBytes("07000000 0A000000 0B000000 FFFFFFFF");
  std::copy(tail.begin(), tail.end(), expected.begin() + 256);
  EXPECT_EQ(stored, expected);
  const TOrvTableListItem back = TOrvTableListItem::Load(stored.data());
  EXPECT_EQ(back.TableName, table.TableName);
  EXPECT_EQ(back.LocksFilePageNo, -1);
}

// A new database with its system files; the table list opened through page managers of their own.
class TableListTest : public ::testing::Test {
protected:
  TableListTest() { FDatabase.CreateSystemFiles(10); }
  // The list keeps a pointer to its page manager. Members are destroyed in reverse order, so List
  // must stay declared after Manager to go first.
  struct TOpened {
    std::unique_ptr<TOrvDiskPageManager> Manager;
    std::unique_ptr<TOrvTableListFile> List;
  };
  TOpened OpenList() const {
    TOpened opened{FDatabase.Open(), nullptr};
    opened.List = std::make_unique<TOrvTableListFile>(*opened.Manager);
    opened.List->OpenFile(TTestDatabase::FirstPageOf(*opened.Manager, dbftTablesList));
    return opened;
  }
  // The page numbers are made up from the id so that a test can tell the fields apart: id 7 gives
  // 107, 207 and 307.
  static void Add(TOpened& opened, const std::string& name, int32_t tableID) {
    opened.List->AddTable(tableID, name, 100 + tableID, 200 + tableID, 300 + tableID);
    opened.List->Save();
    opened.Manager->ApplyChanges(kEngine);
  }

  TTestDatabase FDatabase;
};

TEST_F(TableListTest, NewDatabaseListsItsSystemFilesFromPageTwo) {
  auto manager = FDatabase.Open();
  TOrvSystemDirectory directory(*manager);
  directory.LoadDirectory();
  ASSERT_EQ(directory.GetFileList().size(), 2u);
  EXPECT_EQ(directory.GetFileList()[0].FileID, dbftActiveSessionsList);
  EXPECT_EQ(directory.GetFileList()[1].FileID, dbftTablesList);
  EXPECT_EQ(directory.GetFileFirstPageNo(dbftUnknown), -1);
  const std::vector<uint8_t> page = FDatabase.PageBytes(*manager, OrvSystemDirectoryPageNo);
  EXPECT_EQ(page[40], 10);
  EXPECT_EQ(LoadValue<int32_t>(page.data() + 41), 10);  // two items of five bytes
  // A directory made when page 2 is already taken is refused.
  TOrvSystemDirectory second(*manager);
  const EOrvException e = Raised([&] { second.CreateDirectory(); });
  EXPECT_EQ(e.NativeError, 30392);
  // The refused create worked in the engine's session, so whatever it left pending there is
  // dropped instead of applied.
  manager->CancelChanges(kEngine);
}

TEST_F(TableListTest, TableAddedThroughOneProgramIsFoundThroughAnotherOpenedEarlier) {
  // Opened and searched before the table exists, so its copy in memory is known to lack the table.
  // Finding it later proves that the file was read again.
  TOpened early = OpenList();
  EXPECT_FALSE(early.List->TableExists("datori"));
  TOpened writer = OpenList();
  Add(writer, "Datori", 7);
  EXPECT_TRUE(early.List->TableExists("DATORI"));
  const TOrvTableListItem item = early.List->OpenTable("datori");
  EXPECT_EQ(item.TableID, 7);
  EXPECT_EQ(item.LocksFilePageNo, 307);
  // The early one adds a second table without losing the first.
  Add(early, "Domestici", 8);
  EXPECT_EQ(writer.List->GetTablesList(), (std::vector<std::string>{"Datori", "Domestici"}));
}

TEST_F(TableListTest, NamesMatchRegardlessOfCase) {
  TOpened opened = OpenList();
  Add(opened, "Città", 1);
  // The accented letter must match as well, which folding of ASCII letters alone would miss. The
  // message quotes the name as the caller wrote it, not as it is listed.
  const EOrvException e = Raised([&] { opened.List->AddTable(2, "CITTÀ", 0, 0, 0); });
  EXPECT_EQ(e.NativeError, 30395);
  EXPECT_EQ(e.Message, "Cannot create table. Table 'CITTÀ' already exists - Native error: 30395");
  EXPECT_EQ(opened.List->OpenTable("cittÀ").TableID, 1);
}

TEST_F(TableListTest, RemovingAndRenamingKeepTheOrderOfTheOthers) {
  TOpened opened = OpenList();
  for (int32_t id : {1, 2, 3}) Add(opened, "T" + std::to_string(id), id);
  // Each change is saved at once: the next operation reads the list again.
  opened.List->RemoveTable("t1");
  opened.List->Save();
  opened.List->RenameTable("T3", "Renamed");
  opened.List->Save();
  opened.Manager->ApplyChanges(kEngine);
  // Read through a new page manager, so this checks what reached the file. T2 moves up into the
  // place of T1, and the renamed item keeps its own place.
  EXPECT_EQ(OpenList().List->GetTablesList(), (std::vector<std::string>{"T2", "Renamed"}));
  // The three operations share the message text and differ only in the code, which is how a caller
  // can tell them apart.
  const std::pair<int32_t, std::function<void()>> missing[] = {
      {30396, [&] { opened.List->OpenTable("T1"); }},
      {30405, [&] { opened.List->RemoveTable("T1"); }},
      {30397, [&] { opened.List->RenameTable("T1", "X"); }},
  };
  for (const auto& [code, call] : missing) {
    const EOrvException e = Raised(call);
    EXPECT_EQ(e.NativeError, code);
    EXPECT_EQ(e.Message, "Table 'T1' does not exist. - Native error: " + std::to_string(code));
  }
  EXPECT_EQ(NativeErrorOf([&] { opened.List->OpenFile(2); }), 30393);
}

// The length byte holds at most 255, so a name of 300 characters loses its last 45 without an
// error.
TEST_F(TableListTest, LongNameIsCutTo255Characters) {
  TOpened opened = OpenList();
  Add(opened, std::string(300, 'N'), 1);
  EXPECT_EQ(OpenList().List->GetTablesList(), std::vector<std::string>{std::string(255, 'N')});
}

}  // namespace
}  // namespace orv
