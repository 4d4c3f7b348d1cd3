// The stored form of a table schema: the sample schema against bytes written by hand, loading and
// saving again, a stream cut at every offset, and metadata damaged in the ways a reader must
// refuse.
#include <gtest/gtest.h>

#include "engine/storage/OrvConstraintDefs.h"
#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvIndexDefs.h"
#include "testing/BytesStream.h"
#include "testing/HexBytes.h"
#include "testing/RaisedErrors.h"
#include "testing/SampleSchema.h"
#include "testing/TestExpression.h"

namespace orv {
namespace {

using testing::TBytes;
using testing::TBytesStream;

// Saves and loads the three lists of a schema as one run of bytes. The expected bytes are kept as
// labelled fields, so a test can cut or overwrite the stream at a named place and knows which
// error code belongs there.
class SchemaStream : public ::testing::Test {
protected:
  TBytes Save(const TOrvFieldDefs& fields, const TOrvIndexDefs& indexes,
              const TOrvConstraintDefs& constraints) {
    TBytesStream stream;
    // The lists carry on from one another in the same stream, so this order has to match the one
    // in Load.
    fields.SaveToStream(stream);
    indexes.SaveToStream(stream);
    constraints.SaveToStream(stream);
    return stream.Bytes;
  }
  void Load(const TBytes& bytes) {
    TBytesStream stream(bytes);
    Fields.LoadFromStream(stream);
    Indexes.LoadFromStream(stream);
    Constraints.LoadFromStream(stream);
    // Shows that the whole stream was used up. It is reached only when all three lists load; the
    // tests of cut and damaged streams leave by the exception before it.
    EXPECT_EQ(stream.GetPosition(), static_cast<int64_t>(bytes.size()));
  }

  // Declared first, so it is constructed before the definitions below and destroyed after them.
  testing::TScopedTestExpressions Expressions;
  TOrvFieldDefs Fields;
  TOrvIndexDefs Indexes;
  TOrvConstraintDefs Constraints;
  // Must stay above GoldenBytes: members are initialised in the order of declaration, and the
  // bytes are joined from this list.
  const std::vector<testing::TStoredField> Golden = testing::SampleSchemaStoredFields();
  const TBytes GoldenBytes = testing::JoinStoredFields(Golden);
};

TEST_F(SchemaStream, SampleSchemaIsStoredAsWrittenByHand) {
  TOrvFieldDefs fields;
  TOrvIndexDefs indexes;
  TOrvConstraintDefs constraints;
  testing::BuildSampleSchema(fields, indexes, constraints);
  // Compared as hex text so that a mismatch prints in a readable form.
  EXPECT_EQ(testing::BytesToHex(Save(fields, indexes, constraints)),
            testing::BytesToHex(GoldenBytes));
}

// Saving again checks the whole stored form at once. The checks that follow look at what equal
// bytes cannot show, such as defaults for settings that are not stored and the class of each
// loaded constraint.
TEST_F(SchemaStream, LoadedSchemaIsStoredAgainAsTheSameBytes) {
  Load(GoldenBytes);
  EXPECT_EQ(testing::BytesToHex(Save(Fields, Indexes, Constraints)),
            testing::BytesToHex(GoldenBytes));

  ASSERT_EQ(Fields.GetCount(), 4);
  const TOrvFieldDef& name = *Fields.GetFieldDefByName("name");
  EXPECT_EQ(name.GetDefaultValue().GetAsAnsiString(), AnsiString("ab"));
  EXPECT_EQ(name.GetDefaultValueExpr(), nullptr) << "a constant default is no expression";
  EXPECT_EQ(Fields.GetDef(0)->GetBLOBBlockSize(), TOrvFieldDef::DefaultBLOBBlockSize)
      << "a field that is not a BLOB stores no BLOB settings";
  EXPECT_EQ(Fields.GetDef(2)->GetBLOBBlockSize(), 4096);
  // The field takes 10 bytes in memory and 6 on disk, so the two sizes cannot be swapped
  // unnoticed.
  EXPECT_EQ(Fields.GetDef(2)->GetMemoryDataSize(), 10);
  EXPECT_EQ(Fields.GetDef(2)->GetDiskDataSize(), 6);

  ASSERT_EQ(Indexes.GetCount(), 2) << "the temporary index is not stored";
  for (int32_t i = 0; i < Indexes.GetCount(); ++i) {
    EXPECT_FALSE(Indexes.GetIndexDef(i)->GetTemporary());
    EXPECT_EQ(Indexes.GetIndexDef(i)->GetSessionID(), -1);
    EXPECT_EQ(Indexes.GetIndexDef(i)->GetTableState(), 0);
  }
  EXPECT_TRUE(Indexes.GetIndexDefByName("IX_NAME")->GetIndexColumn(0)->CaseInsensitive);

  ASSERT_EQ(Constraints.GetCount(), 4);
  EXPECT_EQ(Constraints.GetDef(0)->GetConstraintType(), ctPK);
  // The type alone would not prove that loading created the matching class, hence the cast.
  EXPECT_NE(dynamic_cast<TOrvConstraintDefPrimary*>(Constraints.GetDef(0)), nullptr);
  // A cast to a reference throws std::bad_cast when the class is wrong, so the test fails here
  // instead of reading through a null pointer.
  const auto& check = dynamic_cast<const TOrvConstraintDefCheck&>(*Constraints.GetDef(3));
  EXPECT_EQ(check.GetColumnName(), "AMOUNT");
  EXPECT_EQ(check.GetMaxValue().GetAsInteger(), 1000);
}

// Every cut loads into the same three lists, so a load must also work on what the failed one
// before it left behind.
TEST_F(SchemaStream, StreamCutAtEveryOffsetRaisesTheReadCodeOfTheCutField) {
  size_t fieldEnd = 0;
  for (const testing::TStoredField& field : Golden) {
    const size_t fieldStart = fieldEnd;
    // Two hex digits make one byte. A first field of 8 digits covers offsets 0 to 3, so the cuts
    // at 0, 1, 2 and 3 all expect its code, and a cut at 4 already belongs to the next field.
    fieldEnd += field.Hex.size() / 2;
    // The first cut leaves nothing of the field and the last leaves all but one byte. The full
    // stream is never tried, as it would load without an error.
    for (size_t cut = fieldStart; cut < fieldEnd; ++cut) {
      const TBytes bytes(GoldenBytes.begin(), GoldenBytes.begin() + static_cast<ptrdiff_t>(cut));
      EXPECT_EQ(testing::NativeErrorOf([&] { Load(bytes); }), field.ReadCode)
          << "cut at " << cut << " inside " << field.Label;
    }
  }
}

// One case of damage: new bytes for a stored field and the error code that loading must then
// raise.
struct TDamage {
  const char* Label;  // the stored field that is overwritten
  const char* Hex;    // its new bytes
  int32_t ReadCode;
};

class DamagedSchema : public SchemaStream, public ::testing::WithParamInterface<TDamage> {};

TEST_P(DamagedSchema, IsRefusedWithTheReadCodeOfTheField) {
  TBytes bytes = GoldenBytes;
  const TBytes patch = testing::HexToBytes(GetParam().Hex);
  // Overwrites in place from the start of the field, so the stream keeps its length and later
  // fields keep their offsets. A patch shorter than the field leaves the field's remaining bytes
  // as they were.
  std::copy(patch.begin(), patch.end(),
            bytes.begin() + static_cast<ptrdiff_t>(
                                testing::StoredFieldOffset(Golden, GetParam().Label)));
  EXPECT_EQ(testing::NativeErrorOf([&] { Load(bytes); }), GetParam().ReadCode);
}

// Numbers are stored low byte first: 01010000 is 1 + 256 = 257, and ffffff7f is 0x7fffffff. The
// labels must match those of the sample schema, because each one is looked up to find its offset.
INSTANTIATE_TEST_SUITE_P(
    Metadata, DamagedSchema,
    ::testing::Values(
        TDamage{"fields.count", "ffffffff", 10159},
        TDamage{"indexes.count", "00000080", 10159},
        TDamage{"constraints.count", "feffffff", 10159},
        TDamage{"ID.baseType", "00", 10187},            // bftUnknown has no size
        TDamage{"ID.baseType", "19", 10187},            // bftBFile
        TDamage{"ID.baseType", "c8", 10187},            // outside the enumeration
        TDamage{"ID.advancedType", "02", 10188},        // VARCHAR over an integer
        TDamage{"ID.advancedType", "25", 10188},        // outside the enumeration
        TDamage{"NAME.fieldSize", "ffffffff", 10189},
        TDamage{"NAME.fieldSize", "ffffff7f", 10189},   // beyond one memory block
        TDamage{"NOTE.compression", "04", 10192},
        TDamage{"NOTE.mode", "0a", 10193},
        TDamage{"PK_TB.type", "02", 10349},
        TDamage{"PK_TB.columnCount", "ffffffff", 10352},
        TDamage{"PK_TB.0.maxIndexedSize", "ffffffff", 20168},
        TDamage{"PK.type", "01", 30316},                // foreign keys have no class
        TDamage{"PK.type", "05", 30316},
        TDamage{"PK.tableName.count", "00000000", 30307},
        TDamage{"PK.tableName.count", "01010000", 30307},  // 257
        TDamage{"PK.tableName.count", "ffffffff", 30307},
        TDamage{"PK.tableName", "03", 30308},              // length byte disagrees with 3
        TDamage{"UQ.columnCount", "ffffffff", 30309},
        TDamage{"UQ.0.name", "05", 30312},
        TDamage{"NN.tableName.count", "00", 10254},
        TDamage{"NN.tableName", "01", 10255},
        TDamage{"CK.columnName", "07", 10238}));

TEST_F(SchemaStream, CountBeyondTheStreamEndsAtTheFieldWhereTheBytesRunOut) {
  // Items are made one at a time as they are read, so a huge count takes no memory up front.
  TBytes bytes = GoldenBytes;
  const size_t at = testing::StoredFieldOffset(Golden, "PK_TB.columnCount");
  // Sets the highest byte of the count, which makes it at least 0x7f000000, or 2130706432 columns.
  bytes[at + 3] = 0x7f;
  const size_t end = testing::StoredFieldOffset(Golden, "IX_NAME.nameLength");
  // The reader still expects columns after the real ones of PK_TB, so it goes on until the
  // shortened stream ends. The error is therefore that of a column field and not that of the
  // count.
  bytes.resize(end);
  EXPECT_EQ(testing::NativeErrorOf([&] { Load(bytes); }), 10358);
}

// The stream stops just before the mode of NOTE, the third field. NOTE is already in the list
// although only part of it was read, which gives 3 items, while the loaded item count still
// reports the 4 announced by the stream.
TEST_F(SchemaStream, FailedLoadKeepsTheItemsReadSoFar) {
  TBytes bytes(GoldenBytes.begin(),
               GoldenBytes.begin() +
                   static_cast<ptrdiff_t>(testing::StoredFieldOffset(Golden, "NOTE.mode")));
  TBytesStream stream(bytes);
  EXPECT_EQ(testing::NativeErrorOf([&] { Fields.LoadFromStream(stream); }), 10193);
  EXPECT_EQ(Fields.GetCount(), 3);
  EXPECT_EQ(Fields.GetLoadedItemCount(), 4);
}

}  // namespace
}  // namespace orv
