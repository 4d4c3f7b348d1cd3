/*
 * Evaluates arithmetic, the numeric functions and the text functions of an expression tree. A node
 * asks its children for their values, builds the result in its own Value and returns a reference
 * to it, so the next evaluation of the same node overwrites that result. Sums, products,
 * quotients, negation, ABS and SQR work on variants directly; the other numeric functions go
 * through EvaluateFunction, which computes in floating point and stores a double or a 32-bit
 * integer. Text functions start from a text copy of their first operand. GetDataType and
 * GetDataSize describe the result, and for CONCAT the size call also changes the tree.
 */
#include "engine/sql/OrvExprNodesMath.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvTextMatch.h"
#include "engine/sql/OrvExprNodesValue.h"
#include "engine/sql/OrvExprRoutines.h"
#include "engine/sql/OrvReservedWords.h"
#include "engine/sql/OrvRoundDecimal.h"
#include "platform/os/Collation.h"
#include "platform/os/Random.h"

namespace orv {

namespace {

[[noreturn]] void RaiseInvalidArgument(TOrvDataOperator op) {
  throw EOrvException(20460, "Invalid argument for function '%s'", {MathFunctionName(op)});
}

[[noreturn]] void RaiseOverflow(TOrvDataOperator op) {
  throw EOrvException(20461, "Floating point overflow in function '%s'", {MathFunctionName(op)});
}

[[noreturn]] void RaiseIntegerOverflow() { throw EOrvException(20310, "Integer overflow"); }

// The argument read as a number; NaN and infinity are no argument of a numeric function.
double NumericArgument(TOrvExprTreeNode& node, TOrvDataOperator op) {
  const double value = node.GetDataValue().GetAsDouble();
  // NaN has to stop here: it would slip through range tests such as x < -1 || x > 1, because
  // comparing it with anything gives false.
  if (!std::isfinite(value)) RaiseInvalidArgument(op);
  return value;
}

// A whole number that fits 32 bits, else 20310.
int32_t ToInteger32(long double value) {
  // The range test is negated as a whole so that NaN raises too. The cast below drops any
  // fraction, which is why callers round to a whole number first.
  if (!(value >= INT32_MIN && value <= INT32_MAX)) RaiseIntegerOverflow();
  return static_cast<int32_t>(value);
}

// base ^ exponent for a whole exponent, by squaring.
long double PowerBySquaring(long double base, uint64_t exponent) {
  // The loop walks the exponent's bits from the lowest, and base holds the power that belongs to
  // the current bit. For exponent 10 (binary 1010) result takes base^2 and then base^8. Exponent 0
  // gives 1, even for base 0.
  long double result = 1.0L;
  while (exponent != 0) {
    if (exponent & 1u) result *= base;
    exponent >>= 1;
    // After the last bit another square would go unused, so it is not computed.
    if (exponent != 0) base *= base;
  }
  return result;
}

double Power(double base, double exponent) {
  long double result;
  // The bound lies just under 2^63, so the cast to int64_t cannot overflow. Whole exponents take
  // this path because it also accepts a negative base: -2 to the power 3 gives -8.
  if (std::trunc(exponent) == exponent && std::fabs(exponent) < 9.2e18) {
    const auto whole = static_cast<int64_t>(exponent);
    if (base == 0 && whole < 0) RaiseInvalidArgument(doPOWER);
    // The magnitude is taken in unsigned arithmetic and the reciprocal follows afterwards: 2 to
    // the power -3 computes 8, then 1 / 8 = 0.125.
    result = PowerBySquaring(base, whole < 0 ? 0 - static_cast<uint64_t>(whole)
                                             : static_cast<uint64_t>(whole));
    if (whole < 0) result = 1.0L / result;
  } else {
    // A negative base with a fractional exponent has no real result. Exponents too large for the
    // branch above also end up here, so they need a base that is not negative.
    if (base < 0) RaiseInvalidArgument(doPOWER);
    if (base == 0 && exponent < 0) RaiseInvalidArgument(doPOWER);
    result = std::pow(static_cast<long double>(base), static_cast<long double>(exponent));
  }
  // Extended precision can hold values beyond the range of double, so being finite is not enough;
  // the limit must be checked before the cast.
  if (!std::isfinite(result) || std::fabs(result) > std::numeric_limits<double>::max())
    RaiseOverflow(doPOWER);
  return static_cast<double>(result);
}

// Counts every code unit up to the space as blank, so tabs, line breaks and other control
// characters are trimmed too, but a no-break space (U+00A0) is not.
bool IsBlank(char16_t c) { return c <= u' '; }

// Sets a text result of the value's string kind (wide or ANSI).
void SetText(TOrvVariant& value, bool wide, const std::u16string& text) {
  value.Clear(wide ? bftWideVarchar : bftVarchar);
  if (wide) value.SetAsWideString(text);
  else value.SetAsAnsiString(WideToAnsi(text));
}

}  // namespace

std::string MathFunctionName(TOrvDataOperator op) {
  switch (op) {
    case doABS: return "ABS";
    case doACOS: return "ACOS";
    case doASIN: return "ASIN";
    case doATAN: return "ATAN";
    case doCEIL: return "CEIL";
    case doCOS: return "COS";
    case doEXP: return "EXP";
    case doFLOOR: return "FLOOR";
    case doLOG: return "LOG";
    case doPOWER: return "POWER";
    case doRAND: return "RAND";
    case doROUND: return "ROUND";
    case doSIGN: return "SIGN";
    case doSIN: return "SIN";
    case doSQR: return "SQR";
    case doSQRT: return "SQRT";
    default: return OperatorToText(op);
  }
}

// Arithmetic.

std::unique_ptr<TOrvExprTreeNode> TOrvExprNodeArithmetic::Clone() const {
  return std::unique_ptr<TOrvExprTreeNode>(new TOrvExprNodeArithmetic(*this));
}

TOrvVariant& TOrvExprNodeArithmetic::Evaluate() {
  switch (Operator) {
    case doADD:
    case doMUL:
    case doDIV: {
      // Each operand is read once: the first as a copy, so that evaluating the next one cannot
      // change it, and the result builds up in Value.
      Value.Assign(Child(0).GetDataValue(), true);
      for (int32_t i = 1; i < ChildCount(); ++i) {
        const TOrvVariant& operand = Child(i).GetDataValue();
        if (Operator == doADD) Value.Add(operand);
        else if (Operator == doMUL) Value.Mul(operand);
        else Value.Division(operand);
        // A division uses just the first two operands, while sums and products run over all of
        // them.
        if (Operator == doDIV) break;
      }
      break;
    }
    // This is negation of a single operand; a second one is not read.
    case doSUB:
      Value.Assign(Child(0).GetDataValue(), true);
      Value.InvertValue();
      break;
    case doABS: {
      Value.Assign(Child(0).GetDataValue(), true);
      // NULL stays NULL and must not reach the comparison with zero.
      if (Value.GetIsNull()) break;
      TOrvVariant zero(bftSignedInt32);
      zero.SetAsInteger(0);
      if (Value.Compare(zero, true, false, false) == cmprLower) Value.InvertValue();
      break;
    }
    case doSQR: {
      // The operand is evaluated once and kept apart from Value, so Mul does not read its factor
      // from the variant it is changing.
      TOrvVariant operand;
      operand.Assign(Child(0).GetDataValue(), true);
      Value.Assign(operand, true);
      Value.Mul(operand);
      break;
    }
    default:
      EvaluateFunction();
  }
  return Value;
}

void TOrvExprNodeArithmetic::EvaluateFunction() {
  const auto setDouble = [this](long double result) {
    if (!std::isfinite(result)) RaiseOverflow(Operator);
    KeepValueType(bftDouble);
    Value.SetAsDouble(static_cast<double>(result));
  };
  const auto setInteger = [this](int32_t result) {
    KeepValueType(bftSignedInt32);
    Value.SetAsInteger(result);
  };
  // The argument read as a number, in extended precision.
  const auto argument = [this] {
    return static_cast<long double>(NumericArgument(Child(0), Operator));
  };
  switch (Operator) {
    case doACOS:
    case doASIN: {
      const double x = NumericArgument(Child(0), Operator);
      if (x < -1 || x > 1) RaiseInvalidArgument(Operator);
      setDouble(Operator == doACOS ? std::acos(static_cast<long double>(x))
                                   : std::asin(static_cast<long double>(x)));
      break;
    }
    case doATAN: setDouble(std::atan(argument())); break;
    case doCOS: setDouble(std::cos(argument())); break;
    case doSIN: setDouble(std::sin(argument())); break;
    case doEXP: {
      const long double result = std::exp(argument());
      // setDouble tests the extended value only. Where long double is wider than double, EXP(800)
      // is finite there but too large for a double, so it is caught here.
      if (result > std::numeric_limits<double>::max()) RaiseOverflow(Operator);
      setDouble(result);
      break;
    }
    case doLOG: {
      const double x = NumericArgument(Child(0), Operator);
      if (x <= 0) RaiseInvalidArgument(Operator);
      setDouble(std::log(static_cast<long double>(x)));
      break;
    }
    case doSQRT: {
      const double x = NumericArgument(Child(0), Operator);
      if (x < 0) RaiseInvalidArgument(Operator);
      setDouble(std::sqrt(static_cast<long double>(x)));
      break;
    }
    case doPOWER: {
      // Reading the base in its own statement fixes the order: the first operand is evaluated, and
      // its errors raised, before the second.
      const double base = NumericArgument(Child(0), Operator);
      setDouble(Power(base, NumericArgument(Child(1), Operator)));
      break;
    }
    // Rounding comes before the range check, so 2147483647.2 becomes 2147483648 and raises 20310.
    // CEIL(-2.5) gives -2, FLOOR(-2.5) gives -3.
    case doCEIL: setInteger(ToInteger32(std::ceil(NumericArgument(Child(0), Operator)))); break;
    case doFLOOR: setInteger(ToInteger32(std::floor(NumericArgument(Child(0), Operator)))); break;
    case doSIGN: {
      const double x = NumericArgument(Child(0), Operator);
      setInteger(x > 0 ? 1 : x < 0 ? -1 : 0);
      break;
    }
    case doRAND: {
      const int32_t n = Child(0).GetDataValue().GetAsInteger();
      if (n < 1) RaiseInvalidArgument(Operator);
      setInteger(Random(n));
      break;
    }
    case doROUND: {
      const double x = NumericArgument(Child(0), Operator);
      if (ChildCount() == 1) {
        // ROUND with one operand yields an integer and is limited to 32 bits; with a digit count
        // it yields a double. nearbyintl clears any leftover fraction, which the cast in
        // ToInteger32 would otherwise cut off.
        setInteger(ToInteger32(std::nearbyintl(RoundDecimal(0, RoundModeHalfEven, x))));
        break;
      }
      const int32_t digits = Child(1).GetDataValue().GetAsInteger();
      uint8_t mode = RoundModeHalfEven;
      if (ChildCount() > 2) {
        // The third operand holds the mode word's reserved-word number.
        const int32_t word = Child(2).GetDataValue().GetAsInteger();
        // Relies on the mode words having consecutive numbers in the same order as the rounding
        // modes: rwHALFEVEN gives 1, the next word 2. A number outside that run becomes
        // RoundModeCount + 1 instead of falling back to the default mode.
        mode = word >= rwHALFEVEN && word <= rwRNDUP ? static_cast<uint8_t>(word - rwHALFEVEN + 1)
                                                     : RoundModeCount + 1;
      }
      setDouble(RoundDecimal(digits, mode, x));
      break;
    }
    default:
      RaiseUnknownOperator(30121, Operator);
  }
}

TOrvAdvancedFieldType TOrvExprNodeArithmetic::GetDataType() {
  // These types must agree with what Evaluate stores: a function that ends in setInteger is
  // aftInteger here, one that ends in setDouble is aftDouble.
  switch (Operator) {
    case doABS:
    case doSQR: return Child(0).GetDataType();
    case doCEIL:
    case doFLOOR:
    case doRAND:
    case doSIGN: return aftInteger;
    case doROUND: return ChildCount() == 1 ? aftInteger : aftDouble;
    case doACOS: case doASIN: case doATAN: case doCOS: case doEXP: case doLOG: case doPOWER:
    case doSIN: case doSQRT: return aftDouble;
    default: return TOrvExprTreeNode::GetDataType();
  }
}

// String functions.

std::unique_ptr<TOrvExprTreeNode> TOrvExprNodeStringFunction::Clone() const {
  return std::unique_ptr<TOrvExprTreeNode>(new TOrvExprNodeStringFunction(*this));
}

TOrvVariant& TOrvExprNodeStringFunction::Evaluate() {
  const auto asText = [](TOrvVariant& value) {
    if (!value.IsStringDataType()) value.Cast(bftVarchar);
  };
  Value.Assign(Child(0).GetDataValue(), true);
  asText(Value);
  switch (Operator) {
    case doCONCAT:
      // This is the same Add that arithmetic sums use, so the first operand has to be text by now.
      for (int32_t i = 1; i < ChildCount(); ++i) Value.Add(Child(i).GetDataValue());
      break;
    case doUPPER:
    case doLOWER:
      if (Value.GetIsNull()) break;
      if (Value.IsWideStringDataType()) {
        const std::u16string text = Value.GetAsWideString();
        Value.SetAsWideString(Operator == doUPPER ? UpperCaseWide(text) : LowerCaseWide(text));
      } else {
        const AnsiString text = Value.GetAsAnsiString();
        Value.SetAsAnsiString(Operator == doUPPER ? AnsiUpperCase(text) : AnsiLowerCase(text));
      }
      break;
    case doTRIM:
    case doLTRIM:
    case doRTRIM: {
      if (Value.GetIsNull()) break;
      const std::u16string text = Value.GetAsWideString();
      // first and last bound the kept part, last being exclusive. "  ab " gives first 2 and last
      // 4, hence "ab". On text that is all blanks the two meet and the result is empty.
      size_t first = 0;
      size_t last = text.size();
      if (Operator != doRTRIM) while (first < last && IsBlank(text[first])) ++first;
      if (Operator != doLTRIM) while (last > first && IsBlank(text[last - 1])) --last;
      SetText(Value, Value.IsWideStringDataType(), text.substr(first, last - first));
      break;
    }
    case doLENGTH: {
      // The length of NULL is 0, not NULL. It is read before Clear, which resets Value for the
      // integer result.
      const int32_t length = Value.GetIsNull() ? 0 : Value.StrLen();
      Value.Clear(bftSignedInt32);
      Value.SetAsInteger(length);
      break;
    }
    case doPOS: {
      TOrvVariant text;
      text.Assign(Child(1).GetDataValue(), true);
      asText(text);
      // The first operand is sought in the second, and positions count from 1: 'b' in 'abc' gives
      // 2. No match, or NULL on either side, gives 0; an empty search text is found at 1.
      int32_t position = 0;
      if (!Value.GetIsNull() && !text.GetIsNull()) {
        size_t found;
        if (Value.IsWideStringDataType() || text.IsWideStringDataType())
          found = text.GetAsWideString().find(Value.GetAsWideString());
        else
          found = text.GetAsAnsiString().bytes().find(Value.GetAsAnsiString().bytes());
        if (found != std::string::npos) position = static_cast<int32_t>(found + 1);
      }
      Value.Clear(bftSignedInt32);
      Value.SetAsInteger(position);
      break;
    }
    case doSUBSTRING: {
      // A start below 1 is moved to 1 without shortening the length: start -1 with length 3 on
      // 'hello' gives 'hel'.
      const int64_t start = std::max<int64_t>(1, Child(1).GetDataValue().GetAsInteger());
      const std::optional<int64_t> length =
          ChildCount() > 2 ? std::optional<int64_t>(Child(2).GetDataValue().GetAsInteger())
                           : std::nullopt;
      // Start and length are evaluated before this test, so their errors surface even when the
      // text is NULL.
      if (Value.GetIsNull()) break;
      // The characters asked for within a text of textLength: none past its end.
      const auto count = [&](size_t textLength) {
        // Signed 64-bit arithmetic lets the remainder go negative. On 'hello', start 4 and length
        // 10 give min(10, 2) = 2, hence 'lo'; start 9 leaves -3, which becomes 0, and substr is
        // then not called with a position past the end.
        const int64_t size = static_cast<int64_t>(textLength);
        return std::max<int64_t>(0, std::min(length.value_or(size), size - start + 1));
      };
      if (Value.IsWideStringDataType()) {
        const std::u16string text = Value.GetAsWideString();
        const int64_t n = count(text.size());
        SetText(Value, true, n > 0 ? text.substr(start - 1, n) : std::u16string());
      } else {
        const AnsiString text = Value.GetAsAnsiString();
        const int64_t n = count(text.size());
        Value.Clear(bftVarchar);
        Value.SetAsAnsiString(n > 0 ? text.substr(start - 1, n) : AnsiString());
      }
      break;
    }
    default:
      RaiseUnknownOperator(30131, Operator);
  }
  return Value;
}

TOrvAdvancedFieldType TOrvExprNodeStringFunction::GetDataType() {
  switch (Operator) {
    case doLENGTH:
    case doPOS: return aftInteger;
    case doCONCAT: return TOrvExprTreeNode::GetDataType();
    default: {
      const TOrvAdvancedFieldType type = Child(0).GetDataType();
      if (IsStringAdvancedType(type)) return type;
      const TOrvBaseFieldType base = AdvancedToBaseFieldType(type);
      if (base == bftClob) return aftString;
      if (base == bftWideClob) return aftWideString;
      return type;
    }
  }
}

int32_t TOrvExprNodeStringFunction::GetDataSize() {
  switch (Operator) {
    case doCONCAT: {
      const TOrvAdvancedFieldType type = GetDataType();
      int64_t size = 0;
      // Operands of another type are replaced in the tree by a cast that takes ownership of them,
      // so this call affects later evaluation. Existing casts are left alone, which keeps repeated
      // calls from stacking them. The sum is 64-bit and capped at INT32_MAX.
      for (auto& child : Children) {
        if (child->GetDataType() != type && !dynamic_cast<TOrvExprNodeCast*>(child.get()))
          child = std::make_unique<TOrvExprNodeCast>(std::move(child), type, nullptr);
        size += child->GetDataSize();
      }
      return static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX));
    }
    case doUPPER: case doLOWER: case doTRIM: case doLTRIM: case doRTRIM:
      return Child(0).GetDataSize();
    case doSUBSTRING: {
      const int32_t size = Child(0).GetDataSize();
      // A text operand that reports size 0 gives no bound, so the length operand is evaluated here
      // to supply one, or 4096 is used when there is none.
      if (size != 0 || !IsStringAdvancedType(GetDataType())) return size;
      // A negative length takes nothing.
      return ChildCount() > 2 ? std::max(0, Child(2).GetDataValue().GetAsInteger()) : 4096;
    }
    default:
      return 0;
  }
}

}  // namespace orv
