#include "engine/sql/OrvAOGroupBy.h"

#include <algorithm>
#include <utility>

#include "engine/foundations/OrvExcept.h"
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

}  // namespace

TOrvAOGroupBy::TOrvAOGroupBy(std::unique_ptr<TOrvAO> child, const TOrvFields& groupBy,
                             std::span<const TOrvSelectListItem> selectList)
    : TOrvAO(std::move(child), nullptr, "", ""), FAllFields(groupBy.ItemCount() == 0) {
  FIsAOGroupBy = true;
  FIsMaterialized = false;
  for (int32_t i = 0; i < FLeftAO->GetFieldCount(); ++i) {
    AddChildFieldLink(i, false);
    FFieldLinks.back().IsHidden = true;
  }
  std::string childOrder;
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
    const TOrvFieldLink& column = FFieldLinks[static_cast<size_t>(found.back())];
    FFields.push_back(found.back());
    AppendName(FGroupByFields, column.FieldName);
    AppendName(childOrder, FLeftAO->GetFieldNameByColumnNo(column.FieldNo));
  }
  if (!FFields.empty()) FLeftAO->SetIndex(childOrder, "", "");
  FGroupKey = std::make_unique<TOrvVariant[]>(FFields.size());
}

TOrvAOGroupBy::~TOrvAOGroupBy() = default;

void TOrvAOGroupBy::SetResultFields(std::span<TOrvSelectListItem> fieldRefs, bool) {
  TOrvAO::SetResultFields(fieldRefs, false);
  if (fieldRefs.empty()) return;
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

bool TOrvAOGroupBy::InGroup() {
  for (size_t k = 0; k < FFields.size(); ++k) {
    const TOrvFieldLink& link = FFieldLinks[static_cast<size_t>(FFields[k])];
    FLeftAO->GetFieldValue(FValue2, link.FieldNo, true);
    TOrvCompareResult result;
    try {
      // NULLs are equal here: they form one group.
      result = FGroupKey[k].Compare(FValue2, false, false, false);
    } catch (const EOrvException& e) {
      throw EOrvException(10340, "Cannot compare values for fields: %s, %s. Error: %s",
                          {link.FieldName, link.FieldName, e.Message});
    }
    if (result != cmprEqual) return false;
  }
  return true;
}

void TOrvAOGroupBy::ReadGroup() {
  InitAggregates();
  for (size_t k = 0; k < FFields.size(); ++k) {
    FLeftAO->GetFieldValue(FValue2, FFieldLinks[static_cast<size_t>(FFields[k])].FieldNo, true);
    FGroupKey[k].Assign(FValue2, true);
  }
  TOrvSQLTable* table = FLeftAO->GetResultTable();
  if (!table) throw EOrvException(10308, "Nil pointer occured");
  TBookmark last;
  do {
    AccumulateAggregates();
    last = table->GetDataSet().GetBookmark();
    FLeftAO->Next();
  } while (!FLeftAO->GetEof() && InGroup());
  // The group's row is read with the input on the group's last row.
  FHasNextGroup = !FLeftAO->GetEof();
  table->GetDataSet().GotoBookmark(last);
}

bool TOrvAOGroupBy::CanUseRecordCount() const {
  // A table's own filter is not in its record count.
  if (FFilterExpr || (FLeftAO->IsAOTable() && FLeftAO->GetFilter())) return false;
  bool any = false;
  for (const TOrvFieldLink& link : FFieldLinks) {
    if (!link.IsExpression || !link.IsAggregate) continue;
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
  InitAggregates();
  for (; !FLeftAO->GetEof(); FLeftAO->Next()) AccumulateAggregates();
  FLeftAO->First();
}

void TOrvAOGroupBy::InternalFirst() {
  FEOF = false;
  FHasNextGroup = false;
  FLeftAO->First();
  if (FAllFields) {
    ReadAll();
  } else if (FLeftAO->GetEof()) {
    FEOF = true;
  } else {
    ReadGroup();
  }
}

void TOrvAOGroupBy::InternalNext() {
  if (FEOF) return;
  if (FAllFields || !FHasNextGroup) {
    FEOF = true;
    return;
  }
  FLeftAO->Next();
  ReadGroup();
}

}  // namespace orv
