// CopyFieldValue from a table of a database file into a MEMORY table: values that go across as
// they are, values converted through a typed value, NULL, and stored BLOBs handed over still
// compressed only into a field of their own kind.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/storage/OrvLocalBLOBStream.h"
#include "engine/components/OrvLocalCursor.h"
#include "engine/components/OrvLocalSession.h"
#include "engine/storage/OrvConstraintDefs.h"
#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvIndexDefs.h"
#include "testing/MemoryTableCursor.h"
#include "testing/RaisedErrors.h"
#include "testing/ScopedEngineDatabases.h"
#include "testing/ScratchFolder.h"
#include "testing/StaffDatabase.h"
#include "testing/TableDefinitions.h"

namespace orv {
namespace {

using testing::Raised;
using testing::TMemoryTableCursor;

struct TColumn {
  const char* Name;
  TOrvAdvancedFieldType Type;
  int32_t Size;
  TOrvCompressionAlgorithm Compression;
};

void CreateTable(TMemoryTableCursor& table, const std::vector<TColumn>& columns) {
  TOrvFieldDefs fields;
  TOrvIndexDefs indexes;
  TOrvConstraintDefs constraints;
  for (const TColumn& column : columns) {
    TOrvFieldDef& field = testing::AddField(fields, column.Name, column.Type, column.Size);
    field.SetBLOBCompressionAlgorithm(column.Compression);
    field.SetBLOBCompressionMode(column.Compression == acaNone ? 0 : 6);
  }
  table->CreateTable(fields, indexes, constraints);
}

// What a BLOB field of the current record holds: its bytes and, for a stored value, how they
// are kept.
struct TBlobValue {
  std::string Bytes;
  TOrvBLOBDescriptor Descriptor;
  int64_t CompressedSize = 0;
};

TBlobValue ReadBlob(TMemoryTableCursor& table, int32_t fieldNo) {
  auto* stream = static_cast<TOrvLocalBLOBStream*>(
      table->InternalCreateBlobStream(false, false, fieldNo, bomRead, true));
  TBlobValue value;
  value.Bytes.resize(static_cast<size_t>(stream->GetSize()));
  if (!value.Bytes.empty()) stream->Read(value.Bytes.data(), static_cast<int32_t>(value.Bytes.size()));
  value.Descriptor = stream->GetTemporaryStream().GetBLOBDescriptor();
  value.CompressedSize = stream->GetTemporaryStream().GetCompressedSize();
  table->InternalCloseBLOB(fieldNo);
  return value;
}

class LocalCursorCopy : public ::testing::Test {
protected:
  LocalCursorCopy() {
    TOrvLocalSession creator;
    testing::PrepareStaffSession(creator, FFileName, "", false);
    creator.CreateDatabase();
    testing::PrepareStaffSession(FFileSession, FFileName, "", false);
    FFileSession.SetConnected(true);
    CreateTable(FSource, {{"I", aftInteger, 0, acaNone},
                          {"V", aftString, 20, acaNone},
                          {"B", aftBlob, 0, acaZLIB},
                          {"C", aftMemo, 0, acaNone},
                          {"N", aftInteger, 0, acaNone},
                          {"S", aftBlob, 0, acaNone}});
    FSource.Open();
    FSource.NewRecord();
    FSource.SetInt("I", 123);
    FSource.SetText("V", "456");
    FSource.WriteBlob(2, std::string(5000, 'z') + "end", true);
    FSource.WriteBlob(3, "Hello", true);
    FSource.WriteBlob(5, "abc", true);
    EXPECT_EQ(FSource.Insert(), 0);
    EXPECT_TRUE(FSource.Find("I", 123));

    FMemory.SetDatabaseName("MEMORY");
    FMemory.SetConnected(true);
    CreateTable(FDest, {{"I", aftInteger, 0, acaNone},
                        {"IV", aftString, 10, acaNone},
                        {"VI", aftInteger, 0, acaNone},
                        {"B", aftBlob, 0, acaZLIB},
                        {"W", aftWideMemo, 0, acaNone},
                        {"BV", aftString, 40, acaNone},
                        {"N", aftString, 5, acaNone},
                        {"BN", aftBlob, 0, acaNone}});
    FDest.Open();
    FDest.NewRecord();
  }
  ~LocalCursorCopy() override {
    FSource.Close();
    FDest.Close();
  }

  testing::TScopedEngineDatabases FDatabases;
  testing::TScratchFolder FFolder;
  std::string FFileName = FFolder.File("copy.orv");
  TOrvLocalSession FFileSession;
  TOrvLocalSession FMemory;
  TMemoryTableCursor FSource{FFileSession, "SOURCE"};
  TMemoryTableCursor FDest{FMemory, "DEST"};
};

TEST_F(LocalCursorCopy, EveryKindOfValueGoesAcross) {
  const struct {
    int32_t From, To;
  } copies[] = {{0, 0}, {0, 1}, {1, 2}, {2, 3}, {3, 4}, {5, 5}, {4, 6}, {2, 7}};
  FDest.SetText("N", "old");
  for (const auto& copy : copies) FSource->CopyFieldValue(copy.From, false, copy.To, FDest.Cursor());
  ASSERT_EQ(FDest.Insert(), 0);
  ASSERT_TRUE(FDest.Find("I", 123));

  EXPECT_EQ(FDest.GetText("IV"), "123") << "INTEGER to VARCHAR";
  EXPECT_EQ(FDest.GetInt("VI"), 456) << "VARCHAR to INTEGER";
  EXPECT_EQ(FDest.GetText("N"), std::nullopt) << "NULL";
  // The stored BLOB as it was compressed in the file, read back in memory.
  const TBlobValue source = ReadBlob(FSource, 2);
  const TBlobValue copied = ReadBlob(FDest, 3);
  EXPECT_EQ(copied.Bytes, std::string(5000, 'z') + "end");
  EXPECT_EQ(copied.Descriptor.CompressionAlgorithm, acaZLIB);
  EXPECT_EQ(copied.Descriptor.BlockSize, source.Descriptor.BlockSize);
  EXPECT_EQ(copied.Descriptor.NumBlocks, source.Descriptor.NumBlocks);
  EXPECT_EQ(copied.CompressedSize, source.CompressedSize);
  EXPECT_LT(copied.CompressedSize, 5003);
  // Into a BLOB field of other compression the value goes across read whole and written anew.
  const TBlobValue rewritten = ReadBlob(FDest, 7);
  EXPECT_EQ(rewritten.Bytes, copied.Bytes);
  EXPECT_EQ(rewritten.Descriptor.CompressionAlgorithm, acaNone);
  // A CLOB's ANSI text becomes UTF-16 text in a wide CLOB; a BLOB's bytes become text.
  const std::u16string wide = u"Hello";
  EXPECT_EQ(ReadBlob(FDest, 4).Bytes,
            std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2));
  EXPECT_EQ(FDest.GetText("BV"), "abc");

  // Back from the MEMORY table into the file's table.
  FSource.NewRecord();
  FDest->CopyFieldValue(2, false, 0, FSource.Cursor());
  ASSERT_EQ(FSource.Insert(), 0);
  EXPECT_EQ(FSource.Column("I"), (std::vector<int32_t>{123, 456}));
}

TEST_F(LocalCursorCopy, FieldNumbersPhysicalOrVisible) {
  // A projection shows V then I: visible 0 is V, physical 0 is I.
  FSource->ApplyProjection({"V", "I"}, {"", ""});
  FSource->CopyFieldValue(0, true, 0, FDest.Cursor());
  FSource->CopyFieldValue(0, false, 1, FDest.Cursor());
  EXPECT_EQ(FDest.GetInt("I"), 123);
  EXPECT_EQ(FDest.GetText("IV"), "456");
  EXPECT_EQ(Raised([&] { FSource->CopyFieldValue(2, false, 0, FDest.Cursor()); }).Message,
            "Invalid field number - FieldNo = 2, FieldCount = 2 - Native error: 10501");
  EXPECT_EQ(Raised([&] { FSource->CopyFieldValue(6, true, 0, FDest.Cursor()); }).Message,
            "Invalid field number - FieldNo = 6, FieldCount = 6 - Native error: 10501");
  EXPECT_EQ(Raised([&] { FSource->CopyFieldValue(4, true, 8, FDest.Cursor()); }).Message,
            "Invalid field number - FieldNo = 8, FieldCount = 8 - Native error: 10502");
}

}  // namespace
}  // namespace orv
