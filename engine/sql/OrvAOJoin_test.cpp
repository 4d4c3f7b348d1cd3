// A join's columns and keys as it is built: keys from USING, ON equalities and NATURAL, the
// errors of key lists, and the order each input is asked for. The inputs here are leaves made in
// the test, with hidden columns as a table's (testing/AOTestLeaf.h).
#include "engine/sql/OrvAOJoin.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundations/OrvExcept.h"
#include "testing/AOTestLeaf.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using orv::testing::Raised;
using TColumns = std::vector<std::pair<std::string, TOrvAdvancedFieldType>>;

using orv::testing::TTestLeaf;

// In the join, these three columns take numbers 0 to 2. ID and CODICE also occur in Relations(),
// which gives a natural join its keys and makes an unqualified ID ambiguous.
std::unique_ptr<TOrvAO> Employers() {
  return std::make_unique<TTestLeaf>(
      "DATORI", "D",
      TColumns{{"ID", aftAutoInc}, {"COGNOME", aftString}, {"CODICE", aftString}});
}

// As the right input its columns follow the three of Employers(), so column n here is join column
// 3 + n: IDDATORE, 1 in the leaf, is 4 in the join. Inserting a column in either leaf shifts the
// numbers expected by the tests below.
std::unique_ptr<TOrvAO> Relations() {
  return std::make_unique<TTestLeaf>(
      "RAPPORTI", "R",
      TColumns{{"ID", aftAutoInc}, {"IDDATORE", aftDouble}, {"CODICE", aftString},
               {"INIZIO", aftDate}});
}

// Builds one side of the key pairs from (table, field) names. Position pairs an entry with the
// same position in the other list, and an empty table name leaves the field unqualified.
TOrvFields Keys(const std::vector<std::pair<std::string, std::string>>& names) {
  TOrvFields fields;
  for (const auto& [table, field] : names) {
    TOrvSelectListItem item;
    item.TableName = table;
    item.FieldName = field;
    fields.Append(std::move(item));
  }
  return fields;
}

// Builds fresh inputs on each call and hands them to the join, with Employers() on the left and no
// join condition. A test that needs the leaves themselves has to construct the join on its own.
std::unique_ptr<TOrvAOJoin> Join(TOrvJoinType type, const TOrvFields& keys1,
                                 const TOrvFields& keys2, bool natural = false) {
  return std::make_unique<TOrvAOJoin>(Employers(), Relations(), type, natural, keys1, keys2,
                                      nullptr);
}

// Hidden columns are listed too, so the result shows the full column layout by position.
std::vector<std::string> Names(const TOrvAO& node) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < node.GetFieldCount(); ++i) {
    names.push_back(node.GetFieldLink(i).FieldName);
  }
  return names;
}

TEST(AOJoin, ColumnsAreTheLeftInputsThenTheRightsWithUniqueNames) {
  auto join = Join(ajtInner, Keys({{"D", "ID"}}), Keys({{"R", "IDDATORE"}}));
  // ID and CODICE occur in both inputs; the left one keeps its name and the right one gets the
  // suffix _1.
  EXPECT_EQ(Names(*join), (std::vector<std::string>{"ID", "COGNOME", "CODICE", "ID_1",
                                                    "IDDATORE", "CODICE_1", "INIZIO"}));
  EXPECT_EQ(join->GetFieldLink(0).AO, join->GetLeftAO());
  EXPECT_EQ(join->GetFieldLink(4).AO, join->GetRightAO());
  // FieldNo counts within the input, not within the join: join column 4 less the three left
  // columns is 1, IDDATORE.
  EXPECT_EQ(join->GetFieldLink(4).FieldNo, 1);
  EXPECT_FALSE(join->GetFieldLink(0).IsHidden);  // keys are unhidden
  EXPECT_FALSE(join->GetFieldLink(4).IsHidden);
  // COGNOME is no key, so it keeps the hidden mark of its leaf.
  EXPECT_TRUE(join->GetFieldLink(1).IsHidden);
}

// Only a full outer join merges its inputs in key order; the other joins with keys look the
// partner up and ask neither input for an order.
TEST(AOJoin, OnKeysNamingTheRightInputFirstAreSwapped) {
  for (const TOrvJoinType type : {ajtInner, ajtLeftOuter, ajtRightOuter}) {
    auto lookup = Join(type, Keys({{"R", "IDDATORE"}}), Keys({{"D", "ID"}}));
    // The first list named R, yet the first key is column 0, ID of D: each pair is turned so that
    // the left input's column comes first.
    EXPECT_EQ(lookup->GetKeyFields1(), (std::vector<int32_t>{0}));
    EXPECT_TRUE(lookup->GetLeftAO()->GetResultIndexFields().empty());
    EXPECT_TRUE(lookup->GetRightAO()->GetResultIndexFields().empty());
  }
  auto join = Join(ajtFullOuter, Keys({{"R", "IDDATORE"}, {"R", "CODICE"}}),
                   Keys({{"D", "ID"}, {"D", "CODICE"}}));
  // Both pairs are turned round and keep their sequence: ID and CODICE are 0 and 2 on the left,
  // IDDATORE and CODICE are 3 + 1 and 3 + 2 on the right.
  EXPECT_EQ(join->GetKeyFields1(), (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(join->GetKeyFields2(), (std::vector<int32_t>{4, 5}));
  // The order is asked for under the input's own column names, so the right input below gets
  // CODICE and not the join's CODICE_1.
  EXPECT_EQ(join->GetLeftAO()->GetResultIndexFields(), (std::vector<std::string>{"ID", "CODICE"}));
  EXPECT_EQ(join->GetRightAO()->GetResultIndexFields(),
            (std::vector<std::string>{"IDDATORE", "CODICE"}));
  EXPECT_FALSE(join->GetFieldLink(0).IsHidden);
  // A key loses its hidden mark in the input as well as in the join.
  EXPECT_FALSE(join->GetLeftAO()->GetFieldLink(0).IsHidden);
  EXPECT_TRUE(join->IsOuterJoin());
}

TEST(AOJoin, NaturalJoinKeysEveryPairOfEquallyNamedColumns) {
  auto join = Join(ajtInner, TOrvFields{}, TOrvFields{}, true);
  // The shared names supply keys, so this inner join does not turn into a cross join although both
  // key lists are empty.
  EXPECT_EQ(join->GetJoinType(), ajtInner);
  // Names are matched as the inputs carry them: ID pairs 0 with 3 and CODICE 2 with 5, even though
  // the join shows the right ones as ID_1 and CODICE_1.
  EXPECT_EQ(join->GetKeyFields1(), (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(join->GetKeyFields2(), (std::vector<int32_t>{3, 5}));
  EXPECT_FALSE(join->GetFieldLink(2).IsHidden);
  EXPECT_FALSE(join->GetFieldLink(5).IsHidden);
  EXPECT_FALSE(join->GetRightAO()->GetFieldLink(2).IsHidden);
  EXPECT_EQ(join->GetFieldCount(), 7);  // both columns of a pair are kept
}

TEST(AOJoin, InnerJoinWithoutKeysOrConditionIsACrossJoin) {
  EXPECT_EQ(Join(ajtInner, TOrvFields{}, TOrvFields{})->GetJoinType(), ajtCross);
  EXPECT_FALSE(Join(ajtInner, TOrvFields{}, TOrvFields{})->IsOuterJoin());
  // An outer join keeps its type without keys, since it still has to show left rows that find no
  // partner.
  EXPECT_EQ(Join(ajtLeftOuter, TOrvFields{}, TOrvFields{})->GetJoinType(), ajtLeftOuter);
}

TEST(AOJoin, KeyListsThatCannotBeResolvedRaise) {
  struct TCase {
    const char* Name;
    TOrvFields Keys1, Keys2;
    int32_t Code;
    std::string Message;
  };
  // FieldExists in the messages is the number of matching columns: 2 for an ID without table name,
  // 0 for NOME. No1 and No2 are join column numbers. The last case lists INIZIO first but expects
  // COGNOME first in the message, because pairs are put left input first before their types are
  // compared.
  TCase cases[] = {
      {"lengths", Keys({{"D", "ID"}, {"D", "CODICE"}}), Keys({{"R", "IDDATORE"}}), 10330,
       "Error - different list lengths. L1 = 2, L2 = 1"},
      {"ambiguous first", Keys({{"", "ID"}}), Keys({{"R", "IDDATORE"}}), 10331,
       "Invalid field for join operation. Table name = '', FieldName = 'ID', i = 0, "
       "FieldExists = 2"},
      {"missing second", Keys({{"D", "ID"}}), Keys({{"R", "NOME"}}), 10332,
       "Invalid field for join operation. Table name = 'R', FieldName = 'NOME', i = 0, "
       "FieldExists = 0"},
      {"one input", Keys({{"D", "ID"}}), Keys({{"D", "CODICE"}}), 10334,
       "Both join fields are from the same table. Field1 = 'ID', Field2 = 'CODICE', No1 = 0, "
       "No2 = 2."},
      {"text with number", Keys({{"D", "CODICE"}}), Keys({{"R", "IDDATORE"}}), 20491,
       "Join fields 'CODICE' and 'IDDATORE' cannot be compared"},
      {"date with text", Keys({{"R", "INIZIO"}}), Keys({{"D", "COGNOME"}}), 20491,
       "Join fields 'COGNOME' and 'INIZIO' cannot be compared"},
  };
  for (TCase& c : cases) {
    const EOrvException error = Raised([&] { Join(ajtInner, c.Keys1, c.Keys2); });
    EXPECT_EQ(error.NativeError, c.Code) << c.Name;
    EXPECT_NE(error.Message.find(c.Message), std::string::npos) << c.Name << ": " << error.Message;
  }
}

// Once both inputs have run, inner and full outer joins read the input with fewer records
// first: the inputs and their key lists change places, the columns keep reading the input they
// name, so the order of the columns stays.
class TSizedJoin : public TOrvAOJoin {
public:
  using TOrvAOJoin::ChildrenExecuted;
  using TOrvAOJoin::TOrvAOJoin;
};

TEST(AOJoin, InnerAndFullJoinsReadTheSmallerInputFirst) {
  struct TCase {
    TOrvJoinType Type;
    int64_t EmployersCount, RelationsCount;
    bool Swapped;
  };
  // Equal counts leave the inputs in place, and so do left and right outer joins even when the
  // right input is far smaller.
  const TCase cases[] = {
      {ajtInner, 1000, 10, true},      {ajtInner, 10, 1000, false},
      {ajtInner, 10, 10, false},       {ajtFullOuter, 1000, 10, true},
      {ajtLeftOuter, 1000, 10, false}, {ajtRightOuter, 1000, 10, false},
  };
  for (const TCase& c : cases) {
    auto employers = Employers();
    auto relations = Relations();
    static_cast<TTestLeaf&>(*employers).SetRecordCount(c.EmployersCount);
    static_cast<TTestLeaf&>(*relations).SetRecordCount(c.RelationsCount);
    // The raw pointers are taken before the inputs are moved into the join, as the unique_ptrs are
    // empty afterwards. They stay usable while the join owns the leaves.
    const TOrvAO* employersLeaf = employers.get();
    const TOrvAO* relationsLeaf = relations.get();
    TSizedJoin join(std::move(employers), std::move(relations), c.Type, false,
                    Keys({{"D", "ID"}}), Keys({{"R", "IDDATORE"}}), nullptr);
    // Called directly, so the exchange is tested from the leaves' set counts without running a
    // query.
    join.ChildrenExecuted();
    SCOPED_TRACE(std::to_string(c.Type) + " " + std::to_string(c.EmployersCount));
    EXPECT_EQ(join.GetLeftAO(), c.Swapped ? relationsLeaf : employersLeaf);
    EXPECT_EQ(join.GetRightAO(), c.Swapped ? employersLeaf : relationsLeaf);
    // After the exchange the left key is IDDATORE, still join column 4: the key lists change
    // places but column numbers do not.
    EXPECT_EQ(join.GetKeyFields1(), (std::vector<int32_t>{c.Swapped ? 4 : 0}));
    EXPECT_EQ(join.GetKeyFields2(), (std::vector<int32_t>{c.Swapped ? 0 : 4}));
    EXPECT_EQ(Names(join), (std::vector<std::string>{"ID", "COGNOME", "CODICE", "ID_1",
                                                     "IDDATORE", "CODICE_1", "INIZIO"}));
    EXPECT_EQ(join.GetFieldLink(0).AO, employersLeaf);
    EXPECT_EQ(join.GetFieldLink(4).AO, relationsLeaf);
  }
}

// An auto-increment and a double column are both numeric, so the pair is accepted where CODICE
// against IDDATORE raises 20491.
TEST(AOJoin, AnIntegerKeyMeetsADoubleKey) {
  auto join = Join(ajtInner, Keys({{"D", "ID"}}), Keys({{"R", "IDDATORE"}}));
  EXPECT_EQ(join->GetKeyFields1(), (std::vector<int32_t>{0}));
  EXPECT_EQ(join->GetKeyFields2(), (std::vector<int32_t>{4}));
}

}  // namespace
}  // namespace orv
