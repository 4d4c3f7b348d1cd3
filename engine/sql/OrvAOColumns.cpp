// The column operations of TOrvAO: name resolution over a node and its subtree, the result
// columns of a select list, unique column names, and the name and type getters.
#include <algorithm>

#include "engine/foundations/OrvExcept.h"
#include "engine/sql/OrvAO.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/os/AsciiCase.h"
#include "platform/os/SystemServices.h"

namespace orv {
namespace {

bool Contains(const std::vector<int32_t>& list, int32_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// The GUID keeps unnamed expressions, even in different nodes, from sharing a name in practice.
std::string NewExpressionName() { return "Expr" + NewGUIDString(); }

}  // namespace

// Copies the type, size, precision and BLOB settings and nothing else. Names, the link to the
// source (AO or Dataset with FieldNo) and the flags keep their defaults, so the caller has to fill
// them in before adding the column.
TOrvFieldLink TOrvAO::ColumnLike(const TOrvFieldLink& source) {
  TOrvFieldLink link;
  link.FieldType = source.FieldType;
  link.FieldPrecision = source.FieldPrecision;
  link.FieldSize = source.FieldSize;
  link.BLOBCompressionAlgorithm = source.BLOBCompressionAlgorithm;
  link.BLOBCompressionMode = source.BLOBCompressionMode;
  link.BLOBBlockSize = source.BLOBBlockSize;
  return link;
}

// Both upper arguments must already be upper-cased, since only the link's side is folded here. An
// empty source table name or alias is skipped, so a column without a recorded source can't match
// an empty table name.
bool TOrvAO::CameFrom(const TOrvFieldLink& link, const std::string& upperTableName,
                      const std::string& upperName) {
  const bool table = (!link.SourceTableName.empty() &&
                      AsciiUpperCase(link.SourceTableName) == upperTableName) ||
                     (!link.SourceTableAlias.empty() &&
                      AsciiUpperCase(link.SourceTableAlias) == upperTableName);
  return table && (AsciiUpperCase(link.SourceFieldName) == upperName ||
                   AsciiUpperCase(link.SourceDisplayName) == upperName);
}

// The lowest column number wins when several columns match, and a field name and a display name
// count equally. On a miss fieldNo keeps the value it came with.
bool TOrvAO::FindFieldInFieldLinks(const std::string& name, int32_t& fieldNo) const {
  const std::string upper = AsciiUpperCase(name);
  for (size_t i = 0; i < FFieldLinks.size(); ++i) {
    if (AsciiUpperCase(FFieldLinks[i].FieldName) == upper ||
        AsciiUpperCase(FFieldLinks[i].DisplayName) == upper) {
      fieldNo = static_cast<int32_t>(i);
      return true;
    }
  }
  return false;
}

// With applyOrderBy false the name is fetched through link.AO from the node that supplies the
// column, down to the dataset field. With true, a column linked to a node gives the name this node
// holds for it.
std::string TOrvAO::GetFieldName(int32_t fieldNo, bool applyOrderBy) const {
  const TOrvFieldLink& link = Link(fieldNo, 10306);
  if (link.Dataset) {
    // Columns of the node's own result table are named by their link, so the dataset is not asked.
    if (link.Dataset == FResultDataset) return link.FieldName;
    const TFields& fields = link.Dataset->Fields();
    if (link.FieldNo < 0 || link.FieldNo >= fields.Count()) {
      throw EOrvException(10306, "Invalid field number - FieldNo = %d, FieldCount = %d",
                          {link.FieldNo, fields.Count()});
    }
    return fields[link.FieldNo]->FieldName();
  }
  if (link.AO && !applyOrderBy) return link.AO->GetFieldName(link.FieldNo, false);
  return link.FieldName;
}

// Turns a display name into the field name behind it; an empty string means that no column
// matched.
std::string TOrvAO::GetFieldNameByColumnName(const std::string& name) const {
  int32_t fieldNo = 0;
  return FindFieldInFieldLinks(name, fieldNo) ? FFieldLinks[fieldNo].FieldName : std::string();
}

// The position counts from zero while ORDER BY counts from one, hence the + 1 in the message. With
// three result columns, ORDER BY 4 arrives as 3, fails the test 3 >= 3 and is reported as 4.
std::string TOrvAO::GetFieldNameByVisibleNumber(int64_t position) const {
  if (position < 0 || position >= static_cast<int64_t>(FResultFieldsOrder.size())) {
    throw EOrvException(20243, "Invalid field number in ORDER BY clause: %d", {position + 1});
  }
  return Link(FResultFieldsOrder[static_cast<size_t>(position)], 10306).DisplayName;
}

int32_t TOrvAO::GetFieldNoByVisibleNumber(int32_t position) const {
  // Without a select list order, visible numbers and column numbers are the same, and the position
  // goes back unchecked. With the order {2, 0}, position 0 gives column 2.
  if (FResultFieldsOrder.empty()) return position;
  if (position < 0 || position >= static_cast<int32_t>(FResultFieldsOrder.size())) {
    throw EOrvException(10306, "Invalid field number - FieldNo = %d, FieldCount = %d",
                        {position, static_cast<int32_t>(FResultFieldsOrder.size())});
  }
  return FResultFieldsOrder[position];
}

// Requires a left child. The new column points back through AO and FieldNo, the pair by which
// FieldExistsByName and FieldExistsAll later map a child's match to a column of this node.
void TOrvAO::AddChildFieldLink(int32_t childFieldNo, bool skipHidden) {
  const TOrvAO& child = *FLeftAO;
  const TOrvFieldLink& source = child.Link(childFieldNo, 10306);
  // Hidden columns can be dropped only once the child has its select list; before that they are
  // taken over with their hidden flag, so a later lookup can still find and unhide them.
  if (child.FHasSetResultFields && source.IsHidden && skipHidden) return;
  TOrvFieldLink link = ColumnLike(source);
  link.FieldName = child.FHasSetResultFields && !source.DisplayName.empty() ? source.DisplayName
                                                                            : source.FieldName;
  link.AO = FLeftAO.get();
  link.IsHidden = source.IsHidden;
  link.FieldNo = childFieldNo;
  FFieldLinks.push_back(std::move(link));
}

// Returns the number of matches and appends their column numbers to fieldNumbers when it is given.
// A table leaf that doesn't answer to the qualifier ends the search at once; other nodes pass the
// qualifier down, because the table may be below them.
int32_t TOrvAO::FieldExists(const std::string& fieldName, const std::string& tableName,
                            bool unhide, std::vector<int32_t>* fieldNumbers,
                            bool unhideChildrenOnly, bool scanOnlyVisibleFields) {
  if (FIsAOTable && !tableName.empty() && !AnswersTo(tableName)) return 0;
  std::vector<int32_t> local;
  std::vector<int32_t>& found = fieldNumbers ? *fieldNumbers : local;
  if (fieldName == "*") return FieldExistsAll(tableName, unhide, found, unhideChildrenOnly);
  return FieldExistsByName(fieldName, tableName, unhide, found, unhideChildrenOnly,
                           scanOnlyVisibleFields);
}

// Searches in two passes: first the children, whose matches are translated into this node's
// columns, then this node's own names. Child matches therefore come first in found, left before
// right, and ResolveFieldItem relies on that order when it keeps found[0].
int32_t TOrvAO::FieldExistsByName(const std::string& fieldName, const std::string& tableName,
                                  bool unhide, std::vector<int32_t>& found,
                                  bool unhideChildrenOnly, bool scanOnlyVisibleFields) {
  int32_t count = 0;
  const bool unhideHere = unhide && !unhideChildrenOnly;
  for (TOrvAO* child : {FLeftAO.get(), FRightAO.get()}) {
    if (!child) continue;
    std::vector<int32_t> childFound;
    // The child gets unhideChildrenOnly as false, so with that flag set the columns below become
    // visible while this node's own stay as they are.
    child->FieldExists(fieldName, tableName, unhide, &childFound, false, false);
    for (const int32_t childColumn : childFound) {
      for (size_t i = 0; i < FFieldLinks.size(); ++i) {
        TOrvFieldLink& link = FFieldLinks[i];
        if (link.AO != child || link.FieldNo != childColumn) continue;
        if (scanOnlyVisibleFields && link.IsHidden) continue;
        ++count;
        found.push_back(static_cast<int32_t>(i));
        if (unhideHere) link.IsHidden = false;
      }
    }
  }
  const std::string upper = AsciiUpperCase(fieldName);
  const std::string upperTable = AsciiUpperCase(tableName);
  for (size_t i = 0; i < FFieldLinks.size(); ++i) {
    TOrvFieldLink& link = FFieldLinks[i];
    const bool named =
        (AsciiUpperCase(link.FieldName) == upper || AsciiUpperCase(link.DisplayName) == upper) &&
        (tableName.empty() || AnswersTo(tableName));
    // A qualified name also matches by origin, so T.ID is still found in a node that doesn't
    // answer to T, as long as the link records T as its source table or alias.
    if (!named && (tableName.empty() || !CameFrom(link, upperTable, upper))) continue;
    if (scanOnlyVisibleFields && link.IsHidden) continue;
    // The child pass may have found this column already. It is then not counted again, so one
    // column reached both ways still gives a count of 1.
    if (!Contains(found, static_cast<int32_t>(i))) {
      found.push_back(static_cast<int32_t>(i));
      ++count;
    }
    if (unhideHere) link.IsHidden = false;
    // Only the first match by this node's own names is used. Hidden columns passed over by
    // scanOnlyVisibleFields don't end the search, because they continue before reaching this
    // point.
    break;
  }
  return count;
}

int32_t TOrvAO::FieldExistsAll(const std::string& tableName, bool unhide,
                               std::vector<int32_t>& found, bool unhideChildrenOnly) {
  int32_t count = 0;
  // A group-by node reports its columns for a star but doesn't unhide them itself; the nodes below
  // it still do.
  const bool unhideHere = unhide && !unhideChildrenOnly && !FIsAOGroupBy;
  const auto take = [&](size_t i) {
    ++count;
    found.push_back(static_cast<int32_t>(i));
    if (unhideHere) FFieldLinks[i].IsHidden = false;
  };
  std::vector<int32_t> leftFound;
  if (FLeftAO) FLeftAO->FieldExists("*", tableName, unhide, &leftFound, false, false);
  // Two empty names are equal too, so a bare star on a node without a table name also takes that
  // node's expression columns.
  const bool ownTable = AsciiUpperCase(tableName) == AsciiUpperCase(FTableName);
  for (size_t i = 0; i < FFieldLinks.size(); ++i) {
    const TOrvFieldLink& link = FFieldLinks[i];
    // A table leaf takes each of its columns, hidden or not, since FieldExists has already checked
    // the qualifier. Other nodes take a column only if the left child reported it or if it is an
    // expression of the named table.
    if (FIsAOTable || (ownTable && link.IsExpression) ||
        (FLeftAO && link.AO == FLeftAO.get() && Contains(leftFound, link.FieldNo))) {
      take(i);
    }
  }
  // A second pass puts the right child's columns after those of the left, whatever their order in
  // FFieldLinks.
  if (FRightAO) {
    std::vector<int32_t> rightFound;
    FRightAO->FieldExists("*", tableName, unhide, &rightFound, false, false);
    for (size_t i = 0; i < FFieldLinks.size(); ++i) {
      const TOrvFieldLink& link = FFieldLinks[i];
      if (link.AO == FRightAO.get() && Contains(rightFound, link.FieldNo)) take(i);
    }
  }
  return count;
}

void TOrvAO::SetResultFields(std::span<TOrvSelectListItem> fieldRefs, bool distinct) {
  // An empty select list means every column: the star lookup unhides them and writes their numbers
  // straight into the result order.
  if (fieldRefs.empty()) FieldExists("*", "", true, &FResultFieldsOrder, false, false);
  for (TOrvSelectListItem& item : fieldRefs) {
    const bool aggregate = item.IsExpression && item.ValueExpr && item.ValueExpr->IsAggregated();
    // Aggregates are computed only in a group-by node. In other nodes such an item is looked up by
    // its field name like a plain column.
    if (item.IsExpression && item.ValueExpr && (!aggregate || FIsAOGroupBy)) {
      AddExpressionColumn(item);
    } else {
      ResolveFieldItem(item);
    }
  }
  // Runs after the items are resolved, so aliases set there are kept and only visible columns
  // still without a display name fall back to the field name.
  for (TOrvFieldLink& link : FFieldLinks) {
    if (!link.IsHidden && link.DisplayName.empty()) link.DisplayName = link.FieldName;
  }
  if (distinct) ApplyDistinct(DistinctColumnNames());
  // AddChildFieldLink in the node above reads this flag to decide whether display names and hidden
  // flags count.
  FHasSetResultFields = true;
}

// Builds the semicolon-separated list given to ApplyDistinct. Repeated names are dropped by exact
// comparison, so columns A, C, A give "A;C".
std::string TOrvAO::DistinctColumnNames() const {
  // The select list's columns when there is one: a join's key columns are visible here for the
  // merge, but two rows that differ only in them are the same row of the result.
  std::vector<int32_t> columns = FResultFieldsOrder;
  if (columns.empty()) {
    for (size_t column = 0; column < FFieldLinks.size(); ++column) {
      if (!FFieldLinks[column].IsHidden) columns.push_back(static_cast<int32_t>(column));
    }
  }
  std::vector<std::string> names;
  for (const int32_t column : columns) {
    const std::string& name = Link(column, 10306).FieldName;
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ";") + name;
  return text;
}

void TOrvAO::AddExpressionColumn(TOrvSelectListItem& item) {
  TOrvFieldLink link;
  // The column takes the expression over from the item, which must not be evaluated through the
  // item afterwards.
  link.Expr = std::move(item.ValueExpr);
  // The expression is bound to this node before it is asked for its type, size and precision.
  link.Expr->AssignAO(this, nullptr, nullptr);
  link.FieldName = item.Pseudonym.empty() ? NewExpressionName() : item.Pseudonym;
  link.DisplayName = link.FieldName;
  link.FieldType = link.Expr->GetDataType();
  link.FieldSize = link.Expr->GetDataSize();
  link.FieldPrecision = link.Expr->GetPrecision();
  link.AO = this;
  link.IsExpression = true;
  link.IsAggregate = link.Expr->IsAggregated();
  FExpressionsExists = true;
  // Taken before the push_back, so the count equals the index the new column will get.
  const int32_t column = GetFieldCount();
  FResultFieldsOrder.push_back(column);
  const bool rewrite = !FIsAOGroupBy && !link.IsAggregate;
  // Copied here because the link is moved into FFieldLinks before the item is rewritten.
  const std::string name = link.FieldName;
  FFieldLinks.push_back(std::move(link));
  if (rewrite) {
    // The nodes above read the computed column by its name.
    item.IsExpression = false;
    item.FieldName = name;
    item.TableName.clear();
  }
}

void TOrvAO::ResolveFieldItem(TOrvSelectListItem& item) {
  const std::string name = item.AllFields ? std::string("*") : item.FieldName;
  if (name.empty()) return;
  std::vector<int32_t> found;
  const int32_t matches = FieldExists(name, item.TableName, true, &found, false, false);
  if (matches == 0) throw EOrvException(10305, "Cannot find field %s", {name});
  // Marks where this item's columns start in the result order, so the display name below goes to
  // the right one.
  const size_t before = FResultFieldsOrder.size();
  if (name == "*") {
    FResultFieldsOrder.insert(FResultFieldsOrder.end(), found.begin(), found.end());
  } else {
    // Only the first match is kept; a column the list already shows ("T.*, ID AS X") is shown
    // again as a column of its own.
    const bool shown = Contains(FResultFieldsOrder, found[0]);
    FResultFieldsOrder.push_back(shown ? AddRepeatedColumn(found[0], item) : found[0]);
    if (FResultFieldsOrder.back() != found[0]) {
      // The nodes above read the new column by the name it was made unique under, so the
      // first node that resolves the list names it (a table leaf, which knows every column's
      // name, an aliased one's included) and every node shows that name.
      item.FieldName = FFieldLinks[FResultFieldsOrder.back()].FieldName;
      item.TableName.clear();
    }
  }
  // The kept column shows the item's alias, or the name as written (a column of its own, the
  // name it was made unique under).
  if (name != "*" || matches == 1) {
    TOrvFieldLink& link = FFieldLinks[FResultFieldsOrder[before]];
    if (!item.Pseudonym.empty()) {
      link.DisplayName = item.Pseudonym;
    } else if (name != "*") {
      link.DisplayName = FResultFieldsOrder[before] == found[0] ? item.FieldName : link.FieldName;
    }
  }
}

int32_t TOrvAO::AddRepeatedColumn(int32_t column, const TOrvSelectListItem& item) {
  const TOrvFieldLink& source = FFieldLinks[column];
  // An expression is not duplicated: the same number goes back, and the caller then sees no new
  // column and leaves the item's name alone.
  if (source.IsExpression) return column;
  TOrvFieldLink link = ColumnLike(source);
  link.FieldName = item.Pseudonym.empty() ? item.FieldName : item.Pseudonym;
  link.AO = source.AO;
  link.Dataset = source.Dataset;
  link.FieldNo = source.FieldNo;
  // The column's name in the result table must differ from every other one.
  const std::string base = link.FieldName;
  int32_t unused = 0;
  // Each try starts from the base name: if ID is taken it becomes ID_1, then ID_2. Display names
  // count as taken too, because FindFieldInFieldLinks checks both.
  for (int32_t number = 1; FindFieldInFieldLinks(link.FieldName, unused); ++number) {
    link.FieldName = base + "_" + std::to_string(number);
  }
  // source refers into FFieldLinks, and this call may move the elements, so it must not be used
  // from here on.
  FFieldLinks.push_back(std::move(link));
  return GetFieldCount() - 1;
}

// Resets each field name to the one from its source, then renames clashes without regard to case.
// Hidden columns go first, and the full pass after them settles whatever still clashes with an
// earlier column.
void TOrvAO::MakeUniqueFieldNames() {
  for (size_t i = 0; i < FFieldLinks.size(); ++i) {
    std::string name = GetFieldName(static_cast<int32_t>(i), false);
    FFieldLinks[i].FieldName = name.empty() ? NewExpressionName() : std::move(name);
  }
  const auto rename = [&](size_t i) {
    int32_t changes = 0;
    bool clash = true;
    while (clash) {
      clash = false;
      const std::string upper = AsciiUpperCase(FFieldLinks[i].FieldName);
      for (size_t earlier = 0; earlier < i; ++earlier) {
        if (AsciiUpperCase(FFieldLinks[earlier].FieldName) != upper) continue;
        ++changes;
        // Suffixes pile up here: a clashing ID becomes ID_1, and if that is taken, ID_12. After
        // each change the scan restarts, since the new name may equal one already passed.
        FFieldLinks[i].FieldName += changes == 1 ? std::string("_1") : std::to_string(changes);
        clash = true;
        break;
      }
    }
  };
  for (size_t i = 0; i < FFieldLinks.size(); ++i) {
    if (FFieldLinks[i].IsHidden) rename(i);
  }
  for (size_t i = 1; i < FFieldLinks.size(); ++i) rename(i);
}

}  // namespace orv
