// A connection that reads only: a second program's single-user connection, left reading only
// because another program holds the file, refuses every kind of write with 20557 before the file
// changes, so the program holding the file never loses or overwrites anything.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/file/OrvDiskPageManager.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvConstraintDefs.h"
#include "engine/storage/OrvIndexManager.h"
#include "testing/ChildProcess.h"
#include "testing/DiskTableSample.h"
#include "testing/FileBytes.h"
#include "testing/RaisedErrors.h"
#include "testing/ScratchFolder.h"

namespace orv {
namespace {

using testing::TDiskTableCursor;
using testing::TOpenSampleTable;

constexpr int32_t kRows = 30;

// Reads through the PK_ID index, so the names compare with SampleNames without sorting.
std::vector<std::string> NamesIn(TDiskTableCursor& cursor) {
  cursor.UseIndex("PK_ID");
  return cursor.ReadAll([&] { return cursor.GetText("NAME"); });
}

std::vector<std::string> SampleNames() {
  std::vector<std::string> names;
  for (int32_t i = 1; i <= kRows; ++i) names.push_back(testing::NameOf(i));
  return names;
}

// Two programs take part in a fixed order: the child opens the file and signals, this one opens it
// second and tries its writes, then the child is let go to check its table.
TEST(ReadOnlyConnectionTest, EveryKindOfWriteOfAConnectionLeftReadingOnlyIsRefused) {
  testing::TScratchFolder folder;
  const std::string file = folder.File("Famiglia.orv");
  testing::CreateDatabaseWithTable(file);
  {
    // The filler closes with this block, so that the child, and not this program, holds the file
    // afterwards.
    TOpenSampleTable filler(file);
    for (int32_t i = 1; i <= kRows; ++i) ASSERT_TRUE(testing::InsertRow(filler.Cursor(), i));
  }
  // The program that holds the file, single-user; once the other is done it finds its table as
  // it was and still takes a row of its own.
  testing::TChildProcess holder([&](testing::TChildProcess& self) {
    // This runs in the child, so a failure is thrown instead of asserted; the parent learns of it
    // from holder.Wait().
    TOpenSampleTable program(file);
    self.SignalReady();
    if (!self.WaitGo()) throw std::runtime_error("go");
    if (NamesIn(program.Cursor()) != SampleNames()) throw std::runtime_error("rows changed");
    if (!testing::InsertRow(program.Cursor(), kRows + 1)) throw std::runtime_error("insert");
  });
  // Without this wait the reader could open the file first and become its writer.
  ASSERT_TRUE(holder.WaitReady());

  TOpenSampleTable reader(file);
  TOrvDiskDatabaseData& database = reader.Database();
  // Everything below depends on this: on a writable connection the cases would really change the
  // table.
  ASSERT_TRUE(database.GetReadOnly());
  TDiskTableCursor& cursor = reader.Cursor();
  ASSERT_EQ(NamesIn(cursor), SampleNames());
  // Taken after the reader has opened the file and read its rows, so the comparisons cover the
  // refused writes alone.
  const std::vector<uint8_t> bytes = testing::ReadFileBytes(file);
  const int32_t sessionID = reader.Session().GetSessionID();
  // An ASSERT that fails in here leaves only the lambda; the case that called it goes on.
  auto standOnFirst = [&] {
    cursor.First();
    ASSERT_EQ(cursor.Next(), grrOK);
  };
  TOrvFieldDefs fields;
  TOrvIndexDefs indexes;
  TOrvConstraintDefs constraints;
  testing::DefineTable(fields, indexes);
  struct TCase {
    const char* Write;
    std::function<void()> Call;
  };
  // The cases run in this order on one connection. Later ones still name the table Rows and the
  // index IX_NAME, which works because each earlier change was refused.
  const TCase cases[] = {
      {"insert",
       [&] {
         cursor.NewRecord();
         cursor.SetText("NAME", "new");
         cursor.Insert();
       }},
      {"update",
       [&] {
         standOnFirst();
         cursor.Edit();
         cursor.SetText("NAME", "changed");
         cursor.Update();
       }},
      {"delete",
       [&] {
         standOnFirst();
         cursor.Delete();
       }},
      {"BLOB write",
       [&] {
         standOnFirst();
         cursor.SetBlob("DATA", {1, 2, 3});
       }},
      {"index added",
       [&] {
         TOrvIndexDef index;
         index.SetName("IX_DATA");
         index.AssignByNames({"NAME"}, {""}, {""});
         cursor.Table().AddIndex(index, cursor);
       }},
      {"index deleted",
       [&] {
         // DeleteIndex takes an object id, so the index is looked up by its name first.
         const TOrvIndexDefs& defs = cursor.Table().GetIndexManager()->GetIndexDefs();
         cursor.Table().DeleteIndex(defs.GetIndexDefByName("IX_NAME")->GetObjectID(), &cursor);
       }},
      {"field renamed", [&] { cursor.Table().RenameField("NAME", "TITLE"); }},
      {"table created",
       [&] {
         TDiskTableCursor(database, reader.Session(), "Other").CreateTable(fields, indexes,
                                                                          constraints);
       }},
      {"table emptied",
       [&] {
         TDiskTableCursor other(database, reader.Session(), "Rows");
         other.EmptyTable();
       }},
      {"table renamed",
       [&] { TDiskTableCursor(database, reader.Session(), "Rows").RenameTable("Renamed"); }},
      {"table deleted",
       [&] { TDiskTableCursor(database, reader.Session(), "Rows").DeleteTable(); }},
      {"commit",
       [&] {
         // A changed page reaches the commit only past every check above: the commit refuses it
         // too.
         TOrvDiskPageManager& pages = *database.GetDiskPageManager();
         reader.Session().StartTransaction();
         // The page is fetched and marked dirty directly, so that the commit has something to
         // write although no record operation would have let it get this far.
         TOrvPage* page = pages.GetPage(sessionID, 2, AnyPageType, false);
         page->SetIsDirty(true);
         pages.PutPage(page);
         try {
           database.Commit(sessionID, true);
         } catch (...) {
           // The dirty page and the open transaction must not reach the next case or the final
           // read; the error is then raised again for the check in the loop.
           database.Rollback(sessionID);
           reader.Session().SetInTransaction(false);
           throw;
         }
       }},
      {"page taken", [&] { database.GetDiskPageManager()->AddPage(sessionID, ptTableRecord); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Write);
    // The whole message is compared, file name and code included, so every case must be refused
    // with the same error and not merely fail.
    const EOrvException error = testing::Raised(c.Call);
    EXPECT_EQ(error.NativeError, 20557);
    EXPECT_EQ(error.Message, "Cannot change database " + file +
                                 ". It is open for reading only - Native error: 20557");
    // Compared inside EXPECT_TRUE so that a failure prints the short text and not both byte
    // vectors.
    EXPECT_TRUE(testing::ReadFileBytes(file) == bytes) << "the file changed";
  }
  // The refusals leave the reader's own cursor usable and its rows as they were.
  EXPECT_EQ(NamesIn(cursor), SampleNames());
  // Only now may the child go on: its insert changes the file and would upset the byte comparisons
  // above.
  holder.Go();
  EXPECT_EQ(holder.Wait(), 0);
}

}  // namespace
}  // namespace orv
