/*
 * Merges the rows of two input operators into one stream, without copying rows here. The
 * constructor pairs the inputs' shown columns and builds one output column per pair, with
 * FFieldLinks, FFields1 and FFields2 sharing the same index. InternalFirst and InternalNext then
 * move the inputs: a plain union reads the left one to its end and then turns the columns to the
 * right one, while INTERSECT and EXCEPT step through both as a merge. That merge relies on the
 * sort orders the constructor sets on the inputs.
 */
#include "engine/sql/OrvAOUnion.h"

#include <algorithm>
#include <utility>

#include "engine/foundations/OrvConverts.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/sql/OrvSortOrder.h"
#include "platform/os/AsciiCase.h"

namespace orv {

namespace {

// The input's result columns in their shown order.
std::vector<int32_t> ShownColumns(const TOrvAO& input) {
  // An explicit result order wins; otherwise the columns not hidden are taken as they stand.
  if (!input.GetResultFieldsOrder().empty()) return input.GetResultFieldsOrder();
  std::vector<int32_t> columns;
  for (int32_t i = 0; i < input.GetFieldCount(); ++i) {
    if (!input.GetFieldLink(i).IsHidden) columns.push_back(i);
  }
  return columns;
}

std::string ShownName(const TOrvAO& input, int32_t column) {
  const TOrvFieldLink& link = input.GetFieldLink(column);
  return link.DisplayName.empty() ? link.FieldName : link.DisplayName;
}

// The first of columns shown under name (case ignored), or -1.
int32_t FindShown(const TOrvAO& input, const std::vector<int32_t>& columns,
                  const std::string& name) {
  const auto found = std::find_if(columns.begin(), columns.end(), [&](int32_t column) {
    return AsciiUpperCase(ShownName(input, column)) == AsciiUpperCase(name);
  });
  return found == columns.end() ? -1 : *found;
}

void AppendName(std::string& text, const std::string& name) {
  if (!text.empty()) text += ';';
  text += name;
}

}  // namespace

TOrvAOUnion::TOrvAOUnion(std::unique_ptr<TOrvAO> leftChild, std::unique_ptr<TOrvAO> rightChild,
                         TOrvUnionType unionType, bool isCorresponding, bool distinct,
                         const std::vector<std::string>& correspondingFields)
    : TOrvAO(std::move(leftChild), std::move(rightChild), "", ""),
      FUnionType(unionType),
      FAll(!distinct) {
  FIsMaterialized = false;
  const std::vector<int32_t> left = ShownColumns(*FLeftAO);
  const std::vector<int32_t> right = ShownColumns(*FRightAO);
  if (isCorresponding && !correspondingFields.empty()) {
    for (const std::string& name : correspondingFields) {
      const int32_t l = FindShown(*FLeftAO, left, name);
      const int32_t r = FindShown(*FRightAO, right, name);
      // A listed name that either input lacks is passed over, so the list fails only when no name
      // at all gives a pair.
      if (l >= 0 && r >= 0) AddUnionColumn(l, r);
    }
  } else {
    for (size_t i = 0; i < left.size(); ++i) {
      int32_t r = -1;
      if (isCorresponding) {
        // Without CORRESPONDING, the surplus columns of the longer input are dropped: three left
        // columns against two right ones give two pairs.
        r = FindShown(*FRightAO, right, ShownName(*FLeftAO, left[i]));
      } else if (i < right.size()) {
        r = right[i];
      }
      if (r >= 0) AddUnionColumn(left[i], r);
    }
  }
  if (FFields1.empty()) {
    throw EOrvException(10339, "Empty field list, item count = %d", {0});
  }
  // This must come before ApplyDistinct, which is given the columns by name.
  MakeUniqueFieldNames();
  if (FUnionType != autUnion) {
    // Both inputs are read sorted on the paired columns, in pair order.
    std::string leftOrder, rightOrder;
    for (size_t i = 0; i < FFields1.size(); ++i) {
      AppendName(leftOrder, FLeftAO->GetFieldNameByColumnNo(FFields1[i]));
      AppendName(rightOrder, FRightAO->GetFieldNameByColumnNo(FFields2[i]));
    }
    // FindLeftRow only steps forward, so both inputs need the same column order and directions
    // that CompareRows assumes.
    FLeftAO->SetIndex(leftOrder, "", "");
    FRightAO->SetIndex(rightOrder, "", "");
  }
  if (distinct) {
    std::string names;
    for (const TOrvFieldLink& link : FFieldLinks) AppendName(names, link.FieldName);
    ApplyDistinct(names);
  }
}

TOrvAOUnion::~TOrvAOUnion() = default;

void TOrvAOUnion::AddUnionColumn(int32_t leftColumn, int32_t rightColumn) {
  const TOrvFieldLink& left = FLeftAO->GetFieldLink(leftColumn);
  const TOrvFieldLink& right = FRightAO->GetFieldLink(rightColumn);
  const bool unionAll = FUnionType == autUnion && FAll;
  if (unionAll) {
    if (!IsConvertibleAdvancedType(left.FieldType) ||
        !IsConvertibleAdvancedType(right.FieldType)) {
      // The pair is left out of all three lists at once, so their indexes stay aligned; if every
      // pair goes, the constructor raises 10339.
      return;
    }
  } else {
    // Duplicates are judged, or rows sorted, on every pair.
    if (IsBLOBAdvancedType(left.FieldType) || IsBLOBAdvancedType(right.FieldType)) {
      throw EOrvException(20472, "DISTINCT cannot compare BLOB field '%s'",
                          {ShownName(*FLeftAO, leftColumn)});
    }
    if (FUnionType != autUnion && !ShareSortOrder(left.FieldType, right.FieldType)) {
      throw EOrvException(20492, "Union fields '%s' and '%s' cannot be compared",
                          {ShownName(*FLeftAO, leftColumn), ShownName(*FRightAO, rightColumn)});
    }
  }
  TOrvFieldLink link = ColumnLike(left);
  link.FieldName = ShownName(*FLeftAO, leftColumn);
  link.DisplayName = link.FieldName;
  if (IsNumericAdvancedType(left.FieldType) && IsNumericAdvancedType(right.FieldType)) {
    // An integer column paired with a float one must not stay integer, or a right value such as
    // 2.5 would lose its fraction.
    link.FieldType = GetResultFieldType(left.FieldType, right.FieldType, false);
  }
  link.FieldPrecision = std::max(left.FieldPrecision, right.FieldPrecision);
  link.FieldSize = std::max(left.FieldSize, right.FieldSize);
  link.AO = FLeftAO.get();
  link.FieldNo = leftColumn;
  FFieldLinks.push_back(std::move(link));
  FResultFieldsOrder.push_back(GetFieldCount() - 1);
  FFields1.push_back(leftColumn);
  FFields2.push_back(rightColumn);
}

// Only the source of the columns changes; their names, types and sizes stay those fixed for the
// pair.
void TOrvAOUnion::ShowInput(bool left) {
  FShowLeft = left;
  for (size_t i = 0; i < FFieldLinks.size(); ++i) {
    FFieldLinks[i].AO = left ? FLeftAO.get() : FRightAO.get();
    FFieldLinks[i].FieldNo = left ? FFields1[i] : FFields2[i];
  }
}

int TOrvAOUnion::CompareRows() {
  for (size_t i = 0; i < FFields1.size(); ++i) {
    FLeftAO->GetFieldValue(FLeftValue, FFields1[i], true);
    FRightAO->GetFieldValue(FRightValue, FFields2[i], true);
    TOrvCompareResult result;
    try {
      result = FLeftValue.Compare(FRightValue, false, false, false);
    } catch (const EOrvException& e) {
      throw EOrvException(10335, "Cannot compare values for fields: %s, %s. Error: %s",
                          {FLeftAO->GetFieldNameByColumnNo(FFields1[i]),
                           FRightAO->GetFieldNameByColumnNo(FFields2[i]), e.Message});
    }
    // The first unequal pair decides, which matches sorting by the columns in pair order.
    if (result == cmprLower) return -1;
    if (result == cmprGreater) return 1;
  }
  return 0;
}

// Advances whichever input is behind. For EXCEPT with left 1, 1, 2, 3 and right 1, 2.5, 3: both 1s
// equal the right 1 and are skipped, 2 moves the right input on to 2.5 and is given, then 3 moves
// it to 3, matches and is skipped.
void TOrvAOUnion::FindLeftRow() {
  for (;;) {
    if (FLeftAO->GetEof()) {
      FEof = true;
      return;
    }
    if (FRightAO->GetEof()) {
      // With no right rows left, INTERSECT can match nothing more, while EXCEPT gives all
      // remaining left rows.
      FEof = FUnionType == autIntersect;
      return;
    }
    const int order = CompareRows();
    if (order > 0) {
      // The left row is larger, so this right row can match neither it nor a later left row.
      FRightAO->Next();
    } else if ((order == 0) == (FUnionType == autIntersect)) {
      return;
    } else {
      FLeftAO->Next();
    }
  }
}

void TOrvAOUnion::InternalFirst() {
  FEof = false;
  FLeftAO->First();
  FRightAO->First();
  ShowInput(true);
  if (FUnionType == autUnion) {
    // With an empty left input, the right input's first row is shown at once.
    if (FLeftAO->GetEof()) ShowInput(false);
    FEof = FRightAO->GetEof() && !FShowLeft;
  } else {
    FindLeftRow();
  }
}

void TOrvAOUnion::InternalNext() {
  if (FEof) return;
  if (FUnionType != autUnion) {
    // The right input stays where it is, so a repeated left row meets the same right row again and
    // gets the same verdict.
    FLeftAO->Next();
    FindLeftRow();
    return;
  }
  if (FShowLeft) {
    FLeftAO->Next();
    if (!FLeftAO->GetEof()) return;
    // The right input already stands on its first row since InternalFirst; calling Next here would
    // lose that row.
    ShowInput(false);
  } else {
    FRightAO->Next();
  }
  FEof = FRightAO->GetEof();
}

}  // namespace orv
