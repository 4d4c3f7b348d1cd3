// BLOB values of MEMORY tables: the stored record owns its values and cursor buffers borrow them,
// through writes, reads, replacements, cancels and deletes with two cursors on one record; the
// direct (compressed) form; the refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/foundations/OrvContainers.h"
#include "engine/foundations/OrvMemory.h"
#include "engine/foundations/OrvStreams.h"
#include "engine/storage/OrvMemoryDatabase.h"
#include "testing/PeopleTable.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using testing::Raised;
using testing::TTableCursor;

class MemoryBLOBs : public testing::PeopleTable {
protected:
  MemoryBLOBs() : FOther(&FSession, "People") { FOther.Open(*FTable); }

  // Several compressed blocks (the field's block size is 64).
  static std::string Text(char c) { return std::string(300, c) + "end"; }
  int32_t Values() const {
    return static_cast<TOrvMemoryTableData*>(FTable)->GetBLOBStore().GetCount();
  }
  void AddWithNote(int32_t id, const std::string& note) {
    FCursor.NewRecord();
    FCursor.SetInt("ID", id);
    FCursor.SetText("NAME", "N" + std::to_string(id));
    FCursor.WriteBlob("NOTE", note);
    ASSERT_TRUE(FCursor.Insert());
  }

  TTableCursor FOther;
};

TEST_F(MemoryBLOBs, TwoCursorsOnOneRecordWriteReadReplaceCancelAndDelete) {
  AddWithNote(1, Text('a'));
  EXPECT_EQ(Values(), 1);
  Find(FOther, 1);
  EXPECT_EQ(FOther.ReadBlob("NOTE"), Text('a'));

  // A replacement is the writer's until it is posted; the other cursor keeps reading the stored
  // value.
  Find(FCursor, 1);
  FCursor.Edit();
  FCursor.WriteBlob("NOTE", Text('b'));
  EXPECT_EQ(Values(), 2);
  EXPECT_EQ(FCursor.ReadBlob("NOTE"), Text('b'));
  EXPECT_EQ(FOther.ReadBlob("NOTE"), Text('a'));
  ASSERT_TRUE(FCursor.Post());
  EXPECT_EQ(Values(), 1);
  // The other cursor's buffer still names the old value, which is gone: reads re-read the record.
  EXPECT_EQ(FOther.ReadBlob("NOTE"), Text('b'));

  // A cancelled replacement goes; the stored value stays.
  FCursor.Edit();
  FCursor.WriteBlob("NOTE", Text('c'));
  FCursor.WriteBlob("NOTE", Text('d'));
  EXPECT_EQ(Values(), 2);
  FCursor.Cancel();
  EXPECT_EQ(Values(), 1);
  ASSERT_EQ(FCursor.Move(grmCurrent), grrOK);
  EXPECT_EQ(FCursor.ReadBlob("NOTE"), Text('b'));

  // Posting a buffer that names a value no longer stored is refused and changes nothing.
  FOther.Edit();
  FOther.SetText("NAME", "Other");
  EXPECT_EQ(Raised([&] { FOther.Post(); }).Message,
            "BLOB value of field 'NOTE' is no longer stored - Native error: 20361");
  ASSERT_EQ(FOther.Move(grmCurrent), grrOK);
  EXPECT_EQ(FOther.GetText("NAME"), "N1");

  // The other cursor deletes the record: its value goes with it.
  ASSERT_TRUE(FOther.Delete());
  EXPECT_EQ(Values(), 0);
}

TEST_F(MemoryBLOBs, EmptyAndUnmodifiedStreams) {
  AddWithNote(1, Text('a'));
  Find(FCursor, 1);
  FCursor.Edit();
  // A stream not marked modified changes nothing.
  std::unique_ptr<TOrvStream> untouched =
      FTable->InternalCreateBlobStream(FCursor, false, FCursor.FieldNo("NOTE"), bomWrite);
  untouched->WriteBuffer("x", 1);
  FTable->WriteBLOBFieldToRecordBuffer(FCursor, FCursor.FieldNo("NOTE"), *untouched);
  EXPECT_EQ(FCursor.ReadBlob("NOTE"), Text('a'));
  // An empty one stores NULL; the stored value goes at the post.
  FCursor.WriteBlob("NOTE", "");
  EXPECT_TRUE(FCursor.IsNull("NOTE"));
  EXPECT_EQ(FCursor.ReadBlob("NOTE"), "");
  EXPECT_EQ(Values(), 1);
  ASSERT_TRUE(FCursor.Post());
  EXPECT_EQ(Values(), 0);
  Find(FOther, 1);
  EXPECT_TRUE(FOther.IsNull("NOTE"));
}

TEST_F(MemoryBLOBs, EmptyingTheTableFreesEveryStoredValue) {
  for (int32_t id = 1; id <= 3; ++id) AddWithNote(id, Text('a' + id));
  // A value written into a buffer and not yet stored stays with its writer.
  FOther.NewRecord();
  FOther.WriteBlob("NOTE", Text('z'));
  EXPECT_EQ(Values(), 4);
  FTable->EmptyTable(nullptr);
  EXPECT_EQ(Values(), 1);
  EXPECT_EQ(FTable->GetRecordCount(FCursor), 0);
  FOther.Cancel();
  EXPECT_EQ(Values(), 0);
}

TEST_F(MemoryBLOBs, CreatingTheTableAgainFreesTheOldRecordsValues) {
  AddWithNote(1, Text('a'));
  AddWithNote(2, Text('b'));
  FOther.Close();
  FCursor.Close();
  TOrvFieldDefs fields;
  TOrvIndexDefs indexes;
  TOrvConstraintDefs constraints;
  testing::PeopleDefinitions(fields, indexes, constraints);
  FCursor.Create(FDatabase, fields, indexes, constraints);
  EXPECT_EQ(Values(), 0);
  EXPECT_EQ(FTable->GetRecordCount(FCursor), 0);
}

// A record buffer copied from another record names that record's value: storing it stores a copy,
// so that each record owns its own.
TEST_F(MemoryBLOBs, ACopiedRecordGetsItsOwnValue) {
  AddWithNote(1, Text('a'));
  Find(FCursor, 1);
  std::memcpy(FOther.GetCurrentRecordBuffer(), FCursor.GetCurrentRecordBuffer(),
              FOther.GetRecordBufferSize());
  FOther.SetInt("ID", 2);
  FOther.SetText("NAME", "Copy");
  ASSERT_TRUE(FOther.Insert());
  EXPECT_EQ(Values(), 2);
  ASSERT_TRUE(FCursor.Delete());
  EXPECT_EQ(Values(), 1);
  Find(FOther, 2);
  EXPECT_EQ(FOther.ReadBlob("NOTE"), Text('a'));
}

TEST_F(MemoryBLOBs, DirectDataCopiesTheCompressedForm) {
  AddWithNote(1, Text('a'));
  Find(FCursor, 1);
  const int32_t note = FCursor.FieldNo("NOTE");
  TOrvPartialTemporaryBLOBDescriptor descriptor;
  void* data = nullptr;
  FTable->GetDirectBlobData(FCursor, note, FCursor.GetCurrentRecordBuffer(), descriptor, data);
  EXPECT_GT(descriptor.NumBlocks, 1);
  EXPECT_EQ(descriptor.UncompressedSize, 303);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(MemoryManager().GetMemoryBufferSize(data), descriptor.CompressedSize);

  FOther.NewRecord();
  FOther.SetInt("ID", 2);
  FOther.SetText("NAME", "Two");
  FTable->SetDirectBlobData(FOther, note, FOther.GetCurrentRecordBuffer(), descriptor, data);
  FTable->FreeDirectBlobData(FCursor, note, nullptr, descriptor, data);
  EXPECT_EQ(data, nullptr);
  ASSERT_TRUE(FOther.Insert());
  EXPECT_EQ(FOther.ReadBlob("NOTE"), Text('a'));

  // A NULL field gives nothing; compressed size 0 stores NULL.
  FOther.SetNull("NOTE");
  FTable->GetDirectBlobData(FOther, note, FOther.GetCurrentRecordBuffer(), descriptor, data);
  EXPECT_EQ(descriptor.CompressedSize, 0);
  EXPECT_EQ(data, nullptr);
  Find(FCursor, 1);
  FCursor.Edit();
  FTable->SetDirectBlobData(FCursor, note, FCursor.GetCurrentRecordBuffer(), descriptor, data);
  EXPECT_TRUE(FCursor.IsNull("NOTE"));
}

TEST_F(MemoryBLOBs, Refusals) {
  const int32_t note = FCursor.FieldNo("NOTE");
  FCursor.NewRecord();
  // A non-NULL field without a handle.
  SetNullFlag(false, note, FCursor.GetCurrentRecordBuffer());
  EXPECT_EQ(Raised([&] { FTable->ClearBLOBFieldInRecordBuffer(FCursor.GetCurrentRecordBuffer(),
                                                              note); })
                .NativeError,
            10118);
  EXPECT_EQ(Raised([&] { FCursor.ReadBlob("NOTE"); }).NativeError, 10112);
  TOrvPartialTemporaryBLOBDescriptor descriptor;
  void* data = nullptr;
  EXPECT_EQ(Raised([&] {
              FTable->GetDirectBlobData(FCursor, note, FCursor.GetCurrentRecordBuffer(),
                                        descriptor, data);
            }).NativeError,
            10511);
  SetNullFlag(true, note, FCursor.GetCurrentRecordBuffer());
}

TEST(MemoryBLOBField, BlockSizeZeroIsRefused) {
  TOrvMemoryDatabaseData database;
  testing::TTestSession session;
  TTableCursor cursor(&session, "T");
  TOrvFieldDefs fields;
  TOrvIndexDefs indexes;
  TOrvConstraintDefs constraints;
  fields.AddCreated()->SetName("ID");
  fields.GetDef(0)->SetFieldDefDataType(bftSignedInt32, 0);
  fields.AddCreated()->SetName("DATA");
  fields.GetDef(1)->SetFieldDefDataType(bftBlob, 0);
  fields.GetDef(1)->SetBLOBBlockSize(0);
  TOrvTableData& table = cursor.Create(database, fields, indexes, constraints);
  EXPECT_EQ(Raised([&] { table.InternalCreateBlobStream(cursor, true, 1, bomWrite); }).Message,
            "Stream block size = 0 is not allowed - Native error: 10420");
}

}  // namespace
}  // namespace orv
