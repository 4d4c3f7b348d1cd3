// Field definitions: data types and sizes, record layouts, copying collections and names.
#include "engine/storage/OrvFieldDefs.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "testing/RaisedErrors.h"
#include "testing/TableDefinitions.h"

namespace orv {
namespace {

using testing::AddField;
using testing::NativeErrorOf;

// The bitmap grows in whole bytes and the fields start straight after it. With nine smallints it
// takes 2 bytes, so the record has 2 + 2 * 9 = 20 bytes and the last field sits at 2 + 2 * 8 = 18.
// The counts on either side of 8 and 16 catch wrong rounding.
TEST(RecordLayout, NullBitmapTakesOneBitPerField) {
  struct TCase {
    int32_t FieldCount;
    int32_t BitmapSize;
  };
  for (const TCase c : {TCase{0, 0}, TCase{1, 1}, TCase{8, 1}, TCase{9, 2}, TCase{10, 2},
                        TCase{16, 2}, TCase{17, 3}}) {
    TOrvFieldDefs fields;
    for (int32_t i = 0; i < c.FieldCount; ++i) {
      AddField(fields, "F" + std::to_string(i), aftSmallint);
    }
    fields.RecalcFieldOffsets();
    EXPECT_EQ(NullBitmapSize(c.FieldCount), c.BitmapSize);
    EXPECT_EQ(fields.GetMemoryRecordBufferSize(), c.BitmapSize + 2 * c.FieldCount);
    EXPECT_EQ(fields.GetDiskRecordBufferSize(), c.BitmapSize + 2 * c.FieldCount);
    // With no fields there is no first or last definition to ask, so only the sizes of zero are
    // checked.
    if (c.FieldCount > 0) {
      EXPECT_EQ(fields.GetDef(0)->GetMemoryOffset(), c.BitmapSize);
      EXPECT_EQ(fields.GetDef(0)->GetDiskOffset(), c.BitmapSize);
      EXPECT_EQ(fields.GetDef(c.FieldCount - 1)->GetMemoryOffset(),
                c.BitmapSize + 2 * (c.FieldCount - 1));
    }
  }
}

// Five fields need one bitmap byte, and texts have room for one extra character: C takes 5 + 1
// bytes, E (3 + 1) * 2. A and B start alike in both forms. Each BLOB passed then puts the memory
// offset 4 bytes further ahead: 15 against 11 for C, 31 against 23 for E.
TEST(RecordLayout, BlobFieldsTakeTenBytesInMemoryAndSixOnDisk) {
  TOrvFieldDefs fields;
  AddField(fields, "A", aftInteger);
  AddField(fields, "B", aftBlob);
  AddField(fields, "C", aftString, 5);
  AddField(fields, "D", aftWideMemo);
  AddField(fields, "E", aftWideString, 3);
  fields.RecalcFieldOffsets();
  // Memory: bitmap 1, A 4, B 10, C 6, D 10, E 8. Disk: B and D take 6.
  const int32_t memory[] = {1, 5, 15, 21, 31};
  const int32_t disk[] = {1, 5, 11, 17, 23};
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(fields.GetDef(i)->GetMemoryOffset(), memory[i]) << i;
    EXPECT_EQ(fields.GetDef(i)->GetDiskOffset(), disk[i]) << i;
  }
  EXPECT_EQ(fields.GetMemoryRecordBufferSize(), 39);
  EXPECT_EQ(fields.GetDiskRecordBufferSize(), 31);
}

// Each string fits in 32 bits alone, but two of 0x40000001 bytes and the bitmap byte add up to
// 2147483651, just above INT32_MAX. The sum has to be checked before any offset is stored.
TEST(RecordLayout, RecordLargerThanOneMemoryBlockIsRefused) {
  TOrvFieldDefs fields;
  AddField(fields, "A", aftString, 0x40000000);
  AddField(fields, "B", aftString, 0x40000000);
  EXPECT_EQ(NativeErrorOf([&] { fields.RecalcFieldOffsets(); }), 20324);
  EXPECT_EQ(fields.GetDef(1)->GetMemoryOffset(), 0) << "no offset moved";
}

// One definition is retyped three times, so no size may survive from the type before. Ten wide
// characters take (10 + 1) * 2 = 22 bytes. A base type is accepted too and selects its advanced
// type.
TEST(FieldDataType, SizesFollowTheBaseType) {
  TOrvFieldDef field;
  field.SetFieldDefDataType(aftWideString, 10);
  EXPECT_EQ(field.GetBaseFieldType(), bftWideVarchar);
  EXPECT_EQ(field.GetMemoryDataSize(), 22);
  field.SetFieldDefDataType(bftSignedInt32, 0);
  EXPECT_EQ(field.GetAdvancedFieldType(), aftInteger);
  EXPECT_EQ(field.GetMemoryDataSize(), 4);
  field.SetFieldDefDataType(aftExtended, 0);
  EXPECT_EQ(field.GetMemoryDataSize(), 10);
  EXPECT_EQ(field.GetDiskDataSize(), 10);
}

TEST(FieldDataType, TypesWithoutARowAndImpossibleSizesAreRefused) {
  TOrvFieldDef field;
  field.SetName("F");
  const auto error = testing::Raised([&] { field.SetFieldDefDataType(aftUnknown, 0); });
  EXPECT_EQ(error.NativeError, 30007);
  EXPECT_NE(error.Message.find("Unsupported data type 'Unknown'"), std::string::npos);
  EXPECT_EQ(NativeErrorOf([&] { field.SetFieldDefDataType(bftBFile, 0); }), 30008);
  EXPECT_EQ(NativeErrorOf([&] { field.SetFieldDefDataType(aftString, -2); }), 20323);
  // (0x7FFFFFFF + 1) * 2 is 2 to the power 32, which 32-bit arithmetic would turn into 0.
  EXPECT_EQ(NativeErrorOf([&] { field.SetFieldDefDataType(aftWideString, 0x7FFFFFFF); }), 20323);
}

TEST(FieldDefs, FindsNamesInAnyLetterCase) {
  TOrvFieldDefs fields;
  AddField(fields, "Amount", aftCurrency);
  AddField(fields, "Città", aftString, 4);
  EXPECT_EQ(fields.GetDefNumberByName("AMOUNT"), 0);
  EXPECT_EQ(fields.GetFieldDefByName("CITTÀ"), fields.GetDef(1));
  EXPECT_EQ(fields.GetDefByName("other"), nullptr);
}

TEST(FieldDefs, CopyRefusesNamesThatDifferOnlyInCase) {
  TOrvFieldDefs source;
  AddField(source, "Amount", aftCurrency);
  AddField(source, "AMOUNT", aftInteger);
  TOrvFieldDefs copy;
  // AddField lets the repeated name in; the copy is what compares names, and its error gives the
  // later spelling.
  const auto error = testing::Raised([&] { copy.Assign(source); });
  EXPECT_EQ(error.NativeError, 10424);
  EXPECT_NE(error.Message.find("Duplicate field name AMOUNT"), std::string::npos);
  // Names beyond ASCII are mapped as the look-ups map them; the first repeat is named.
  for (const auto& [first, second] : std::vector<std::pair<std::string, std::string>>{
           {"Città", "CITTÀ"}, {"ıd", "ID"}}) {
    TOrvFieldDefs mapped;
    AddField(mapped, first, aftInteger);
    AddField(mapped, "Other", aftInteger);
    AddField(mapped, second, aftInteger);
    AddField(mapped, "other", aftInteger);
    const auto repeat = testing::Raised([&] { copy.Assign(mapped); });
    // Two names recur here: second at index 2 and "other" at index 3. The text must begin with the
    // one that recurs first.
    EXPECT_EQ(repeat.Message.find("Duplicate field name " + second), 0U) << second;
  }
  TOrvFieldDefs distinct;
  AddField(distinct, "Città", aftInteger);
  AddField(distinct, "Citta", aftInteger);
  // The target of the failed copies still takes a new collection. An accent makes names distinct,
  // letter case does not.
  copy.Assign(distinct);
  EXPECT_EQ(copy.GetCount(), 2);
}

// The values set here differ from the initial ones, so a setting the copy missed would show.
TEST(FieldDefs, CopyTakesEverySettingButTheVisibleFieldNumber) {
  TOrvFieldDefs source;
  TOrvFieldDef* field = &AddField(source, "N", aftAutoIncSmallint);

  field->SetObjectID(8);
  field->SetAutoincIncrement(5);
  field->SetAutoincMaxValue(90);
  field->SetAutoincCycled(true);
  field->SetFieldNoReference(3);
  TOrvVariant seven(bftSignedInt32);
  seven.SetAsInteger(7);
  field->SetDefaultValue(seven);
  // Puts N at offset 1, behind the bitmap byte, so that a copied offset can be told from an unset
  // 0.
  source.RecalcFieldOffsets();

  TOrvFieldDefs copy;
  copy.Assign(source);
  const TOrvFieldDef& copied = *copy.GetDef(0);
  EXPECT_EQ(copied.GetObjectID(), 8);
  EXPECT_EQ(copied.GetAdvancedFieldType(), aftAutoIncSmallint);
  EXPECT_EQ(copied.GetMemoryOffset(), 1);
  EXPECT_EQ(copied.GetAutoincIncrement(), 5);
  EXPECT_EQ(copied.GetAutoincMaxValue(), 90);
  EXPECT_TRUE(copied.GetAutoincCycled());
  EXPECT_EQ(copied.GetDefaultValue().GetAsInteger(), 7);
  EXPECT_EQ(copied.GetFieldNoReference(), 0);
}

TEST(FieldDefs, InitialSettings) {
  TOrvFieldDef field;
  EXPECT_EQ(field.GetObjectID(), -1);
  EXPECT_EQ(field.GetBLOBBlockSize(), 102400);
  EXPECT_EQ(field.GetAutoincIncrement(), 1);
  EXPECT_EQ(field.GetAutoincMaxValue(), INT64_MAX);
  EXPECT_TRUE(field.GetDefaultValue().IsNull());
}

TEST(Names, LongerThan255BytesAreRefusedNeverCut) {
  TOrvFieldDef field;
  field.SetName(std::string(255, 'a'));
  EXPECT_EQ(field.GetName().size(), 255u);
  // The refused name must leave the earlier one of 255 bytes in place.
  EXPECT_EQ(NativeErrorOf([&] { field.SetName(std::string(256, 'a')); }), 20322);
  EXPECT_EQ(field.GetName().size(), 255u);
  // The limit counts the stored Windows-1252 bytes: "à" is two bytes of UTF-8 but one stored.
  std::string accented;
  for (int i = 0; i < 255; ++i) accented += "à";
  // 255 letters are 510 bytes of UTF-8, yet they are accepted and read back unchanged.
  field.SetName(accented);
  EXPECT_EQ(field.GetName(), accented);
}

}  // namespace
}  // namespace orv
