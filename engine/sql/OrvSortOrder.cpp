/*
 * Sorts column types into four families and calls two types alike when both fall in the same one.
 */
#include "engine/sql/OrvSortOrder.h"

namespace orv {

namespace {

enum class TSortOrder { None, Numeric, Text, DateTime, Boolean };

TSortOrder SortOrderOf(TOrvAdvancedFieldType type) {
  if (IsNumericAdvancedType(type)) return TSortOrder::Numeric;
  if (IsStringAdvancedType(type)) return TSortOrder::Text;
  if (IsDateTimeAdvancedType(type)) return TSortOrder::DateTime;
  if (type == aftBoolean) return TSortOrder::Boolean;
  return TSortOrder::None;
}

}  // namespace

bool ShareSortOrder(TOrvAdvancedFieldType type1, TOrvAdvancedFieldType type2) {
  const TSortOrder order = SortOrderOf(type1);
  // Types outside the families all give None, so None is refused first: two such types would
  // otherwise compare equal.
  return order != TSortOrder::None && order == SortOrderOf(type2);
}

}  // namespace orv
