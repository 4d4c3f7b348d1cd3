// A constant operand of a comparison kept in the type it is compared in. Comparing a value with a
// constant of another type converts both to their common comparison type; the constant's part of
// that conversion is done once here and kept while the constant and the type of the value beside
// it stay the same, so testing a condition on every record of a scan does not convert it again.
//
// Only values of fixed-size types (numbers, money, dates, times, logicals) are converted ahead;
// text and BLOB constants, and conversions that fail, are compared as they stand, as before, so
// a comparison gives the same result and raises the same errors either way.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/foundations/OrvEnums.h"
#include "engine/foundations/OrvVariant.h"

namespace orv {

class TOrvConstantOperand {
public:
  TOrvConstantOperand() = default;
  // A copy keeps nothing: it converts afresh on its first comparison.
  TOrvConstantOperand(const TOrvConstantOperand&) {}
  TOrvConstantOperand& operator=(const TOrvConstantOperand&) = delete;

  // The operand to compare in place of constant beside other (constant being the left operand
  // when constantFirst): constant converted to the pair's comparison type, or constant itself.
  // The answer stays valid until the next call or until constant changes.
  const TOrvVariant& For(const TOrvVariant& constant, const TOrvVariant& other,
                         bool constantFirst);

private:
  // Whether the kept conversion was made from these bytes of this type, beside otherType.
  bool Matches(const TOrvVariant& constant, TOrvBaseFieldType otherType,
               bool constantFirst) const;
  void Convert(const TOrvVariant& constant, TOrvBaseFieldType otherType, bool constantFirst);

  bool FKept = false;  // a conversion was tried for the source below
  bool FConverted = false;  // and FValue holds its result
  bool FConstantFirst = false;
  TOrvBaseFieldType FSourceType = bftUnknown;
  TOrvBaseFieldType FOtherType = bftUnknown;
  std::vector<uint8_t> FSource;  // the constant's block the conversion was made from
  TOrvVariant FValue;
};

}  // namespace orv
