// TOrvAOUnion: two query results combined by UNION, INTERSECT or EXCEPT, with or without ALL,
// pairing their columns by position, by name (CORRESPONDING) or by a list of names
// (CORRESPONDING BY). UNION ALL gives every left row, then every right row; UNION gives them once
// each, as its result table refuses duplicate rows. INTERSECT and EXCEPT read both inputs sorted
// on the paired columns and give each left row that has (INTERSECT) or has not (EXCEPT) an equal
// right row, as often as it occurs on the left; without ALL once. Rows are equal when every pair
// of values is equal, case counting and two NULLs equal.
//
// A column of two numeric columns takes their common type; any other pair the left column's type
// (a right value that does not convert raises when it is stored); the larger size; the left
// column's name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundations/OrvVariant.h"
#include "engine/sql/OrvAO.h"

namespace orv {

enum TOrvUnionType { autUnion, autIntersect, autExcept };

class TOrvAOUnion : public TOrvAO {
public:
  // Takes both inputs over; their result columns must be set. Raises:
  //   10337 "Empty field list, item count = %d" for an empty CORRESPONDING BY list;
  //   10339 (the same text) when no pair of columns results;
  //   20472 "DISTINCT cannot compare BLOB field '%s'" for a BLOB or memo pair in anything but
  //     UNION ALL (which leaves out pairs of types that cannot be converted);
  //   20492 "Union fields '%s' and '%s' cannot be compared" for an INTERSECT or EXCEPT pair not
  //     sorted alike (not both numeric, text, date-time or Boolean).
  TOrvAOUnion(std::unique_ptr<TOrvAO> leftChild, std::unique_ptr<TOrvAO> rightChild,
              TOrvUnionType unionType, bool isCorresponding, bool distinct,
              const std::vector<std::string>& correspondingFields);
  ~TOrvAOUnion() override;

protected:
  void InternalFirst() override;
  void InternalNext() override;
  bool InternalGetEof() override { return FEof; }

private:
  void AddUnionColumn(int32_t leftColumn, int32_t rightColumn);
  // The columns read the left input's row, or the right one's.
  void ShowInput(bool left);
  // -1, 0 or 1: the left row against the right one, pair by pair (10335 "Cannot compare values
  // for fields: %s, %s. Error: %s" when two values cannot be compared).
  int CompareRows();
  // INTERSECT and EXCEPT: moves to the next left row to give, from the current one.
  void FindLeftRow();

  TOrvUnionType FUnionType;
  bool FAll;
  std::vector<int32_t> FFields1, FFields2;  // the paired columns of the left and right input
  bool FShowLeft = true;
  bool FEof = false;
  TOrvVariant FLeftValue, FRightValue;  // scratch
};

}  // namespace orv
