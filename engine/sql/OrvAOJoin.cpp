#include "engine/sql/OrvAOJoin.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/foundations/OrvExcept.h"
#include "engine/sql/OrvExprNodeSubquery.h"
#include "engine/sql/OrvJoinLookup.h"
#include "engine/sql/OrvSQLTable.h"
#include "engine/sql/OrvSortOrder.h"
#include "platform/os/AsciiCase.h"

namespace orv {
namespace {

// An executed input of the join (a table leaf or a materialised node) read through its result
// table, with the join's key columns that come from it.
class TAOJoinInput : public TOrvJoinInput {
public:
  TAOJoinInput(TOrvAO& join, TOrvAO& input, const std::vector<int32_t>& keyColumns)
      : FJoin(join), FInput(input), FKeyColumns(keyColumns) {}
  void First() override { FInput.First(); }
  void Next() override { FInput.Next(); }
  bool Eof() override { return FInput.GetEof(); }
  TBookmark GetBookmark() override { return Table().GetBookmark(); }
  void GotoBookmark(const TBookmark& bookmark) override { Table().GotoBookmark(bookmark); }
  void GetKeyValue(int32_t keyNo, TOrvVariant& value) override {
    FInput.GetFieldValue(value, Key(keyNo).FieldNo, true);
  }
  std::string GetKeyName(int32_t keyNo) override { return Key(keyNo).FieldName; }

private:
  TDataSet& Table() {
    if (!FInput.GetResultTable()) throw EOrvException(10308, "Nil pointer occured");
    return FInput.GetResultTable()->GetDataSet();
  }
  const TOrvFieldLink& Key(int32_t keyNo) const {
    return FJoin.GetFieldLink(FKeyColumns[static_cast<size_t>(keyNo)]);
  }

  TOrvAO& FJoin;
  TOrvAO& FInput;
  const std::vector<int32_t>& FKeyColumns;
};

void AppendName(std::string& text, const std::string& name) {
  if (!text.empty()) text += ';';
  text += name;
}

// Adds the columns of join that node reads to columns; False when that cannot be told: a
// sub-query reads columns of its own choosing, and an unbound column none that is known. A
// column bound elsewhere reads the enclosing query's row, no input of the join.
bool ReadJoinColumns(const TOrvExprTreeNode& node, const TOrvAO& join,
                     std::vector<int32_t>& columns) {
  if (dynamic_cast<const TOrvExprNodeSubquery*>(&node)) return false;
  if (const auto* field = dynamic_cast<const TOrvExprNodeField*>(&node)) {
    if (field->LAO != &join) return field->LAO || field->LCursor;
    if (field->FFieldNo < 0) return false;
    columns.push_back(field->FFieldNo);
    return true;
  }
  for (const auto& child : node.Children) {
    if (!ReadJoinColumns(*child, join, columns)) return false;
  }
  return true;
}

}  // namespace

TOrvAOJoin::TOrvAOJoin(std::unique_ptr<TOrvAO> leftChild, std::unique_ptr<TOrvAO> rightChild,
                       TOrvJoinType joinType, bool isNatural, const TOrvFields& keyFields1,
                       const TOrvFields& keyFields2,
                       std::unique_ptr<TOrvExpression> joinCondition)
    : TOrvAO(std::move(leftChild), std::move(rightChild), "", ""),
      FJoinType(joinType),
      FJoinCondition(std::move(joinCondition)) {
  // A natural join has its keys in the inputs' column names, so it never becomes a cross join.
  if (FJoinType == ajtInner && !isNatural && !FJoinCondition && keyFields1.ItemCount() == 0 &&
      keyFields2.ItemCount() == 0) {
    FJoinType = ajtCross;
  }
  FDekart = FJoinType == ajtCross;
  FInnerJoin = FJoinType == ajtInner;
  FOuterJoin = !FDekart && !FInnerJoin;
  if (!FDekart && !isNatural && keyFields1.ItemCount() != keyFields2.ItemCount()) {
    throw EOrvException(10330, "Error - different list lengths. L1 = %d, L2 = %d",
                        {keyFields1.ItemCount(), keyFields2.ItemCount()});
  }
  FIsMaterialized = false;

  for (int32_t i = 0; i < FLeftAO->GetFieldCount(); ++i) LinkInputColumn(FLeftAO.get(), i);
  for (int32_t i = 0; i < FRightAO->GetFieldCount(); ++i) LinkInputColumn(FRightAO.get(), i);

  if (!FDekart) {
    if (isNatural) {
      AddNaturalKeys();
    } else {
      ResolveKeys(keyFields1, FFields1, 10331);
      ResolveKeys(keyFields2, FFields2, 10332);
    }
    OrderKeysByInput();
  }
  MakeUniqueFieldNames();
}

TOrvAOJoin::~TOrvAOJoin() = default;

void TOrvAOJoin::LinkInputColumn(TOrvAO* child, int32_t childFieldNo) {
  const TOrvFieldLink& source = child->GetFieldLink(childFieldNo);
  TOrvFieldLink link = ColumnLike(source);
  link.FieldName = source.FieldName;
  link.AO = child;
  link.IsHidden = source.IsHidden;
  link.FieldNo = childFieldNo;
  FFieldLinks.push_back(std::move(link));
}

void TOrvAOJoin::AddNaturalKeys() {
  const int32_t leftCount = FLeftAO->GetFieldCount();
  for (int32_t r = 0; r < FRightAO->GetFieldCount(); ++r) {
    const std::string name = FRightAO->GetFieldLink(r).FieldName;
    for (int32_t l = 0; l < leftCount; ++l) {
      if (AsciiUpperCase(FLeftAO->GetFieldLink(l).FieldName) != AsciiUpperCase(name)) continue;
      FFields1.push_back(l);
      FFields2.push_back(leftCount + r);
      FFieldLinks[static_cast<size_t>(l)].IsHidden = false;
      FFieldLinks[static_cast<size_t>(leftCount + r)].IsHidden = false;
      FLeftAO->FieldExists(name, "", true, nullptr, false, false);
      FRightAO->FieldExists(name, "", true, nullptr, false, false);
    }
  }
}

void TOrvAOJoin::ResolveKeys(const TOrvFields& keyFields, std::vector<int32_t>& keyColumns,
                             int32_t errorCode) {
  for (int32_t i = 0; i < keyFields.ItemCount(); ++i) {
    const TOrvSelectListItem& key = keyFields.Items[static_cast<size_t>(i)];
    std::vector<int32_t> found;
    const int32_t count = FieldExists(key.FieldName, key.TableName, true, &found, false, false);
    if (count != 1) {
      throw EOrvException(errorCode,
                          "Invalid field for join operation. Table name = '%s', FieldName = "
                          "'%s', i = %d, FieldExists = %d",
                          {key.TableName, key.FieldName, i, count});
    }
    keyColumns.push_back(found.front());
  }
}

void TOrvAOJoin::OrderKeysByInput() {
  std::string leftKeys, rightKeys;
  for (size_t i = 0; i < FFields1.size(); ++i) {
    const TOrvFieldLink& first = FFieldLinks[static_cast<size_t>(FFields1[i])];
    const TOrvFieldLink& second = FFieldLinks[static_cast<size_t>(FFields2[i])];
    if (first.AO == second.AO) {
      throw EOrvException(
          10334,
          "Both join fields are from the same table. Field1 = '%s', Field2 = '%s', No1 = %d, "
          "No2 = %d.",
          {first.FieldName, second.FieldName, FFields1[i], FFields2[i]});
    }
    if (first.AO == FRightAO.get()) std::swap(FFields1[i], FFields2[i]);
    const TOrvFieldLink& left = FFieldLinks[static_cast<size_t>(FFields1[i])];
    const TOrvFieldLink& right = FFieldLinks[static_cast<size_t>(FFields2[i])];
    if (!ShareSortOrder(left.FieldType, right.FieldType)) {
      throw EOrvException(20491, "Join fields '%s' and '%s' cannot be compared",
                          {left.FieldName, right.FieldName});
    }
    AppendName(leftKeys, FLeftAO->GetFieldLink(left.FieldNo).FieldName);
    AppendName(rightKeys, FRightAO->GetFieldLink(right.FieldNo).FieldName);
  }
  // Only a merge reads its inputs in key order; a lookup orders the keys of its scanned input
  // itself.
  if (!MergesInputs()) return;
  FLeftAO->SetIndex(leftKeys, "", "");
  FRightAO->SetIndex(rightKeys, "", "");
}

void TOrvAOJoin::Execute(bool isRootAO, TOrvAO* parentQueryAO, TOrvCursor* parentCursor) {
  if (FJoinCondition) FJoinCondition->AssignAO(this, parentQueryAO, parentCursor);
  // The tree is complete now and the condition bound, so what the join reads is known.
  PushDistinctToChildren();
  TOrvAO::Execute(isRootAO, parentQueryAO, parentCursor);
  // The inputs are freed by the materialisation.
  FRows.reset();
  FDrivingInput.reset();
  FScannedInput.reset();
}

void TOrvAOJoin::PushDistinctToChildren() {
  if (!FDistinctApplied || FFilterExpr || FTopRowCount >= 0 || FFirstRowNo > 1) return;
  // A row of an input counts for the join only through the columns the join reads: those it
  // shows (every shown column goes into its result table), its keys and its condition's.
  std::vector<int32_t> read = FFields1;
  read.insert(read.end(), FFields2.begin(), FFields2.end());
  if (FJoinCondition && FJoinCondition->GetRoot() &&
      !ReadJoinColumns(*FJoinCondition->GetRoot(), *this, read)) {
    return;
  }
  for (size_t column = 0; column < FFieldLinks.size(); ++column) {
    if (FFieldLinks[column].IsExpression) return;
    if (!FFieldLinks[column].IsHidden) read.push_back(static_cast<int32_t>(column));
  }
  PushDistinctToChild(*FLeftAO, read);
  PushDistinctToChild(*FRightAO, read);
}

void TOrvAOJoin::PushDistinctToChild(TOrvAO& child, const std::vector<int32_t>& readColumns) {
  // A table is read through its cursor and keeps no rows of its own; a grouping's rows are its
  // groups; a filter, TOP or first row of the child's own would then count distinct rows.
  if (child.IsAOTable() || child.IsAOGroupBy() || child.GetFilter() ||
      child.GetDistinctApplied() || child.GetTopRowCount() >= 0 || child.GetFirstRowNo() > 1) {
    return;
  }
  std::vector<int32_t> childColumns;
  for (const int32_t column : readColumns) {
    const TOrvFieldLink& link = FFieldLinks[static_cast<size_t>(column)];
    if (link.AO != &child) continue;
    if (std::find(childColumns.begin(), childColumns.end(), link.FieldNo) == childColumns.end()) {
      childColumns.push_back(link.FieldNo);
    }
  }
  // The DISTINCT index is declared over the child's result table, whose fields are the child's
  // shown columns under their own names: a hidden column has no field there, and a name shown
  // twice or holding the list separator would index another one.
  std::string names;
  for (const int32_t column : childColumns) {
    const TOrvFieldLink& link = child.GetFieldLink(column);
    if (link.IsHidden || IsBLOBAdvancedType(link.FieldType) ||
        link.FieldName.find(';') != std::string::npos) {
      return;
    }
    const std::string upper = AsciiUpperCase(link.FieldName);
    for (int32_t other = 0; other < child.GetFieldCount(); ++other) {
      const TOrvFieldLink& otherLink = child.GetFieldLink(other);
      if (other != column && !otherLink.IsHidden && AsciiUpperCase(otherLink.FieldName) == upper) {
        return;
      }
    }
    AppendName(names, link.FieldName);
  }
  child.ApplyDistinct(names);
}

void TOrvAOJoin::ChildrenExecuted() {
  if (FJoinType != ajtInner && FJoinType != ajtFullOuter) return;
  if (FRightAO->GetRecordCount() >= FLeftAO->GetRecordCount()) return;
  // The columns keep reading the input they name, so their order does not change.
  std::swap(FLeftAO, FRightAO);
  std::swap(FFields1, FFields2);
}

bool TOrvAOJoin::MergesInputs() const { return FFields1.empty() || FJoinType == ajtFullOuter; }

void TOrvAOJoin::InternalFirst() {
  // A merge drives from the left input (the smaller one of an inner join); a lookup keeps the
  // smaller input of an inner join in memory and drives from the larger one. An outer join
  // drives from the side it keeps.
  FRightDrives = MergesInputs() ? FJoinType == ajtRightOuter : FJoinType != ajtLeftOuter;
  FDrivingInput = std::make_unique<TAOJoinInput>(*this, FRightDrives ? *FRightAO : *FLeftAO,
                                                 FRightDrives ? FFields2 : FFields1);
  FScannedInput = std::make_unique<TAOJoinInput>(*this, FRightDrives ? *FLeftAO : *FRightAO,
                                                 FRightDrives ? FFields1 : FFields2);
  std::function<bool()> condition;
  if (FJoinCondition) condition = [this] { return JoinConditionHolds(); };
  const auto keyCount = static_cast<int32_t>(FFields1.size());
  if (MergesInputs()) {
    FRows = std::make_unique<TOrvJoinMerge>(*FDrivingInput, *FScannedInput, keyCount,
                                            !FRightDrives, FOuterJoin,
                                            FJoinType == ajtFullOuter, std::move(condition));
  } else {
    FRows = std::make_unique<TOrvJoinLookup>(*FDrivingInput, *FScannedInput, keyCount,
                                             !FRightDrives, FOuterJoin, std::move(condition));
  }
  TakeMergeRow(FRows->First());
}

void TOrvAOJoin::InternalNext() {
  if (!FRows || FEof) return;
  TakeMergeRow(FRows->Next());
}

int64_t TOrvAOJoin::InternalGetRecordCount() {
  if (FDekart && FLeftAO && FRightAO) {
    return FLeftAO->GetRecordCount() * FRightAO->GetRecordCount();
  }
  return TOrvAO::InternalGetRecordCount();
}

bool TOrvAOJoin::JoinConditionHolds() {
  // The pair is being tested: both sides are read.
  const bool leftNull = std::exchange(FLeftAONull, false);
  const bool rightNull = std::exchange(FRightAONull, false);
  const bool holds = FJoinCondition->GetResult();
  FLeftAONull = leftNull;
  FRightAONull = rightNull;
  return holds;
}

void TOrvAOJoin::TakeMergeRow(bool found) {
  FEof = !found;
  FLeftAONull = found && (FRightDrives ? FRows->ScannedNull() : FRows->DrivingNull());
  FRightAONull = found && (FRightDrives ? FRows->DrivingNull() : FRows->ScannedNull());
}

}  // namespace orv
