// Constraint definitions: copying by type, names limited by their stored counts, and the
// collection that cannot make an item by itself.
#include "engine/storage/OrvConstraintDefs.h"

#include <gtest/gtest.h>

#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using testing::NativeErrorOf;

// Adds one constraint of each class, in an order that differs from the type values, and expects
// the copy to keep both order and class. The dynamic_casts to references throw if an item was made
// as the wrong class.
TEST(ConstraintDefs, CopyMakesEachConstraintByItsTypeWithoutANameCheck) {
  TOrvConstraintDefs source;
  source.AddPK()->AddColumn("ID", 1);
  source.AddUnique()->SetIndexName("IX");
  source.AddNotNull()->SetNames("NAME", "TB", "S");
  TOrvConstraintDefCheck* check = source.AddCheck();
  check->GetMinValue().SetAsInteger(-5);
  // All four share one name, so a copy that refused duplicate names would not reach the count of
  // 4.
  for (int32_t i = 0; i < source.GetCount(); ++i) source.GetDef(i)->SetName("SAME");

  TOrvConstraintDefs copy;
  copy.Assign(source);
  ASSERT_EQ(copy.GetCount(), 4);
  EXPECT_EQ(dynamic_cast<TOrvConstraintDefPrimary&>(*copy.GetDef(0)).GetColumns()[0].ColumnName,
            "ID");
  EXPECT_EQ(dynamic_cast<TOrvConstraintDefUnique&>(*copy.GetDef(1)).GetIndexName(), "IX");
  const auto& notNull = dynamic_cast<TOrvConstraintDefNotNull&>(*copy.GetDef(2));
  EXPECT_EQ(notNull.GetColumnName(), "NAME");
  EXPECT_EQ(notNull.GetSchemaName(), "S");
  EXPECT_EQ(notNull.GetTableSchemaName(), "") << "SetNames leaves the table's schema name";
  EXPECT_EQ(dynamic_cast<TOrvConstraintDefCheck&>(*copy.GetDef(3)).GetMinValue().GetAsInteger(),
            -5);
  // The maximum was never set, and the copy must keep it NULL rather than turn it into a zero
  // bound.
  EXPECT_TRUE(dynamic_cast<TOrvConstraintDefCheck&>(*copy.GetDef(3)).GetMaxValue().IsNull());
}

// The class to create depends on a constraint type, which this call has no way to pass, so it must
// raise an error.
TEST(ConstraintDefs, CollectionCannotMakeAnItemWithoutAType) {
  TOrvConstraintDefs constraints;
  const auto error = testing::Raised([&] { constraints.InternalAddCreated(); });
  EXPECT_EQ(error.NativeError, 30339);
  EXPECT_NE(error.Message.find(
                "The method 'InternalAddCreated' is not overrided in class 'TOrvConstraintDefs'"),
            std::string::npos);
}

TEST(ConstraintDefs, NamesBehindACountByteHoldAtMost254Bytes) {
  TOrvConstraintDefNotNull notNull;
  // 254 is the longest name that fits: its count is 254 + 1 = 255, the largest value of a byte.
  notNull.SetNames(std::string(254, 'c'), std::string(254, 't'), "");
  EXPECT_EQ(NativeErrorOf([&] { notNull.SetColumnName(std::string(255, 'c')); }), 20322);
  // The column name "C" is valid by itself; the expectation below shows that it is not taken when
  // the table name is refused.
  EXPECT_EQ(NativeErrorOf([&] { notNull.SetNames("C", std::string(255, 't'), ""); }), 20322);
  EXPECT_EQ(notNull.GetColumnName(), std::string(254, 'c')) << "a refused name changes nothing";
  TOrvConstraintDefUnique unique;
  // UNIQUE stores a 4-byte count, so 255 bytes pass here and the refusal starts at 256.
  unique.SetTableName(std::string(255, 't'));
  EXPECT_EQ(NativeErrorOf([&] { unique.AddColumn(std::string(256, 'c'), 1); }), 20322);
  EXPECT_TRUE(unique.GetColumns().empty());
}

}  // namespace
}  // namespace orv
