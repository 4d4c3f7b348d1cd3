/*
 * Runs AssignFieldValue between in-memory datasets and checks what the destination field holds
 * afterwards. A table of cases covers the rules by source and destination type, and separate tests
 * cover the two effects a value comparison cannot show: that an equal value leaves the destination
 * dataset unmodified, and that a BLOB stream with a false size ends in a read error. For the
 * latter, a dataset subclass swaps in a stream that reports a huge size but delivers nothing.
 */
#include "engine/foundations/OrvFieldValue.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/data/BlobFields.h"
#include "testing/MemoryDataSet.h"

namespace orv {
namespace {

// Two datasets of one row each with a column of every type the rules name, both editing.
class AssignFieldValueTest : public ::testing::Test {
protected:
  // Both datasets get the same columns, so a case can pair any source type with any destination
  // type by name. The row is posted with no values set and then reopened by Edit, as fields are
  // written directly by the tests.
  void SetUp() override {
    for (testing::TMemoryDataSet* data : {&Source, &Dest}) {
      data->FieldDefs().Add("VB", ftVarBytes, 4);
      data->FieldDefs().Add("LI", ftLargeint);
      data->FieldDefs().Add("I", ftInteger);
      data->FieldDefs().Add("S", ftString, 20);
      data->FieldDefs().Add("WS", ftWideString, 20);
      data->FieldDefs().Add("BL", ftBlob);
      data->FieldDefs().Add("ME", ftMemo);
      data->FieldDefs().Add("WM", ftWideMemo);
      data->FieldDefs().Add("GR", ftGraphic);
      data->Open();
      data->Append();
      data->Post();
      data->Edit();
    }
  }
  static AnsiString Bytes(std::initializer_list<uint8_t> bytes) {
    // Going through a std::string built from the range keeps zero bytes, where a C string would
    // end at the first one.
    return AnsiString(std::string(bytes.begin(), bytes.end()));
  }

  testing::TMemoryDataSet Source;
  testing::TMemoryDataSet Dest;
};

TEST_F(AssignFieldValueTest, EachRuleOfTheSourceTypeHolds) {
  struct Case {
    const char* name;
    const char* from;
    std::function<void(TField&)> set;  // nullptr: the source stays NULL
    const char* to;
    std::function<void(TField&)> check;
  };
  // Little-endian fields: 16-bit 1, 16-bit 0x0100 and a 32-bit count of 3, which matches the "xyz"
  // that follows.
  const AnsiString header = Bytes({1, 0, 0, 1, 3, 0, 0, 0});
  // The same header with a count of 4. Only 3 bytes follow, so it must be taken as data and copied
  // along.
  const AnsiString wrongCount = Bytes({1, 0, 0, 1, 4, 0, 0, 0});
  // The leading digit of each name is the rule's number in the list above AssignFieldValue's
  // declaration. Values are picked to expose a wrong path: 1 << 40 does not survive 32 bits, the
  // euro sign 0x20AC must be stored as AC 20, and the five-byte BLOB must lose its odd last byte.
  const Case cases[] = {
      {"1 var bytes", "VB", [](TField& f) { f.SetAsAnsiString(AnsiString("ab")); }, "VB",
       [](TField& f) { EXPECT_EQ(f.AsAnsiString(), AnsiString(std::string("ab\0\0", 4))); }},
      {"2 large integer", "LI", [](TField& f) { f.SetAsLargeInt(1LL << 40); }, "LI",
       [](TField& f) { EXPECT_EQ(f.AsLargeInt(), 1LL << 40); }},
      {"2 large integer into an integer", "LI", [](TField& f) { f.SetAsLargeInt(5); }, "I",
       [](TField& f) { EXPECT_EQ(f.AsInteger(), 5); }},
      {"2 NULL large integer", "LI", nullptr, "I", [](TField& f) { EXPECT_TRUE(f.IsNull()); }},
      {"3 wide memo into text", "WM", [](TField& f) { f.SetAsWideString(u"àè€"); }, "S",
       [](TField& f) { EXPECT_EQ(f.AsString(), "àè€"); }},
      {"3 NULL wide memo", "WM", nullptr, "S", [](TField& f) { EXPECT_TRUE(f.IsNull()); }},
      {"4 wide text into a BLOB", "WS", [](TField& f) { f.SetAsWideString(u"€x"); }, "BL",
       [](TField& f) { EXPECT_EQ(f.AsAnsiString(), Bytes({0xAC, 0x20, 0x78, 0})); }},
      {"4 BLOB into wide text", "BL",
       [](TField& f) { f.SetAsAnsiString(Bytes({0x41, 0, 0xAC, 0x20, 0x42})); }, "WS",
       [](TField& f) { EXPECT_EQ(f.AsWideString(), u"A€"); }},
      {"4 NULL BLOB into wide text", "BL", nullptr, "WS",
       [](TField& f) { EXPECT_TRUE(f.IsNull()); }},
      {"4 integer into a large integer", "I", [](TField& f) { f.SetAsInteger(-7); }, "LI",
       [](TField& f) { EXPECT_EQ(f.AsLargeInt(), -7); }},
      {"4 NULL integer into a large integer", "I", nullptr, "LI",
       [](TField& f) { EXPECT_TRUE(f.IsNull()); }},
      {"4 text into an integer", "S", [](TField& f) { f.SetAsString("12"); }, "I",
       [](TField& f) { EXPECT_EQ(f.AsInteger(), 12); }},
      {"5 memo into a wide memo", "ME", [](TField& f) { f.SetAsString("perché"); }, "WM",
       [](TField& f) { EXPECT_EQ(f.AsWideString(), u"perché"); }},
      {"5 NULL memo into a wide memo", "ME", nullptr, "WM",
       [](TField& f) { EXPECT_TRUE(f.IsNull()); }},
      {"6 graphic header dropped", "GR",
       [&](TField& f) { f.SetAsAnsiString(header + AnsiString("xyz")); }, "BL",
       [](TField& f) { EXPECT_EQ(f.AsAnsiString(), AnsiString("xyz")); }},
      {"6 header with another count kept", "GR",
       [&](TField& f) { f.SetAsAnsiString(wrongCount + AnsiString("xyz")); }, "BL",
       [&](TField& f) { EXPECT_EQ(f.AsAnsiString(), wrongCount + AnsiString("xyz")); }},
      {"6 short BLOB whole", "BL", [](TField& f) { f.SetAsAnsiString(AnsiString("\1")); }, "ME",
       [](TField& f) { EXPECT_EQ(f.AsAnsiString(), AnsiString("\1")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TField& from = *Source.FieldByName(c.from);
    TField& to = *Dest.FieldByName(c.to);
    // The fields are shared by all the cases, so the source is cleared first; a case without a
    // setter then really starts from NULL.
    from.Clear();
    if (c.set) c.set(from);
    // With a value already present, a NULL result proves that Dest was cleared and not merely left
    // untouched.
    to.SetAsString("1");  // something to replace
    AssignFieldValue(from, to);
    c.check(to);
  }
}

TEST_F(AssignFieldValueTest, EqualVarBytesAreLeftAlone) {
  Source.FieldByName("VB")->SetAsAnsiString(AnsiString("ab"));
  Dest.FieldByName("VB")->SetAsAnsiString(AnsiString("ab"));
  // Storing the value above counts as a change, so the flag is reset to make it reflect the
  // assignment alone.
  Dest.SetModified(false);
  AssignFieldValue(*Source.FieldByName("VB"), *Dest.FieldByName("VB"));
  EXPECT_FALSE(Dest.Modified());
  // One differing byte must be enough to bring the assignment back.
  Source.FieldByName("VB")->SetAsAnsiString(AnsiString("ac"));
  AssignFieldValue(*Source.FieldByName("VB"), *Dest.FieldByName("VB"));
  EXPECT_TRUE(Dest.Modified());
}

// A BLOB whose stream claims far more bytes than it holds, as a damaged value can.
class TClaimingStream : public TStream {
public:
  void SetSize(int64_t) override {}
  // Returning 0 acts as the end of the data, so a read of an exact number of bytes cannot be
  // satisfied.
  int32_t Read(void*, int32_t) override { return 0; }
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    // Seeking to the end reports 2^50 bytes. Memory reserved for that size up front would fail
    // with a different error than the one the test expects.
    return origin == TSeekOrigin::soEnd ? (int64_t{1} << 50) + offset : offset;
  }
};

class TClaimingDataSet : public testing::TMemoryDataSet {
public:
  std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode) override {
    // Writes still get the real stream, so only reading is falsified.
    if (Claiming && mode == bmRead) return std::make_unique<TClaimingStream>();
    return TMemoryDataSet::CreateBlobStream(field, mode);
  }
  // Off at first, so that the test can store a real value before reads are falsified.
  bool Claiming = false;
};

TEST(AssignFieldValue, ABlobClaimingMoreBytesThanItHoldsRaisesAReadError) {
  TClaimingDataSet data;
  data.FieldDefs().Add("BL", ftBlob);
  data.FieldDefs().Add("WS", ftWideString, 20);
  data.Open();
  data.Append();
  // The field must not be NULL, or the assignment would clear the destination without opening a
  // stream.
  data.FieldByName("BL")->SetAsAnsiString(AnsiString("ab"));
  data.Claiming = true;
  EXPECT_THROW(AssignFieldValue(*data.FieldByName("BL"), *data.FieldByName("WS")), EReadError);
  // Real streams are restored before the dataset is used again to drop the appended row.
  data.Claiming = false;
  data.Cancel();
}

}  // namespace
}  // namespace orv
