// Key layouts: sizes of short and full keys, the order of references and NULLs, and cut keys
// that are settled on full keys read from the table only when the cut cannot decide.
#include "engine/storage/OrvBTreeKeyRef.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/foundations/OrvContainers.h"
#include "engine/foundations/OrvConverts.h"
#include "engine/storage/OrvIndexDefs.h"
#include "testing/HexBytes.h"
#include "testing/RecordFields.h"
#include "testing/RaisedErrors.h"
#include "testing/TestTableData.h"

namespace orv {
namespace {

using testing::HexToBytes;
using testing::NativeErrorOf;
using testing::TTestTableData;

// One index column of a layout under test. The default size of 1000 is larger than any text column
// used here, so a column is cut only where a test asks for a smaller size. The tests fill it by
// position, as in {"S", 4}, so the order of the fields matters.
struct TColumn {
  std::string Field;
  int32_t MaxIndexedSize = 1000;
  bool Descending = false;
  bool CaseInsensitive = false;
};

// Makes an index definition with one column per entry, in the given order. Callers pass
// *IndexOf(...) straight to Assign, so the definition is gone once that statement ends, while the
// layout built from it is still used.
std::unique_ptr<TOrvIndexDef> IndexOf(const std::vector<TColumn>& columns) {
  auto index = std::make_unique<TOrvIndexDef>();
  TOrvIndexDef& def = *index;
  // The count comes first so that GetIndexColumn(i) has a column to give for each i below it.
  def.SetColumnCount(static_cast<int32_t>(columns.size()));
  for (size_t i = 0; i < columns.size(); ++i) {
    TOrvIndexColumn& column = *def.GetIndexColumn(static_cast<int32_t>(i));
    column.FieldName = columns[i].Field;
    column.MaxIndexedSize = columns[i].MaxIndexedSize;
    column.Descending = columns[i].Descending;
    column.CaseInsensitive = columns[i].CaseInsensitive;
  }
  return index;
}

TEST(BTreeKeyRefTest, TextLongerThanItsIndexedSizeIsCutInTheShortKey) {
  TTestTableData table;
  table.AddField("NAME", bftVarchar, 50);
  table.AddField("N", bftSignedInt32);
  TOrvRecordKeyRef cut;
  cut.Assign(*IndexOf({{"NAME", 20}, {"N", 2}}), &table);
  // The short part is 1 marker byte, 20 kept bytes and 2 added bytes, 23 in all. The full part is
  // the marker and the 51 bytes of a 50-character text with its terminator, 52 in all.
  EXPECT_EQ(cut.Parts[0].ShortSize, 23);
  EXPECT_EQ(cut.Parts[0].AddedSize, 2);
  EXPECT_EQ(cut.Parts[0].FullSize, 52);
  EXPECT_EQ(cut.Parts[1].ShortSize, 5);  // a fixed-size value is never cut
  // A part starts where the one before it ends: N follows the 23 bytes of NAME. With its marker
  // and 4 data bytes the short key comes to 23 + 5 = 28 and the full key to 52 + 5 = 57, although
  // N was given an indexed size of 2.
  EXPECT_EQ(cut.Parts[1].OffsetInShortKeyBuffer, 23);
  EXPECT_EQ(cut.GetShortKeySize(), 28);
  EXPECT_EQ(cut.GetFullKeySize(), 57);
  TOrvRecordKeyRef whole;
  // An indexed size of 60 exceeds the 51 bytes the column has in memory, so nothing is cut, no
  // bytes are added, and the short and full keys have the same size, which is what HasCutParts
  // looks at.
  whole.Assign(*IndexOf({{"NAME", 60}}), &table);
  EXPECT_EQ(whole.Parts[0].ShortSize, 52);
  EXPECT_EQ(whole.Parts[0].AddedSize, 0);
  EXPECT_FALSE(whole.HasCutParts());
}

TEST(BTreeKeyRefTest, LayoutErrorsNameTheColumn) {
  TTestTableData table;
  table.AddField("NOTE", bftBlob);
  TOrvRecordKeyRef keyRef;
  EXPECT_EQ(NativeErrorOf([&] { keyRef.Assign(*IndexOf({{"MISSING"}}), &table); }), 20043);
  EXPECT_EQ(NativeErrorOf([&] { keyRef.Assign(*IndexOf({{"NOTE"}}), &table); }), 20295);
  // Without a table there is no field manager to look NOTE up in, so the missing pointer is
  // reported and not the BLOB column of the case before.
  EXPECT_EQ(NativeErrorOf([&] { keyRef.Assign(*IndexOf({{"NOTE"}}), nullptr); }), 20044);
}

// The ids are stored low byte first, so 409C is 40000; read as a signed 16-bit number it would be
// -25536 and sort before 3. For the 2-byte case, FF00 read as a number would be 255 and 00FF
// 65280, the opposite of the byte order expected here.
TEST(BTreeKeyRefTest, ReferencesOrderRecordIdsBySignedPageThenUnsignedItem) {
  struct TCase {
    const char* A;
    const char* B;
    int Size;
    int Expected;
  } cases[] = {
      {"05000000 409C", "05000000 0300", 6, 1},   // (5, 40000) after (5, 3)
      {"FFFFFFFF 0000", "00000000 0000", 6, -1},  // (-1, 0) before (0, 0)
      {"07000000 0100", "07000000 0100", 6, 0},
      {"FF00", "00FF", 2, 1},                     // other sizes: bytes from the first
  };
  for (const TCase& c : cases) {
    // The byte vectors are temporaries that live until the comparison has returned its int, so the
    // pointers into them stay valid for the whole call.
    EXPECT_EQ(TOrvBTreeKeyRef::CompareReferences(HexToBytes(c.A).data(), HexToBytes(c.B).data(),
                                                 c.Size),
              c.Expected)
        << c.A << " " << c.B;
  }
}

class RecordKeyTest : public ::testing::Test {
protected:
  // S is the text that tests cut, N the part after it that shows whether a comparison went on past
  // S, and W the wide text. A column that a test does not set stays NULL in a new record.
  void SetUp() override {
    FTable.AddField("S", bftVarchar, 30);
    FTable.AddField("N", bftSignedInt32);
    FTable.AddField("W", bftWideVarchar, 10);
  }
  // A record with S and N set.
  std::vector<uint8_t> Record(const std::string& s, int32_t n) {
    std::vector<uint8_t> record = FTable.NewRecord();
    FTable.SetText(record, "S", s);
    FTable.SetInt(record, "N", n);
    return record;
  }
  // Stores a record and answers its id's stored bytes.
  std::vector<uint8_t> Store(const std::vector<uint8_t>& record) {
    // A record id takes 6 bytes: the 4-byte page number and the 2-byte item number that
    // CompareReferences expects for size 6.
    std::vector<uint8_t> reference(6);
    FTable.Add(record).Store(reference.data());
    return reference;
  }
  // The layout keeps a pointer to the record's bytes, not a copy, and only for the latest key
  // made. A record passed here must therefore outlive any comparison that takes full values from
  // that buffer; a temporary record is fine where nothing is cut or full keys are not allowed.
  std::vector<uint8_t> ShortKey(TOrvRecordKeyRef& keyRef, const std::vector<uint8_t>& record) {
    std::vector<uint8_t> key(keyRef.GetShortKeySize());
    keyRef.MakeShortKeyFromRecordBuffer(record.data(), key.data());
    return key;
  }

  TTestTableData FTable;
};

// N is chosen to pull against S wherever the whole text must decide. For "abcd" with 5 against
// "abcdz" with 0, the four kept bytes are equal and "abcd" has no terminator among them, so both
// records are read and the shorter text comes first, although 5 > 0 would say the opposite.
TEST_F(RecordKeyTest, CutValuesReadRecordsOnlyWhenTheyTieAtTheCut) {
  TOrvRecordKeyRef keyRef;
  keyRef.Assign(*IndexOf({{"S", 4}, {"N"}}), &FTable);
  struct TCase {
    std::string S1;
    int32_t N1;
    std::string S2;
    int32_t N2;
    int Expected;
    int Reads;
  } cases[] = {
      {"ab", 1, "ab", 2, -1, 0},        // equal and shorter than the cut: the next part decides
      {"ab", 1, "abc", 0, -1, 0},       // differ within the kept bytes
      {"abcd1", 5, "abcd2", 0, -1, 2},  // tie at the cut: whole values decide
      {"abcd", 5, "abcdz", 0, -1, 2},   // one exactly as long as the cut
      {"abcdX", 0, "abcdY", 0, -1, 2},  // long values sharing the kept bytes are different keys
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.S1 + " " + c.S2);
    const auto record1 = Record(c.S1, c.N1);
    const auto record2 = Record(c.S2, c.N2);
    const auto reference1 = Store(record1);
    const auto reference2 = Store(record2);
    const auto key1 = ShortKey(keyRef, record1);
    const auto key2 = ShortKey(keyRef, record2);
    const auto unchanged1 = key1;
    // The counter is reset after the records are stored and the keys made, so it holds the reads
    // of the next comparison alone. A tie at the cut costs 2, one for each side, because both
    // sides come with a reference.
    FTable.SetReads(0);
    EXPECT_EQ(keyRef.CompareShortKeys(key1.data(), key2.data(), true, 0, reference1.data(),
                                      reference2.data()),
              c.Expected);
    EXPECT_EQ(FTable.GetReads(), c.Reads);
    // Swapping keys and references together must turn the sign around. This runs after the read
    // count is checked, as it may read records itself.
    EXPECT_EQ(-keyRef.CompareShortKeys(key2.data(), key1.data(), true, 0, reference2.data(),
                                       reference1.data()),
              c.Expected);
    EXPECT_EQ(key1, unchanged1);  // the searched key is never written to
  }
}

// Without full keys a tie at the cut is equal whatever follows; values that both end before the
// cut are equal and the next part decides.
TEST_F(RecordKeyTest, WithoutFullKeysOnlyATieAtTheCutHidesTheNextPart) {
  TOrvRecordKeyRef keyRef;
  keyRef.Assign(*IndexOf({{"S", 4}, {"N"}}), &FTable);
  struct TCase {
    std::string S1, S2;
    int Expected;
  } cases[] = {{"abcd1", "abcd2", 0}, {"abcd", "abcd", 0}, {"ab", "ab", -1}, {"ab", "abc", -1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.S1 + " " + c.S2);
    // N is 1 on the left and 9 on the right in every case, so going on to N would give -1. The
    // result 0 for "abcd" against itself thus shows that N was not looked at, while "ab" against
    // "ab" gets its -1 from N alone.
    const auto key1 = ShortKey(keyRef, Record(c.S1, 1));
    const auto key2 = ShortKey(keyRef, Record(c.S2, 9));
    FTable.SetReads(0);
    EXPECT_EQ(keyRef.CompareShortKeys(key1.data(), key2.data(), false, 0, nullptr, nullptr),
              c.Expected);
    EXPECT_EQ(FTable.GetReads(), 0);
  }
}

TEST_F(RecordKeyTest, SearchKeyWithoutReferenceTakesItsFullValuesFromItsRecordBuffer) {
  TOrvRecordKeyRef keyRef;
  keyRef.Assign(*IndexOf({{"S", 4}}), &FTable);
  const auto stored = Record("abcdz", 0);
  const auto reference = Store(stored);
  // The stored key has to be made before the searched one, since each call replaces the remembered
  // record buffer. The other way round, the search would take its full text from the stored
  // record, "abcdz", instead of "abcde".
  const auto storedKey = ShortKey(keyRef, stored);
  const auto searched = Record("abcde", 0);
  const auto key = ShortKey(keyRef, searched);  // remembers the record buffer
  FTable.SetReads(0);
  EXPECT_EQ(keyRef.CompareShortKeys(key.data(), storedKey.data(), true, 0, nullptr,
                                    reference.data()),
            -1);
  // Only the entry's record is read, through its reference; the searched side has none and is
  // completed from the remembered buffer.
  EXPECT_EQ(FTable.GetReads(), 1);
}

TEST_F(RecordKeyTest, WideTextCutAtAnOddSizeKeepsWholeUnits) {
  TOrvRecordKeyRef keyRef;
  keyRef.Assign(*IndexOf({{"W", 5}, {"N"}}), &FTable);
  // The size is 1 marker byte, 5 data bytes and 2 added bytes. Only 5 div 2 = 2 whole units of the
  // data count, so "abX" and "abY" both keep "ab" and tie at the cut.
  EXPECT_EQ(keyRef.Parts[0].ShortSize, 8);
  auto record1 = FTable.NewRecord();
  auto record2 = FTable.NewRecord();
  FTable.SetWideText(record1, "W", u"abX");
  FTable.SetWideText(record2, "W", u"abY");
  // N is larger in the record whose text is smaller. A result of 0 below therefore means that N
  // was not reached, and -1 that the third letter decided on the full keys.
  FTable.SetInt(record1, "N", 2);
  FTable.SetInt(record2, "N", 1);
  const auto reference1 = Store(record1);
  const auto reference2 = Store(record2);
  const auto key1 = ShortKey(keyRef, record1);
  const auto key2 = ShortKey(keyRef, record2);
  EXPECT_EQ(keyRef.CompareShortKeys(key1.data(), key2.data(), false, 0, nullptr, nullptr), 0);
  EXPECT_EQ(keyRef.CompareShortKeys(key1.data(), key2.data(), true, 0, reference1.data(),
                                    reference2.data()),
            -1);
}

// A descending part reverses its whole result, the place of NULL included: NULL against -5 gives
// -1 ascending and 1 descending. Two NULLs are equal in both directions. N is never cut, so no
// references are needed.
TEST_F(RecordKeyTest, NullsComeFirstAscendingAndLastDescending) {
  for (bool descending : {false, true}) {
    TOrvRecordKeyRef keyRef;
    keyRef.Assign(*IndexOf({{"N", 1000, descending}}), &FTable);
    auto nullRecord = FTable.NewRecord();
    const auto nullKey = ShortKey(keyRef, nullRecord);
    const auto valueKey = ShortKey(keyRef, Record("", -5));
    const int expected = descending ? 1 : -1;
    EXPECT_EQ(keyRef.CompareShortKeys(nullKey.data(), valueKey.data(), true, 0, nullptr, nullptr),
              expected);
    EXPECT_EQ(keyRef.CompareShortKeys(nullKey.data(), nullKey.data(), true, 0, nullptr, nullptr),
              0);
    EXPECT_EQ(keyRef.CompareFullKeys(valueKey.data(), nullKey.data()), -expected);
  }
}

TEST_F(RecordKeyTest, PartialCompareMatchesEveryKeyBeginningWithTheText) {
  TOrvRecordKeyRef keyRef;
  keyRef.Assign(*IndexOf({{"S"}, {"N"}}), &FTable);
  const auto searched = Record("ab", 0);
  keyRef.SetPartialCompare(searched.data(), true);
  // "ab" has two characters in the searched record, so S compares two; N is not text and keeps -1,
  // the whole value.
  EXPECT_EQ(keyRef.GetCompareLengths(), (std::vector<int32_t>{2, -1}));
  // Partial lengths shorten only text parts. N would still be compared in full after a match on
  // the prefix, so the comparison is limited to the first part.
  keyRef.SetCompareFieldCount(1);
  const auto key = ShortKey(keyRef, searched);
  EXPECT_EQ(keyRef.CompareShortKeys(key.data(), ShortKey(keyRef, Record("abc", 0)).data(), true,
                                    0, nullptr, nullptr),
            0);
  EXPECT_EQ(keyRef.CompareShortKeys(key.data(), ShortKey(keyRef, Record("ab", 0)).data(), true,
                                    0, nullptr, nullptr),
            0);
  EXPECT_EQ(keyRef.CompareShortKeys(key.data(), ShortKey(keyRef, Record("ac", 0)).data(), true,
                                    0, nullptr, nullptr),
            -1);
  // A NULL text gives -1 and not 0: a length of 0 would leave no characters to compare, and every
  // text would match.
  auto nullText = FTable.NewRecord();
  keyRef.SetPartialCompare(nullText.data(), true);
  EXPECT_EQ(keyRef.GetCompareLengths(), (std::vector<int32_t>{-1, -1}));
  // Turning partial comparison off sets the lengths back to whole values, even though the same
  // record with its two-character text is passed.
  keyRef.SetPartialCompare(searched.data(), false);
  EXPECT_EQ(keyRef.GetCompareLengths(), (std::vector<int32_t>{-1, -1}));
}

// Keys are compared part by part without going through CompareValues for the commonest types
// (code-page text, whole numbers, dates and times): every part of every type must still order
// exactly as CompareValues orders the two values, NULLs, case, partial lengths and descending
// parts included. Random values from a few characters and bytes make ties and case pairs common;
// an accented byte sends some texts to the collator.
TEST(BTreeKeyRefTest, EveryPartOrdersAsCompareValuesOrdersItsValues) {
  struct TField {
    const char* Name;
    TOrvBaseFieldType Type;
    int32_t Size;
  } fields[] = {
      {"VC", bftVarchar, 8},   {"CH", bftChar, 6},          {"I8", bftSignedInt8, 0},
      {"I16", bftSignedInt16, 0}, {"I32", bftSignedInt32, 0}, {"I64", bftSignedInt64, 0},
      {"U8", bftUnsignedInt8, 0}, {"U16", bftUnsignedInt16, 0}, {"U32", bftUnsignedInt32, 0},
      {"D", bftDate, 0},       {"T", bftTime, 0},           {"R", bftDouble, 0},
      {"WV", bftWideVarchar, 6},
  };
  TTestTableData table;
  for (const TField& field : fields) table.AddField(field.Name, field.Type, field.Size);
  const TOrvFieldDefs& defs = table.GetFieldManager()->GetFieldDefs();
  // A fixed seed makes a failure repeatable; the trace names the field and options, and the
  // message the round.
  std::mt19937 random(35);
  // The accented byte stands last because a hex escape takes in every hex digit that follows it,
  // so a letter such as a or B right after it would become part of the escape.
  const std::string letters = "aAbB1 ,\xE9";
  auto randomRecord = [&] {
    std::vector<uint8_t> record = table.NewRecord();
    for (const TField& field : fields) {
      // About one field in six is skipped and so stays NULL, which brings NULL against a value and
      // NULL against NULL into the comparisons.
      if (random() % 6 == 0) continue;  // NULL
      uint8_t* data = testing::WritableField(defs, record.data(), field.Name);
      const TOrvFieldDef& def = *defs.GetFieldDefByName(field.Name);
      const bool text = field.Type == bftVarchar || field.Type == bftChar;
      const int32_t unit = field.Type == bftWideVarchar ? 2 : 1;
      // For text, the remainder is at most one less than the units the column has in memory, so
      // the last unit is left untouched for the terminator. A fixed-size value gets all of its
      // bytes.
      const int32_t count = text || unit == 2
                                ? static_cast<int32_t>(random() % (def.GetMemoryDataSize() / unit))
                                : def.GetMemoryDataSize();
      for (int32_t i = 0; i < count; ++i) {
        // In fixed-size values a third of the bytes are forced to 0, which makes equal bytes and
        // equal small values far more common than evenly random ones would.
        const auto c = static_cast<uint8_t>(text || unit == 2 ? letters[random() % letters.size()]
                                                              : random() % 3 == 0 ? 0 : random());
        // For wide text only the first byte of each 2-byte unit is written, so a letter keeps its
        // code and the accented byte gives U+00E9.
        data[i * unit] = c;
      }
    }
    return record;
  };
  for (const TField& field : fields) {
    for (const bool caseInsensitive : {false, true}) {
      for (const bool descending : {false, true}) {
        SCOPED_TRACE(std::string(field.Name) + (caseInsensitive ? " no case" : "") +
                     (descending ? " descending" : ""));
        TOrvRecordKeyRef keyRef;
        keyRef.Assign(*IndexOf({{field.Name, 1000, descending, caseInsensitive}}), &table);
        const TOrvFieldDef& def = *defs.GetFieldDefByName(field.Name);
        const int32_t fieldNo = defs.GetDefNumberByName(field.Name);
        for (int round = 0; round < 300; ++round) {
          const auto record1 = randomRecord();
          const auto record2 = randomRecord();
          // Every fourth round compares partially. The lengths come from record1, which must then
          // be the searched side, key1, in all the calls below.
          const bool partial = round % 4 == 0;
          keyRef.SetPartialCompare(record1.data(), partial);
          const uint8_t* data1 = record1.data() + def.GetMemoryOffset();
          const uint8_t* data2 = record2.data() + def.GetMemoryOffset();
          // The expected sign is worked out on the values in the records themselves, without any
          // key. Entry 0 of the compare lengths is the right one because the index has a single
          // column.
          int expected = CompareValueSign(
              data1, data2, def.GetMemoryDataSize(), def.GetMemoryDataSize(), field.Type,
              field.Type, GetNullFlag(fieldNo, record1.data()), GetNullFlag(fieldNo, record2.data()),
              keyRef.GetCompareLengths()[0], caseInsensitive);
          // CompareValueSign knows nothing of direction, so a descending column turns its result
          // around, NULLs included.
          if (descending) expected = -expected;
          std::vector<uint8_t> short1(keyRef.GetShortKeySize()), short2(keyRef.GetShortKeySize());
          std::vector<uint8_t> full1(keyRef.GetFullKeySize()), full2(keyRef.GetFullKeySize());
          keyRef.MakeShortKeyFromRecordBuffer(record1.data(), short1.data());
          keyRef.MakeShortKeyFromRecordBuffer(record2.data(), short2.data());
          keyRef.MakeFullKeyFromRecordBuffer(record1.data(), full1.data());
          keyRef.MakeFullKeyFromRecordBuffer(record2.data(), full2.data());
          // Full keys can stay forbidden because a size of 1000 cuts none of these columns; the
          // short key already holds every whole value and must give the same answer as the full
          // one.
          ASSERT_EQ(keyRef.CompareShortKeys(short1.data(), short2.data(), false, 0, nullptr,
                                            nullptr),
                    expected)
              << round;
          ASSERT_EQ(keyRef.CompareFullKeys(full1.data(), full2.data()), expected) << round;
        }
      }
    }
  }
}

// A page key is the bare 4-byte number without a marker byte, so the address of an int32_t serves
// as a key. Taken as unsigned, -1 would be 4294967295 and sort after 7.
TEST(PageKeyRefTest, PageNumbersCompareSigned) {
  TOrvPageKeyRef keyRef;
  const int32_t a = -1, b = 7;
  const auto* pa = reinterpret_cast<const uint8_t*>(&a);
  const auto* pb = reinterpret_cast<const uint8_t*>(&b);
  EXPECT_EQ(keyRef.CompareShortKeys(pa, pb, false, -1, nullptr, nullptr), -1);
  EXPECT_EQ(keyRef.CompareFullKeys(pb, pa), 1);
  EXPECT_EQ(keyRef.CompareFullKeys(pb, pb), 0);
  EXPECT_EQ(keyRef.GetShortKeySize(), 4);
  EXPECT_EQ(keyRef.GetReferenceSize(), 2);
}

}  // namespace
}  // namespace orv
