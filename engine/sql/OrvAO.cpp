/*
 * Sets up and tears down a query node and records what its result must look like: filter,
 * destination table, row limit, DISTINCT and order. No rows are read here; the setters only fill
 * fields. Their order matters: a row limit is ignored once DISTINCT or an index order is recorded,
 * while one recorded earlier stays, and DISTINCT maps names to the columns present at that moment.
 */
#include "engine/sql/OrvAO.h"

#include <algorithm>

#include "engine/foundations/OrvExcept.h"
#include "engine/sql/OrvSQLTable.h"
#include "engine/sql/OrvExprRoutines.h"
#include "platform/os/AsciiCase.h"

namespace orv {

TOrvAO::TOrvAO(std::unique_ptr<TOrvAO> leftAO, std::unique_ptr<TOrvAO> rightAO,
               std::string tableAlias, std::string tableName)
    : FTableName(std::move(tableName)),
      FTableAlias(std::move(tableAlias)),
      FLeftAO(std::move(leftAO)),
      FRightAO(std::move(rightAO)) {
  // Tests the members, not the parameters: those were moved from above and are null by now.
  FDisableTempFiles = (FLeftAO && FLeftAO->FDisableTempFiles) ||
                      (FRightAO && FRightAO->FDisableTempFiles);
}

// The children are freed after this body, and after FResultTable, because members are destroyed in
// reverse order of declaration.
TOrvAO::~TOrvAO() {
  if (!FResultTable) return;
  // Each step is tried whatever the one before did: a table left open or undeleted would outlive
  // the query.
  try {
    if (FIsLocked && FResultTable->GetActive()) FResultTable->UnlockTable();
  } catch (...) {
  }
  try {
    FResultTable->Close();
  } catch (...) {
  }
  try {
    // Both conditions are needed: a table this node did not create, or a created one that is not
    // temporary, must survive the node.
    if (FResultTableCreated && FResultTable->GetTemporary()) FResultTable->DeleteTable();
  } catch (...) {
  }
}

void TOrvAO::SetFilter(std::unique_ptr<TOrvExpression> filter) {
  if (!filter) return;
  if (!FFilterExpr) {
    FFilterExpr = std::move(filter);
    return;
  }
  FFilterExpr->AddAndMoveNodesFromExpression(*filter);
}

void TOrvAO::SetResultTable(bool inMemory, bool immediate, std::string tableName,
                            std::string databaseName) {
  FResultInMemory = inMemory;
  FResultImmediate = immediate;
  FResultTableName = std::move(tableName);
  FResultDatabaseName = std::move(databaseName);
}

void TOrvAO::SetTopRowCount(int64_t firstRowNo, int64_t topRowCount) {
  if (FDistinctApplied || !FResultIndexFieldsList.empty()) return;
  FTopRowCount = topRowCount;
  // Only a negative first row becomes 1; a 0 is stored as 0.
  FFirstRowNo = firstRowNo < 0 ? 1 : firstRowNo;
}

void TOrvAO::ApplyDistinct(const std::string& distinctFields) {
  std::vector<std::string> names;
  SplitNameList(names, distinctFields);
  if (names.empty()) return;
  FDistinctApplied = true;
  FDistinctFields = distinctFields;
  // The map runs parallel to the DISTINCT names: with columns A, B, C, the list "C;A" gives {2,
  // 0}.
  FDistinctFieldsMap.assign(names.size(), 0);
  for (size_t i = 0; i < names.size(); ++i) {
    for (size_t column = 0; column < FFieldLinks.size(); ++column) {
      if (AsciiUpperCase(FFieldLinks[column].FieldName) == names[i]) {
        FDistinctFieldsMap[i] = static_cast<int32_t>(column);
        break;
      }
    }
  }
}

void TOrvAO::SetIndex(const std::string& indexFieldNames, const std::string& descFields,
                      const std::string& caseInsensitiveFields) {
  ParseIndexFieldLists(indexFieldNames, descFields, caseInsensitiveFields,
                       FResultIndexFieldsList, FResultIndexAscDescFieldsList,
                       FResultIndexCaseInsFieldsList);
  // Recomputes the map against the current columns. The argument is the member itself, so the
  // assignment inside is a self-assignment, which std::string allows.
  if (FDistinctApplied) ApplyDistinct(FDistinctFields);
}

void TOrvAO::ParseIndexFieldLists(const std::string& indexFieldNames,
                                  const std::string& descFields,
                                  const std::string& caseInsensitiveFields,
                                  std::vector<std::string>& fields,
                                  std::vector<std::string>& ascDesc,
                                  std::vector<std::string>& caseIns) {
  std::vector<std::string> descending;
  std::vector<std::string> noCase;
  SplitNameList(fields, indexFieldNames);
  SplitNameList(descending, descFields);
  SplitNameList(noCase, caseInsensitiveFields);
  // Cleared because the loop below appends; each list must hold exactly one mark per entry of
  // fields.
  ascDesc.clear();
  caseIns.clear();
  const auto contains = [](const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
  };
  // Fields A, B with B descending and A without case give ASC, DESC and NO_CASE, CASE. A marked
  // name that is not in fields has no effect.
  for (const std::string& name : fields) {
    ascDesc.push_back(contains(descending, name) ? "DESC" : "ASC");
    caseIns.push_back(contains(noCase, name) ? "NO_CASE" : "CASE");
  }
}

void TOrvAO::BuildIndexFieldTexts(const std::vector<std::string>& fields,
                                  const std::vector<std::string>& ascDesc,
                                  const std::vector<std::string>& caseIns, std::string& names,
                                  std::string& descNames, std::string& caseInsNames) {
  names.clear();
  descNames.clear();
  caseInsNames.clear();
  const auto append = [](std::string& text, const std::string& name) {
    if (!text.empty()) text += ';';
    text += name;
  };
  for (size_t i = 0; i < fields.size(); ++i) {
    append(names, fields[i]);
    // The size checks let a mark list be shorter than fields: a name without a mark counts as
    // ascending, and below as case-sensitive.
    if (i < ascDesc.size() && ascDesc[i] == "DESC") append(descNames, fields[i]);
    if (i < caseIns.size() && caseIns[i] == "NO_CASE") append(caseInsNames, fields[i]);
  }
}

const TOrvFieldLink& TOrvAO::Link(int32_t fieldNo, int32_t errorCode) const {
  if (fieldNo < 0 || fieldNo >= GetFieldCount()) {
    throw EOrvException(errorCode, "Invalid field number - FieldNo = %d, FieldCount = %d",
                        {fieldNo, GetFieldCount()});
  }
  return FFieldLinks[static_cast<size_t>(fieldNo)];
}

TOrvFieldLink& TOrvAO::Link(int32_t fieldNo, int32_t errorCode) {
  // std::as_const selects the const overload; without it this function would call itself
  // endlessly. Casting const away is valid because this object is not const here.
  return const_cast<TOrvFieldLink&>(std::as_const(*this).Link(fieldNo, errorCode));
}

// An empty tableName matches a node whose table name or alias is empty.
bool TOrvAO::AnswersTo(const std::string& tableName) const {
  const std::string upper = AsciiUpperCase(tableName);
  return upper == AsciiUpperCase(FTableName) || upper == AsciiUpperCase(FTableAlias);
}

}  // namespace orv
