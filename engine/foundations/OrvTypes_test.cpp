/*
 * Checks the type enumerations, the SQL type table's look-ups and predicates, the size calculation
 * and the two copy routines declared in OrvTypes.h. The table and predicate tests walk whole
 * enumerations through AllBaseTypes and AllAdvancedTypes, so a predicate is tested for the types
 * it must reject as well as those it accepts. The value copies take blocks from the shared
 * MemoryManager(): TOwnedBlock gives them back, and ExpectCopyFails checks the error code and the
 * reset pointer. The stream copies run between two TVectorStream objects, whose recorded read and
 * write sizes show how the data was cut into chunks.
 */
#include "engine/foundations/OrvTypes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <optional>
#include <set>
#include <vector>

#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvMemory.h"
#include "platform/os/Exception.h"
#include "platform/os/Stream.h"
#include "testing/SampleData.h"

namespace orv {
namespace {

using testing::PatternBytes;

// These two bounds close the loops below. A member added after either one stays untested until the
// bound is moved to it.
constexpr TOrvBaseFieldType kLastBase = bftBFile;
constexpr TOrvAdvancedFieldType kLastAdvanced = aftGuid;

// Ordinals run from 0 without gaps, so casting each integer up to the bound yields valid members.
// The result is in ordinal order and includes bftUnknown and bftBFile, the two types without a
// size.
std::vector<TOrvBaseFieldType> AllBaseTypes() {
  std::vector<TOrvBaseFieldType> all;
  for (int i = 0; i <= kLastBase; ++i) all.push_back(static_cast<TOrvBaseFieldType>(i));
  return all;
}
std::vector<TOrvAdvancedFieldType> AllAdvancedTypes() {
  std::vector<TOrvAdvancedFieldType> all;
  for (int i = 0; i <= kLastAdvanced; ++i) all.push_back(static_cast<TOrvAdvancedFieldType>(i));
  return all;
}

// Fixes chosen ordinals as anchors: a member inserted before an anchor shifts it and fails here.
// One more type ahead of aftAutoInc, for example, would turn its 12 into 13, and stored values
// would then be read as the wrong type.
TEST(OrvTypesTest, OrdinalsAreTheStoredOnes) {
  EXPECT_EQ(bftChar, 1);
  EXPECT_EQ(bftSignedInt8, 5);
  EXPECT_EQ(bftDateTime, 17);
  EXPECT_EQ(bftLogical, 21);
  EXPECT_EQ(bftBFile, 25);
  EXPECT_EQ(aftAutoInc, 12);
  EXPECT_EQ(aftSingle, 20);
  EXPECT_EQ(aftTimeStamp, 28);
  EXPECT_EQ(aftBlob, 31);
  EXPECT_EQ(aftGuid, 36);
  EXPECT_EQ(ftFixedChar, 23);
  EXPECT_EQ(ftLargeint, 25);
  EXPECT_EQ(ftVariant, 32);
  EXPECT_EQ(ftGuid, 35);
  EXPECT_EQ(ftWideMemo, 39);
  EXPECT_EQ(ftSingle, 51);
  // Checked when compiling: each enumeration must keep fitting the single byte it takes up.
  static_assert(sizeof(TOrvBaseFieldType) == 1 && sizeof(TOrvAdvancedFieldType) == 1 &&
                sizeof(TFieldType) == 1);
}

// The look-ups read the SQL type table from its first row down: where several rows share a
// type, the first one answers. A few conversions show that rule; the round trips below hold for
// every type, whatever the table's rows.
TEST(OrvTypesTest, LookUpsTakeTheFirstRowOfTheirType) {
  EXPECT_EQ(SQLFieldTypes.size(), 62u);
  EXPECT_EQ(AdvancedToBaseFieldType(aftUnknown), bftUnknown);
  EXPECT_EQ(AdvancedToBaseFieldType(aftGuid), bftChar);
  EXPECT_EQ(AdvancedToBaseFieldType(aftTimeStamp), bftDateTime);
  // An unsigned 32-bit value reaches 4294967295, more than a signed 32-bit field can show, and the
  // table pairs it with the 64-bit field type.
  EXPECT_EQ(AdvancedFieldTypeToFieldType(aftCardinal), ftLargeint);
  EXPECT_EQ(AdvancedFieldTypeToFieldType(aftAutoIncLargeint), ftLargeint);
  EXPECT_EQ(AdvancedFieldTypeToFieldType(aftByte), ftWord);
  EXPECT_EQ(AdvancedFieldTypeToFieldType(aftDouble), ftFloat);  // FLOAT's first row, not ftBCD
  EXPECT_EQ(AdvancedFieldTypeToFieldType(aftBlob), ftBlob);     // BLOB's first row
  EXPECT_EQ(AdvancedFieldTypeToFieldType(aftUnknown), ftUnknown);
  EXPECT_EQ(AdvancedFieldTypeName(aftDouble), "FLOAT");
  EXPECT_EQ(AdvancedFieldTypeName(aftMemo), "MEMO");
  EXPECT_EQ(AdvancedFieldTypeName(aftString), "STRING");
  EXPECT_EQ(AdvancedFieldTypeName(aftUnknown), "Unknown");

  EXPECT_EQ(BaseToAdvancedFieldType(bftSignedInt32), aftInteger);  // not AUTOINC
  EXPECT_EQ(BaseToAdvancedFieldType(bftUnsignedInt8), aftByte);
  EXPECT_EQ(BaseToAdvancedFieldType(bftChar), aftChar);            // not GUID
  EXPECT_EQ(BaseToAdvancedFieldType(bftClob), aftMemo);
  EXPECT_EQ(BaseToAdvancedFieldType(bftWideClob), aftWideMemo);
  EXPECT_EQ(BaseToAdvancedFieldType(bftBFile), aftUnknown);

  EXPECT_EQ(FieldTypeToAdvancedFieldType(ftWideString), aftWideChar);
  EXPECT_EQ(FieldTypeToAdvancedFieldType(ftFloat), aftDouble);
  EXPECT_EQ(FieldTypeToAdvancedFieldType(ftBCD), aftDouble);
  EXPECT_EQ(FieldTypeToAdvancedFieldType(ftLargeint), aftLargeint);
  EXPECT_EQ(FieldTypeToAdvancedFieldType(ftAutoInc), aftAutoInc);
  // The row decides, not the name: this character large object comes back as aftBlob and not as
  // aftMemo.
  EXPECT_EQ(FieldTypeToAdvancedFieldType(ftOraClob), aftBlob);
  EXPECT_EQ(FieldTypeToAdvancedFieldType(ftGuid), aftGuid);

  // bftUnknown .. bftBFile, as error messages name them.
  const char* const names[] = {"Unknown",  "CHAR",     "WIDECHAR", "STRING",   "WIDESTRING",
                               "SHORTINT", "SMALLINT", "INTEGER",  "LARGEINT", "BYTE",
                               "WORD",     "CARDINAL", "SINGLE",   "FLOAT",    "EXTENDED",
                               "DATE",     "TIME",     "DATETIME", "BLOB",     "MEMO",
                               "WIDEMEMO", "LOGICAL",  "CURRENCY", "BYTES",    "VARBYTES",
                               "Unknown"};
  // The ordinal is the index into names, so the array needs one entry per base type in enumeration
  // order. The comparison is by content, as BaseFieldTypeName returns a std::string.
  for (TOrvBaseFieldType bft : AllBaseTypes()) EXPECT_EQ(BaseFieldTypeName(bft), names[bft]);
}

// Every type with a row comes back from its own name, and its base type leads back to a type of
// the same base; a field type without a row raises 30289.
TEST(OrvTypesTest, EveryTypeComesBackThroughItsNameAndItsBase) {
  for (TOrvAdvancedFieldType aft : AllAdvancedTypes()) {
    // aftUnknown has no row and is named "Unknown", which the assertion below rejects for the
    // other types.
    if (aft == aftUnknown) continue;
    SCOPED_TRACE(static_cast<int>(aft));
    const std::string name = AdvancedFieldTypeName(aft);
    // An ASSERT leaves the whole test at once, because without a real name the look-ups that
    // follow would prove nothing.
    ASSERT_NE(name, "Unknown");
    // This holds only while the first row bearing a type's name also belongs to that type. A new
    // row that reuses an existing name for another type must therefore come after the row that has
    // it now.
    EXPECT_EQ(SQLTypeNameToAdvancedFieldType(name), aft) << name;
    const TOrvBaseFieldType base = AdvancedToBaseFieldType(aft);
    // Bases are compared because the way back loses the advanced type: aftAutoInc gives
    // bftSignedInt32, which gives aftInteger, whose base is bftSignedInt32 again.
    EXPECT_EQ(AdvancedToBaseFieldType(BaseToAdvancedFieldType(base)), base);
  }
  for (int i : {static_cast<int>(ftUnknown), static_cast<int>(ftVariant), static_cast<int>(ftADT)}) {
    try {
      FieldTypeToAdvancedFieldType(static_cast<TFieldType>(i));
      ADD_FAILURE() << i << " has no row";
    } catch (const EOrvException& e) {
      EXPECT_EQ(e.NativeError, 30289);
      // The exception appends its code to the text, so ftVariant, ordinal 32, reads "Unknown
      // DataType: '32' - Native error: 30289".
      EXPECT_EQ(e.Message, "Unknown DataType: '" + std::to_string(i) + "' - Native error: 30289");
    }
  }
}

TEST(OrvTypesTest, SqlTypeNameLookUpTakesTheFirstRowWithTheName) {
  // The failing names probe the edges of the match: "CHA" is shorter than CHAR and "CHARS" longer,
  // so a prefix comparison in either direction would be caught, and "VARCHAR " shows that a
  // trailing blank is not trimmed.
  const struct {
    const char* name;
    TOrvAdvancedFieldType expected;
  } cases[] = {
      {"FLOAT", aftDouble},   {"BLOB", aftBlob},          {"CLOB", aftMemo},
      {"varchar", aftString}, {"AutoIncWord", aftAutoIncWord}, {"GUID", aftGuid},
      {"INT64", aftLargeint}, {"BIT", aftBoolean},        {"MONEY", aftCurrency},
      {"", aftUnknown},       {"NUMERIC", aftUnknown},    {"VARCHAR ", aftUnknown},
      {"CHA", aftUnknown},    {"CHARS", aftUnknown},
  };
  for (const auto& c : cases) EXPECT_EQ(SQLTypeNameToAdvancedFieldType(c.name), c.expected) << c.name;
}

TEST(OrvTypesTest, BasePredicatesHoldExactlyForTheirTypes) {
  const struct {
    const char* name;
    bool (*predicate)(TOrvBaseFieldType);
    std::set<TOrvBaseFieldType> trueFor;
  } cases[] = {
      {"IsBLOBBaseType", IsBLOBBaseType, {bftBlob, bftClob, bftWideClob}},
      {"IsStringBaseType", IsStringBaseType, {bftChar, bftWideChar, bftVarchar, bftWideVarchar}},
      {"IsWideStringBaseType", IsWideStringBaseType, {bftWideChar, bftWideVarchar}},
      {"IsNumericBaseType", IsNumericBaseType,
       {bftSignedInt8, bftSignedInt16, bftSignedInt32, bftSignedInt64, bftUnsignedInt8,
        bftUnsignedInt16, bftUnsignedInt32, bftSingle, bftDouble, bftExtended, bftCurrency}},
      {"IsDateTimeBaseType", IsDateTimeBaseType, {bftDate, bftTime, bftDateTime}},
  };
  // A set's count is 0 or 1, so the comparison demands true for the listed types and false for the
  // rest.
  for (const auto& c : cases)
    for (TOrvBaseFieldType bft : AllBaseTypes())
      EXPECT_EQ(c.predicate(bft), c.trueFor.count(bft) == 1) << c.name << " of " << int(bft);
}

TEST(OrvTypesTest, AdvancedPredicatesHoldExactlyForTheirTypes) {
  // Some neighbouring groups differ on purpose: aftGuid is a string type but neither a
  // string-or-bytes type nor a convertible one, aftBoolean is convertible but not numeric, and the
  // byte types, aftBlob and aftGraphic are not convertible.
  const struct {
    const char* name;
    bool (*predicate)(TOrvAdvancedFieldType);
    std::set<TOrvAdvancedFieldType> trueFor;
  } cases[] = {
      {"IsBLOBAdvancedType", IsBLOBAdvancedType,
       {aftBlob, aftGraphic, aftMemo, aftFormattedMemo, aftWideMemo}},
      {"IsStringAdvancedType", IsStringAdvancedType,
       {aftChar, aftString, aftWideChar, aftWideString, aftGuid}},
      {"IsWideStringAdvancedType", IsWideStringAdvancedType, {aftWideChar, aftWideString}},
      {"IsBytesAdvancedType", IsBytesAdvancedType, {aftBytes, aftVarBytes}},
      {"IsAutoincType", IsAutoincType,
       {aftAutoInc, aftAutoIncShortint, aftAutoIncSmallint, aftAutoIncInteger, aftAutoIncLargeint,
        aftAutoIncByte, aftAutoIncWord, aftAutoIncCardinal}},
      {"IsNumericAdvancedType", IsNumericAdvancedType,
       {aftShortint, aftSmallint, aftInteger, aftLargeint, aftByte, aftWord, aftCardinal,
        aftAutoInc, aftAutoIncShortint, aftAutoIncSmallint, aftAutoIncInteger, aftAutoIncLargeint,
        aftAutoIncByte, aftAutoIncWord, aftAutoIncCardinal, aftSingle, aftDouble, aftExtended,
        aftCurrency}},
      {"IsDateTimeAdvancedType", IsDateTimeAdvancedType,
       {aftDate, aftTime, aftDateTime, aftTimeStamp}},
      {"IsStringOrBytesAdvancedType", IsStringOrBytesAdvancedType,
       {aftChar, aftString, aftWideChar, aftWideString, aftBytes, aftVarBytes}},
      {"IsConvertibleAdvancedType", IsConvertibleAdvancedType,
       {aftChar, aftString, aftWideChar, aftWideString, aftShortint, aftSmallint, aftInteger,
        aftLargeint, aftByte, aftWord, aftCardinal, aftAutoInc, aftAutoIncShortint,
        aftAutoIncSmallint, aftAutoIncInteger, aftAutoIncLargeint, aftAutoIncByte, aftAutoIncWord,
        aftAutoIncCardinal, aftSingle, aftDouble, aftExtended, aftBoolean, aftCurrency, aftDate,
        aftTime, aftDateTime, aftTimeStamp, aftMemo, aftFormattedMemo, aftWideMemo}},
  };
  // The int cast in the message prints the ordinal; an enumeration based on uint8_t would
  // otherwise be streamed as a character.
  for (const auto& c : cases)
    for (TOrvAdvancedFieldType aft : AllAdvancedTypes())
      EXPECT_EQ(c.predicate(aft), c.trueFor.count(aft) == 1) << c.name << " of " << int(aft);
}

TEST(OrvTypesTest, DataTypeSizes) {
  // Lengths given for fixed-size types show that they are ignored: bftSignedInt8 with 10 is still
  // 1, and bftWideClob with 7 is still 10. The last row is the largest ANSI length that fits,
  // since INT32_MAX - 1 plus the zero byte is exactly INT32_MAX.
  const struct {
    TOrvBaseFieldType type;
    int32_t length;
    int32_t size;
  } cases[] = {
      {bftChar, 10, 11},        {bftWideChar, 10, 22},     {bftVarchar, 0, 1},
      {bftWideVarchar, 10, 22}, {bftWideVarchar, 0, 2},    {bftSignedInt8, 10, 1},
      {bftSignedInt16, 0, 2},   {bftSignedInt32, 0, 4},    {bftSignedInt64, 0, 8},
      {bftUnsignedInt8, 0, 1},  {bftUnsignedInt16, 0, 2},  {bftUnsignedInt32, 0, 4},
      {bftSingle, 0, 4},        {bftDouble, 0, 8},         {bftExtended, 0, 10},
      {bftDate, 0, 4},          {bftTime, 0, 4},           {bftDateTime, 0, 8},
      {bftBlob, 0, 10},         {bftClob, 0, 10},          {bftWideClob, 7, 10},
      {bftLogical, 0, 2},       {bftCurrency, 0, 8},       {bftBytes, 16, 17},
      {bftVarBytes, 0, 1},      {bftChar, INT32_MAX - 1, INT32_MAX},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetDataTypeSize(c.type, c.length), c.size) << int(c.type) << " " << c.length;

  // One character more than the last row above, so the zero byte pushes the sum past 32 bits.
  EXPECT_THROW(GetDataTypeSize(bftChar, INT32_MAX), EIntOverflow);
  // INT32_MAX / 2 is 1073741823; with the terminator that is 1073741824 characters, or 2147483648
  // bytes, one more than INT32_MAX.
  EXPECT_THROW(GetDataTypeSize(bftWideChar, INT32_MAX / 2), EIntOverflow);
  for (TOrvBaseFieldType bft : {bftUnknown, bftBFile}) {
    try {
      GetDataTypeSize(bft, 10);
      ADD_FAILURE() << "no error for " << int(bft);
    } catch (const EOrvException& e) {
      EXPECT_EQ(e.Message, "Unknown DataType: 'Unknown' - Native error: 30050");
    }
  }
}

// Gives a block of the memory manager back at the end of a test.
struct TOwnedBlock {
  // Passed by reference to the copy call, which stores the new block here. An instance must not be
  // copied, or both would give back the same block.
  void* Ptr = nullptr;
  ~TOwnedBlock() { MemoryManager().FreeMem(Ptr); }
};

// Copies n raw bytes into a vector that the assertions can compare and print. The caller must
// ensure that n bytes are readable at p.
std::vector<uint8_t> BytesOf(const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  return {b, b + n};
}

TEST(OrvTypesTest, CopyValueToNewMemoryCopiesTextWithItsTerminator) {
  {
    TOwnedBlock block;
    // A size of -1 cannot come from a successful copy, so a routine that left it unset would be
    // noticed.
    int32_t size = -1;
    // Three characters and the zero byte make 4. The byte 0xE0 lies outside ASCII and must arrive
    // unchanged, without any conversion.
    CopyValueToNewMemory(bftVarchar, AnsiString("ab\xE0"), block.Ptr, size);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(MemoryManager().GetMemoryBufferSize(block.Ptr), 4);
    EXPECT_EQ(BytesOf(block.Ptr, 4), (std::vector<uint8_t>{'a', 'b', 0xE0, 0}));
  }
  {
    TOwnedBlock block;
    int32_t size = -1;
    // Empty text still yields a block, holding just the terminator: 0 + 1 bytes.
    CopyValueToNewMemory(bftChar, AnsiString(), block.Ptr, size);
    EXPECT_EQ(size, 1);
    EXPECT_EQ(BytesOf(block.Ptr, 1), std::vector<uint8_t>{0});
  }
  {
    TOwnedBlock block;
    int32_t size = -1;
    // Two characters and the zero character take (2 + 1) * 2 = 6 bytes. U+0219 appears as 0x19,
    // 0x02 because the low byte comes first.
    CopyValueToNewMemory(bftWideVarchar, std::u16string(u"a\u0219"), block.Ptr, size);
    EXPECT_EQ(size, 6);
    EXPECT_EQ(MemoryManager().GetMemoryBufferSize(block.Ptr), 6);
    EXPECT_EQ(BytesOf(block.Ptr, 6), (std::vector<uint8_t>{'a', 0, 0x19, 0x02, 0, 0}));
  }
  {
    // A view into a longer text: only the viewed characters, then the zero character.
    const std::u16string whole = u"xyz";
    TOwnedBlock block;
    int32_t size = -1;
    // In memory 'x' is followed by 'y', so the terminator has to be written and cannot be taken
    // from the source. The size is (1 + 1) * 2 = 4.
    CopyValueToNewMemory(bftWideChar, std::u16string_view(whole).substr(0, 1), block.Ptr, size);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(BytesOf(block.Ptr, 4), (std::vector<uint8_t>{'x', 0, 0, 0}));
  }
}

TEST(OrvTypesTest, CopyValueToNewMemoryCopiesTheTypeSizeOfOtherTypes) {
  // The bytes all differ, so a shifted copy shows up, and 16 of them cover the largest size read
  // below, which is 10.
  const uint8_t source[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const struct {
    TOrvBaseFieldType type;
    int32_t size;
  } cases[] = {{bftSignedInt8, 1}, {bftSignedInt32, 4}, {bftDouble, 8},   {bftExtended, 10},
               {bftDateTime, 8},   {bftLogical, 2},     {bftBlob, 10},    {bftBytes, 1},
               {bftVarBytes, 1}};
  for (const auto& c : cases) {
    TOwnedBlock block;
    int32_t size = -1;
    // The array decays to a pointer and selects the untyped overload. That one sizes the value
    // with a length of 0, which is why the byte types copy 0 + 1 = 1 byte.
    CopyValueToNewMemory(c.type, source, block.Ptr, size);
    EXPECT_EQ(size, c.size) << int(c.type);
    EXPECT_EQ(MemoryManager().GetMemoryBufferSize(block.Ptr), c.size);
    EXPECT_EQ(BytesOf(block.Ptr, size), BytesOf(source, c.size)) << int(c.type);
  }
}

// Runs the copy expecting the code; the block must be nil afterwards.
template <typename Source>
void ExpectCopyFails(TOrvBaseFieldType type, const Source& source, int32_t code) {
  void* block = reinterpret_cast<void*>(uintptr_t{0x1000});  // not a block: must be reset
  int32_t size = 0;
  try {
    // Source is deduced from the argument, and its type selects the overload under test.
    CopyValueToNewMemory(type, source, block, size);
    ADD_FAILURE() << "no error for " << int(type);
    // Reached only when nothing was raised; ADD_FAILURE records the failure and carries on, so the
    // unexpected block is still given back.
    MemoryManager().FreeMem(block);
  } catch (const EOrvException& e) {
    EXPECT_EQ(e.NativeError, code) << e.Message;
    EXPECT_EQ(block, nullptr);
  }
}

TEST(OrvTypesTest, CopyValueToNewMemoryRaisesInsteadOfReturningNoBlock) {
  const int64_t value = 7;
  // The first two types have no size and keep the code of the size calculation, 30050. The calls
  // after them fail for the copy's own reasons and give 30054.
  ExpectCopyFails(bftUnknown, static_cast<const void*>(&value), 30050);
  ExpectCopyFails(bftBFile, static_cast<const void*>(&value), 30050);
  ExpectCopyFails(bftSignedInt32, static_cast<const void*>(nullptr), 30054);
  // An untyped pointer carries no character count, so text types are refused here even though the
  // pointer is valid.
  ExpectCopyFails(bftChar, static_cast<const void*>(&value), 30054);
  ExpectCopyFails(bftWideChar, AnsiString("a"), 30054);
  ExpectCopyFails(bftSignedInt32, AnsiString("a"), 30054);
  ExpectCopyFails(bftVarchar, std::u16string_view(u"a"), 30054);

  // ExpectCopyFails compares only the code; this call also checks that the size calculation's
  // message comes through the copy unaltered.
  try {
    void* block = nullptr;
    int32_t size = 0;
    CopyValueToNewMemory(bftBFile, static_cast<const void*>(&value), block, size);
    ADD_FAILURE() << "bftBFile has no size";
  } catch (const EOrvException& e) {
    EXPECT_EQ(e.Message, "Unknown DataType: 'Unknown' - Native error: 30050");
  }
}

TEST(OrvTypesTest, CopyValueToNewMemoryReportsAMemoryFailureAs30054) {
  TOrvMemoryManager& mm = MemoryManager();
  // The limit belongs to the manager that the other tests allocate from as well, so it is read
  // first and put back at the end.
  const int64_t previousLimit = mm.GetMaxMemorySize();
  // Leaves room for 2 more bytes, less than each copy below needs: 8 for the integer, 3 + 1 = 4
  // for the ANSI text and (3 + 1) * 2 = 8 for the wide text.
  mm.SetMaxMemorySize(mm.GetTotalMemAllocated() + 2);
  const int64_t value = 7;
  try {
    void* block = nullptr;
    int32_t size = 0;
    CopyValueToNewMemory(bftSignedInt64, static_cast<const void*>(&value), block, size);
    ADD_FAILURE() << "the limit did not stop the copy";
    mm.FreeMem(block);
  } catch (const EOrvException& e) {
    EXPECT_EQ(e.Message, "Cannot copy data into new memory - Native error: 30054");
  }
  ExpectCopyFails(bftVarchar, AnsiString("abc"), 30054);
  ExpectCopyFails(bftWideVarchar, std::u16string_view(u"abc"), 30054);
  mm.SetMaxMemorySize(previousLimit);
}

// A stream over a byte vector that records the size of every read and write.
class TVectorStream : public TStream {
public:
  using TStream::Seek;
  using TStream::SetSize;

  explicit TVectorStream(std::vector<uint8_t> data = {}) : Data(std::move(data)) {}

  void SetSize(int64_t newSize) override { Data.resize(static_cast<size_t>(newSize)); }
  int32_t Read(void* buffer, int32_t count) override {
    // Records the size asked for, not the size delivered, so the chunk checks see what the copy
    // routine requested.
    Reads.push_back(count);
    // Delivers what is left when less than count remains, and 0 once Position is at or past the
    // end. Such a short result is what the exact-transfer call turns into EReadError.
    const int64_t n = std::max<int64_t>(0, std::min<int64_t>(count, std::ssize(Data) - Position));
    std::memcpy(buffer, Data.data() + Position, static_cast<size_t>(n));
    Position += n;
    return static_cast<int32_t>(n);
  }
  int32_t Write(const void* buffer, int32_t count) override {
    Writes.push_back(count);
    // A refused write is already recorded but moves neither data nor Position; its 0 makes the
    // exact-transfer call raise. A negative WriteLimit switches the check off.
    if (WriteLimit >= 0 && std::ssize(Data) + count > WriteLimit) return 0;
    // Grows the data only when the write runs past its end, so overwriting earlier bytes keeps the
    // length.
    if (Position + count > std::ssize(Data)) Data.resize(static_cast<size_t>(Position + count));
    std::memcpy(Data.data() + Position, buffer, static_cast<size_t>(count));
    Position += count;
    return count;
  }
  // Position is set without a range check, and moving it does not change the data's length.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    const int64_t base = origin == TSeekOrigin::soBeginning ? 0
                         : origin == TSeekOrigin::soCurrent ? Position
                                                            : std::ssize(Data);
    Position = base + offset;
    return Position;
  }

  std::vector<uint8_t> Data;
  int64_t Position = 0;
  int64_t WriteLimit = -1;  // a write that would grow the data past this moves nothing
  std::vector<int32_t> Reads;
  std::vector<int32_t> Writes;
};

TEST(OrvTypesTest, CopyStreamDataMovesWholeChunksOfOneMebibyte) {
  const std::vector<uint8_t> data = PatternBytes(3000010);
  TVectorStream source(data);
  TVectorStream dest;
  // Starting at 5 shows that the copy begins at the current position and does not rewind. Of the
  // 3000010 bytes, 5 stay unread before the range and 5 after it.
  source.SetPosition(5);

  EXPECT_EQ(CopyStreamData(source, dest, 3000000), 3000000);

  // 3000000 is 2 * 1048576 + 902848, so the last chunk asks only for the remainder and leaves the
  // source at 3000005.
  EXPECT_THAT(source.Reads, ::testing::ElementsAre(1048576, 1048576, 902848));
  EXPECT_THAT(dest.Writes, ::testing::ElementsAre(1048576, 1048576, 902848));
  EXPECT_EQ(source.Position, 3000005);
  EXPECT_TRUE(dest.Data == std::vector<uint8_t>(data.begin() + 5, data.begin() + 3000005));
}

TEST(OrvTypesTest, CopyStreamDataOfASmallCountUsesOneChunk) {
  TVectorStream source(PatternBytes(100));
  TVectorStream dest;
  EXPECT_EQ(CopyStreamData(source, dest, 10), 10);
  // The single chunk is min(10, 1 MiB) = 10 bytes; the 90 bytes left in the source are never
  // requested.
  EXPECT_THAT(source.Reads, ::testing::ElementsAre(10));
  // Relies on PatternBytes giving the same leading bytes whatever length is asked for.
  EXPECT_EQ(dest.Data, PatternBytes(10));
}

TEST(OrvTypesTest, CopyStreamDataOfNoBytesTouchesNothing) {
  // Besides zero, this takes the nearest negative count and the lowest one, which cannot be
  // negated within 64 bits.
  for (int64_t count : {int64_t{0}, int64_t{-1}, std::numeric_limits<int64_t>::min()}) {
    TVectorStream source(PatternBytes(10));
    TVectorStream dest;
    EXPECT_EQ(CopyStreamData(source, dest, count), 0);
    EXPECT_TRUE(source.Reads.empty());
    EXPECT_TRUE(dest.Writes.empty());
  }
}

TEST(OrvTypesTest, CopyStreamDataPassesShortTransfersOn) {
  {
    TVectorStream source(PatternBytes(1500000));
    TVectorStream dest;
    // The second chunk asks for 2000000 - 1048576 = 951424 bytes while only 451424 remain. The
    // read raises before the matching write, so the destination keeps the first chunk alone.
    EXPECT_THROW(CopyStreamData(source, dest, 2000000), EReadError);
    EXPECT_EQ(dest.Data.size(), 1048576u);  // the first whole chunk went through
  }
  {
    TVectorStream source(PatternBytes(100));
    TVectorStream dest;
    // The copy is a single chunk of 100 bytes, and 0 + 100 exceeds 50, so the first write is
    // refused.
    dest.WriteLimit = 50;
    EXPECT_THROW(CopyStreamData(source, dest, 100), EWriteError);
  }
}

}  // namespace
}  // namespace orv
