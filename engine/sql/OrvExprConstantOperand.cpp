#include "engine/sql/OrvExprConstantOperand.h"

#include <cstring>
#include <exception>

#include "engine/foundations/OrvConverts.h"
#include "engine/foundations/OrvTypes.h"

namespace orv {

const TOrvVariant& TOrvConstantOperand::For(const TOrvVariant& constant,
                                            const TOrvVariant& other, bool constantFirst) {
  // A NULL on either side decides the comparison before any conversion.
  if (constant.GetIsNull() || other.GetIsNull()) return constant;
  const TOrvBaseFieldType otherType = other.GetDataType();
  if (constant.GetDataType() == otherType || !IsFixedSizeBaseType(constant.GetDataType()) ||
      !IsFixedSizeBaseType(otherType))
    return constant;
  if (!Matches(constant, otherType, constantFirst)) Convert(constant, otherType, constantFirst);
  return FConverted ? FValue : constant;
}

bool TOrvConstantOperand::Matches(const TOrvVariant& constant, TOrvBaseFieldType otherType,
                                  bool constantFirst) const {
  return FKept && FConstantFirst == constantFirst && FOtherType == otherType &&
         FSourceType == constant.GetDataType() &&
         FSource.size() == static_cast<size_t>(constant.GetDataSize()) &&
         std::memcmp(FSource.data(), constant.GetPData(), FSource.size()) == 0;
}

void TOrvConstantOperand::Convert(const TOrvVariant& constant, TOrvBaseFieldType otherType,
                                  bool constantFirst) {
  FKept = true;
  FConverted = false;
  FConstantFirst = constantFirst;
  FSourceType = constant.GetDataType();
  FOtherType = otherType;
  const auto* bytes = static_cast<const uint8_t*>(constant.GetPData());
  FSource.assign(bytes, bytes + constant.GetDataSize());
  FValue.Clear();
  const TOrvBaseFieldType common = constantFirst
                                       ? GetResultDataType(FSourceType, otherType, true)
                                       : GetResultDataType(otherType, FSourceType, true);
  // The converted constant stands in only where the pair it makes with the other operand is
  // compared in that same type, so the other operand is converted exactly as before.
  const TOrvBaseFieldType again = constantFirst ? GetResultDataType(common, otherType, true)
                                                : GetResultDataType(otherType, common, true);
  if (!IsFixedSizeBaseType(common) || common == FSourceType || again != common) return;
  try {
    FValue.Assign(constant, true);
    FValue.Cast(common);
  } catch (const std::exception&) {
    // The comparison converts it again and reports the failure itself.
    FValue.Clear();
    return;
  }
  FConverted = true;
}

}  // namespace orv
