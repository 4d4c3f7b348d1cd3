// BLOB streams of the local cursor on a MEMORY table: writing, reading, replacing, cancelling and
// deleting BLOB values with two cursors on one record; the stream rules (one writer per field,
// read-only streams, field numbers); and a CLOB column read by an expression bound to the
// cursor. Every test also proves that no BLOB block is left behind (the leak guard).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/components/OrvLocalCursor.h"
#include "engine/foundations/OrvStreams.h"
#include "engine/foundations/OrvVariant.h"
#include "engine/sql/OrvExpressions.h"
#include "engine/storage/OrvConstraintDefs.h"
#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvIndexDefs.h"
#include "engine/storage/OrvLocalBLOBStream.h"
#include "testing/ExprTesting.h"
#include "testing/MemoryTableCursor.h"
#include "testing/RaisedErrors.h"
#include "testing/ScopedEngineDatabases.h"
#include "testing/TableDefinitions.h"

namespace orv {
namespace {

using testing::NativeErrorOf;
using testing::Raised;
using testing::TMemorySession;
using testing::TMemoryTableCursor;

constexpr int32_t Doc = 1;   // visible field numbers
constexpr int32_t Memo = 2;

class LocalCursorBlobs : public ::testing::Test {
protected:
  LocalCursorBlobs() {
    TOrvFieldDefs fields;
    TOrvIndexDefs indexes;
    TOrvConstraintDefs constraints;
    testing::AddField(fields, "ID", aftInteger);
    testing::AddField(fields, "DOC", aftBlob);
    testing::AddField(fields, "MEMO", aftMemo);
    FWriter->CreateTable(fields, indexes, constraints);
    FWriter.Open();
    FReader.Open();
  }
  ~LocalCursorBlobs() override {
    FWriter.Close();
    FReader.Close();
    FWriter->DeleteTable();
  }

  int32_t InsertDocument(int32_t id, const std::string& doc, const std::string& memo) {
    FWriter.NewRecord();
    FWriter.SetInt("ID", id);
    FWriter.WriteBlob(Doc, doc, true);
    FWriter.WriteBlob(Memo, memo, true);
    return FWriter.Insert();
  }

  testing::TScopedEngineDatabases FDatabases;
  TMemorySession FSession;
  TMemoryTableCursor FWriter{FSession, "DOCS"};
  TMemoryTableCursor FReader{FSession, "DOCS"};
};

TEST_F(LocalCursorBlobs, WriteReadReplaceCancelAndDeleteWithTwoCursors) {
  const std::string big(300000, 'x');
  ASSERT_EQ(InsertDocument(1, big, "first memo"), 0);
  ASSERT_EQ(InsertDocument(2, "small", ""), 0);

  ASSERT_TRUE(FReader.Find("ID", 1));
  EXPECT_TRUE(FReader.ReadBlob(Doc) == big);
  EXPECT_EQ(FReader.ReadBlob(Memo), "first memo");
  ASSERT_TRUE(FReader.Find("ID", 2));
  EXPECT_EQ(FReader.ReadBlob(Doc), "small");

  // Replacing on one cursor: the other reads the new value once it is posted.
  ASSERT_TRUE(FWriter.Find("ID", 1));
  ASSERT_EQ(FWriter.Edit(), 0);
  FWriter.WriteBlob(Doc, "replaced", false);
  ASSERT_TRUE(FReader.Find("ID", 1));
  EXPECT_TRUE(FReader.ReadBlob(Doc) == big);
  ASSERT_EQ(FWriter.Post(), 0);
  ASSERT_TRUE(FReader.Find("ID", 1));
  EXPECT_EQ(FReader.ReadBlob(Doc), "replaced");
  EXPECT_EQ(FReader.ReadBlob(Memo), "first memo");

  // A cancelled edit and a cancelled insert store nothing and keep nothing.
  ASSERT_TRUE(FWriter.Find("ID", 1));
  ASSERT_EQ(FWriter.Edit(), 0);
  FWriter.WriteBlob(Doc, "never stored", false);
  FWriter.Cancel(false);
  FWriter.NewRecord();
  FWriter.SetInt("ID", 3);
  FWriter.WriteBlob(Doc, "never inserted", true);
  FWriter.Cancel(true);
  ASSERT_TRUE(FReader.Find("ID", 1));
  EXPECT_EQ(FReader.ReadBlob(Doc), "replaced");
  EXPECT_EQ(FReader.Column("ID"), (std::vector<int32_t>{1, 2}));

  // Deleting a record whose BLOB the other cursor has read.
  ASSERT_TRUE(FWriter.Find("ID", 1));
  EXPECT_EQ(FWriter.ReadBlob(Doc), "replaced");
  EXPECT_EQ(FWriter.Delete(), 0);
  EXPECT_EQ(FReader.Column("ID"), (std::vector<int32_t>{2}));
}

TEST_F(LocalCursorBlobs, StreamRules) {
  ASSERT_EQ(InsertDocument(1, "abc", "memo"), 0);
  ASSERT_TRUE(FWriter.Find("ID", 1));
  ASSERT_EQ(FWriter.Edit(), 0);
  ASSERT_NE(FWriter->InternalCreateBlobStream(false, true, Doc, bomWrite, false), nullptr);
  EXPECT_EQ(Raised([&] { FWriter->InternalCreateBlobStream(false, true, Doc, bomReadWrite, false); })
                .Message,
            "BLOB field already opened. FieldNo = 1, FieldName = DOC - Native error: 10115");
  // Reading the same field is allowed while it is written.
  TOrvStream* reader = FWriter->InternalCreateBlobStream(false, true, Doc, bomRead, false);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(Raised([&] { reader->Write("x", 1); }).Message,
            "Cannot write to read only stream - Native error: 10115");
  FWriter->ClearBLOBStreams(false);
  FWriter.Cancel(false);

  EXPECT_EQ(Raised([&] { FWriter->InternalCreateBlobStream(false, false, 3, bomRead, true); })
                .Message,
            "Invalid field number - FieldNo = 3, FieldCount = 3 - Native error: 10110");
  EXPECT_EQ(NativeErrorOf([&] { FWriter->InternalCloseBLOB(-1); }), 10118);
}

// Stands in for the data set's stream wrapped around a cursor's BLOB stream, owned by its caller:
// writes go to the cursor's stream; freeing it closes the field's BLOB through the cursor unless
// the cursor closed the stream first and left it empty.
class TUserStream : public TOrvBLOBStreamWrapper {
public:
  TUserStream(TOrvCursor& cursor, int32_t fieldNo, TOrvStream* stream)
      : FCursor(cursor), FFieldNo(fieldNo), FStream(static_cast<TOrvLocalBLOBStream*>(stream)) {
    FStream->SetUserBLOBStream(this);
  }
  ~TUserStream() override {
    if (!FStream) return;
    FStream->SetUserBLOBStream(nullptr);
    FCursor.InternalCloseBLOB(FFieldNo);
  }
  void DetachBLOBStream() override { FStream = nullptr; }
  bool Detached() const { return FStream == nullptr; }
  void SetSize(int64_t) override {}
  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Write(const void* buffer, int32_t count) override {
    if (!FStream) return 0;
    const int32_t written = FStream->Write(buffer, count);
    FStream->SetModified(true);
    return written;
  }
  int64_t Seek(int64_t, TSeekOrigin) override { return 0; }
  int64_t GetSize() override { return 0; }

private:
  TOrvCursor& FCursor;
  int32_t FFieldNo;
  TOrvLocalBLOBStream* FStream;
};

// A post closes the streams still open for writing first: one wrapped for the data set's caller
// stores its data with the record and leaves the caller's stream empty; a bare one is dropped.
TEST_F(LocalCursorBlobs, PostClosesTheStreamsStillOpenForWriting) {
  FWriter.NewRecord();
  FWriter.SetInt("ID", 1);
  auto wrapped = std::make_unique<TUserStream>(
      FWriter.Cursor(), Doc, FWriter->InternalCreateBlobStream(true, false, Doc, bomWrite, false));
  wrapped->Write("kept", 4);
  TOrvStream* bare = FWriter->InternalCreateBlobStream(true, false, Memo, bomWrite, false);
  bare->Write("dropped", 7);
  bare->SetModified(true);
  ASSERT_EQ(FWriter.Insert(), 0);
  EXPECT_TRUE(wrapped->Detached());
  EXPECT_EQ(wrapped->Write("late", 4), 0);
  wrapped.reset();
  ASSERT_TRUE(FReader.Find("ID", 1));
  EXPECT_EQ(FReader.ReadBlob(Doc), "kept");
  EXPECT_EQ(FReader.ReadBlob(Memo), "");
}

// The caller's stream may be freed before or after the post, cancel or close that ends the
// record's edit, and several may be open at once: every order frees each stream once.
TEST_F(LocalCursorBlobs, CallersStreamsSurviveEveryEndOfTheEdit) {
  ASSERT_EQ(InsertDocument(1, "old doc", "old memo"), 0);
  enum TEnd { Post, Cancel, Close };
  for (const TEnd end : {Post, Cancel, Close}) {
    for (const bool freeFirst : {true, false}) {
      SCOPED_TRACE(std::to_string(end) + (freeFirst ? " freed first" : " freed after"));
      ASSERT_TRUE(FWriter.Find("ID", 1));
      ASSERT_EQ(FWriter.Edit(), 0);
      const auto open = [&](int32_t fieldNo) {
        return std::make_unique<TUserStream>(
            FWriter.Cursor(), fieldNo,
            FWriter->InternalCreateBlobStream(false, true, fieldNo, bomWrite, false));
      };
      auto doc = open(Doc);
      auto memo = open(Memo);
      auto reading = std::make_unique<TUserStream>(
          FWriter.Cursor(), Doc,
          FWriter->InternalCreateBlobStream(false, true, Doc, bomRead, false));
      doc->Write("new doc", 7);
      memo->Write("new memo", 8);
      if (freeFirst) doc.reset();
      switch (end) {
        case Post: ASSERT_EQ(FWriter.Post(), 0); break;
        case Cancel: FWriter.Cancel(false); break;
        case Close: FWriter.Close(); break;
      }
      EXPECT_TRUE(memo->Detached());
      // Closing a field's BLOB closes every stream of the field, a reading one too.
      EXPECT_EQ(reading->Detached(), end == Close || freeFirst);
      doc.reset();
      memo.reset();
      reading.reset();
      if (end == Close) FWriter.Open();
      ASSERT_TRUE(FReader.Find("ID", 1));
      EXPECT_EQ(FReader.ReadBlob(Doc), end == Post ? "new doc" : "old doc");
      EXPECT_EQ(FReader.ReadBlob(Memo), end == Post ? "new memo" : "old memo");
      if (end == Post) {
        ASSERT_TRUE(FWriter.Find("ID", 1));
        ASSERT_EQ(FWriter.Edit(), 0);
        FWriter.WriteBlob(Doc, "old doc", false);
        FWriter.WriteBlob(Memo, "old memo", false);
        ASSERT_EQ(FWriter.Post(), 0);
      }
    }
  }
}

// A CLOB column read by an expression bound to the cursor comes through the table's BLOB
// stream.
TEST_F(LocalCursorBlobs, ExpressionReadsAClobColumnThroughTheCursor) {
  ASSERT_EQ(InsertDocument(1, "bytes", "Hello"), 0);
  ASSERT_EQ(InsertDocument(2, "", ""), 0);
  auto expression = testing::ParseCondition("MEMO = 'Hello'");
  expression->AssignCursor(&FReader.Cursor(), nullptr, nullptr);
  ASSERT_TRUE(FReader.Find("ID", 1));
  EXPECT_TRUE(expression->GetResult());
  ASSERT_TRUE(FReader.Find("ID", 2));
  EXPECT_FALSE(expression->GetResult());

  auto value = testing::ParseValue("MEMO");
  value->AssignCursor(&FReader.Cursor(), nullptr, nullptr);
  ASSERT_TRUE(FReader.Find("ID", 1));
  EXPECT_EQ(value->GetValue(true)->GetAsAnsiString(), AnsiString("Hello"));
  ASSERT_TRUE(FReader.Find("ID", 2));
  EXPECT_TRUE(value->GetValue(true)->IsNull());
}

}  // namespace
}  // namespace orv
