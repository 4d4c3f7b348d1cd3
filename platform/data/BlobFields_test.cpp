/*
 * Drives BLOB fields over an in-memory dataset and checks their values, their sizes and the
 * modified marks on field and dataset. Values go in through the field's accessors or through
 * streams from CreateBlobStream, and a changing stream is freed before its effect is checked. A
 * write needs Edit first; Post, Cancel or Close then settles what stays in the single row.
 */
#include "platform/data/BlobFields.h"

#include <gtest/gtest.h>

#include "testing/BytesStream.h"
#include "testing/ErrorText.h"
#include "testing/MemoryDataSet.h"

namespace orv {
namespace {

using testing::MessageOf;

// One row with a BLOB, a memo, a wide memo and a graphic, all NULL, open in dsBrowse.
class BlobFieldsTest : public ::testing::Test {
protected:
  void SetUp() override {
    Data.SetName("Documenti");
    Data.FieldDefs().Add("ID", ftInteger);
    Data.FieldDefs().Add("DOC", ftBlob);
    Data.FieldDefs().Add("NOTE", ftMemo);
    Data.FieldDefs().Add("WNOTE", ftWideMemo);
    Data.FieldDefs().Add("IMG", ftGraphic);
    Data.Open();
    Data.Append();
    Data.FieldByName("ID")->SetAsInteger(1);
    Data.Post();
  }
  // The cast to a reference throws std::bad_cast for a field that is no BLOB, so a wrong kind
  // fails the test at once. ID therefore has to be fetched with FieldByName.
  TBlobField& Blob(const char* name) { return dynamic_cast<TBlobField&>(*Data.FieldByName(name)); }

  testing::TMemoryDataSet Data;
};

TEST_F(BlobFieldsTest, DefaultFieldsAreTheBlobKinds) {
  EXPECT_TRUE(Blob("DOC").IsBlob());
  EXPECT_NE(dynamic_cast<TMemoField*>(Data.FieldByName("NOTE")), nullptr);
  EXPECT_NE(dynamic_cast<TWideMemoField*>(Data.FieldByName("WNOTE")), nullptr);
  EXPECT_NE(dynamic_cast<TGraphicField*>(Data.FieldByName("IMG")), nullptr);
  EXPECT_EQ(Blob("DOC").DataSize(), 0);
}

TEST_F(BlobFieldsTest, MemoTextRoundTripsAndShowsAsText) {
  for (const char* name : {"NOTE", "WNOTE"}) {
    Data.Edit();
    Blob(name).SetAsString("àèìòù€");
    Data.Post();
    EXPECT_EQ(Blob(name).AsString(), "àèìòù€") << name;
    EXPECT_EQ(Blob(name).DisplayText(), "àèìòù€") << name;
    EXPECT_EQ(Blob(name).AsWideString(), u"àèìòù€") << name;
  }
  // 8-bit: one byte a character; wide: two.
  EXPECT_EQ(Blob("NOTE").BlobSize(), 6);
  // The euro sign, U+20AC, is the single byte 0x80 in Windows-1252, so this also tells that code
  // page from Latin-1, which has no euro.
  EXPECT_EQ(Blob("NOTE").AsAnsiString(), AnsiString("\xE0\xE8\xEC\xF2\xF9\x80"));
  EXPECT_EQ(Blob("NOTE").Value(), TVariant::FromString(AnsiString("\xE0\xE8\xEC\xF2\xF9\x80")));
  EXPECT_EQ(Blob("WNOTE").BlobSize(), 12);
  EXPECT_EQ(Blob("WNOTE").Value(), TVariant::FromUString(u"àèìòù€"));
}

TEST_F(BlobFieldsTest, BlobsShowAPlaceholderAndNullShowsNothing) {
  for (const char* name : {"DOC", "NOTE", "WNOTE", "IMG"}) {
    EXPECT_TRUE(Blob(name).IsNull()) << name;
    EXPECT_EQ(Blob(name).DisplayText(), "") << name;
    EXPECT_EQ(Blob(name).Value(), TVariant::Null()) << name;
    EXPECT_EQ(Blob(name).BlobSize(), 0) << name;
  }
  Data.Edit();
  // The explicit length is needed because the first byte is zero, where a plain C string would
  // end.
  Blob("DOC").SetAsAnsiString(AnsiString(std::string("\0\1\2", 3)));
  Data.Post();
  EXPECT_EQ(Blob("DOC").DisplayText(), "(BLOB)");
  EXPECT_EQ(Blob("DOC").Text(), "(BLOB)");
  EXPECT_EQ(Blob("DOC").AsAnsiString(), AnsiString(std::string("\0\1\2", 3)));
}

TEST_F(BlobFieldsTest, StreamsLoadSaveTruncateAndMarkModified) {
  testing::TBytesStream in(std::vector<uint8_t>{1, 2, 3, 4, 5});
  Data.Edit();
  Blob("DOC").LoadFromStream(in);
  // LoadFromStream has freed its write stream on return, so both marks are set before Post.
  EXPECT_TRUE(Blob("DOC").Modified());
  EXPECT_TRUE(Data.Modified());
  Data.Post();

  testing::TBytesStream out;
  Blob("DOC").SaveToStream(out);
  EXPECT_EQ(out.Bytes, (std::vector<uint8_t>{1, 2, 3, 4, 5}));

  // A read-write stream freed unwritten changes nothing.
  Blob("DOC").SetModified(false);
  Data.Edit();
  Data.CreateBlobStream(&Blob("DOC"), bmReadWrite).reset();
  EXPECT_FALSE(Blob("DOC").Modified());
  EXPECT_FALSE(Data.Modified());
  // Writing in place keeps what is not overwritten.
  {
    // The enclosing block frees this stream before the value is read back.
    auto stream = Data.CreateBlobStream(&Blob("DOC"), bmReadWrite);
    stream->SetPosition(1);
    uint8_t nine = 9;
    stream->WriteBuffer(&nine, 1);
  }
  // The octal escape \11 is 9: only the byte at position 1 changed, from 2 to 9.
  EXPECT_EQ(Blob("DOC").AsAnsiString(), AnsiString(std::string("\1\11\3\4\5", 5)));
  // A write stream empties the value at once, even freed unwritten.
  Data.CreateBlobStream(&Blob("DOC"), bmWrite).reset();
  EXPECT_TRUE(Blob("DOC").IsNull());
  Data.Cancel();
  // Cancel drops the emptying along with the edit, so the size is that of the five posted bytes
  // again.
  EXPECT_EQ(Blob("DOC").BlobSize(), 5);

  Data.Edit();
  Blob("DOC").Clear();
  Data.Post();
  EXPECT_TRUE(Blob("DOC").IsNull());
  EXPECT_EQ(Blob("DOC").AsAnsiString(), AnsiString());
}

TEST_F(BlobFieldsTest, WritingNeedsAnEditAndReadOnlyStreamsRefuseWrites) {
  // The fixture leaves the dataset in dsBrowse, so the refusal comes when the stream is made,
  // before a byte is written.
  EXPECT_EQ(MessageOf([this] { Data.CreateBlobStream(&Blob("DOC"), bmWrite); }),
            "Documenti: Dataset not in edit or insert mode");
  EXPECT_THROW(Blob("NOTE").SetAsString("x"), EDatabaseError);
  Data.Edit();
  auto stream = Data.CreateBlobStream(&Blob("DOC"), bmRead);
  uint8_t byte = 1;
  // Write reports 0 bytes taken instead of raising, even though the dataset is being edited.
  EXPECT_EQ(stream->Write(&byte, 1), 0);
  Data.Cancel();
}

TEST_F(BlobFieldsTest, AWriteStreamOutlivingTheCloseStoresNothing) {
  Data.Edit();
  auto stream = Data.CreateBlobStream(&Blob("DOC"), bmWrite);
  stream->WriteBuffer("abc", 3);
  // Closes with the edit unposted and the stream still alive; freeing the stream afterwards must
  // not reach for a record that is gone.
  Data.Close();
  stream.reset();
  Data.Open();
  EXPECT_TRUE(Blob("DOC").IsNull());
}

TEST_F(BlobFieldsTest, AssignCopiesBlobsThroughStreamsAndOtherFieldsByValue) {
  Data.Edit();
  Blob("NOTE").SetAsString("perché");
  Blob("DOC").Assign(Blob("NOTE"));
  // ID is no BLOB, so its value goes over as text and the wide memo holds "1".
  Blob("WNOTE").Assign(*Data.FieldByName("ID"));
  Blob("IMG").Assign(Blob("WNOTE"));
  Data.Post();
  EXPECT_EQ(Blob("DOC").AsAnsiString(), Utf8ToAnsi("perché"));
  EXPECT_EQ(Blob("WNOTE").AsString(), "1");
  // The graphic took the wide memo's raw bytes: one UTF-16 character, 2 bytes.
  EXPECT_EQ(Blob("IMG").BlobSize(), 2);
  Data.Edit();
  // DOC shrinks from 6 bytes to 2 and grows to 6 again, so leftovers of an earlier value would
  // show. NOTE gets its own text back because the bytes were never converted on the way.
  Blob("DOC").Assign(Blob("IMG"));
  Blob("DOC").Assign(Blob("NOTE"));
  Blob("NOTE").Assign(Blob("DOC"));
  Data.Post();
  EXPECT_EQ(Blob("NOTE").AsString(), "perché");
}

}  // namespace
}  // namespace orv
