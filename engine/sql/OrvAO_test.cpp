// The column operations every relational operator shares: name resolution through a node and its
// subtree, the result columns of a select list, unique names, ORDER BY positions and the index
// lists. The nodes here are made in the test: a leaf with hidden columns as a table's, and nodes
// that take their columns from their children.
#include "engine/sql/OrvAO.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/sql/OrvExprNode.h"
#include "testing/AOTestLeaf.h"
#include "testing/ExprTesting.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using orv::testing::Raised;

using orv::testing::TTestLeaf;

// A node over its children, with every child column linked in order (left, then right).
class TTestNode : public TOrvAO {
public:
  TTestNode(std::unique_ptr<TOrvAO> left, std::unique_ptr<TOrvAO> right = nullptr,
            bool grouping = false)
      : TOrvAO(std::move(left), std::move(right), "", "") {
    FIsAOGroupBy = grouping;
    for (int32_t i = 0; i < FLeftAO->GetFieldCount(); ++i) AddChildFieldLink(i, false);
    if (!FRightAO) return;
    for (int32_t i = 0; i < FRightAO->GetFieldCount(); ++i) {
      const TOrvFieldLink& source = FRightAO->GetFieldLink(i);
      TOrvFieldLink link;
      link.FieldName = source.FieldName;
      link.FieldType = source.FieldType;
      link.AO = FRightAO.get();
      link.IsHidden = source.IsHidden;
      link.FieldNo = i;
      FFieldLinks.push_back(std::move(link));
    }
  }
  void SetNullSides(bool left, bool right) {
    FLeftAONull = left;
    FRightAONull = right;
  }
};

std::unique_ptr<TOrvAO> People() {
  return std::make_unique<TTestLeaf>(
      "DATORI", "D",
      std::vector<std::pair<std::string, TOrvAdvancedFieldType>>{
          {"ID", aftAutoInc}, {"COGNOME", aftString}, {"NOME", aftString}});
}

std::unique_ptr<TOrvAO> Relations() {
  return std::make_unique<TTestLeaf>(
      "RAPPORTI_LAVORO", "R",
      std::vector<std::pair<std::string, TOrvAdvancedFieldType>>{
          {"ID", aftAutoInc}, {"IDDATORE", aftInteger}});
}

std::vector<bool> HiddenMarks(const TOrvAO& node) {
  std::vector<bool> marks;
  for (int32_t i = 0; i < node.GetFieldCount(); ++i) marks.push_back(node.GetFieldLink(i).IsHidden);
  return marks;
}

TEST(OperatorColumnsTest, LeafAnswersToItsTableAndAliasAndUnhidesWhatItFinds) {
  auto leaf = People();
  struct TCase {
    std::string Field, Table;
    int32_t Count;
  } cases[] = {
      {"cognome", "", 1}, {"COGNOME", "datori", 1}, {"COGNOME", "d", 1},
      {"COGNOME", "R", 0}, {"MISSING", "", 0},     {"*", "", 3},
      {"*", "D", 3},      {"*", "X", 0},
  };
  for (const TCase& c : cases) {
    std::vector<int32_t> found;
    EXPECT_EQ(leaf->FieldExists(c.Field, c.Table, false, &found, false, false), c.Count)
        << c.Field << " " << c.Table;
    EXPECT_EQ(found.size(), static_cast<size_t>(c.Count));
  }
  EXPECT_EQ(HiddenMarks(*leaf), (std::vector<bool>{true, true, true})) << "nothing unhidden yet";
  EXPECT_EQ(leaf->FieldExists("NOME", "", true, nullptr, false, false), 1);
  EXPECT_EQ(HiddenMarks(*leaf), (std::vector<bool>{true, true, false}));
  // Only visible columns, when asked.
  EXPECT_EQ(leaf->FieldExists("ID", "", false, nullptr, false, true), 0);
}

TEST(OperatorColumnsTest, NamesResolveThroughTheChildrenAndTheFirstMatchIsKept) {
  TTestNode join(People(), Relations());
  // ID is in both tables: unqualified it matches twice, qualified once.
  std::vector<int32_t> both;
  EXPECT_EQ(join.FieldExists("ID", "", false, &both, false, false), 2);
  EXPECT_EQ(both, (std::vector<int32_t>{0, 3}));
  std::vector<int32_t> right;
  EXPECT_EQ(join.FieldExists("ID", "R", false, &right, false, false), 1);
  EXPECT_EQ(right, (std::vector<int32_t>{3}));
  // A select-list field keeps the first match only; unhiding reaches the leaf below.
  std::vector<TOrvSelectListItem> items(1);
  items[0].FieldName = "ID";
  join.SetResultFields(items, false);
  EXPECT_EQ(join.GetResultFieldsOrder(), (std::vector<int32_t>{0}));
  EXPECT_EQ(join.GetFieldLink(0).DisplayName, "ID");
  EXPECT_FALSE(join.GetLeftAO()->GetFieldLink(0).IsHidden);
  EXPECT_FALSE(join.GetRightAO()->GetFieldLink(0).IsHidden) << "the second match was unhidden";
  // Unhiding only below leaves this node's columns hidden.
  TTestNode other(People());
  other.FieldExists("NOME", "", true, nullptr, true, false);
  EXPECT_TRUE(other.GetFieldLink(2).IsHidden);
  EXPECT_FALSE(other.GetLeftAO()->GetFieldLink(2).IsHidden);
}

TEST(OperatorColumnsTest, SelectListItemsBecomeColumns) {
  TTestNode node(People());
  std::vector<TOrvSelectListItem> items(5);
  items[0].FieldName = "ID";
  items[1].FieldName = "COGNOME";
  items[1].Pseudonym = "C";
  for (int32_t i : {2, 3}) {
    items[i].IsExpression = true;
    items[i].ValueExpr = testing::ParseValue(i == 2 ? "ID + 1" : "NOME || '!'");
  }
  items[4].IsExpression = true;
  items[4].ValueExpr = testing::ParseValue("ID * 2");
  items[4].Pseudonym = "DOPPIO";
  node.SetResultFields(items, false);
  ASSERT_EQ(node.GetFieldCount(), 6);
  EXPECT_EQ(node.GetResultFieldsOrder(), (std::vector<int32_t>{0, 1, 3, 4, 5}));
  // Expressions without alias get two different "Expr" names; the expression is bound to the
  // node's columns, so its type is known.
  const TOrvFieldLink& first = node.GetFieldLink(3);
  const TOrvFieldLink& second = node.GetFieldLink(4);
  EXPECT_EQ(first.FieldName.rfind("Expr{", 0), 0u) << first.FieldName;
  EXPECT_NE(first.FieldName, second.FieldName);
  EXPECT_NE(first.FieldType, aftUnknown);
  EXPECT_EQ(node.GetFieldLink(5).DisplayName, "DOPPIO");
  // The computed items now read their columns by name; the plain ones carry their shown names.
  EXPECT_FALSE(items[2].IsExpression);
  EXPECT_EQ(items[2].FieldName, first.FieldName);
  EXPECT_EQ(items[4].FieldName, "DOPPIO");
  // Plain columns show their alias or their name; NOME stays hidden.
  EXPECT_EQ(node.GetFieldLink(0).DisplayName, "ID");
  EXPECT_EQ(node.GetFieldLink(1).DisplayName, "C");
  EXPECT_TRUE(node.GetFieldLink(2).IsHidden);
  EXPECT_TRUE(node.HasSetResultFields());

  TTestNode missing(People());
  std::vector<TOrvSelectListItem> unknown(1);
  unknown[0].FieldName = "ETA";
  EXPECT_EQ(Raised([&] { missing.SetResultFields(unknown, false); }).Message,
            "Cannot find field ETA - Native error: 10305");
}

TEST(OperatorColumnsTest, StarAndDistinctOverTheVisibleColumns) {
  TTestNode node(People());
  node.SetResultFields({}, true);
  EXPECT_EQ(node.GetResultFieldsOrder(), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_TRUE(node.GetDistinctApplied());
  EXPECT_EQ(node.GetDistinctFieldsMap(), (std::vector<int32_t>{0, 1, 2}));
  // A qualified star of another table finds nothing.
  TTestNode other(People());
  std::vector<TOrvSelectListItem> items(1);
  items[0].AllFields = true;
  items[0].FieldName = "*";
  items[0].TableName = "R";
  EXPECT_EQ(Raised([&] { other.SetResultFields(items, false); }).NativeError, 10305);
}

TEST(OperatorColumnsTest, UniqueNamesGrowTheirSuffix) {
  auto leaf = std::make_unique<TTestLeaf>(
      "T", "", std::vector<std::pair<std::string, TOrvAdvancedFieldType>>{
                   {"A", aftInteger}, {"a", aftInteger}, {"A", aftInteger}, {"A_1", aftInteger}});
  leaf->MakeUniqueFieldNames();
  std::vector<std::string> names;
  for (int32_t i = 0; i < leaf->GetFieldCount(); ++i) names.push_back(leaf->GetFieldLink(i).FieldName);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "a_1", "A_12", "A_1_1"}));
}

TEST(OperatorColumnsTest, OrderByPositionsCountVisibleColumnsFromOne) {
  TTestNode node(People());
  node.SetResultFields({}, false);
  EXPECT_EQ(node.GetFieldNameByVisibleNumber(1), "COGNOME");
  EXPECT_EQ(Raised([&] { node.GetFieldNameByVisibleNumber(3); }).Message,
            "Invalid field number in ORDER BY clause: 4 - Native error: 20243");
  // ORDER BY 0 asks for position -1.
  EXPECT_EQ(Raised([&] { node.GetFieldNameByVisibleNumber(-1); }).Message,
            "Invalid field number in ORDER BY clause: 0 - Native error: 20243");
  EXPECT_EQ(Raised([&] { node.GetFieldName(3, false); }).Message,
            "Invalid field number - FieldNo = 3, FieldCount = 3 - Native error: 10306");
  EXPECT_EQ(Raised([&] { node.GetFieldType(-1); }).NativeError, 10376);
  EXPECT_EQ(Raised([&] { node.GetFieldSize(9); }).NativeError, 10377);
  EXPECT_EQ(Raised([&] { node.GetFieldPrecision(9); }).NativeError, 10378);
}

TEST(OperatorColumnsTest, IndexListsTopAndFilters) {
  std::vector<std::string> fields, ascDesc, caseIns;
  TOrvAO::ParseIndexFieldLists(" a ;B;c", "b", "C;x", fields, ascDesc, caseIns);
  EXPECT_EQ(fields, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(ascDesc, (std::vector<std::string>{"ASC", "DESC", "ASC"}));
  EXPECT_EQ(caseIns, (std::vector<std::string>{"CASE", "CASE", "NO_CASE"}));
  std::string names, desc, noCase;
  TOrvAO::BuildIndexFieldTexts(fields, ascDesc, caseIns, names, desc, noCase);
  EXPECT_EQ(names + "|" + desc + "|" + noCase, "A;B;C|B|C");

  TTestNode node(People());
  node.SetTopRowCount(-5, 3);
  EXPECT_EQ(node.GetTopRowCount(), 3);
  EXPECT_EQ(node.GetFirstRowNo(), 1);
  // With a result index the node above applies the limit.
  TTestNode ordered(People());
  ordered.SetIndex("COGNOME", "", "");
  ordered.SetTopRowCount(2, 3);
  EXPECT_EQ(ordered.GetTopRowCount(), -1);

  node.SetFilter(testing::ParseCondition("ID > 1"));
  node.SetFilter(testing::ParseCondition("NOME = 'x' AND COGNOME = 'y'"));
  EXPECT_EQ(node.GetFilter()->GetRoot()->ChildCount(), 3) << "filters are ANDed, flattened";
}

TEST(OperatorColumnsTest, ColumnReferencesBindToOperatorColumns) {
  TTestNode join(People(), Relations());
  auto field = [](const std::string& name, const std::string& table) {
    return std::make_unique<TOrvExprNodeField>(name, table);
  };
  // An ambiguous column cannot be placed at the join, a qualified one can.
  EXPECT_FALSE(field("ID", "")->CanBeAssigned(&join, nullptr, nullptr, false));
  EXPECT_TRUE(field("ID", "R")->CanBeAssigned(&join, nullptr, nullptr, false));
  // Binding takes the first match, with the operator's type.
  auto id = field("ID", "");
  ASSERT_TRUE(id->TryAssignAO(&join));
  EXPECT_EQ(id->FFieldNo, 0);
  EXPECT_EQ(id->FFieldType, aftAutoInc);
  auto other = field("IDDATORE", "");
  other->AssignAO(&join, nullptr, nullptr);
  EXPECT_EQ(other->LAO, &join);
  EXPECT_EQ(other->FFieldNo, 4);
  // A column of the enclosing query's operator is an outer reference.
  TTestNode inner(People());
  auto outer = field("IDDATORE", "R");
  EXPECT_TRUE(outer->CanBeAssigned(&inner, &join, nullptr, false));
  EXPECT_TRUE(outer->FGetFromParent);
  outer->AssignAO(&inner, &join, nullptr);
  EXPECT_EQ(outer->LAO, &join);
  EXPECT_EQ(Raised([&] { field("ETA", "D")->AssignAO(&inner, nullptr, nullptr); }).Message,
            "Field 'D.ETA' not found - Native error: 30197");
  // Aggregates are evaluated only by a grouping operator.
  auto sum = testing::ParseValue("SUM(ID)");
  EXPECT_FALSE(sum->CanBeAssigned(&inner, nullptr, nullptr, false));
  TTestNode grouping(People(), nullptr, true);
  EXPECT_TRUE(sum->CanBeAssigned(&grouping, nullptr, nullptr, false));
}

TEST(OperatorColumnsTest, ColumnsFollowTheirChainButNotToANullSide) {
  TTestNode join(People(), Relations());
  TDataSet* dataset = nullptr;
  int32_t fieldNo = 4;
  EXPECT_FALSE(join.GetFieldDatsetAndFieldNo(dataset, fieldNo)) << "no dataset below";
  join.SetNullSides(false, true);
  fieldNo = 4;
  EXPECT_FALSE(join.GetFieldDatsetAndFieldNo(dataset, fieldNo));
  fieldNo = 99;
  EXPECT_FALSE(join.GetFieldDatsetAndFieldNo(dataset, fieldNo));
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

class TOuterJoinNode : public TTestNode {
public:
  using TTestNode::TTestNode;
  bool IsOuterJoin() const override { return true; }
};

// The conditions each node of the tree holds, as "node: condition count".
std::vector<int32_t> FilterCounts(TOrvAO& join) {
  const auto count = [](TOrvAO* node) {
    TOrvExpression* filter = node->GetFilter();
    if (!filter || filter->IsEmpty()) return 0;
    TOrvExprTreeNode* root = filter->GetRoot();
    return root->Operator == doAND ? root->ChildCount() : 1;
  };
  return {count(join.GetLeftAO()), count(join.GetRightAO()), count(&join)};
}

TEST(FilterPlacementTest, EachPartLandsOnTheDeepestOperatorThatCanEvaluateIt) {
  const std::string where =
      "D.COGNOME = 'x' AND R.IDDATORE = 5 AND D.ID = R.IDDATORE AND NOME > 'a' AND ETA = 1";
  {
    TTestNode join(People(), Relations());
    auto condition = testing::ParseCondition(where);
    condition->ApplyFilterParts(&join, nullptr, nullptr, true, false);
    EXPECT_EQ(FilterCounts(join), (std::vector<int32_t>{2, 1, 1}));
    // ETA is nowhere: it stays, and the statement learns that not everything was placed.
    EXPECT_FALSE(condition->IsEmpty());
    EXPECT_EQ(condition->GetRoot()->ChildCount(), 1);
  }
  {
    TTestNode join(People(), Relations());
    auto condition = testing::ParseCondition(where);
    condition->ApplyFilterParts(&join, nullptr, nullptr, false, false);
    EXPECT_EQ(FilterCounts(join), (std::vector<int32_t>{0, 0, 4}));
  }
  {
    // Nothing goes below an outer join.
    TOuterJoinNode join(People(), Relations());
    auto condition = testing::ParseCondition("D.COGNOME = 'x' AND R.ID = 2");
    condition->ApplyFilterParts(&join, nullptr, nullptr, true, false);
    EXPECT_EQ(FilterCounts(join), (std::vector<int32_t>{0, 0, 2}));
    EXPECT_TRUE(condition->IsEmpty());
  }
  {
    // A root that is no AND moves whole.
    TTestNode join(People(), Relations());
    auto condition = testing::ParseCondition("D.ID = 1 OR R.ID = 2");
    condition->ApplyFilterParts(&join, nullptr, nullptr, true, false);
    EXPECT_EQ(FilterCounts(join), (std::vector<int32_t>{0, 0, 1}));
    EXPECT_TRUE(condition->IsEmpty());
  }
}

}  // namespace
}  // namespace orv
