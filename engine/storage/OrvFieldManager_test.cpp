// The field manager: record conversions and comparison, autoinc counters with the sessions' last
// values, default values, the most-updated autoinc block, and the routines that move one field
// between a record and a data-set buffer.
#include "engine/storage/OrvFieldManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/foundations/OrvBytes.h"
#include "engine/foundations/OrvProtection.h"
#include "engine/foundations/OrvContainers.h"
#include "engine/foundations/OrvStreams.h"
#include "testing/RaisedErrors.h"
#include "testing/TestExpression.h"
#include "testing/TestSession.h"

namespace orv {
namespace {

using testing::NativeErrorOf;
using TBytes = std::vector<uint8_t>;

// Fixture for the field manager tests. A test adds its field definitions, calls Ready, and only
// then builds records, because record sizes and field offsets come from the finished definitions.
class FieldManagerTest : public ::testing::Test {
protected:
  // Returns the manager's own definition, so a test can go on setting defaults, bounds or block
  // sizes on it before Ready. The object id is derived from the definition count, which keeps the
  // ids of one test distinct.
  TOrvFieldDef* AddField(const std::string& name, TOrvAdvancedFieldType type, int32_t size = 0) {
    TOrvFieldDef* field = Manager.GetFieldDefs().AddCreated();
    field->SetName(name);
    field->SetObjectID(100 + Manager.GetFieldDefs().GetCount());
    field->SetFieldDefDataType(type, size);
    return field;
  }
  // Offsets and counters, as the table data does when it takes definitions over.
  void Ready() {
    // Offsets must be set before NewRecord or FieldIn is used. The counters start from the initial
    // values in the definitions, so a test sets those before calling Ready.
    Manager.RecalcFieldOffsets();
    Manager.InitLastAutoIncValues();
  }
  // A record as a cursor prepares it: every field NULL, every field byte zero.
  TBytes NewRecord() const {
    // The vector starts out zeroed, and a set bit in the bitmap at its front means NULL. Only the
    // bitmap bytes are filled with 0xFF, which leaves the field bytes at zero.
    TBytes record(Manager.GetFieldDefs().GetMemoryRecordBufferSize());
    std::memset(record.data(), 0xFF, NullBitmapSize(Manager.GetFieldDefs().GetCount()));
    return record;
  }
  // The pointer leads into the record's own storage and is valid while the vector is neither
  // resized nor reassigned.
  uint8_t* FieldIn(TBytes& record, int32_t fieldNo) {
    return record.data() + Manager.GetFieldDefs().GetDef(fieldNo)->GetMemoryOffset();
  }

  // Declared before Manager, so it is constructed first and destroyed after it.
  testing::TScopedTestExpressions Expressions;
  TOrvBaseFieldManager Manager{nullptr};
  testing::TTestSession Session{0};
};

// The parameter is the number of fields in the record.
class RecordConversion : public FieldManagerTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(RecordConversion, MemoryToDiskAndBackKeepsEveryByteButTheBlobCacheHandles) {
  // Every third field is a BLOB type; the others an integer, a text and a date-time in turn.
  static constexpr TOrvAdvancedFieldType kTypes[] = {aftInteger, aftString, aftBlob,
                                                     aftDateTime, aftWideString, aftMemo};
  for (int32_t i = 0; i < GetParam(); ++i) AddField("F" + std::to_string(i), kTypes[i % 6], 3);
  Ready();
  const TOrvFieldDefs& fields = Manager.GetFieldDefs();

  // Seeding with the field count makes each case repeatable.
  std::mt19937 rng(GetParam());
  TBytes memory(fields.GetMemoryRecordBufferSize());
  // Setting the lowest bit makes every byte odd, hence never zero and never the 0xEE that fills
  // the target buffers. A byte that a conversion skips, or a cache handle it fails to clear,
  // therefore shows up as a difference. The null bitmap is random too, so fields flagged NULL must
  // have their bytes carried over as well.
  for (uint8_t& b : memory) b = static_cast<uint8_t>(rng() | 1);
  // The disk form, every byte of it: the null bitmap, then each field's disk bytes in turn.
  TBytes disk(fields.GetDiskRecordBufferSize(), 0xEE);
  Manager.MemRecordBufferToDiskRecordBuffer(memory.data(), disk.data());
  // The expected form is built independently of the manager: the bitmap unchanged, then the first
  // GetDiskDataSize bytes of each field with no gaps between them.
  TBytes expectedDisk(memory.begin(), memory.begin() + NullBitmapSize(fields.GetCount()));
  for (int32_t i = 0; i < fields.GetCount(); ++i) {
    const TOrvFieldDef& field = *fields.GetDef(i);
    const auto start = memory.begin() + field.GetMemoryOffset();
    expectedDisk.insert(expectedDisk.end(), start, start + field.GetDiskDataSize());
  }
  EXPECT_EQ(disk, expectedDisk);

  // The fill is nonzero, so a cache handle that is merely left alone does not pass for one that
  // was cleared.
  TBytes back(memory.size(), 0xEE);
  Manager.DiskRecordBufferToMemRecordBuffer(disk.data(), back.data());
  TBytes expected = memory;
  for (int32_t i = 0; i < fields.GetCount(); ++i) {
    const TOrvFieldDef& field = *fields.GetDef(i);
    if (IsBLOBBaseType(field.GetBaseFieldType())) {
      // The handle belongs to the in-memory record and is expected to be zero after loading. The
      // rest of the BLOB field must match the source.
      StoreValue<uint32_t>(expected.data() + field.GetMemoryOffset() + BLOBCacheHandleOffset, 0);
    }
  }
  EXPECT_EQ(back, expected);
  // The two buffers still differ in the cache handles here, so equality shows that the comparison
  // leaves those out.
  EXPECT_TRUE(Manager.CompareRecordBuffers(memory.data(), back.data()))
      << "BLOB fields compare by their stored id only";
}

// No fields gives an empty record. Counts 8, 9 and 10 lie around the point where the null bitmap
// grows from one byte to two, and 14 runs through the six types more than twice.
INSTANTIATE_TEST_SUITE_P(FieldCounts, RecordConversion, ::testing::Values(0, 2, 8, 9, 10, 14));

// Guards against comparing a text field only up to its first zero byte, and against comparing
// field bytes without the null flags.
TEST_F(FieldManagerTest, RecordsDifferingInAFieldThatStartsWithZeroAreUnequal) {
  AddField("A", aftString, 4);
  AddField("B", aftInteger);
  Ready();
  TBytes one = NewRecord(), two = NewRecord();
  EXPECT_TRUE(Manager.CompareRecordBuffers(one.data(), two.data()));
  // Field 0 is still flagged NULL in both records, so the flag does not exempt its bytes from the
  // comparison.
  FieldIn(two, 0)[2] = 'x';  // the first byte stays 0
  EXPECT_FALSE(Manager.CompareRecordBuffers(one.data(), two.data()));
  two = one;
  // The field bytes are equal again and only the null flag of B differs, which is enough to make
  // the records unequal.
  SetNullFlag(false, 1, two.data());
  EXPECT_FALSE(Manager.CompareRecordBuffers(one.data(), two.data()));
}

// Flags are numbered from the lowest bit of each byte: field 9 lies in byte 9 / 8 = 1 at bit 9 % 8
// = 1, which is the mask 0x02. Byte 0 must stay untouched.
TEST_F(FieldManagerTest, TenFieldsKeepTheTenthNullFlagInBitOneOfByteOne) {
  for (int i = 0; i < 10; ++i) AddField("F" + std::to_string(i), aftByte);
  Ready();
  TBytes record(Manager.GetFieldDefs().GetMemoryRecordBufferSize());
  SetNullFlag(true, 9, record.data());
  EXPECT_EQ(record[0], 0);
  EXPECT_EQ(record[1], 0x02);
}

// One expected call of GetNextAutoinc. With a nonzero Error the Value is not looked at, so the
// cases write it as 0.
struct TStep {
  int64_t Value;
  int32_t Error = 0;  // the code raised instead of a value
};

// One autoinc definition and the results of successive calls on it. The cases fill the members by
// position, so their order here matters.
struct TAutoincCase {
  const char* Name;
  TOrvAdvancedFieldType Type;
  int64_t Increment, Initial, Min, Max;
  bool Cycled;
  std::vector<TStep> Steps;
  // Found by googletest through argument-dependent lookup, so a failure prints the case's name
  // instead of raw bytes.
  friend void PrintTo(const TAutoincCase& c, std::ostream* out) { *out << c.Name; }
};

class AutoincSequence : public FieldManagerTest,
                        public ::testing::WithParamInterface<TAutoincCase> {};

TEST_P(AutoincSequence, GivesTheValuesOfTheCase) {
  const TAutoincCase& c = GetParam();
  TOrvFieldDef* field = AddField("ID", c.Type);
  field->SetAutoincIncrement(c.Increment);
  field->SetAutoincInitialValue(c.Initial);
  field->SetAutoincMinValue(c.Min);
  field->SetAutoincMaxValue(c.Max);
  field->SetAutoincCycled(c.Cycled);
  Ready();
  // The steps share one manager and one session, so each result depends on the calls before it.
  for (size_t i = 0; i < c.Steps.size(); ++i) {
    if (c.Steps[i].Error) {
      // Read before the failing call, to show that the error leaves the session's last value as it
      // was.
      const int64_t before = Manager.GetLastAutoinc(Session, 0);
      const auto error = testing::Raised([&] { Manager.GetNextAutoinc(Session, 0); });
      EXPECT_EQ(error.NativeError, c.Steps[i].Error) << "step " << i;
      EXPECT_NE(error.Message.find("Autoinc max value exceeded for field 'ID'"),
                std::string::npos);
      EXPECT_EQ(Manager.GetLastAutoinc(Session, 0), before) << "no value was given out";
    } else {
      EXPECT_EQ(Manager.GetNextAutoinc(Session, 0), c.Steps[i].Value) << "step " << i;
    }
  }
}

// An increment of 0 counts by 1, and a first value is the initial value plus the increment: 10 + 5
// = 15. A maximum of 0 sets no bound. When cycling with bounds 1 and 3, the step after 3 returns
// to the minimum, 1. The column's width limits the values whatever the maximum says: a byte column
// starting at 254 gives 255 and then raises 20160, even with INT64_MAX as maximum. At INT64_MAX
// itself the next step raises the same error instead of wrapping round.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoincSequence,
    ::testing::Values(
        TAutoincCase{"Defaults", aftAutoInc, 1, 0, 0, INT64_MAX, false, {{1}, {2}, {3}}},
        TAutoincCase{"IncrementZeroStepsByOne", aftAutoInc, 0, 0, 0, INT64_MAX, false,
                     {{1}, {2}, {3}}},
        TAutoincCase{"IncrementAndInitialValue", aftAutoIncLargeint, 5, 10, 0, 0, false,
                     {{15}, {20}}},
        TAutoincCase{"MaximumReached", aftAutoInc, 1, 0, 0, 3, false,
                     {{1}, {2}, {3}, {0, 20160}, {0, 20160}}},
        TAutoincCase{"Cycling", aftAutoInc, 1, 0, 1, 3, true, {{1}, {2}, {3}, {1}, {2}}},
        TAutoincCase{"MaximumZeroIsUnbounded", aftAutoIncLargeint, 1000000000000, 0, 0, 0, false,
                     {{1000000000000}, {2000000000000}}},
        TAutoincCase{"PastTheLargestInteger", aftAutoIncLargeint, 1, INT64_MAX - 1, 0, 0, false,
                     {{INT64_MAX}, {0, 20160}}},
        TAutoincCase{"PastTheShortintColumn", aftAutoIncShortint, 1, 126, 0, 0, false,
                     {{127}, {0, 20160}}},
        TAutoincCase{"PastTheByteColumn", aftAutoIncByte, 1, 254, 0, INT64_MAX, false,
                     {{255}, {0, 20160}}},
        TAutoincCase{"PastTheAutoincColumn", aftAutoInc, 1, INT32_MAX, 0, INT64_MAX, false,
                     {{0, 20160}}}),
    [](const auto& info) { return std::string(info.param.Name); });

// The counter is advanced even when the value is refused: with a maximum of 1 the second call
// raises 20160 but leaves 2 behind.
TEST_F(FieldManagerTest, MaximumReachedKeepsTheCounterBeyondTheBound) {
  TOrvFieldDef* field = AddField("ID", aftAutoInc);
  field->SetAutoincMaxValue(1);
  Ready();
  EXPECT_EQ(Manager.CalcNextAutoincValue(0), 1);
  EXPECT_EQ(NativeErrorOf([&] { Manager.CalcNextAutoincValue(0); }), 20160);
  EXPECT_EQ(Manager.GetLastAutoIncValues()[0], 2);
  // The table has one field, so 1 is the first number past the end. It and -1 are refused with the
  // same code.
  EXPECT_EQ(NativeErrorOf([&] { Manager.CalcNextAutoincValue(1); }), 30402);
  EXPECT_EQ(NativeErrorOf([&] { Manager.CalcNextAutoincValue(-1); }), 30402);
}

TEST_F(FieldManagerTest, ExplicitValuesAboveTheCounterMoveItAndValuesBelowDoNot) {
  AddField("ID", aftAutoInc);
  AddField("SMALL", aftAutoIncShortint);
  AddField("WIDE", aftAutoIncCardinal);
  Ready();
  // Brings the counter of ID to 5, below the explicit 100 and above nothing else the test relies
  // on.
  for (int i = 0; i < 5; ++i) Manager.GetNextAutoinc(Session, 0);

  // Stores one explicit value and leaves the other fields NULL. Each call therefore also draws a
  // next value for the other two autoinc columns, which the later expectations count on.
  auto insert = [&](int32_t fieldNo, auto value) {
    TBytes record = NewRecord();
    StoreValue(FieldIn(record, fieldNo), value);
    SetNullFlag(false, fieldNo, record.data());
    Manager.ApplyAutoincsToRecordBuffer(Session, record.data());
    return record;
  };
  insert(0, int32_t{100});
  EXPECT_EQ(Manager.GetLastAutoIncValues()[0], 100);
  EXPECT_EQ(Manager.GetNextAutoinc(Session, 0), 101);
  // The counter stands at 101 after the call above, so an explicit 50 does not pull it back and
  // cause values to be given out twice.
  insert(0, int32_t{50});
  EXPECT_EQ(Manager.GetLastAutoIncValues()[0], 101);

  // Signed columns read their values sign-extended, unsigned ones zero-extended.
  insert(0, int32_t{-1});
  EXPECT_EQ(Manager.GetLastAutoIncValues()[0], 101);
  insert(1, int8_t{-1});
  EXPECT_EQ(Manager.GetLastAutoIncValues()[1], 3) << "the three records before took 1, 2, 3";
  // The same 32 bits as the -1 above, but in an unsigned column they are the largest value and do
  // move the counter.
  insert(2, uint32_t{4294967295u});
  EXPECT_EQ(Manager.GetLastAutoIncValues()[2], 4294967295);
}

// A NULL autoinc field is filled and its null flag cleared. The value is written as two bytes for
// a smallint, and B must still read as zero afterwards.
TEST_F(FieldManagerTest, NullAutoincFieldsTakeTheNextValueAtTheirWidth) {
  AddField("A", aftAutoIncSmallint);
  AddField("B", aftInteger);
  Ready();
  TBytes record = NewRecord();
  Manager.ApplyAutoincsToRecordBuffer(Session, record.data());
  EXPECT_FALSE(GetNullFlag(0, record.data()));
  EXPECT_EQ(LoadValue<int16_t>(FieldIn(record, 0)), 1);
  EXPECT_TRUE(GetNullFlag(1, record.data())) << "only autoinc fields are touched";
  EXPECT_EQ(LoadValue<uint32_t>(FieldIn(record, 1)), 0u);
}

// One counter serves all sessions, while each session remembers the value it was last given. The
// second session's draw of 2 therefore does not change the 1 that the first one sees.
TEST_F(FieldManagerTest, EachSessionKeepsItsOwnLastValue) {
  AddField("ID", aftAutoInc);
  AddField("NAME", aftString, 5);
  Ready();
  testing::TTestSession other(1);
  EXPECT_EQ(Manager.GetLastAutoinc(Session, 0), 0) << "single user: the counter";
  EXPECT_EQ(Manager.GetNextAutoinc(Session, 0), 1);
  EXPECT_EQ(Manager.GetNextAutoinc(other, 0), 2);
  EXPECT_EQ(Manager.GetLastAutoinc(Session, 0), 1);
  EXPECT_EQ(Manager.GetLastAutoinc(other, 0), 2);
  // Sets the last value of this session and also moves the common counter to 40, which is why the
  // draw further down gives 41. The other session's last value stays 2.
  Manager.UpdateLastAutoinc(Session, 0, 40);
  EXPECT_EQ(Manager.GetLastAutoinc(Session, 0), 40);
  EXPECT_EQ(Manager.GetLastAutoinc(other, 0), 2);
  EXPECT_EQ(Manager.GetLastAutoinc(Session, 1), 0) << "not an autoinc field";

  // Unlike the first session, which read the counter before drawing anything, a session created
  // with true gets error 30012 until it has drawn a value of its own.
  testing::TTestSession shared(2, true);
  const auto error = testing::Raised([&] { Manager.GetLastAutoinc(shared, 0); });
  EXPECT_EQ(error.NativeError, 30012);
  EXPECT_NE(error.Message.find("No SequenceLastValue in session for sequence 'ID'. Call "
                               "GetNextVal first"),
            std::string::npos);
  EXPECT_EQ(Manager.GetNextAutoinc(shared, 0), 41);
  EXPECT_EQ(Manager.GetLastAutoinc(shared, 0), 41);
}

// The defaults are all given as text and cast to each field's type: "42" becomes the integer 42,
// and "ab" becomes two-byte characters in the wide field.
TEST_F(FieldManagerTest, ConstantDefaultsAreCastAndWrittenOverTheField) {
  TOrvVariant ab(bftVarchar), fortyTwo(bftVarchar), blob(bftVarchar);
  ab.SetAsAnsiString(AnsiString("ab"));
  fortyTwo.SetAsAnsiString(AnsiString("42"));
  blob.SetAsAnsiString(AnsiString("x"));
  AddField("NAME", aftString, 2)->SetDefaultValue(ab);
  AddField("WIDE", aftWideString, 2)->SetDefaultValue(ab);
  AddField("COUNT", aftInteger)->SetDefaultValue(fortyTwo);
  AddField("NOTE", aftMemo)->SetDefaultValue(blob);
  AddField("PLAIN", aftInteger);
  Ready();

  TBytes record = NewRecord();
  // Three bytes are the whole field: two characters and the terminator. The comparison below
  // covers the terminator too, so a leftover 'z' would fail it.
  std::memset(FieldIn(record, 0), 'z', 3);  // whatever the field held is overwritten
  Manager.ApplyDefaultValuesToRecordBuffer(Session, record.data());
  EXPECT_EQ(std::memcmp(FieldIn(record, 0), "ab", 3), 0);
  // Two characters and a terminator of two bytes each make 6 bytes.
  EXPECT_EQ(std::memcmp(FieldIn(record, 1), u"ab", 6), 0);
  EXPECT_EQ(LoadValue<int32_t>(FieldIn(record, 2)), 42);
  for (int32_t i = 0; i < 3; ++i) EXPECT_FALSE(GetNullFlag(i, record.data())) << i;
  EXPECT_TRUE(GetNullFlag(3, record.data())) << "a BLOB field keeps no default";
  EXPECT_TRUE(GetNullFlag(4, record.data())) << "no default";
}

// Three characters do not fit a field of size 2, and the default is refused rather than cut short.
// Comparing the whole record covers the null flags and the field behind it as well.
TEST_F(FieldManagerTest, DefaultLongerThanItsFieldIsRefusedAndNothingIsWritten) {
  TOrvVariant abc(bftVarchar);
  abc.SetAsAnsiString(AnsiString("abc"));
  AddField("NAME", aftString, 2)->SetDefaultValue(abc);
  AddField("AFTER", aftByte);
  Ready();
  TBytes record = NewRecord();
  const TBytes before = record;
  EXPECT_EQ(NativeErrorOf([&] { Manager.ApplyDefaultValuesToRecordBuffer(Session, record.data()); }),
            20056);
  EXPECT_EQ(record, before);
}

// COUNTER() gives a new value at each evaluation, so 1, 2, 3 over three records shows that the
// result is not computed once and reused. The sum is evaluated first and then cast to text, giving
// "3".
TEST_F(FieldManagerTest, ExpressionDefaultsAreEvaluatedForEveryRecord) {
  TOrvVariant counter(bftVarchar), sum(bftVarchar);
  counter.SetAsAnsiString(AnsiString("COUNTER()"));
  sum.SetAsAnsiString(AnsiString("1+2"));
  TOrvFieldDef* numbered = AddField("N", aftLargeint);
  numbered->SetDefaultValue(counter);
  AddField("S", aftString, 5)->SetDefaultValue(sum);
  Ready();
  ASSERT_NE(numbered->GetDefaultValueExpr(), nullptr);
  for (int64_t expected = 1; expected <= 3; ++expected) {
    TBytes record = NewRecord();
    Manager.ApplyDefaultValuesToRecordBuffer(Session, record.data());
    EXPECT_EQ(LoadValue<int64_t>(FieldIn(record, 0)), expected);
    EXPECT_STREQ(reinterpret_cast<const char*>(FieldIn(record, 1)), "3");
  }
}

// The block is a 4-byte field count followed by an 8-byte counter for each field, autoinc or not:
// 4 + 2 * 8 = 20 bytes.
TEST_F(FieldManagerTest, MostUpdatedAutoincBlockRoundTripsAndIsChecked) {
  AddField("ID", aftAutoInc)->SetAutoincInitialValue(7);
  AddField("NAME", aftString, 5);
  Ready();
  Manager.GetNextAutoinc(Session, 0);
  ASSERT_EQ(Manager.GetMostUpdatedSize(), 20);

  // Three bytes in front of the block show that saving and loading start at the offset and advance
  // it, from 3 to 23.
  TBytes buffer(3 + 20);
  int32_t offset = 3;
  Manager.SaveMostUpdated(buffer.data(), static_cast<int32_t>(buffer.size()), offset);
  EXPECT_EQ(offset, 23);
  EXPECT_EQ(LoadValue<int32_t>(buffer.data() + 3), 2);
  // The count takes bytes 3 to 6, so the counter of ID begins at 7. It holds the initial value 7
  // plus one step.
  EXPECT_EQ(LoadValue<int64_t>(buffer.data() + 7), 8);

  // The reader needs the same definitions and an initialised counter list first, because the
  // stored count is checked against its own field count.
  TOrvBaseFieldManager reader(nullptr);
  reader.GetFieldDefs().Assign(Manager.GetFieldDefs());
  reader.InitLastAutoIncValues();
  offset = 3;
  reader.LoadMostUpdated(buffer.data(), static_cast<int32_t>(buffer.size()), offset);
  EXPECT_EQ(offset, 23);
  EXPECT_EQ(reader.GetLastAutoIncValues(), Manager.GetLastAutoIncValues());

  // Takes the bytes by value, so each attempt works on its own copy, and checks both the code
  // raised and the untouched offset.
  auto loadCode = [&](TBytes bytes, int32_t start) {
    int32_t at = start;
    const int32_t code = NativeErrorOf(
        [&] { reader.LoadMostUpdated(bytes.data(), static_cast<int32_t>(bytes.size()), at); });
    EXPECT_EQ(at, start) << "the offset stays on failure";
    return code;
  };
  TBytes wrongCount = buffer;
  StoreValue<int32_t>(wrongCount.data() + 3, 3);
  EXPECT_EQ(loadCode(wrongCount, 3), 20321);
  StoreValue<int32_t>(wrongCount.data() + 3, -1);
  EXPECT_EQ(loadCode(wrongCount, 3), 20321);
  // With its last byte cut off the buffer ends at 22, while the block would end at 23.
  EXPECT_EQ(loadCode(TBytes(buffer.begin(), buffer.end() - 1), 3), 20321);
  // Only two bytes remain from 21 on, too few even for the count.
  EXPECT_EQ(loadCode(buffer, 21), 20321);
  EXPECT_EQ(loadCode(buffer, -4), 20321);
  // Saving checks its room as well: 4 + 20 = 24 is past the 23 bytes of the buffer.
  offset = 4;
  EXPECT_EQ(NativeErrorOf([&] {
              Manager.SaveMostUpdated(buffer.data(), static_cast<int32_t>(buffer.size()), offset);
            }),
            20321);
}

// BlobFieldsPresent also validates: it raises 10421 when it meets a BLOB field with a block size
// of 0. Without BLOB fields it simply returns false, and 1 is the smallest size accepted.
TEST_F(FieldManagerTest, BlobBlockSizeMustBePositive) {
  AddField("A", aftInteger);
  EXPECT_FALSE(Manager.BlobFieldsPresent());
  AddField("B", aftBlob)->SetBLOBBlockSize(0);
  const auto error = testing::Raised([&] { Manager.BlobFieldsPresent(); });
  EXPECT_EQ(error.NativeError, 10421);
  EXPECT_NE(error.Message.find("BLOB block size should be > 0 for field B"), std::string::npos);
  Manager.GetFieldDefs().GetDef(1)->SetBLOBBlockSize(1);
  EXPECT_TRUE(Manager.BlobFieldsPresent());
}

// The data set's forms of the one- and two-byte kinds are wider than the memory forms, and its
// byte fields hold exactly their size: each comes back whole, with nothing read or written past
// the data set's buffer.
TEST_F(FieldManagerTest, DataSetFormsOfSmallIntegersAndBytesKeepTheirSize) {
  // The forms are little-endian. The smallint 00 80 FF FF is -32768: the record keeps the bytes 00
  // 80, and the sign is extended again on the way out. The word FF FF 00 00 is 65535 and is
  // extended with zeros.
  struct TCase {
    const char* Name;
    TOrvAdvancedFieldType Type;
    int32_t Size;
    std::vector<uint8_t> DataSetForm;  // the data set's bytes of the value
  } cases[] = {
      {"BYTE", aftByte, 0, {0xFF, 0x00}},
      {"AI8", aftAutoIncShortint, 0, {0x80, 0xFF, 0xFF, 0xFF}},
      {"AI16", aftAutoIncSmallint, 0, {0x00, 0x80, 0xFF, 0xFF}},
      {"AIBYTE", aftAutoIncByte, 0, {0xFF, 0x00, 0x00, 0x00}},
      {"AIWORD", aftAutoIncWord, 0, {0xFF, 0xFF, 0x00, 0x00}},
      {"BYTES", aftBytes, 3, {0x00, 0x01, 0xFF}},
      {"VARBYTES", aftVarBytes, 2, {0x61, 0x00}},
  };
  for (const TCase& c : cases) AddField(c.Name, c.Type, c.Size);
  Ready();
  const TOrvFieldDefs& fields = Manager.GetFieldDefs();
  TBytes record = NewRecord();
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(cases)); ++i) {
    SCOPED_TRACE(cases[i].Name);
    // Buffers of exactly the data set's size, so that a copy past them is caught.
    const std::vector<uint8_t> in = cases[i].DataSetForm;
    // Storing must also clear the null flag that NewRecord set, or the read below would return
    // false. The BYTES value begins with zero and still counts as a value, unlike a text.
    SetFieldDataToBuffer(i, fields, in.data(), record.data());
    // 0x5A occurs in none of the forms, so a byte that is not written shows up.
    std::vector<uint8_t> out(in.size(), 0x5A);
    ASSERT_TRUE(GetFieldDataFromBuffer(i, fields, out.data(), record.data()));
    EXPECT_EQ(out, in);
  }
}

TEST_F(FieldManagerTest, DataSetBuffersAreWidenedAndNarrowed) {
  AddField("SHORT", aftShortint);
  AddField("CARD", aftCardinal);
  AddField("SINGLE", aftSingle);
  AddField("EXT", aftExtended);
  AddField("TEXT", aftString, 3);
  AddField("WIDE", aftWideString, 3);
  AddField("MEMO", aftMemo);
  Ready();
  const TOrvFieldDefs& fields = Manager.GetFieldDefs();
  TBytes record = NewRecord();
  uint8_t out[16] = {};

  // The data set holds a shortint in two bytes and the record in one, so the value is narrowed
  // when stored and sign-extended when read.
  const int16_t minusOne = -1;
  SetFieldDataToBuffer(0, fields, &minusOne, record.data());
  EXPECT_EQ(LoadValue<int8_t>(FieldIn(record, 0)), -1);
  ASSERT_TRUE(GetFieldDataFromBuffer(0, fields, out, record.data()));
  EXPECT_EQ(LoadValue<int16_t>(out), -1);

  // The largest cardinal does not fit a signed 32-bit integer, so the data set's form has eight
  // bytes. Sign extension would bring it back as -1.
  const int64_t largest = 4294967295;
  SetFieldDataToBuffer(1, fields, &largest, record.data());
  ASSERT_TRUE(GetFieldDataFromBuffer(1, fields, out, record.data()));
  EXPECT_EQ(LoadValue<int64_t>(out), 4294967295);

  // 0.5 is exact in single, double and extended form, so it can be compared for equality after the
  // round trip. 1e300 is beyond the range of a single and is refused.
  const double half = 0.5, tooLarge = 1e300;
  SetFieldDataToBuffer(2, fields, &half, record.data());
  ASSERT_TRUE(GetFieldDataFromBuffer(2, fields, out, record.data()));
  EXPECT_EQ(LoadValue<double>(out), 0.5);
  EXPECT_EQ(NativeErrorOf([&] { SetFieldDataToBuffer(2, fields, &tooLarge, record.data()); }),
            30051);
  SetFieldDataToBuffer(3, fields, &half, record.data());
  ASSERT_TRUE(GetFieldDataFromBuffer(3, fields, out, record.data()));
  EXPECT_EQ(LoadValue<double>(out), 0.5);
  // An extended infinity (exponent all ones, integer bit set) has no double for the data set.
  std::memcpy(FieldIn(record, 3), "\0\0\0\0\0\0\0\x80\xff\x7f", 10);
  EXPECT_EQ(NativeErrorOf([&] { GetFieldDataFromBuffer(3, fields, out, record.data()); }), 10002);

  // An empty text is stored as NULL, as is a nil buffer.
  SetFieldDataToBuffer(4, fields, "abc", record.data());
  // Without a target buffer the call just reports whether the field has a value.
  EXPECT_TRUE(GetFieldDataFromBuffer(4, fields, nullptr, record.data()));
  // A zero first character makes the text empty whatever follows it. The field held "abc" before,
  // so it has to be set back to NULL.
  SetFieldDataToBuffer(4, fields, "\0bc", record.data());
  EXPECT_FALSE(GetFieldDataFromBuffer(4, fields, out, record.data()));
  SetFieldDataToBuffer(5, fields, u"\0bc", record.data());
  EXPECT_FALSE(GetFieldDataFromBuffer(5, fields, out, record.data()));
  SetFieldDataToBuffer(0, fields, nullptr, record.data());
  EXPECT_FALSE(GetFieldDataFromBuffer(0, fields, out, record.data()));

  // The flag is cleared by hand, since a memo's content does not pass through these routines. The
  // read then reports a value but leaves the buffer alone.
  SetNullFlag(false, 6, record.data());
  out[0] = 0x5A;
  EXPECT_TRUE(GetFieldDataFromBuffer(6, fields, out, record.data()));
  EXPECT_EQ(out[0], 0x5A) << "a memo copies nothing";

  // Seven fields are numbered 0 to 6, so 7 is the first invalid number. Reading and storing raise
  // different codes for a bad number, 10000 and 10004, and a nil record has its own.
  const auto error = testing::Raised([&] { GetFieldDataFromBuffer(7, fields, out, record.data()); });
  EXPECT_EQ(error.NativeError, 10000);
  EXPECT_NE(error.Message.find("Invalid field number - FieldNo = 7, FieldCount = 7"),
            std::string::npos);
  EXPECT_EQ(NativeErrorOf([&] { GetFieldDataFromBuffer(0, fields, out, nullptr); }), 10003);
  EXPECT_EQ(NativeErrorOf([&] { SetFieldDataToBuffer(-1, fields, out, record.data()); }), 10004);
}

// Stored definitions are checked once, as they are loaded: two fields whose names differ only in
// case (a damaged file) are refused there, since the cursors copy them without a check.
TEST_F(FieldManagerTest, StoredFieldNamesDifferingOnlyInCaseAreRefusedAtLoad) {
  AddField("Amount", aftCurrency);
  AddField("AMOUNT", aftInteger);
  TOrvMemoryStream stream;
  Manager.SaveMetadata(stream);
  // Saving leaves the position behind the written data, so the stream is rewound before it is
  // read.
  stream.SetPosition(0);
  TOrvBaseFieldManager loaded{nullptr};
  EXPECT_EQ(NativeErrorOf([&] { loaded.LoadMetadata(stream); }), 10424);
}

// With a length of 3 the differing fourth byte is outside the comparison. Each nil argument has
// its own code, 10122 for the first and 10123 for the second.
TEST(CompareBuffersTest, ComparesTheFirstBytesAndRefusesNil) {
  EXPECT_TRUE(CompareBuffers("abcX", "abcY", 3));
  EXPECT_FALSE(CompareBuffers("abcX", "abcY", 4));
  EXPECT_EQ(NativeErrorOf([] { CompareBuffers(nullptr, "a", 1); }), 10122);
  EXPECT_EQ(NativeErrorOf([] { CompareBuffers("a", nullptr, 1); }), 10123);
}

// The first member takes four bytes and the second two, each with its low byte first and no
// padding, so 0x01020304 and 0x0506 become 04 03 02 01 06 05.
TEST(PageItemID, IsStoredAsSixBytes) {
  uint8_t bytes[6];
  TOrvPageItemID{0x01020304, 0x0506}.Store(bytes);
  EXPECT_EQ(std::memcmp(bytes, "\x04\x03\x02\x01\x06\x05", 6), 0);
  EXPECT_EQ(TOrvPageItemID::Load(bytes), (TOrvPageItemID{0x01020304, 0x0506}));
}

}  // namespace
}  // namespace orv
