// TEMP tables at the table-data level, through a cursor: records and index pages spilling beyond
// small budgets and read back in physical and index order, temporary files that live only while
// needed, BLOB values in the table's store, and the life of a table whose creation failed.
#include "engine/storage/OrvTempDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundations/OrvContainers.h"
#include "engine/foundations/OrvStreams.h"
#include "engine/storage/OrvConstraintDefs.h"
#include "engine/storage/OrvCursor.h"
#include "engine/storage/OrvIndexManager.h"
#include "engine/storage/OrvLocalBLOBStream.h"
#include "engine/storage/OrvRecordBitmap.h"
#include "engine/storage/OrvTempBLOBStore.h"
#include "engine/storage/OrvTempPageManager.h"
#include "engine/storage/OrvTempRecordManager.h"
#include "testing/FaultFileSystem.h"
#include "testing/RaisedErrors.h"
#include "testing/ScratchFolder.h"
#include "testing/TableDefinitions.h"
#include "testing/TempFiles.h"
#include "testing/TestSession.h"

namespace orv {
namespace {

using testing::NativeErrorOf;
using TBytes = std::vector<uint8_t>;

// A memory limit whose tenth holds two records of about 5000 bytes and three pages of 4096.
constexpr int64_t kSmallBudgetLimit = 130000;
// A tenth of kSmallBudgetLimit is 13000 bytes, and a record is this padding plus a few small
// fields, so two records fit and a third does not. Tests that expect exactly two cached records
// hold only while a whole record takes more than 4333 and at most 6500 bytes.
constexpr int32_t kPadSize = 5000;

// A cursor of one session on a TEMP table: the table's layout and a current record buffer.
class TTempCursor : public TOrvCursor {
public:
  TTempCursor(const std::string& tableName, testing::TTestSession& session, bool disableTempFiles) {
    SetTableName(tableName);
    SetSession(&session);
    SetDisableTempFiles(disableTempFiles);
  }
  ~TTempCursor() override { FreeRecordBuffer(FCurrentRecordBuffer); }

  // Nothing to preset here: FillRecord zeroes the buffer and writes each field and NULL flag
  // itself.
  void InternalInitRecord(void*, bool) override {}

  // Takes the layout of the created table and opens it.
  void Open(TOrvTableData& table) {
    // The order matters: Field() needs the copied definitions for its offsets, and the buffer is
    // allocated by the size set just before it. The table must have been created, because both the
    // definitions and the checked size come from it.
    FFieldDefs.Assign(table.GetFieldManager()->GetFieldDefs());
    SetRecordBufferSize(table.GetCheckedRecordBufferSize());
    FCurrentRecordBuffer = AllocateRecordBuffer();
    table.OpenTable(*this);
    // Puts the cursor before the first record, so that a following grmNext reads record 0 rather
    // than stepping past it.
    FirstPosition = true;
  }
  // A copy of the whole buffer, NULL flags and unused bytes included. Comparing two of them is
  // therefore byte for byte, which works because FillRecord starts from a zeroed buffer.
  TBytes Record() const {
    return TBytes(FCurrentRecordBuffer, FCurrentRecordBuffer + FRecordBufferSize);
  }
  int32_t FieldNo(const std::string& name) const { return FFieldDefs.GetDefNumberByName(name); }
  // Points into the current record buffer, so it shows whatever was filled or read last and is
  // valid only after Open.
  uint8_t* Field(const std::string& name) {
    return FCurrentRecordBuffer + FFieldDefs.GetDef(FieldNo(name))->GetMemoryOffset();
  }
};

// Common ground of the tests: one session, one TEMP database and the cursors made so far. Tables
// belong to the database and cursors to the fixture, so tests pass plain pointers and references
// around.
class TempTableTest : public ::testing::Test {
protected:
  ~TempTableTest() override {
    // Cursors are closed while both they and the tables still exist. A cursor whose table a test
    // has already deleted finds no table and is skipped.
    for (auto& cursor : Cursors) {
      if (TOrvTableData* table = Database.FindTableData(*cursor)) table->CloseTable(*cursor);
    }
  }

  // Fields ID, N (integers), KEY (text), PAD (kPadSize bytes); BLOB fields DATA (stored as it
  // is) and ZDATA (zlib) when withBlobs.
  static void Fields(TOrvFieldDefs& fields, bool withBlobs) {
    // The order is relied on: these four fields get the numbers 0 to 3, and FillRecord treats
    // number 4 and above as BLOB fields.
    testing::AddField(fields, "ID", bftSignedInt32);
    testing::AddField(fields, "N", bftSignedInt32);
    testing::AddField(fields, "KEY", bftVarchar, 20);
    testing::AddField(fields, "PAD", bftBytes, kPadSize);
    if (withBlobs) {
      testing::AddField(fields, "DATA", bftBlob);
      testing::AddField(fields, "ZDATA", bftBlob).SetBLOBCompressionAlgorithm(acaZLIB);
    }
  }

  // Creates a table through a new cursor; with limitMemory the budgets are read under
  // kSmallBudgetLimit. The cursor has the table open.
  TOrvTemporaryTableData* Create(const std::string& name, bool withBlobs = false,
                                 bool limitMemory = false, bool disableTempFiles = false) {
    TTempCursor& cursor = NewCursor(name, disableTempFiles);
    // The database has the new table in its list from here on and frees it at the end, so a plain
    // pointer is enough, even if CreateTable fails.
    auto* table = static_cast<TOrvTemporaryTableData*>(Database.CreateTableData(cursor));
    TOrvFieldDefs fields;
    Fields(fields, withBlobs);
    TOrvIndexDefs indexes;
    TOrvConstraintDefs constraints;
    {
      // The limit needs to hold only during CreateTable, which reads the budgets once; the
      // managers keep them after the block ends and normal memory limits are back.
      std::unique_ptr<testing::TScopedMemoryLimit> limit;
      if (limitMemory) limit = std::make_unique<testing::TScopedMemoryLimit>(kSmallBudgetLimit);
      table->CreateTable(cursor, fields, indexes, constraints);
    }
    // Comes after CreateTable because Open takes the field layout and the record size from the
    // created table.
    cursor.Open(*table);
    return table;
  }
  TTempCursor& NewCursor(const std::string& name, bool disableTempFiles = false) {
    // Each cursor is a heap object of its own, so references to it stay valid when the vector
    // grows as more cursors are added.
    return *Cursors.emplace_back(std::make_unique<TTempCursor>(name, Session, disableTempFiles));
  }
  // Cursors are numbered in the order they were made, by Create and NewCursor alike: the cursor of
  // a test's second Create is number 1.
  TTempCursor& CursorOf(size_t n) { return *Cursors[n]; }
  // Adds an index on one field; answers its object id.
  int32_t AddIndex(TOrvTableData& table, TTempCursor& cursor, const std::string& name,
                   const std::string& field) {
    TOrvIndexDef def;
    def.SetName(name);
    def.AssignByNames({field}, {""}, {""});
    table.AddIndex(def, cursor);
    // The id is read from def after the call, since it is the table that numbers the index.
    return def.GetObjectID();
  }
  // Record n of the model: ID n, N and KEY two permutations of n, PAD a pattern of n.
  static void FillRecord(TTempCursor& cursor, int32_t n, int32_t count) {
    // Zeroing first makes equal n and count give equal bytes, and it also ends KEY, which is
    // copied below without a terminating zero.
    std::memset(cursor.GetCurrentRecordBuffer(), 0, cursor.GetRecordBufferSize());
    for (const char* name : {"ID", "N", "KEY", "PAD"}) {
      SetNullFlag(false, cursor.FieldNo(name), cursor.GetCurrentRecordBuffer());
    }
    // BLOB fields begin as NULL, so a record inserted without writing them refers to no entry in
    // the BLOB store.
    for (int32_t f = 4; f < cursor.GetFieldDefs().GetCount(); ++f) {
      SetNullFlag(true, f, cursor.GetCurrentRecordBuffer());
    }
    // 7919 and 3571 are primes that divide no count used here, so as n runs from 0 to count - 1
    // each value appears once. With count 10000, n = 2 gives 15838 % 10000 = 5838. The 64-bit
    // product avoids overflow, which 32 bits would meet from n = 271182 on.
    const int32_t nValue = static_cast<int32_t>((int64_t{n} * 7919) % count);
    // Adding 100000 keeps the number at six digits for counts up to 900000, so text order equals
    // numeric order. With count 10000, n = 2 gives 7142 and the key "K107142".
    const std::string key = "K" + std::to_string(100000 + (int64_t{n} * 3571) % count);
    std::memcpy(cursor.Field("ID"), &n, 4);
    std::memcpy(cursor.Field("N"), &nValue, 4);
    std::memcpy(cursor.Field("KEY"), key.data(), key.size());
    uint8_t* pad = cursor.Field("PAD");
    // Neighbouring records differ in every byte of PAD, so a record read from the wrong place
    // shows up. Values wrap at 256: n = 20, i = 0 gives 260, stored as 4.
    for (int32_t i = 0; i < kPadSize; ++i) pad[i] = static_cast<uint8_t>(n * 13 + i);
  }
  static int32_t IntOf(TTempCursor& cursor, const std::string& field) {
    int32_t value;
    // Copied rather than read through a cast pointer, as the field's offset in the buffer need not
    // be aligned for an integer.
    std::memcpy(&value, cursor.Field(field), 4);
    return value;
  }
  static std::string KeyOf(TTempCursor& cursor) {
    return reinterpret_cast<const char*>(cursor.Field("KEY"));
  }
  // Reads every record in the cursor's order (forward or backward); answers the records read.
  static std::vector<TBytes> ReadAll(TOrvTableData& table, TTempCursor& cursor, int32_t indexID,
                                     bool forward = true) {
    // Index -1 means physical order. The two position flags put the cursor before the first or
    // after the last record, so the first grmNext or grmPrior already delivers a record.
    cursor.SetIndexID(indexID);
    cursor.FirstPosition = forward;
    cursor.LastPosition = !forward;
    std::vector<TBytes> records;
    // Any result but grrOK ends the loop, so callers compare the number or content of the records
    // to notice a read that stopped early. The cursor's record buffer is overwritten on the way;
    // refill it before the next insert.
    while (table.GetRecordBuffer(cursor, forward ? grmNext : grmPrior) == grrOK) {
      records.push_back(cursor.Record());
    }
    return records;
  }
  int32_t OpenTempFiles() { return testing::OpenTempFileCount(Folder.Path()); }

  // Members are destroyed from the last to the first: the cursors, then the database with its
  // remaining tables, then the session, and the folder for temporary files last, when no table can
  // still have a file in it.
  testing::TScratchFolder Folder;
  testing::TTmpDirOverride TmpDir{Folder.Path()};
  testing::TTestSession Session;
  TOrvTemporaryDatabaseData Database;
  std::vector<std::unique_ptr<TTempCursor>> Cursors;
};

TEST_F(TempTableTest, TenThousandRecordsBeyondSmallBudgetsReadBackInPhysicalAndIndexOrder) {
  TOrvTemporaryTableData* table = Create("T", false, /*limitMemory=*/true);
  TTempCursor& cursor = CursorOf(0);
  auto& records = static_cast<TOrvTemporaryRecordManager&>(*table->GetRecordManager());
  // Both budgets are a tenth of 130000: 13000 bytes hold two records of a little over 5000 bytes
  // and three pages of 4096 (12288 bytes). The spilling checked below depends on these counts.
  ASSERT_EQ(records.GetMaxCachedRecordCount(), 2);
  ASSERT_EQ(table->GetTempPageManager()->GetMaxMemoryPageCount(), 3);
  // The indexes are made while the table is empty, so all their entries come from InsertRecord
  // keeping them up to date.
  const int32_t byN = AddIndex(*table, cursor, "BY_N", "N");
  const int32_t byKey = AddIndex(*table, cursor, "BY_KEY", "KEY");

  constexpr int32_t kCount = 10000;
  std::vector<TBytes> model;
  for (int32_t n = 0; n < kCount; ++n) {
    FillRecord(cursor, n, kCount);
    // The expected image is taken before the insert, so it does not depend on anything the table
    // does to the buffer.
    model.push_back(cursor.Record());
    ASSERT_TRUE(table->InsertRecord(cursor));
    ASSERT_EQ(TempRecordNumber(cursor.CurrentRecordID), n);
  }
  EXPECT_GT(table->GetTempPageManager()->GetAllocatedPageCount(), 3) << "index pages spilled";
  // One file for the records and one for the index pages.
  EXPECT_EQ(OpenTempFiles(), 2);

  // The last record still waits in the page buffer and reads back at once.
  ASSERT_GT(records.GetTempPageRecordCount(), 0);
  cursor.SetIndexID(-1);
  // Record numbers start at 1 and ids at 0, so number 10000 is the record with id 9999, the last
  // one inserted.
  table->InternalSetRecNo(cursor, kCount);
  // Clearing the buffer proves that the bytes compared below came from the table and were not left
  // over from FillRecord.
  std::memset(cursor.GetCurrentRecordBuffer(), 0, cursor.GetRecordBufferSize());
  ASSERT_EQ(table->GetRecordBuffer(cursor, grmCurrent), grrOK);
  EXPECT_EQ(cursor.Record(), model.back());

  EXPECT_EQ(ReadAll(*table, cursor, -1), model);
  std::vector<TBytes> backward = ReadAll(*table, cursor, -1, /*forward=*/false);
  std::reverse(backward.begin(), backward.end());
  EXPECT_EQ(backward, model);

  // Index order: the records of the model sorted by the key, each byte for byte.
  for (const auto& index : {std::pair{byN, "N"}, std::pair{byKey, "KEY"}}) {
    // Plain variables instead of a structured binding, because the lambda below captures field and
    // C++17 does not let a lambda capture structured bindings.
    const auto indexID = index.first;
    const char* const field = index.second;
    std::vector<TBytes> expected = model;
    const int32_t offset = cursor.GetFieldDefs().GetDef(cursor.FieldNo(field))->GetMemoryOffset();
    // N and KEY hold no duplicates here, so the sorted order is unique and an unstable sort is
    // enough. Comparing whole records then checks both the index order and that each entry leads
    // to the right record.
    std::sort(expected.begin(), expected.end(), [&](const TBytes& a, const TBytes& b) {
      if (std::string(field) == "N") {
        int32_t x, y;
        std::memcpy(&x, a.data() + offset, 4);
        std::memcpy(&y, b.data() + offset, 4);
        return x < y;
      }
      return std::strcmp(reinterpret_cast<const char*>(a.data() + offset),
                         reinterpret_cast<const char*>(b.data() + offset)) < 0;
    });
    EXPECT_EQ(ReadAll(*table, cursor, indexID), expected) << field;
  }
  EXPECT_EQ(table->GetRecordCount(cursor), kCount);
}

TEST_F(TempTableTest, TemporaryFilesExistOnlyWhileTheBudgetIsExceeded) {
  TOrvTemporaryTableData* table = Create("T", false, /*limitMemory=*/true);
  TTempCursor& cursor = CursorOf(0);
  AddIndex(*table, cursor, "BY_N", "N");
  // Each call counts n from 0 again, so N values repeat between calls and the index has to take
  // duplicates. The ASSERT leaves only the lambda, not the test around it.
  auto insert = [&](int32_t count) {
    for (int32_t n = 0; n < count; ++n) {
      FillRecord(cursor, n, count);
      ASSERT_TRUE(table->InsertRecord(cursor));
    }
  };
  insert(2);
  EXPECT_EQ(OpenTempFiles(), 0) << "two records and one index page fit the budgets";
  insert(1);
  EXPECT_EQ(OpenTempFiles(), 1) << "the third record needs the record file";
  // 2000 more records need far more than the three index pages held in memory, which brings the
  // second file.
  insert(2000);
  EXPECT_EQ(OpenTempFiles(), 2) << "the index pages spilled too";
  // Emptying drops both files but keeps the index and the small budgets, so the inserts that
  // follow make two files again.
  table->EmptyTable(&cursor);
  EXPECT_EQ(OpenTempFiles(), 0);
  EXPECT_EQ(table->GetRecordCount(cursor), 0);
  insert(2000);
  EXPECT_EQ(OpenTempFiles(), 2);
  EXPECT_EQ(ReadAll(*table, cursor, -1).size(), 2000u);
  // DeleteTable refuses with 20017 while a cursor has the table open. After it returns, the table
  // object is gone and only the database's list may be looked at.
  table->CloseTable(cursor);
  table->DeleteTable(&cursor, false);
  EXPECT_EQ(Database.GetTableDataList().size(), 0u);
  EXPECT_EQ(OpenTempFiles(), 0);
}

// The same small budgets as in the spilling tests, but here the record and page managers must keep
// everything in memory. The second table does the same for the BLOB store.
TEST_F(TempTableTest, WithTemporaryFilesDisabledNoFileIsEverMade) {
  // Records and index pages far beyond small budgets.
  TOrvTemporaryTableData* table = Create("T", false, /*limitMemory=*/true,
                                         /*disableTempFiles=*/true);
  TTempCursor& cursor = CursorOf(0);
  AddIndex(*table, cursor, "BY_KEY", "KEY");
  EXPECT_TRUE(table->GetDisableTempFiles());
  for (int32_t n = 0; n < 2000; ++n) {
    FillRecord(cursor, n, 2000);
    ASSERT_TRUE(table->InsertRecord(cursor));
  }
  EXPECT_GT(table->GetTempPageManager()->GetAllocatedPageCount(), 3);
  EXPECT_EQ(ReadAll(*table, cursor, -1).size(), 2000u);
  // BLOB values far beyond the store's megabyte.
  TOrvTemporaryTableData* blobs = Create("B", /*withBlobs=*/true, false, /*disableTempFiles=*/true);
  TTempCursor& blobCursor = CursorOf(1);
  const TBytes blob(300000, 0x5A);
  for (int32_t n = 0; n < 20; ++n) {
    FillRecord(blobCursor, n, 20);
    auto stream =
        blobs->InternalCreateBlobStream(blobCursor, true, blobCursor.FieldNo("DATA"), bomWrite);
    stream->WriteBuffer(blob.data(), static_cast<int32_t>(blob.size()));
    // WriteBLOBFieldToRecordBuffer stores a stream only when it is marked as modified; an unmarked
    // one leaves the field as it was.
    stream->SetModified(true);
    // Must come before InsertRecord: it puts the entry's position into the record buffer, and an
    // inserted record cannot be changed afterwards.
    blobs->WriteBLOBFieldToRecordBuffer(blobCursor, blobCursor.FieldNo("DATA"), *stream);
    ASSERT_TRUE(blobs->InsertRecord(blobCursor));
  }
  EXPECT_NE(dynamic_cast<TOrvMemoryStream*>(&blobs->GetBLOBStore()->GetStream()), nullptr);
  // Twenty values of 300000 bytes are 6000000 bytes, and the headers stored with the entries take
  // the size above that.
  EXPECT_GT(blobs->GetBLOBStore()->GetStream().GetSize(), 6000000);
  EXPECT_EQ(OpenTempFiles(), 0);
}

TEST_F(TempTableTest, ObjectIdsCountFromOneAndRecordsAreNeverChangedOneByOne) {
  // A database of its own, so that the ids start at 1 whatever the fixture's database has handed
  // out.
  TOrvTemporaryDatabaseData fresh;
  EXPECT_EQ(fresh.GetDatabaseName(), "TEMP");
  EXPECT_EQ(fresh.GetNewObjectId(), 1);
  EXPECT_EQ(fresh.GetNewObjectId(), 2);
  EXPECT_EQ(fresh.GetNewObjectId(), 3);

  TOrvTemporaryTableData* table = Create("T");
  TTempCursor& cursor = CursorOf(0);
  for (int32_t n = 0; n < 3; ++n) {
    FillRecord(cursor, n, 3);
    ASSERT_TRUE(table->InsertRecord(cursor));
  }
  // The cursor is put on an existing record, so the false results come from the refusal and not
  // from a missing record. The unchanged table state shows that other cursors' views stay valid
  // too.
  cursor.CurrentRecordID = TempRecordID(1);
  const int32_t state = table->GetRecordManager()->GetTableState();
  EXPECT_FALSE(table->UpdateRecord(cursor));
  EXPECT_FALSE(table->DeleteRecord(cursor));
  EXPECT_EQ(table->GetRecordCount(cursor), 3);
  EXPECT_EQ(table->GetRecordManager()->GetTableState(), state);

  // Record numbers are positions in insertion order; 1 and below is the first.
  for (const auto& [recNo, expected] :
       std::initializer_list<std::pair<int64_t, int64_t>>{{-5, 1}, {0, 1}, {1, 1}, {3, 3}}) {
    table->InternalSetRecNo(cursor, recNo);
    EXPECT_EQ(table->InternalGetRecNo(cursor), expected);
  }
  // Back from a number beyond the count: the last record.
  table->InternalSetRecNo(cursor, 50);
  cursor.SetIndexID(-1);
  ASSERT_EQ(table->GetRecordBuffer(cursor, grmPrior), grrOK);
  EXPECT_EQ(IntOf(cursor, "ID"), 2);
  EXPECT_EQ(table->GetBitmapRecNoByRecordID(cursor.CurrentRecordID), 2);
  EXPECT_EQ(table->GetRecordIDByBitmapRecNo(2), cursor.CurrentRecordID);
  EXPECT_EQ(table->GetRecordBitmapSize(0), 3);
}

TEST_F(TempTableTest, InsertingAndEmptyingMakeOtherCursorsViewsOutdated) {
  TOrvTemporaryTableData* table = Create("T");
  TTempCursor& cursor = CursorOf(0);
  TOrvRecordBitmap bitmap(table);
  // The bitmap remembers the state it was built under and counts as outdated once the record
  // manager's state differs. The test therefore takes the current state again after each change,
  // to see the next change alone.
  bitmap.SetTableState(table->GetRecordManager()->GetTableState());
  EXPECT_FALSE(bitmap.GetOutdated());
  FillRecord(cursor, 0, 1);
  ASSERT_TRUE(table->InsertRecord(cursor));
  EXPECT_TRUE(bitmap.GetOutdated());
  bitmap.SetTableState(table->GetRecordManager()->GetTableState());
  table->EmptyTable(&cursor);
  EXPECT_TRUE(bitmap.GetOutdated());
  bitmap.SetTableState(table->GetRecordManager()->GetTableState());
  table->EmptyTable(&cursor);
  EXPECT_TRUE(bitmap.GetOutdated()) << "emptying an empty table moves the state on too";
}

TEST_F(TempTableTest, AnActiveRecordBitmapShowsTheNewRecordsItsViewAccepts) {
  TOrvTemporaryTableData* table = Create("T");
  TTempCursor& cursor = CursorOf(0);
  for (int32_t n = 0; n < 10; ++n) {
    FillRecord(cursor, n, 10);
    ASSERT_TRUE(table->InsertRecord(cursor));
  }
  // A record filter without a data set: even IDs only.
  static int32_t idOffset;
  idOffset = cursor.GetFieldDefs().GetDef(cursor.FieldNo("ID"))->GetMemoryOffset();
  cursor.FilterRecord = [](const void* record, void*) {
    int32_t id;
    std::memcpy(&id, static_cast<const uint8_t*>(record) + idOffset, 4);
    return id % 2 == 0;
  };
  TOrvRecordBitmap bitmap(table);
  cursor.SetRecordBitmap(&bitmap);
  // Counting runs the filter over IDs 0 to 9 and finds 0, 2, 4, 6 and 8. The bitmap has to be
  // active before the next inserts, because InsertRecord keeps only an active one up to date.
  ASSERT_EQ(table->GetRecordCount(cursor), 5);
  ASSERT_TRUE(bitmap.GetActive());
  // ID 10 passes the filter and raises the count to 6; ID 11, inserted next, does not pass and
  // leaves it there.
  FillRecord(cursor, 10, 20);
  ASSERT_TRUE(table->InsertRecord(cursor));
  const TOrvPageItemID accepted = cursor.CurrentRecordID;
  FillRecord(cursor, 11, 20);
  ASSERT_TRUE(table->InsertRecord(cursor));
  EXPECT_TRUE(bitmap.IsRecordVisible(accepted));
  EXPECT_FALSE(bitmap.IsRecordVisible(cursor.CurrentRecordID));
  EXPECT_EQ(bitmap.GetRecordCount(), 6);
  EXPECT_EQ(table->GetRecordCount(cursor), 6);
  // The bitmap is local to the test while the cursor lives on in the fixture, so it is detached
  // before it goes out of scope.
  cursor.SetRecordBitmap(nullptr);
}

TEST_F(TempTableTest, ATableWhoseCreationFailedOrNeverRanIsDestroyedCleanly) {
  TTempCursor& never = NewCursor("NEVER");
  TOrvTableData* neverCreated = Database.CreateTableData(never);
  // The table is in the database's list but has no managers yet. Each operation that needs one
  // reports its own error number, while EmptyTable below simply has nothing to do.
  EXPECT_EQ(NativeErrorOf([&] { neverCreated->InsertRecord(never); }), 10134);
  EXPECT_EQ(NativeErrorOf([&] { neverCreated->InternalGetRecordCount(never); }), 10133);
  EXPECT_EQ(NativeErrorOf([&] { neverCreated->InternalSetRecNo(never, 1); }), 10136);
  EXPECT_EQ(NativeErrorOf([&] { neverCreated->InternalGetRecNo(never); }), 10137);
  neverCreated->EmptyTable(&never);

  TTempCursor& noFields = NewCursor("NO_FIELDS");
  TOrvTableData* empty = Database.CreateTableData(noFields);
  TOrvFieldDefs none;
  TOrvIndexDefs indexes;
  TOrvConstraintDefs constraints;
  EXPECT_EQ(NativeErrorOf([&] { empty->CreateTable(noFields, none, indexes, constraints); }),
            10132);

  // The second index names no field: its tree is never built.
  TTempCursor& badIndex = NewCursor("BAD_INDEX");
  TOrvTableData* half = Database.CreateTableData(badIndex);
  TOrvFieldDefs fields;
  Fields(fields, false);
  indexes.AddCreated()->AssignByNames({"N"}, {""}, {""});
  indexes.GetIndexDef(0)->SetName("BY_N");
  indexes.AddCreated()->AssignByNames({"MISSING"}, {""}, {""});
  indexes.GetIndexDef(1)->SetName("BY_MISSING");
  EXPECT_THROW(half->CreateTable(badIndex, fields, indexes, constraints), Exception);

  // Failed creations stay in the list until they are deleted. No cursor has opened any of the
  // three, so DeleteTable passes its check for open cursors and each table removes itself.
  ASSERT_EQ(Database.GetTableDataList().size(), 3u);
  neverCreated->DeleteTable(nullptr, false);
  empty->DeleteTable(nullptr, false);
  half->DeleteTable(nullptr, false);
  EXPECT_EQ(Database.GetTableDataList().size(), 0u);
}

TEST_F(TempTableTest, DestroyingATableDiscardsEverySessionsPendingPages) {
  TOrvTemporaryTableData* table = Create("T", false, /*limitMemory=*/true);
  TTempCursor& cursor = CursorOf(0);
  AddIndex(*table, cursor, "BY_N", "N");
  // Inside a transaction the index pages changed by the inserts are not applied, so they stay
  // pending for session 0.
  Session.StartTransaction();
  for (int32_t n = 0; n < 300; ++n) {
    FillRecord(cursor, n, 300);
    ASSERT_TRUE(table->InsertRecord(cursor));
  }
  testing::TTestSession other(1);
  // Added by hand because NewCursor would give the cursor the fixture's session, and this one must
  // belong to session 1.
  TTempCursor& second = *Cursors.emplace_back(std::make_unique<TTempCursor>("T", other, false));
  second.Open(*table);
  other.StartTransaction();
  // Building the index over the 300 records leaves pending pages under the second session as well,
  // so the deletion has two sessions to discard.
  AddIndex(*table, second, "BY_KEY", "KEY");
  for (int32_t sessionID : {0, 1}) {
    ASSERT_NE(table->GetPageManager()->FindSessionInfo(sessionID), nullptr);
    EXPECT_GT(table->GetPageManager()->FindSessionInfo(sessionID)->DirtyPages.GetItemCount(), 0);
  }
  table->CloseTable(cursor);
  table->CloseTable(second);
  table->DeleteTable(nullptr, false);
  EXPECT_EQ(Database.GetTableDataList().size(), 0u);
  EXPECT_EQ(OpenTempFiles(), 0);
}

class TempTableFaultTest : public TempTableTest {
protected:
  ~TempTableFaultTest() override {
    // Both loops run over copies, since DeleteTable takes the table out of the database's list and
    // CloseTable changes the cursor list. The tables go here, while the replaced file system is
    // still installed; the base destructor, which runs later, then finds none.
    for (TOrvTableData* table : std::vector<TOrvTableData*>(Database.GetTableDataList())) {
      for (TOrvCursor* cursor : std::vector<TOrvCursor*>(table->GetCursorList())) {
        table->CloseTable(*cursor);
      }
      table->DeleteTable(nullptr, false);
    }
  }

  // Declared before Installed, so the override is taken back before the object it refers to is
  // destroyed.
  testing::TFaultFileSystem Faults;
  testing::TFileSystemOverride Installed{Faults};
};

TEST_F(TempTableFaultTest, ARecordTheRecordManagerRefusesIsNotIndexed) {
  TOrvTemporaryTableData* table = Create("T", false, /*limitMemory=*/true);
  TTempCursor& cursor = CursorOf(0);
  const int32_t byN = AddIndex(*table, cursor, "BY_N", "N");
  for (int32_t n = 0; n < 2; ++n) {
    FillRecord(cursor, n, 10);
    ASSERT_TRUE(table->InsertRecord(cursor));
  }
  Faults.FailOnly(testing::TFileOp::Create, 1);  // the record file cannot be made
  FillRecord(cursor, 2, 10);
  // Known values for the id and the position flag, to show that a refused insert leaves both
  // alone; a successful one would set the id to 2 and clear the flag.
  cursor.CurrentRecordID = TempRecordID(1);
  cursor.FirstPosition = true;
  EXPECT_FALSE(table->InsertRecord(cursor));
  EXPECT_EQ(cursor.CurrentRecordID, TempRecordID(1));
  EXPECT_TRUE(cursor.FirstPosition);
  EXPECT_EQ(table->GetRecordCount(cursor), 2);
  EXPECT_EQ(ReadAll(*table, cursor, byN).size(), 2u);
  // ReadAll has overwritten the record buffer, so the record is filled again. Only the first file
  // creation was set to fail, so this second try succeeds.
  FillRecord(cursor, 2, 10);
  EXPECT_TRUE(table->InsertRecord(cursor));
  EXPECT_EQ(ReadAll(*table, cursor, byN).size(), 3u);
}

TEST_F(TempTableFaultTest, AnInsertTheIndexesCannotTakeLeavesNoRecordBehind) {
  TOrvTemporaryTableData* table = Create("T", false, /*limitMemory=*/true);
  TTempCursor& cursor = CursorOf(0);
  const int32_t byN = AddIndex(*table, cursor, "BY_N", "N");
  for (int32_t n = 0; n < 1000; ++n) {
    FillRecord(cursor, n, 2000);
    ASSERT_TRUE(table->InsertRecord(cursor));
  }
  // More pages than the three kept in memory means that some are in the file, so the next insert
  // into the index has to read from it.
  ASSERT_GT(table->GetTempPageManager()->GetAllocatedPageCount(), 3);
  const TOrvPageItemID before = cursor.CurrentRecordID;
  Faults.FailReadsFrom(1);  // index pages of the file cannot be read
  FillRecord(cursor, 1000, 2000);
  // The record itself is appended first and the index fails afterwards, so the insert must take
  // the record back before the error goes on. The old id, the count and the index size below show
  // that it did.
  EXPECT_THROW(table->InsertRecord(cursor), EReadError);
  EXPECT_EQ(cursor.CurrentRecordID, before);
  Faults.FailReadsFrom(0);
  EXPECT_EQ(table->GetRecordCount(cursor), 1000);
  EXPECT_EQ(ReadAll(*table, cursor, byN).size(), 1000u);
  for (int32_t n = 1000; n < 1010; ++n) {
    FillRecord(cursor, n, 2000);
    ASSERT_TRUE(table->InsertRecord(cursor));
  }
  // Ten more records on top of 1000 end at number 1009, so the failed insert left no gap: its
  // number 1000 went to the next record.
  EXPECT_EQ(TempRecordNumber(cursor.CurrentRecordID), 1009);
  const std::vector<TBytes> physical = ReadAll(*table, cursor, -1);
  ASSERT_EQ(physical.size(), 1010u);
  EXPECT_EQ(ReadAll(*table, cursor, byN).size(), 1010u);
  // Fills the buffer anew as the expected image, because the ReadAll calls have replaced its
  // content.
  FillRecord(cursor, 1000, 2000);
  EXPECT_EQ(physical[1000], cursor.Record());
}

// --- BLOBs ---

class TempTableBlobTest : public TempTableTest {
protected:
  // Table is declared before Cursor and so is initialised first; CursorOf(0) exists only once
  // Create has made the cursor.
  TempTableBlobTest() : Table(Create("B", /*withBlobs=*/true)), Cursor(CursorOf(0)) {}

  // Writes data into a field of the cursor's current record.
  void WriteBlob(TOrvTemporaryTableData& table, TTempCursor& cursor, const std::string& field,
                 const TBytes& data) {
    auto stream = table.InternalCreateBlobStream(cursor, true, cursor.FieldNo(field), bomWrite);
    if (!data.empty()) stream->WriteBuffer(data.data(), static_cast<int32_t>(data.size()));
    // Set for empty data too: a modified empty stream turns the field into NULL, whereas an
    // unmodified one would leave the old value in place.
    stream->SetModified(true);
    table.WriteBLOBFieldToRecordBuffer(cursor, cursor.FieldNo(field), *stream);
  }
  TBytes ReadBlob(TOrvTemporaryTableData& table, TTempCursor& cursor, const std::string& field) {
    auto stream = table.InternalCreateBlobStream(cursor, false, cursor.FieldNo(field), bomRead);
    TBytes data(static_cast<size_t>(stream->GetSize()));
    if (!data.empty()) stream->ReadBuffer(data.data(), static_cast<int32_t>(data.size()));
    return data;
  }
  // Stands the cursor on record recNo (1-based).
  void Read(TOrvTemporaryTableData& table, TTempCursor& cursor, int64_t recNo) {
    // Setting the number only moves the cursor; grmCurrent then loads the record into its buffer,
    // from which ReadBlob takes the entry's position.
    cursor.SetIndexID(-1);
    table.InternalSetRecNo(cursor, recNo);
    ASSERT_EQ(table.GetRecordBuffer(cursor, grmCurrent), grrOK);
  }
  int64_t StoreSize(TOrvTemporaryTableData& table) {
    // Fetches the store on each call, since EmptyTable replaces it with a new one.
    return table.GetBLOBStore()->GetStream().GetSize();
  }
  static TBytes Text(size_t size, uint8_t seed) {
    TBytes bytes(size);
    // Runs of seven equal letters, so zlib has something to compress, and the seed shifts the
    // first letter: Text(10, 1) is seven times "b" and three times "c".
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>('a' + (seed + i / 7) % 26);
    return bytes;
  }

  TOrvTemporaryTableData* Table;
  TTempCursor& Cursor;
};

TEST_F(TempTableBlobTest, AFieldWrittenTwicePointsAtTheSecondEntryAndAnEmptyValueIsNull) {
  FillRecord(Cursor, 0, 2);
  WriteBlob(*Table, Cursor, "DATA", Text(5000, 1));
  const int64_t afterFirst = StoreSize(*Table);
  WriteBlob(*Table, Cursor, "DATA", Text(7000, 2));
  // Entries are only appended: the second value adds a 20-byte header and its 7000 bytes, and the
  // first entry stays although no field points at it any more. The sum is exact because DATA is
  // not compressed.
  EXPECT_EQ(StoreSize(*Table), afterFirst + 20 + 7000) << "both entries stay in the store";
  WriteBlob(*Table, Cursor, "ZDATA", Text(200000, 3));
  ASSERT_TRUE(Table->InsertRecord(Cursor));

  FillRecord(Cursor, 1, 2);
  WriteBlob(*Table, Cursor, "DATA", Text(10, 4));
  const int64_t before = StoreSize(*Table);
  // The field already holds a 10-byte value, so this shows an existing position being replaced by
  // NULL.
  WriteBlob(*Table, Cursor, "DATA", {});
  EXPECT_EQ(StoreSize(*Table), before) << "an empty value adds no entry";
  EXPECT_TRUE(GetNullFlag(Cursor.FieldNo("DATA"), Cursor.GetCurrentRecordBuffer()));
  // A stream that was not written leaves the field alone.
  auto unchanged = Table->InternalCreateBlobStream(Cursor, true, Cursor.FieldNo("ZDATA"), bomWrite);
  Table->WriteBLOBFieldToRecordBuffer(Cursor, Cursor.FieldNo("ZDATA"), *unchanged);
  EXPECT_TRUE(GetNullFlag(Cursor.FieldNo("ZDATA"), Cursor.GetCurrentRecordBuffer()));
  ASSERT_TRUE(Table->InsertRecord(Cursor));

  Read(*Table, Cursor, 1);
  EXPECT_EQ(ReadBlob(*Table, Cursor, "DATA"), Text(7000, 2));
  EXPECT_EQ(ReadBlob(*Table, Cursor, "ZDATA"), Text(200000, 3));
  Read(*Table, Cursor, 2);
  EXPECT_TRUE(GetNullFlag(Cursor.FieldNo("DATA"), Cursor.GetCurrentRecordBuffer()));
  EXPECT_EQ(ReadBlob(*Table, Cursor, "DATA"), TBytes());
}

TEST_F(TempTableBlobTest, DirectDataCopiedIntoAnotherTableKeepsItsCompressedBytes) {
  FillRecord(Cursor, 0, 1);
  WriteBlob(*Table, Cursor, "DATA", Text(3000, 5));
  WriteBlob(*Table, Cursor, "ZDATA", Text(300000, 6));
  ASSERT_TRUE(Table->InsertRecord(Cursor));
  Read(*Table, Cursor, 1);

  TOrvTemporaryTableData* copy = Create("COPY", /*withBlobs=*/true);
  TTempCursor& target = CursorOf(1);
  FillRecord(target, 0, 1);
  for (const char* field : {"DATA", "ZDATA"}) {
    const int32_t fieldNo = Cursor.FieldNo(field);
    TOrvPartialTemporaryBLOBDescriptor descriptor;
    void* data = nullptr;
    Table->GetDirectBlobData(Cursor, fieldNo, Cursor.GetCurrentRecordBuffer(), descriptor, data);
    ASSERT_NE(data, nullptr);
    EXPECT_GT(descriptor.CompressedSize, 0);
    // Kept as a copy because the block in data is freed before the comparison below.
    const TBytes original(static_cast<uint8_t*>(data),
                          static_cast<uint8_t*>(data) + descriptor.CompressedSize);
    copy->SetDirectBlobData(target, fieldNo, target.GetCurrentRecordBuffer(), descriptor, data);
    Table->FreeDirectBlobData(Cursor, fieldNo, nullptr, descriptor, data);
    EXPECT_EQ(data, nullptr);

    // Read back from the target's record buffer before the record is inserted: the position in the
    // field is enough to find the entry. The match also shows that the store no longer needs the
    // block freed above.
    TOrvPartialTemporaryBLOBDescriptor again;
    void* copied = nullptr;
    copy->GetDirectBlobData(target, fieldNo, target.GetCurrentRecordBuffer(), again, copied);
    EXPECT_EQ(again.NumBlocks, descriptor.NumBlocks);
    EXPECT_EQ(again.UncompressedSize, descriptor.UncompressedSize);
    EXPECT_EQ(TBytes(static_cast<uint8_t*>(copied),
                     static_cast<uint8_t*>(copied) + again.CompressedSize),
              original);
    copy->FreeDirectBlobData(target, fieldNo, nullptr, again, copied);
  }
  ASSERT_TRUE(copy->InsertRecord(target));
  Read(*copy, target, 1);
  EXPECT_EQ(ReadBlob(*copy, target, "DATA"), Text(3000, 5));
  EXPECT_EQ(ReadBlob(*copy, target, "ZDATA"), Text(300000, 6));

  // A NULL field hands out nothing; an empty value set directly is NULL.
  FillRecord(target, 1, 2);
  // Values that are plainly wrong for a NULL field, so the checks below show that the call clears
  // the descriptor and the pointer rather than leaving them untouched.
  TOrvPartialTemporaryBLOBDescriptor none{5, 5, 5};
  void* nothing = reinterpret_cast<void*>(1);
  copy->GetDirectBlobData(target, Cursor.FieldNo("DATA"), target.GetCurrentRecordBuffer(), none,
                          nothing);
  EXPECT_EQ(nothing, nullptr);
  EXPECT_EQ(none.CompressedSize, 0);
  EXPECT_EQ(none.UncompressedSize, 0);
  // The field is marked as not NULL first, so the flag checked at the end can only come from
  // SetDirectBlobData. The descriptor now asks for 0 bytes, which makes the value empty.
  SetNullFlag(false, Cursor.FieldNo("DATA"), target.GetCurrentRecordBuffer());
  copy->SetDirectBlobData(target, Cursor.FieldNo("DATA"), target.GetCurrentRecordBuffer(), none,
                          nothing);
  EXPECT_TRUE(GetNullFlag(Cursor.FieldNo("DATA"), target.GetCurrentRecordBuffer()));
}

TEST_F(TempTableBlobTest, BlobFieldsCanBeWrittenAfterEmptyingTheTable) {
  FillRecord(Cursor, 0, 1);
  WriteBlob(*Table, Cursor, "DATA", Text(4000, 7));
  ASSERT_TRUE(Table->InsertRecord(Cursor));
  Table->EmptyTable(&Cursor);
  EXPECT_EQ(StoreSize(*Table), 0);
  // The old buffer still holds a position in the store that was replaced, so the record is filled
  // anew before its BLOB fields are written.
  FillRecord(Cursor, 0, 1);
  WriteBlob(*Table, Cursor, "DATA", Text(900, 8));
  WriteBlob(*Table, Cursor, "ZDATA", Text(50000, 9));
  ASSERT_TRUE(Table->InsertRecord(Cursor));
  Read(*Table, Cursor, 1);
  EXPECT_EQ(ReadBlob(*Table, Cursor, "DATA"), Text(900, 8));
  EXPECT_EQ(ReadBlob(*Table, Cursor, "ZDATA"), Text(50000, 9));
}

TEST_F(TempTableBlobTest, DamagedPositionsAndForeignDataAreRefused) {
  FillRecord(Cursor, 0, 1);
  WriteBlob(*Table, Cursor, "DATA", Text(100, 1));
  // A position beyond the store, as a record buffer kept from before an EmptyTable would hold.
  const int32_t fieldNo = Cursor.FieldNo("DATA");
  // 1048576, far past the end of a store that holds a single 100-byte value. It overwrites the
  // field's first 8 bytes, where the entry's position is kept.
  const int64_t beyond = 1 << 20;
  std::memcpy(Cursor.Field("DATA"), &beyond, 8);
  EXPECT_EQ(NativeErrorOf([&] { ReadBlob(*Table, Cursor, "DATA"); }), 10142);
  TOrvPartialTemporaryBLOBDescriptor descriptor;
  void* data = nullptr;
  EXPECT_EQ(NativeErrorOf([&] {
              Table->GetDirectBlobData(Cursor, fieldNo, Cursor.GetCurrentRecordBuffer(),
                                       descriptor, data);
            }),
            10510);
  EXPECT_EQ(data, nullptr);
  // A descriptor asking for more bytes than the data holds.
  TOrvMemoryBlock block(10);
  void* small = block.Get();
  // Asks for 11 compressed bytes from a block of 10, one more than it holds, so nothing may be
  // copied out of it.
  TOrvPartialTemporaryBLOBDescriptor tooLarge{1, 10, 11};
  EXPECT_EQ(NativeErrorOf([&] {
              Table->SetDirectBlobData(Cursor, fieldNo, Cursor.GetCurrentRecordBuffer(), tooLarge,
                                       small);
            }),
            20383);
  // A stream this engine did not hand out.
  TOrvMemoryStream foreign;
  foreign.WriteBuffer("x", 1);
  // Marked as modified, since an unmodified stream would be passed over before its kind mattered.
  foreign.SetModified(true);
  EXPECT_EQ(NativeErrorOf([&] { Table->WriteBLOBFieldToRecordBuffer(Cursor, fieldNo, foreign); }),
            20380);
  // A table without BLOB fields has no store.
  TOrvTemporaryTableData* plain = Create("PLAIN");
  TTempCursor& plainCursor = CursorOf(1);
  EXPECT_EQ(plain->GetBLOBStore(), nullptr);
  EXPECT_EQ(NativeErrorOf([&] { plain->InternalCreateBlobStream(plainCursor, true, 0, bomWrite); }),
            10140);
  // The same foreign stream gives 10144 here and not 20380, so the missing store is reported
  // before the stream is examined. Likewise the oversized descriptor below gives 10506 and not
  // 20383.
  EXPECT_EQ(NativeErrorOf([&] { plain->WriteBLOBFieldToRecordBuffer(plainCursor, 0, foreign); }),
            10144);
  EXPECT_EQ(NativeErrorOf([&] {
              plain->SetDirectBlobData(plainCursor, 0, plainCursor.GetCurrentRecordBuffer(),
                                       tooLarge, small);
            }),
            10506);
}

}  // namespace
}  // namespace orv
