/*
 * Turns the rows of an input node into one row per group, holding the groups in memory. The
 * constructor resolves the group columns to positions among the node's columns, and
 * SetResultFields then checks the select list against them. A run starts in InternalFirst, which
 * collects the aggregate nodes, rewinds the input and either reads it as one group or builds the
 * sorted groups; InternalNext then steps through these. The expression nodes are shared by all
 * groups, so a group's states must be bound to them before they accumulate or are read.
 */
#include "engine/sql/OrvAOGroupBy.h"

#include <algorithm>
#include <map>
#include <utility>

#include "engine/foundations/OrvExcept.h"
#include "engine/sql/OrvExprNodesValue.h"
#include "engine/sql/OrvSQLTable.h"
#include "platform/os/AsciiCase.h"

namespace orv {

namespace {

bool IsAggregateItem(const TOrvSelectListItem& item) {
  return item.IsExpression && item.ValueExpr && item.ValueExpr->IsAggregated();
}

void AppendName(std::string& text, const std::string& name) {
  if (!text.empty()) text += ';';
  text += name;
}

// Walks the tree parent first and goes on below an aggregate too, so the same tree gives the same
// order on each walk. BindStates relies on that order, matching nodes to states by position.
void AddAggregates(TOrvExprTreeNode& node, std::vector<TOrvExprNodeAggregated*>& found) {
  if (auto* aggregate = dynamic_cast<TOrvExprNodeAggregated*>(&node)) found.push_back(aggregate);
  for (const auto& child : node.Children) AddAggregates(*child, found);
}

void AddAggregates(const TOrvExpression& expression, std::vector<TOrvExprNodeAggregated*>& found) {
  if (TOrvExprTreeNode* root = expression.GetRoot()) AddAggregates(*root, found);
}

}  // namespace

// One group: its values of the group columns, the bookmark of its last input row and a state per
// aggregate node.
struct TOrvAOGroupBy::TGroup {
  // Has one value per entry of FFields, in that order. While groups are being built, the map's
  // keys point into this array, so it must not be reallocated.
  std::unique_ptr<TOrvVariant[]> Key;
  TBookmark Last;
  std::unique_ptr<TOrvAggregateState[]> States;
};

TOrvAOGroupBy::TOrvAOGroupBy(std::unique_ptr<TOrvAO> child, const TOrvFields& groupBy,
                             std::span<const TOrvSelectListItem> selectList)
    : TOrvAO(std::move(child), nullptr, "", ""), FAllFields(groupBy.ItemCount() == 0) {
  FIsAOGroupBy = true;
  FIsMaterialized = false;
  // The input's columns are linked before the GROUP BY items are resolved, because FieldExists
  // reports positions among this node's own links.
  for (int32_t i = 0; i < FLeftAO->GetFieldCount(); ++i) {
    AddChildFieldLink(i, false);
    FFieldLinks.back().IsHidden = true;
  }
  for (int32_t i = 0; i < groupBy.ItemCount(); ++i) {
    const TOrvSelectListItem& item = groupBy.Items[static_cast<size_t>(i)];
    std::vector<int32_t> found;
    int32_t count = FieldExists(item.FieldName, item.TableName, true, &found, false, false);
    if (count == 0) {
      // An alias of the select list groups by what it names, unless it names an aggregate.
      const auto aliased = std::find_if(
          selectList.begin(), selectList.end(), [&](const TOrvSelectListItem& selected) {
            return AsciiUpperCase(selected.Pseudonym) == AsciiUpperCase(item.FieldName);
          });
      if (aliased != selectList.end() && !IsAggregateItem(*aliased)) {
        count = FieldExists(aliased->FieldName, aliased->TableName, true, &found, false, false);
      }
    }
    if (count <= 0) {
      throw EOrvException(20245,
                          "Invalid field for 'GROUP BY.' Table name = '%s', FieldName = '%s', i "
                          "= %d, FieldExists = %d",
                          {item.TableName, item.FieldName, i, count});
    }
    // A name matching several columns is accepted, and the last match becomes the group column.
    const TOrvFieldLink& column = FFieldLinks[static_cast<size_t>(found.back())];
    FFields.push_back(found.back());
    AppendName(FGroupByFields, column.FieldName);
  }
}

TOrvAOGroupBy::~TOrvAOGroupBy() = default;

void TOrvAOGroupBy::SetResultFields(std::span<TOrvSelectListItem> fieldRefs, bool) {
  TOrvAO::SetResultFields(fieldRefs, false);
  if (fieldRefs.empty()) return;
  // Hidden links are passed over, so input columns that the select list does not name raise
  // nothing here.
  for (const TOrvFieldLink& link : FFieldLinks) {
    if (link.IsHidden || !link.IsExpression || link.Expr->CanBeUsedInGroupBy(FGroupByFields)) {
      continue;
    }
    throw EOrvException(20269,
                        "Expression (Name=\"%s\", DisplayName=\"%s\") cannot be used with GROUP "
                        "BY. Possibly expression is not aggregate, but it uses fields not "
                        "included into group fields",
                        {link.FieldName, link.DisplayName});
  }
  for (const TOrvSelectListItem& item : fieldRefs) {
    if (item.IsExpression) continue;
    // With * each matched column has to be a group column. Without GROUP BY, FFields is empty, so
    // a plain column beside COUNT(*) raises 10342.
    const std::string name = item.AllFields ? std::string("*") : item.FieldName;
    std::vector<int32_t> found;
    if (FieldExists(name, item.TableName, false, &found, false, false) == 0) {
      throw EOrvException(10341, "Cannot find field %s in table %s", {name, item.TableName});
    }
    for (const int32_t column : found) {
      if (std::find(FFields.begin(), FFields.end(), column) != FFields.end()) continue;
      throw EOrvException(10342,
                          "Field is not included in GROUP BY list. Table name = '%s', Field "
                          "name = '%s', FieldNo = %d, Found field name = '%s'",
                          {item.TableName, name, column,
                           FFieldLinks[static_cast<size_t>(column)].FieldName});
    }
  }
}

// Resets whichever states are bound at the moment, so BindStates has to come first. HAVING is
// handled apart from the links because it may hold aggregates that the select list does not show.
void TOrvAOGroupBy::InitAggregates() {
  if (FFilterExpr) FFilterExpr->Init();
  for (TOrvFieldLink& link : FFieldLinks) {
    if (link.IsExpression && link.IsAggregate) link.Expr->Init();
  }
}

void TOrvAOGroupBy::AccumulateAggregates() {
  if (FFilterExpr) FFilterExpr->Accumulate();
  for (TOrvFieldLink& link : FFieldLinks) {
    if (link.IsExpression && link.IsAggregate) link.Expr->Accumulate();
  }
}

void TOrvAOGroupBy::FindAggregates() {
  FAggregates.clear();
  if (FFilterExpr) AddAggregates(*FFilterExpr, FAggregates);
  for (const TOrvFieldLink& link : FFieldLinks) {
    if (link.IsExpression && link.IsAggregate) AddAggregates(*link.Expr, FAggregates);
  }
}

void TOrvAOGroupBy::BindStates(TGroup* group) {
  // State i belongs to node i of FAggregates. A group's array is sized from that list, so the list
  // must stay unchanged while groups exist.
  for (size_t i = 0; i < FAggregates.size(); ++i) {
    FAggregates[i]->UseState(group ? &group->States[i] : nullptr);
  }
}

void TOrvAOGroupBy::BuildGroups() {
  // Rows are ordered by their group values as an index over the group columns orders them: each
  // column in turn, NULL lowest, texts by the collation with case counting.
  const size_t width = FFields.size();
  // The first column that differs decides: (1, 2025) comes before (2, 2024), and the years are not
  // compared. Rows equal in all columns are not less either way, which makes them one group.
  auto less = [this, width](const TOrvVariant* left, const TOrvVariant* right) {
    for (size_t k = 0; k < width; ++k) {
      TOrvCompareResult result;
      try {
        result = left[k].Compare(right[k], false, false, false);
      } catch (const EOrvException& e) {
        const std::string& name = FFieldLinks[static_cast<size_t>(FFields[k])].FieldName;
        throw EOrvException(10340, "Cannot compare values for fields: %s, %s. Error: %s",
                            {name, name, e.Message});
      }
      if (result != cmprEqual) return result == cmprLower;
    }
    return false;
  };
  std::map<const TOrvVariant*, std::unique_ptr<TGroup>, decltype(less)> byKey(less);
  // One buffer serves every input row and is used only for the search; a new group gets its own
  // copy of the values.
  const auto row = std::make_unique<TOrvVariant[]>(width);
  TOrvSQLTable* table = nullptr;
  for (; !FLeftAO->GetEof(); FLeftAO->Next()) {
    // Looked up at the first row, so an empty input needs no result table and simply leaves no
    // groups.
    if (!table) {
      table = FLeftAO->GetResultTable();
      if (!table) throw EOrvException(10308, "Nil pointer occured");
    }
    for (size_t k = 0; k < width; ++k) {
      FLeftAO->GetFieldValue(row[k], FFieldLinks[static_cast<size_t>(FFields[k])].FieldNo, true);
    }
    // lower_bound gives the first key not below the row. If the row is not below that key either,
    // they are equal and the group exists; otherwise the same position serves as the insertion
    // hint, saving a second search.
    auto place = byKey.lower_bound(row.get());
    if (place == byKey.end() || less(row.get(), place->first)) {
      auto group = std::make_unique<TGroup>();
      group->Key = std::make_unique<TOrvVariant[]>(width);
      for (size_t k = 0; k < width; ++k) group->Key[k].Assign(row[k], true);
      group->States = std::make_unique<TOrvAggregateState[]>(FAggregates.size());
      // Taken before group is moved into the map. The array stays where it is on the heap, so the
      // pointer remains valid.
      const TOrvVariant* key = group->Key.get();
      place = byKey.emplace_hint(place, key, std::move(group));
      BindStates(place->second.get());
      // Runs once per group, after binding, so that it starts the new group's states and not those
      // of the previous row's group.
      InitAggregates();
    } else {
      BindStates(place->second.get());
    }
    AccumulateAggregates();
    // Overwritten at each row of the group, so it ends on the last one.
    place->second->Last = table->GetDataSet().GetBookmark();
  }
  FGroups.reserve(byKey.size());
  // Walking the map gives key order. Only the owning pointers move, and the map is not searched
  // again afterwards.
  for (auto& entry : byKey) FGroups.push_back(std::move(entry.second));
}

void TOrvAOGroupBy::ShowGroup() {
  // FCurrent must be a valid index; the callers check for an empty list and for the end first.
  TGroup& group = *FGroups[FCurrent];
  BindStates(&group);
  // The group's row is read with the input on the group's last row.
  FLeftAO->GetResultTable()->GetDataSet().GotoBookmark(group.Last);
}

bool TOrvAOGroupBy::CanUseRecordCount() const {
  // A table's own filter is not in its record count.
  if (FFilterExpr || (FLeftAO->IsAOTable() && FLeftAO->GetFilter())) return false;
  bool any = false;
  for (const TOrvFieldLink& link : FFieldLinks) {
    if (!link.IsExpression || !link.IsAggregate) continue;
    // One other aggregate, such as SUM beside COUNT(*), forces a full read, since the record count
    // cannot answer it.
    if (!link.Expr->IsAggregatedCountAll()) return false;
    any = true;
  }
  return any;
}

void TOrvAOGroupBy::ReadAll() {
  if (CanUseRecordCount()) {
    const auto count = static_cast<int32_t>(FLeftAO->GetRecordCount());
    for (TOrvFieldLink& link : FFieldLinks) {
      if (link.IsExpression && link.IsAggregate) link.Expr->SetCountAll(count);
    }
    return;
  }
  // No group state is lent here: InternalFirst has just given the nodes back their own, and these
  // hold the result.
  InitAggregates();
  for (; !FLeftAO->GetEof(); FLeftAO->Next()) AccumulateAggregates();
  // The loop leaves the input at its end, so it is put back on its first row for the columns read
  // from it.
  FLeftAO->First();
}

void TOrvAOGroupBy::InternalFirst() {
  FEOF = false;
  FCurrent = 0;
  // The nodes are found again (HAVING may have been set since) and take back their own states
  // before the groups' go.
  FindAggregates();
  // Must precede FGroups.clear(), or the nodes would keep pointers into freed states from the
  // previous run.
  BindStates(nullptr);
  FGroups.clear();
  FLeftAO->First();
  // FEOF stays false on this path whatever the input holds, which is how an empty table still
  // gives one row with COUNT(*) 0.
  if (FAllFields) {
    ReadAll();
    return;
  }
  BuildGroups();
  if (FGroups.empty()) {
    FEOF = true;
  } else {
    ShowGroup();
  }
}

void TOrvAOGroupBy::InternalNext() {
  if (FEOF) return;
  // With three groups, FCurrent goes 0, 1, 2, and the next call finds 2 + 1 >= 3 and ends. The
  // single group without GROUP BY is not in FGroups, so it ends at the first call.
  if (FAllFields || FCurrent + 1 >= FGroups.size()) {
    FEOF = true;
    return;
  }
  ++FCurrent;
  ShowGroup();
}

}  // namespace orv
