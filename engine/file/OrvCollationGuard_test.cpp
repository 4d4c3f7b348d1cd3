// The collation guard: a file whose text indexes were built under another collator is rebuilt
// once, in the order in force, at its next writable open, and refused read-only; a file without a
// record gets one without a rebuild.
#include "engine/file/OrvCollationGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/components/OrvEngineUi.h"
#include "engine/components/OrvLocalSession.h"
#include "engine/file/OrvDiskFileLayout.h"
#include "engine/file/OrvDiskPageManager.h"
#include "engine/file/OrvInternalTransactedFile.h"
#include "engine/file/OrvSystemDirectory.h"
#include "engine/storage/OrvConstraintDefs.h"
#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvIndexDefs.h"
#include "testing/DiskTableSample.h"
#include "testing/MemoryTableCursor.h"
#include "testing/RaisedErrors.h"
#include "testing/ScopedCollation.h"
#include "testing/ScopedEngineDatabases.h"
#include "testing/ScratchFolder.h"
#include "platform/os/AnsiString.h"

namespace orv {
namespace {

using testing::NativeErrorOf;

// Swedish sorts a ring, a and o with diaeresis after z; Italian sorts them beside a and o.
const std::vector<std::string> kNames = {"zeta", "\u00F6ra", "ora", "\u00E4rm", "arm", "\u00E5l"};
const std::vector<std::string> kSwedishOrder = {"arm",      "ora",      "zeta",
                                                "\u00E5l", "\u00E4rm", "\u00F6ra"};
const std::vector<std::string> kItalianOrder = {"\u00E5l", "arm",      "\u00E4rm",
                                                "ora",      "\u00F6ra", "zeta"};

// Counts the wait dialogs shown; with Stop set, every dialog reports the user's Abort.
class TWaitCountingUi : public TOrvHeadlessEngineUi {
public:
  class TDialog : public TOrvWaitDialog {
  public:
    TDialog(TWaitCountingUi& ui) : FUi(ui) {}
    void Show(const std::string& message) override { FUi.Messages.push_back(message); }
    void SetMessage(const std::string&) override {}
    int Position() const override { return FPosition; }
    void SetPosition(int position) override { FPosition = position; }
    bool Terminated() const override { return FUi.Stop; }
    void Close() override { ++FUi.Closed; }

  private:
    TWaitCountingUi& FUi;
    int FPosition = 0;
  };

  std::unique_ptr<TOrvWaitDialog> CreateWaitDialog() override {
    return std::make_unique<TDialog>(*this);
  }

  std::vector<std::string> Messages;
  int Closed = 0;
  bool Stop = false;
};

class CollationGuardTest : public ::testing::Test {
protected:
  // A session on the file as the database component sets one up.
  void Prepare(TOrvLocalSession& session, bool readOnly = false) {
    session.SetDatabaseName("DB");
    session.SetDatabaseFileName(FFileName);
    session.SetPageSize(4096);
    session.SetPageCountInExtent(8);
    session.SetMaxSessionCount(10);
    session.SetReadOnly(readOnly);
  }

  // A new file holding the sample table "ROWS" with kNames (stored in Windows-1252), written
  // under the collator in force.
  void CreateFileWithNames() {
    TOrvLocalSession session;
    Prepare(session);
    session.CreateDatabase();
    session.SetConnected(true);
    testing::TMemoryTableCursor table(session, "ROWS");
    TOrvFieldDefs fields;
    TOrvIndexDefs indexes;
    TOrvConstraintDefs constraints;
    testing::DefineTable(fields, indexes);
    table->CreateTable(fields, indexes, constraints);
    table.Open();
    for (const std::string& name : kNames) {
      table.NewRecord();
      table.SetText("NAME", Utf8ToAnsi(name).bytes());
      ASSERT_EQ(table.Insert(), 0);
    }
    table.Close();
    session.SetConnected(false);
  }

  // The names in the order of the text index, read through a new connection, back in UTF-8.
  std::vector<std::string> NamesByIndex(bool readOnly = false) {
    TOrvLocalSession session;
    Prepare(session, readOnly);
    session.SetConnected(true);
    testing::TMemoryTableCursor table(session, "ROWS");
    table.Open();
    std::vector<std::string> names;
    for (const std::string& stored : table.TextColumn("NAME", "IX_NAME"))
      names.push_back(AnsiToUtf8(AnsiString(stored)));
    table.Close();
    session.SetConnected(false);
    return names;
  }

  int32_t OpenError(bool readOnly) {
    TOrvLocalSession session;
    Prepare(session, readOnly);
    return NativeErrorOf([&] { session.SetConnected(true); });
  }

  // Takes the record's item out of the system directory, as in a file no program of this kind
  // has opened for writing since records were kept: its type becomes one nobody reads.
  void ForgetRecord() {
    TOrvDiskPageManager pages;
    TOrvPassword password;
    bool readOnly = false;
    bool repairNeeded = false;
    bool multiUser = false;
    pages.OpenDatabase(FFileName, password, readOnly, repairNeeded, true, multiUser);
    TOrvInternalDBTransactedAccessFile directory(pages, ptFileSystemDirectory);
    directory.OpenFile(OrvSystemDirectoryPageNo);
    std::vector<uint8_t> items = directory.ReadContent(-2, true);
    bool found = false;
    for (size_t at = 0; at + TOrvSystemDirectoryListItem::StoredSize <= items.size();
         at += TOrvSystemDirectoryListItem::StoredSize) {
      if (items[at] != dbftCollationVersion) continue;
      items[at] = dbftUnknown;
      found = true;
    }
    EXPECT_TRUE(found);
    directory.WriteFile(-2, items.data(), static_cast<int32_t>(items.size()), acaNone, 0);
    pages.ApplyChanges(-2);
    pages.CloseDatabase();
  }

  testing::TScopedEngineDatabases FDatabases;
  testing::TScratchFolder FFolder;
  std::string FFileName = FFolder.File("db.orv");
  TWaitCountingUi FUi;
  TOrvScopedEngineUi FInstalledUi{FUi};
};

TEST_F(CollationGuardTest, IndexesBuiltUnderAnotherCollatorAreRebuiltOnceAtAWritableOpen) {
  {
    testing::TScopedCollationLocale swedish("sv");
    CreateFileWithNames();
    ASSERT_EQ(NamesByIndex(), kSwedishOrder);
  }
  EXPECT_EQ(OpenError(true), 20558);
  EXPECT_TRUE(FUi.Messages.empty());

  EXPECT_EQ(NamesByIndex(), kItalianOrder);
  ASSERT_EQ(FUi.Messages.size(), 1u);
  EXPECT_EQ(FUi.Closed, 1);
  EXPECT_NE(FUi.Messages[0].find("Rebuilding the text indexes"), std::string::npos);

  // Recorded: later opens, writable or not, rebuild nothing.
  EXPECT_EQ(NamesByIndex(), kItalianOrder);
  EXPECT_EQ(NamesByIndex(true), kItalianOrder);
  EXPECT_EQ(FUi.Messages.size(), 1u);
}

TEST_F(CollationGuardTest, AStoppedRebuildRefusesTheOpenAndIsDoneAgainAtTheNext) {
  {
    testing::TScopedCollationLocale swedish("sv");
    CreateFileWithNames();
  }
  FUi.Stop = true;
  EXPECT_EQ(OpenError(false), 20559);
  EXPECT_EQ(FUi.Closed, 1);
  FUi.Stop = false;
  EXPECT_EQ(NamesByIndex(), kItalianOrder);
  EXPECT_EQ(FUi.Messages.size(), 2u);
}

TEST_F(CollationGuardTest, AFileWithoutARecordGetsOneAtItsNextWritableOpenWithoutARebuild) {
  CreateFileWithNames();
  ForgetRecord();
  {
    // Without a record nothing is known to differ: a read-only open goes on.
    testing::TScopedCollationLocale swedish("sv");
    EXPECT_EQ(NamesByIndex(true), kItalianOrder);
  }
  EXPECT_EQ(NamesByIndex(), kItalianOrder);
  EXPECT_TRUE(FUi.Messages.empty());
  // The writable open recorded the Italian collator, so a reader ordering otherwise is refused.
  testing::TScopedCollationLocale swedish("sv");
  EXPECT_EQ(OpenError(true), 20558);
}

TEST(CollationRecordTest, StoredFormAndRecordsThatAreNotOne) {
  const TCollationVersion version{"it", {153, 112, 32, 4}};
  const std::vector<uint8_t> stored = {153, 112, 32, 4, 2, 'i', 't'};
  EXPECT_EQ(StoreCollationRecord(version), stored);
  EXPECT_EQ(LoadCollationRecord(stored), version);

  const std::vector<std::vector<uint8_t>> notRecords = {
      {},                                // empty
      {153, 112, 32, 4},                 // no locale length
      {153, 112, 32, 4, 0},              // empty locale
      {153, 112, 32, 4, 3, 'i', 't'},    // locale cut short
      {153, 112, 32, 4, 2, 'i', 't', 0}, // bytes after the locale
  };
  std::vector<uint8_t> longLocale = {1, 2, 3, 4, 65};
  longLocale.resize(longLocale.size() + 65, 'a');  // whole, but longer than any locale
  for (const std::vector<uint8_t>& content : notRecords) {
    EXPECT_FALSE(LoadCollationRecord(content).has_value()) << content.size();
  }
  EXPECT_FALSE(LoadCollationRecord(longLocale).has_value());
}

}  // namespace
}  // namespace orv
