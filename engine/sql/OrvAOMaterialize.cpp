// Materialisation of a TOrvAO: its rows copied into its result table through the node's filter,
// TOP, first row and DISTINCT, the result index, and the columns relinked to the table.
#include <algorithm>
#include <optional>

#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvVariant.h"
#include "engine/sql/OrvAO.h"
#include "engine/sql/OrvExprRoutines.h"
#include "engine/sql/OrvSeenRows.h"
#include "engine/sql/OrvSQLTable.h"
#include "platform/data/DataSet.h"
#include "platform/os/AsciiCase.h"
#include "platform/os/SystemServices.h"

namespace orv {

namespace {

// A fresh temporary name is drawn at most this many times.
constexpr int32_t TemporaryNameTries = 3;

std::string NewTemporaryIndexName() { return "TEMPORARY_INDEX_" + NewGUIDString(); }

// A result column's stored type: an auto-increment column keeps its values as plain integers of
// the same size, so the copied values are the ones stored.
TOrvAdvancedFieldType ResultFieldType(TOrvAdvancedFieldType type) {
  return IsAutoincType(type) ? BaseToAdvancedFieldType(AdvancedToBaseFieldType(type)) : type;
}

[[noreturn]] void RaiseHiddenField(int32_t code, const std::string& tableName,
                                   const TOrvFieldLink& link, int32_t fieldNo) {
  throw EOrvException(code,
                      "Cannot access hidden field: table name = %s, field name = %s, display "
                      "name = %s, FieldNo = %d",
                      {tableName, link.FieldName, link.DisplayName, fieldNo});
}

// Entries of the index field list that are aliases of the result are replaced by the names the
// aliases show, which the result table's fields carry.
void ResolveOrderByAliases(const std::vector<std::string>& names,
                           const std::vector<std::string>& aliases,
                           std::vector<std::string>& indexFields) {
  for (size_t i = 0; i < aliases.size() && i < names.size(); ++i) {
    const std::string alias = AsciiUpperCase(aliases[i]);
    if (alias.empty()) continue;
    const bool isName = std::any_of(names.begin(), names.end(), [&](const std::string& name) {
      return AsciiUpperCase(name) == alias;
    });
    if (isName) continue;
    for (std::string& entry : indexFields) {
      if (AsciiUpperCase(entry) == alias) entry = names[i];
    }
  }
}

}  // namespace

void TOrvAO::Materialize() {
  if (FIsMaterialized) return;
  std::vector<std::string> names;
  std::vector<std::string> aliases;
  CreateResultTable(names, aliases);
  FillResultTable();
  FinishMaterialization(names, aliases);
}

void TOrvAO::CreateResultTable(std::vector<std::string>& names,
                               std::vector<std::string>& aliases) {
  if (!FResultTable) {
    const TOrvAO* sessionSource = FRightAO && FRightAO->FResultTable ? FRightAO.get()
                                                                     : FLeftAO.get();
    const std::string session = sessionSource && sessionSource->FResultTable
                                    ? sessionSource->FResultTable->GetSessionName()
                                    : std::string();
    SetResultTableObject(SQLTableFactory().NewTable(session));
  }
  TOrvSQLTable& table = *FResultTable;
  table.ClearDefinitions();
  const auto addField = [&](const TOrvFieldLink& link) {
    table.AddFieldDef({link.FieldName, ResultFieldType(link.FieldType), link.FieldSize,
                       link.BLOBCompressionAlgorithm, link.BLOBCompressionMode,
                       link.BLOBBlockSize});
  };
  if (!FResultFieldsOrder.empty()) {
    // Only the root writes an INTO IMMEDIATE table directly.
    if (!(FIsRootAO && FResultImmediate)) {
      FResultTableName.clear();
      FResultDatabaseName.clear();
    }
    for (const int32_t column : FResultFieldsOrder) {
      const TOrvFieldLink& link = Link(column, 10312);
      if (link.IsHidden) RaiseHiddenField(10312, FTableName, link, column);
      if (!link.DisplayName.empty()) {
        names.push_back(link.FieldName);
        aliases.push_back(link.DisplayName);
      }
    }
  } else {
    for (const TOrvFieldLink& link : FFieldLinks) {
      if (link.IsHidden) continue;
      names.push_back(link.FieldName);
      aliases.emplace_back();
    }
  }
  for (const TOrvFieldLink& link : FFieldLinks) {
    if (!link.IsHidden) addField(link);
  }
  std::string topIndexName;
  if (FTopRowCount >= 0 && !FResultIndexFieldsList.empty()) topIndexName = AddResultIndex(true);
  if (!FResultTableName.empty()) {
    table.SetTemporary(false);
    table.SetInMemory(FResultInMemory);
    if (!FResultInMemory) table.SetDatabaseName(FResultDatabaseName);
    table.SetTableName(FResultTableName);
  } else {
    table.SetInMemory(false);
    table.SetTemporary(true);
    table.SetDisableTempFiles(FDisableTempFiles);
    NameTemporaryResultTable();
  }
  if (FDistinctApplied) {
    CheckDistinctComparable();
    table.AddIndexDef(NewTemporaryIndexName(), FDistinctFields, "", "", true);
  }
  FResultTableCreated = true;
  table.CreateTable();
  table.Open();
  if (!topIndexName.empty()) table.SetIndexName(topIndexName);
}

void TOrvAO::NameTemporaryResultTable() {
  for (int32_t attempt = 1;; ++attempt) {
    const std::string name = "TEMPORARY_TABLE_" + NewGUIDString();
    FResultTable->SetTableName(name);
    if (!FResultTable->Exists()) return;
    if (attempt == TemporaryNameTries) {
      throw EOrvException(20475, "Temporary table name '%s' is already taken", {name});
    }
  }
}

void TOrvAO::CheckDistinctComparable() const {
  for (const int32_t column : FDistinctFieldsMap) {
    const TOrvFieldLink& link = Link(column, 10306);
    if (IsBLOBAdvancedType(link.FieldType)) {
      throw EOrvException(20472, "DISTINCT cannot compare BLOB field '%s'",
                          {link.DisplayName.empty() ? link.FieldName : link.DisplayName});
    }
  }
}

bool TOrvAO::DistinctColumnsAreStored() const {
  for (const int32_t column : FDistinctFieldsMap) {
    const TOrvFieldLink* link = &Link(column, 10306);
    // Each step goes one level down, so the walk ends within the tree's height.
    while (!link->Dataset) {
      if (link->IsExpression || !link->AO) return false;
      link = &link->AO->Link(link->FieldNo, 10306);
    }
    if (link->IsExpression) return false;
  }
  return true;
}

void TOrvAO::FillResultTable() {
  int64_t kept = 0;    // rows that passed the filter
  int64_t posted = 0;  // rows in the result table
  // A row whose DISTINCT values repeat, byte for byte, those of a row already handed to the
  // unique index is left out here. Only stored columns are compared so: an expression is read
  // once more for the copy, and what it gives then is what the index would judge.
  std::optional<TOrvSeenRows> seen;
  if (FDistinctApplied && DistinctColumnsAreStored()) seen.emplace();
  TOrvVariant value;
  First();
  while (!GetEof()) {
    if (FTopRowCount >= 0 && posted >= FTopRowCount) break;
    if (FFilterExpr && !FFilterExpr->GetResult()) {
      Next();
      continue;
    }
    ++kept;
    if (FFirstRowNo >= 0 && kept < FFirstRowNo) {
      Next();
      continue;
    }
    if (seen) {
      seen->StartRow();
      for (const int32_t column : FDistinctFieldsMap) {
        GetFieldValue(value, column, true);
        seen->AddValue(value);
      }
      if (seen->SeenBefore()) {
        Next();
        continue;
      }
    }
    if (PostCurrentRow()) ++posted;
    Next();
  }
  if (FTopRowCount >= 0) FTopRowCount = -1;
}

bool TOrvAO::PostCurrentRow() {
  TOrvSQLTable& table = *FResultTable;
  table.Append();
  int32_t destination = 0;
  for (int32_t column = 0; column < GetFieldCount(); ++column) {
    if (FFieldLinks[column].IsHidden) continue;
    CopyFieldValue(column, destination++);
  }
  // The unique DISTINCT index refuses a row equal to one kept before.
  return table.PostIfAccepted();
}

void TOrvAO::FinishMaterialization(const std::vector<std::string>& names,
                                   const std::vector<std::string>& aliases) {
  TOrvSQLTable& table = *FResultTable;
  if (!FResultIndexFieldsList.empty() && !FDistinctApplied && FTopRowCount == -1) {
    ResolveOrderByAliases(names, aliases, FResultIndexFieldsList);
    table.SetIndexName(AddResultIndex(false));
  }
  table.ApplyProjection(names, aliases, false);
  const auto relink = [&](TOrvFieldLink& link, int32_t fieldNo) {
    KeepColumnSource(link);
    link.AO = nullptr;
    link.Expr.reset();
    link.IsExpression = false;
    link.IsAggregate = false;
    link.Dataset = FResultDataset;
    link.FieldNo = fieldNo;
  };
  std::vector<bool> relinked(FFieldLinks.size(), false);
  if (!FResultFieldsOrder.empty() && FIsRootAO) {
    for (size_t position = 0; position < FResultFieldsOrder.size(); ++position) {
      const int32_t column = FResultFieldsOrder[position];
      TOrvFieldLink& link = Link(column, 10314);
      if (link.IsHidden) RaiseHiddenField(10314, FTableName, link, column);
      relink(link, static_cast<int32_t>(position));
      relinked[column] = true;
    }
    FRelinkedToVisibleFields = true;
  } else {
    int32_t fieldNo = 0;
    for (size_t column = 0; column < FFieldLinks.size(); ++column) {
      if (FFieldLinks[column].IsHidden) continue;
      relink(FFieldLinks[column], fieldNo++);
      relinked[column] = true;
    }
  }
  // The children go now: a column left linked to them (hidden, or outside the root's visible
  // order) keeps no source and cannot be read.
  for (size_t column = 0; column < FFieldLinks.size(); ++column) {
    if (relinked[column]) continue;
    TOrvFieldLink& link = FFieldLinks[column];
    link.AO = nullptr;
    link.Expr.reset();
    link.IsExpression = false;
    link.Dataset = nullptr;
    link.IsHidden = true;
  }
  FIsMaterialized = true;
  FLeftAO.reset();
  FRightAO.reset();
}

void TOrvAO::KeepColumnSource(TOrvFieldLink& link) const {
  const TOrvAO* node = this;
  const TOrvFieldLink* current = &link;
  // Each step goes one level down, so the walk ends within the tree's height.
  while (current->AO && current->AO != node && !current->IsExpression) {
    const TOrvAO* child = current->AO;
    const TOrvFieldLink& source = child->Link(current->FieldNo, 10306);
    if (!child->FTableName.empty() || !child->FTableAlias.empty()) {
      link.SourceTableName = child->FTableName;
      link.SourceTableAlias = child->FTableAlias;
      link.SourceFieldName = source.FieldName;
      link.SourceDisplayName = source.DisplayName;
      return;
    }
    if (!source.SourceTableName.empty() || !source.SourceTableAlias.empty()) {
      link.SourceTableName = source.SourceTableName;
      link.SourceTableAlias = source.SourceTableAlias;
      link.SourceFieldName = source.SourceFieldName;
      link.SourceDisplayName = source.SourceDisplayName;
      return;
    }
    node = child;
    current = &source;
  }
}

std::string TOrvAO::AddResultIndex(bool declared) {
  std::string names;
  std::string descNames;
  std::string caseInsNames;
  BuildIndexFieldTexts(FResultIndexFieldsList, FResultIndexAscDescFieldsList,
                       FResultIndexCaseInsFieldsList, names, descNames, caseInsNames);
  const std::string indexName = NewTemporaryIndexName();
  if (declared) {
    FResultTable->AddIndexDef(indexName, names, descNames, caseInsNames, false);
  } else {
    FResultTable->AddIndex(indexName, names, descNames, caseInsNames);
  }
  return indexName;
}

void TOrvAO::ApplyResultIndex(bool freeListsAfter) {
  if (!FResultTable) throw EOrvException(10308, "Nil pointer occured");
  try {
    if (!FResultIndexFieldsList.empty() && FResultTable->GetIndexName().empty()) {
      bool created = false;
      FResultTable->SetIndexName(FResultTable->FindOrCreateIndex(
          FResultIndexFieldsList, FResultIndexAscDescFieldsList, FResultIndexCaseInsFieldsList,
          created));
    }
  } catch (...) {
    if (freeListsAfter) FreeResultIndexLists();
    throw;
  }
  if (freeListsAfter) FreeResultIndexLists();
}

void TOrvAO::ApplyDistinctToResultTable() {
  CheckDistinctComparable();
  std::vector<std::string> fields = FResultIndexFieldsList;
  std::vector<std::string> ascDesc = FResultIndexAscDescFieldsList;
  std::vector<std::string> caseIns = FResultIndexCaseInsFieldsList;
  std::vector<std::string> distinctFields;
  SplitNameList(distinctFields, FDistinctFields);
  for (const std::string& name : distinctFields) {
    if (std::find(fields.begin(), fields.end(), name) != fields.end()) continue;
    fields.push_back(name);
    ascDesc.emplace_back("ASC");
    caseIns.emplace_back("CASE");
  }
  FResultTable->ApplyDistinct(fields, ascDesc, caseIns);
}

void TOrvAO::FreeResultIndexLists() {
  FResultIndexFieldsList.clear();
  FResultIndexAscDescFieldsList.clear();
  FResultIndexCaseInsFieldsList.clear();
}

}  // namespace orv
