/*
 * Holds one database value as a typed memory block, described by a type, a size, a null flag and a
 * flag telling whether the block is owned or only linked. Typed setters pass through WriteValue,
 * which converts the input to the type already held, and typed getters convert back on the way out
 * through ReadAs or ReadFixed. Code that installs a new owned block does so through ReplaceBlock,
 * once the block has been built. Arithmetic computes in a separate result and swaps it in, and the
 * stream form is checked before it is accepted.
 */
#include "engine/foundations/OrvVariant.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <utility>

#include "engine/foundations/OrvBytes.h"
#include "engine/foundations/OrvConverts.h"
#include "engine/foundations/OrvDateConvert.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvMemory.h"
#include "engine/foundations/OrvStreams.h"
#include "engine/foundations/OrvWideText.h"
#include "platform/os/Exception.h"

namespace orv {

namespace {

// Calculate divides by this to carry milliseconds beyond one day into the date part of a
// date-time.
constexpr int64_t MSecsInDay = 86400000;

// The caller owns the returned block. The callers here pass it straight to ReplaceBlock, so the
// copy is complete before the old block is freed, even when the source lies inside that old block.
void* NewCopy(const void* source, int32_t size) {
  void* block = MemoryManager().GetMem(size);
  std::memcpy(block, source, static_cast<size_t>(size));
  return block;
}

// Text of a block: up to the first terminator and never beyond the block.
AnsiString AnsiTextOf(const void* block, int32_t size) {
  const char* text = static_cast<const char*>(block);
  const void* zero = std::memchr(text, 0, static_cast<size_t>(size));
  return AnsiString(text, zero ? static_cast<const char*>(zero) - text : size);
}

// An empty text block holds only its terminator.
bool IsEmptyText(TOrvBaseFieldType type, int32_t size) {
  return size <= (IsWideStringBaseType(type) ? 2 : 1);
}

// Runs an arithmetic step; an overflow or an invalid real result found in it (the platform's
// errors, as the helpers below and the real conversions raise them) leaves as the engine's own.
template <typename Step>
void RaisingEngineErrors(Step&& step) {
  // EDivByZero and EZeroDivide are not translated here. Only a division raises them, and Division
  // has its own handler for them instead of using this wrapper.
  try {
    step();
  } catch (const EIntOverflow&) {
    throw EOrvException(20310, "Integer overflow");
  } catch (const EOverflow&) {
    throw EOrvException(20550, "Floating point overflow");
  } catch (const EInvalidOp&) {
    throw EOrvException(20551, "Invalid floating point operation");
  }
}

// ---- Arithmetic on one result type --------------------------------------------------------------

int64_t ReadInteger(const TOrvVariant& value, TOrvBaseFieldType type) {
  // A value held in another type is converted by the getter, and a null raises 30016. The types
  // handled fit in int64_t, so the caller can compute without wrapping in the narrow type. The
  // default branch serves bftUnsignedInt32, so callers must pass integer types only.
  switch (type) {
    case bftSignedInt8: return value.GetAsShortint();
    case bftSignedInt16: return value.GetAsSmallint();
    case bftSignedInt32: return value.GetAsInteger();
    case bftSignedInt64: return value.GetAsInt64();
    case bftUnsignedInt8: return value.GetAsByte();
    case bftUnsignedInt16: return value.GetAsWord();
    default: return value.GetAsCardinal();
  }
}

// The limits are compared as int64_t, which works because T is never wider than 32 bits here. With
// an unsigned 64-bit T the comparison would turn unsigned and negative numbers would pass the
// lower check.
template <typename T>
T Narrow(int64_t value) {
  if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
    throw EIntOverflow();
  return static_cast<T>(value);
}

// The range check comes before the setter, as a plain cast would wrap: 200 is stored as an
// unsigned 8-bit number but raises EIntOverflow for the signed one, whose limit is 127. The value
// passed in should already have the given type, since the setter converts to whatever type the
// value holds.
void WriteInteger(TOrvVariant& value, TOrvBaseFieldType type, int64_t number) {
  switch (type) {
    case bftSignedInt8: value.SetAsShortint(Narrow<int8_t>(number)); break;
    case bftSignedInt16: value.SetAsSmallint(Narrow<int16_t>(number)); break;
    case bftSignedInt32: value.SetAsInteger(Narrow<int32_t>(number)); break;
    case bftSignedInt64: value.SetAsInt64(number); break;
    case bftUnsignedInt8: value.SetAsByte(Narrow<uint8_t>(number)); break;
    case bftUnsignedInt16: value.SetAsWord(Narrow<uint16_t>(number)); break;
    default: value.SetAsCardinal(Narrow<uint32_t>(number)); break;
  }
}

// The default branch serves bftDouble. Whatever the type, the computation itself runs in double.
double ReadReal(const TOrvVariant& value, TOrvBaseFieldType type) {
  switch (type) {
    case bftSingle: return value.GetAsSingle();
    case bftExtended: return value.GetAsExtended();
    case bftCurrency: return value.GetAsCurrency();
    default: return value.GetAsDouble();
  }
}

void WriteReal(TOrvVariant& value, TOrvBaseFieldType type, double number) {
  switch (type) {
    case bftSingle:
      // Converting a double outside the range of float is undefined in C++, so the magnitude is
      // tested before the cast.
      if (std::fabs(number) > FLT_MAX) throw EOverflow();
      value.SetAsSingle(static_cast<float>(number));
      break;
    case bftExtended: value.SetAsExtended(number); break;
    case bftCurrency: value.SetAsCurrency(number); break;
    default: value.SetAsDouble(number); break;
  }
}

// The exact result in 64 bits; a result beyond them, and a division by zero, raise.
int64_t CombineIntegers(char op, int64_t a, int64_t b) {
  // The builtins report overflow instead of relying on signed wraparound, which is undefined in
  // C++. Any operator other than '+', '-' and '*' is taken as division.
  int64_t result = 0;
  bool overflow = false;
  switch (op) {
    case '+': overflow = __builtin_add_overflow(a, b, &result); break;
    case '-': overflow = __builtin_sub_overflow(a, b, &result); break;
    case '*': overflow = __builtin_mul_overflow(a, b, &result); break;
    default:
      if (b == 0) throw EDivByZero();
      // The lowest int64_t divided by -1 would be one more than the highest, and the division
      // itself is undefined, so it is recognised before it runs.
      overflow = a == INT64_MIN && b == -1;
      if (!overflow) result = a / b;  // truncates toward zero
      break;
  }
  if (overflow) throw EIntOverflow();
  return result;
}

// A real result that is not finite raises instead of being kept.
double CombineReals(char op, double a, double b) {
  double result;
  switch (op) {
    case '+': result = a + b; break;
    case '-': result = a - b; break;
    case '*': result = a * b; break;
    default:
      // Zero by zero has no meaningful result and counts as an invalid operation, while any other
      // number by zero is a zero division. Testing first keeps the two apart from an ordinary
      // overflow.
      if (b == 0) {
        if (a == 0) throw EInvalidOp();
        throw EZeroDivide();
      }
      result = a / b;
      break;
  }
  if (std::isnan(result)) throw EInvalidOp();
  if (std::isinf(result)) throw EOverflow();
  return result;
}

}  // namespace

// ---- Life and state -----------------------------------------------------------------------------

TOrvVariant::~TOrvVariant() {
  // A destructor is noexcept by default, so an exception leaving it would end the program.
  try {
    FreeBlock();
  } catch (...) {
    // A damaged block cannot be reported from here; the memory manager has already released it.
  }
}

// The fields are reset before the memory is released, so if FreeMem raises, the value no longer
// points to the block and cannot free it twice. A linked block is only forgotten, because it
// belongs to someone else. The type and the null flag are left for the caller to set.
void TOrvVariant::FreeBlock() {
  void* block = std::exchange(FPData, nullptr);
  const bool owned = !FIsDataLinked;
  FIsDataLinked = false;
  FDataSize = 0;
  if (block && owned) MemoryManager().FreeMem(block);
}

// Takes ownership of the block at once. While FreeBlock runs, and may raise, the new block is held
// by the local owner, and it moves into the value only after the old one is gone.
void TOrvVariant::ReplaceBlock(void* block, int32_t size, TOrvBaseFieldType dataType) {
  TOrvMemoryBlock owner = TOrvMemoryBlock::Adopt(block);
  FreeBlock();
  FPData = owner.Release();
  FDataSize = size;
  FDataType = dataType;
  FIsDataLinked = false;
  FIsNull = false;
}

// The link flag has to travel with its pointer: separated, one value would free a block it does
// not own and the other would leak one. As nothing here can fail, the arithmetic uses it as its
// final step.
void TOrvVariant::Swap(TOrvVariant& other) noexcept {
  std::swap(FDataType, other.FDataType);
  std::swap(FDataSize, other.FDataSize);
  std::swap(FPData, other.FPData);
  std::swap(FIsDataLinked, other.FIsDataLinked);
  std::swap(FIsNull, other.FIsNull);
}

// The type argument is ignored, and both the type and the block stay. WriteValue can then reuse an
// owned block when a value of the same fixed-size type arrives.
void TOrvVariant::SetNull(TOrvBaseFieldType) { FIsNull = true; }

void TOrvVariant::Clear(TOrvBaseFieldType dataType) {
  FreeBlock();
  FDataType = dataType;
  FIsNull = true;
}

void TOrvVariant::SetDataType(TOrvBaseFieldType value) {
  // A null has no data to convert, so relabelling is enough. A block kept by SetNull still has the
  // old type's size, though, and must go along with the old type.
  if (GetIsNull()) {
    if (FPData)
      Clear(value);
    else
      FDataType = value;
    return;
  }
  // A conversion that fails with a standard exception does not reach the caller: the value becomes
  // a null of the requested type.
  try {
    Cast(value);
  } catch (const std::exception&) {
    Clear(value);
  }
}

void TOrvVariant::Assign(const TOrvVariant& source, bool copyData) {
  if (&source == this) return;
  // A null source passes on its type but no block.
  if (source.GetIsNull()) {
    Clear(source.FDataType);
    return;
  }
  if (copyData) {
    ReplaceBlock(NewCopy(source.FPData, source.FDataSize), source.FDataSize, source.FDataType);
    return;
  }
  // From here the two values share the source's block. The source stays the owner and must keep
  // that block alive and in place for as long as this value links to it.
  FreeBlock();
  FPData = source.FPData;
  FDataSize = source.FDataSize;
  FDataType = source.FDataType;
  FIsDataLinked = true;
  FIsNull = false;
}

void TOrvVariant::SetData(const void* buffer, int32_t size, TOrvBaseFieldType dataType,
                          bool copyData) {
  // Missing or empty input is stored as a null that still carries the requested type.
  if (size <= 0 || !buffer) {
    Clear(dataType);
    return;
  }
  // Linking again to the block the value already links, as a column read for every record of a
  // scan does, changes nothing but the null flag: the block passed the size check when linked.
  if (!copyData && FIsDataLinked && buffer == FPData && size == FDataSize &&
      dataType == FDataType) {
    FIsNull = false;
    return;
  }
  // Every later read takes the type's size from the block, so a shorter block is refused here.
  if (IsFixedSizeBaseType(dataType) && size < GetDataTypeSize(dataType, 0))
    throw EOrvException(10185, "Invalid value size %d for type '%s'",
                        {size, BaseFieldTypeName(dataType)});
  if (!copyData && buffer == FPData) {
    // Linking a value to its own block keeps the block as it is held (freeing it would leave the
    // link dangling).
  } else if (!copyData) {
    FreeBlock();
    FPData = const_cast<void*>(buffer);
    // FreeBlock has just reset this flag. It must be set again, or the destructor would free the
    // caller's buffer.
    FIsDataLinked = true;
  } else if (FPData && !FIsDataLinked && FDataSize == size) {
    // An owned block of the right size is reused without a new allocation. The buffer may be this
    // very block, which memmove allows and memcpy does not.
    std::memmove(FPData, buffer, static_cast<size_t>(size));
  } else {
    ReplaceBlock(NewCopy(buffer, size), size, dataType);
  }
  FDataType = dataType;
  FDataSize = size;
  FIsNull = false;
}

// Returns false and leaves the buffer untouched for a null or an empty text. A maxSize of -1
// switches the size check off; otherwise a block that does not fit raises rather than being cut
// short.
bool TOrvVariant::CopyDataToAddress(void* buffer, int32_t maxSize) const {
  if (GetIsNull()) return false;
  if (maxSize != -1 && maxSize < FDataSize) throw EOrvException(20056, "Buffer size exceeded");
  if (IsStringBaseType(FDataType) && IsEmptyText(FDataType, FDataSize)) return false;
  std::memcpy(buffer, FPData, static_cast<size_t>(FDataSize));
  return true;
}

void TOrvVariant::Cast(TOrvBaseFieldType newDataType) {
  if (newDataType == FDataType) return;
  if (GetIsNull()) {
    Clear(newDataType);
    return;
  }
  if (FDataType == bftClob && newDataType == bftVarchar) {
    // The CLOB's bytes are already ANSI text; they only lack the terminator.
    void* block = MemoryManager().GetMem(static_cast<int64_t>(FDataSize) + 1);
    std::memcpy(block, FPData, static_cast<size_t>(FDataSize));
    // A block of 5 bytes becomes a text block of 6, because the size of a text counts its
    // terminator.
    static_cast<char*>(block)[FDataSize] = 0;
    ReplaceBlock(block, FDataSize + 1, bftVarchar);
    return;
  }
  int32_t newSize;
  // The conversion finishes before ReplaceBlock touches the value, so if it raises, the old type
  // and data remain.
  void* block = ConvertValue(FPData, FDataSize, FDataType, newSize, newDataType);
  ReplaceBlock(block, newSize, newDataType);
}

// Counts characters without the terminator: a wide block of 10 bytes gives 10 / 2 - 1 = 4. A null
// or a value that is not text gives -1, which Compare passes on unchanged.
int32_t TOrvVariant::StrLen() const {
  if (GetIsNull() || !IsStringBaseType(FDataType)) return -1;
  return IsWideStringBaseType(FDataType) ? FDataSize / 2 - 1 : FDataSize - 1;
}

// ---- Typed access -------------------------------------------------------------------------------

void TOrvVariant::ReadFixed(TOrvBaseFieldType type, void* dest) const {
  // Null is an error here, unlike in the text getters, which return an empty text. The fixed-size
  // getters inherit this rule.
  if (GetIsNull()) throw EOrvException(30016, "Value is Null");
  const int32_t size = GetDataTypeSize(type, 0);
  if (FDataType == type) {
    // Zeroing first gives the destination defined contents even when the block is shorter than the
    // type.
    std::memset(dest, 0, static_cast<size_t>(size));
    std::memcpy(dest, FPData, static_cast<size_t>(std::min(size, FDataSize)));
    return;
  }
  int32_t convertedSize;
  const TOrvMemoryBlock converted =
      TOrvMemoryBlock::Adopt(ConvertValue(FPData, FDataSize, FDataType, convertedSize, type));
  std::memcpy(dest, converted.Get(), static_cast<size_t>(size));
}

void TOrvVariant::WriteValue(TOrvBaseFieldType type, const void* source, int32_t size) {
  // A fixed-size value of the value's own type is written into the block it owns.
  if (FDataType == type && FPData && !FIsDataLinked && FDataSize == size &&
      !IsStringBaseType(type)) {
    std::memcpy(FPData, source, static_cast<size_t>(size));
    FIsNull = false;
    return;
  }
  const bool text = IsStringBaseType(type);
  // A value without a type adopts that of its input, while a typed value keeps its own. Writing
  // the integer 42 into a bftVarchar value therefore stores it converted to text.
  const TOrvBaseFieldType target = FDataType == bftUnknown ? type : FDataType;
  // An empty text becomes null whatever the target type is, so no conversion of empty text to a
  // number or date is attempted.
  if (text && IsEmptyText(type, size)) {
    Clear(target);
    return;
  }
  if (target == type) {
    ReplaceBlock(NewCopy(source, size), size, target);
    return;
  }
  int32_t newSize;
  // The source is converted before the old block is freed, so a failed conversion leaves the value
  // as it was.
  void* block = ConvertValue(source, size, type, newSize, target);
  ReplaceBlock(block, newSize, target);
}

template <typename T>
T TOrvVariant::ReadAs(TOrvBaseFieldType type) const {
  // A block of the type itself is read as it stands, without zeroing and sizing a copy first.
  if (FDataType == type && FDataSize == static_cast<int32_t>(sizeof(T)) && FPData && !FIsNull)
    return LoadValue<T>(FPData);
  T value;
  // ReadFixed fills as many bytes as the base type has, so T must be exactly that size. A null
  // also ends up here and raises.
  ReadFixed(type, &value);
  return value;
}

// Each use defines a getter and setter pair over ReadAs and WriteValue. CType must have the size
// of BaseType, because sizeof decides how many bytes are stored.
#define ORV_FIXED_ACCESSORS(Name, CType, BaseType)  \
  CType TOrvVariant::GetAs##Name() const {          \
    return ReadAs<CType>(BaseType);                 \
  }                                                 \
  void TOrvVariant::SetAs##Name(CType value) {      \
    WriteValue(BaseType, &value, sizeof value);     \
  }

ORV_FIXED_ACCESSORS(Shortint, int8_t, bftSignedInt8)
ORV_FIXED_ACCESSORS(Smallint, int16_t, bftSignedInt16)
ORV_FIXED_ACCESSORS(Integer, int32_t, bftSignedInt32)
ORV_FIXED_ACCESSORS(Int64, int64_t, bftSignedInt64)
ORV_FIXED_ACCESSORS(Byte, uint8_t, bftUnsignedInt8)
ORV_FIXED_ACCESSORS(Word, uint16_t, bftUnsignedInt16)
ORV_FIXED_ACCESSORS(Cardinal, uint32_t, bftUnsignedInt32)
ORV_FIXED_ACCESSORS(Single, float, bftSingle)
ORV_FIXED_ACCESSORS(Double, double, bftDouble)
ORV_FIXED_ACCESSORS(OrvDate, int32_t, bftDate)
ORV_FIXED_ACCESSORS(OrvTime, int32_t, bftTime)
ORV_FIXED_ACCESSORS(Currency, double, bftCurrency)

#undef ORV_FIXED_ACCESSORS

TOrvDateTime TOrvVariant::GetAsOrvDateTime() const { return ReadAs<TOrvDateTime>(bftDateTime); }

void TOrvVariant::SetAsOrvDateTime(const TOrvDateTime& value) {
  WriteValue(bftDateTime, &value, sizeof value);
}

double TOrvVariant::GetAsExtended() const {
  // An extended number is kept in its own byte layout while callers work in double, so it goes
  // through a byte buffer instead of ReadAs.
  uint8_t extended[ExtendedSize];
  ReadFixed(bftExtended, extended);
  return ExtendedToDouble(extended);
}

void TOrvVariant::SetAsExtended(double value) {
  uint8_t extended[ExtendedSize];
  DoubleToExtended(value, extended);
  WriteValue(bftExtended, extended, ExtendedSize);
}

bool TOrvVariant::GetAsBoolean() const { return ReadAs<int16_t>(bftLogical) != 0; }

void TOrvVariant::SetAsBoolean(bool value) {
  // True is stored as -1, all bits set in 16 bits, but the getter accepts any nonzero number as
  // true.
  const int16_t logical = value ? -1 : 0;
  // A logical written into the logical block the value owns, as a condition's result is.
  if (FDataType == bftLogical && FPData && !FIsDataLinked && FDataSize == sizeof logical) {
    StoreValue(FPData, logical);
    FIsNull = false;
    return;
  }
  WriteValue(bftLogical, &logical, sizeof logical);
}

AnsiString TOrvVariant::GetAsAnsiString() const {
  // A null reads as an empty text instead of raising, which the concatenation and the wide-to-ANSI
  // reduction can rely on.
  if (GetIsNull()) return AnsiString();
  if (FDataType == bftVarchar || FDataType == bftChar) return AnsiTextOf(FPData, FDataSize);
  int32_t size;
  const TOrvMemoryBlock converted =
      TOrvMemoryBlock::Adopt(ConvertValue(FPData, FDataSize, FDataType, size, bftVarchar));
  return AnsiTextOf(converted.Get(), size);
}

void TOrvVariant::SetAsAnsiString(const AnsiString& value) {
  // A text ends at its first zero character, as in every text block.
  const size_t length = std::min(value.size(), std::strlen(value.c_str()));
  // The size includes the terminator: "abc" is written as 4 bytes. An empty text is written as 1
  // byte, which WriteValue turns into null.
  WriteValue(bftVarchar, value.c_str(), static_cast<int32_t>(length + 1));
}

std::u16string TOrvVariant::GetAsWideString() const {
  if (GetIsNull()) return std::u16string();
  if (FDataType == bftWideVarchar || FDataType == bftWideChar) return WideTextOf(FPData, FDataSize);
  int32_t size;
  const TOrvMemoryBlock converted =
      TOrvMemoryBlock::Adopt(ConvertValue(FPData, FDataSize, FDataType, size, bftWideVarchar));
  return WideTextOf(converted.Get(), size);
}

void TOrvVariant::SetAsWideString(const std::u16string& value) {
  // Without a zero character find returns npos, the largest size_t, and the minimum is then the
  // full length. "ab" is written as (2 + 1) * 2 = 6 bytes.
  const size_t length = std::min(value.size(), value.find(u'\0'));
  WriteValue(bftWideVarchar, value.c_str(), static_cast<int32_t>((length + 1) * 2));
}

// These accessors go through the packed integer form, so they follow the same rules as the
// fixed-size ones: a null raises on reading, and writing converts to the type already held.
TDateTime TOrvVariant::GetAsTDate() const { return DateToDateTime(GetAsOrvDate()); }
void TOrvVariant::SetAsTDate(TDateTime value) { SetAsOrvDate(DateTimeToDate(value)); }
TDateTime TOrvVariant::GetAsTTime() const { return TimeToDateTime(GetAsOrvTime()); }
void TOrvVariant::SetAsTTime(TDateTime value) { SetAsOrvTime(DateTimeToTime(value)); }
TDateTime TOrvVariant::GetAsTDateTime() const {
  return PackedDateTimeToDateTime(GetAsOrvDateTime());
}
void TOrvVariant::SetAsTDateTime(TDateTime value) {
  SetAsOrvDateTime(DateTimeToPackedDateTime(value));
}

void TOrvVariant::SetAsVariant(const TVariant& value) {
  // The variant's type only selects the setter. A typed value keeps its own type and converts the
  // input to it, and an empty or null variant sets the null flag without changing the type.
  const TVarType code = value.VarType();
  switch (code) {
    case varEmpty: case varNull: SetNull(); return;
    case varSmallint: SetAsSmallint(static_cast<int16_t>(value.AsInt64())); return;
    case varInteger: SetAsInteger(static_cast<int32_t>(value.AsInt64())); return;
    case varSingle: SetAsSingle(static_cast<float>(value.AsDouble())); return;
    case varDouble: SetAsDouble(value.AsDouble()); return;
    case varCurrency: SetAsCurrency(value.AsCurrency().ToDouble()); return;
    case varDate: SetAsTDateTime(value.AsDouble()); return;
    case varOleStr: SetAsWideString(value.AsWideString()); return;
    case varBoolean: SetAsBoolean(value.AsBoolean()); return;
    case varShortInt: SetAsShortint(static_cast<int8_t>(value.AsInt64())); return;
    case varByte: SetAsByte(static_cast<uint8_t>(value.AsInt64())); return;
    case varWord: SetAsWord(static_cast<uint16_t>(value.AsInt64())); return;
    case varLongWord: SetAsCardinal(static_cast<uint32_t>(value.AsInt64())); return;
    case varInt64: SetAsInt64(value.AsInt64()); return;
    default: break;
  }
  if (code == varUString) {
    SetAsWideString(value.AsWideString());
  } else if (code >= varStrArgFirst && code <= varStrArgLast) {
    SetAsAnsiString(value.AsAnsiString());
  } else {
    throw EOrvException(30113, "Unsupported Variant Type %s", {std::to_string(code)});
  }
}

TVariant TOrvVariant::GetAsVariant() const {
  if (GetIsNull()) return TVariant::Null();
  switch (FDataType) {
    case bftChar: case bftVarchar: case bftBlob: return TVariant::FromString(GetAsAnsiString());
    case bftWideChar: case bftWideVarchar: return TVariant::FromOleStr(GetAsWideString());
    case bftSignedInt8: return TVariant::FromShortInt(GetAsShortint());
    case bftSignedInt16: return TVariant::FromSmallint(GetAsSmallint());
    case bftSignedInt32: return TVariant::FromInteger(GetAsInteger());
    case bftSignedInt64: return TVariant::FromInt64(GetAsInt64());
    case bftUnsignedInt8: return TVariant::FromByte(GetAsByte());
    case bftUnsignedInt16: return TVariant::FromWord(GetAsWord());
    case bftUnsignedInt32: return TVariant::FromLongWord(GetAsCardinal());
    // The four real types all leave as a double variant, so their original type cannot be told
    // from the result.
    case bftSingle: case bftDouble: case bftExtended: case bftCurrency:
      return TVariant::FromDouble(GetAsDouble());
    case bftDate: return TVariant::FromDate(GetAsTDate());
    case bftTime: return TVariant::FromDate(GetAsTTime());
    case bftDateTime: return TVariant::FromDate(GetAsTDateTime());
    case bftLogical: return TVariant::FromBoolean(GetAsBoolean());
    default:
      throw EOrvException(30114, "Unsupported Variant Type %s", {BaseFieldTypeName(FDataType)});
  }
}

// ---- Arithmetic ---------------------------------------------------------------------------------

void TOrvVariant::InvertValue() {
  // A null stays null whatever its type, so even a type that cannot be inverted raises nothing
  // here.
  if (GetIsNull()) return;
  RaisingEngineErrors([this] { Invert(); });
}

void TOrvVariant::Invert() {
  switch (FDataType) {
    case bftSignedInt8: case bftSignedInt16: case bftSignedInt32: case bftSignedInt64:
    case bftUnsignedInt8: case bftUnsignedInt16: case bftUnsignedInt32:
      // Only 0 negates within an unsigned type; the lowest signed value has no negation.
      WriteInteger(*this, FDataType, CombineIntegers('-', 0, ReadInteger(*this, FDataType)));
      return;
    case bftSingle: case bftDouble: case bftExtended: case bftCurrency:
      WriteReal(*this, FDataType, -ReadReal(*this, FDataType));
      return;
    // Negating in 64 bits keeps the lowest int32_t from overflowing; Narrow then raises for it, as
    // its negation does not fit.
    case bftDate: SetAsOrvDate(Narrow<int32_t>(-static_cast<int64_t>(GetAsOrvDate()))); return;
    case bftLogical: SetAsBoolean(!GetAsBoolean()); return;
    default:
      throw EOrvException(30123, "Cannot invert value with non-numeric type '%s'",
                          {BaseFieldTypeName(FDataType)});
  }
}

void TOrvVariant::Add(const TOrvVariant& value) {
  RaisingEngineErrors([&] { Calculate(TOperator::Add, value); });
}
void TOrvVariant::Sub(const TOrvVariant& value) {
  RaisingEngineErrors([&] { Calculate(TOperator::Sub, value); });
}
void TOrvVariant::Mul(const TOrvVariant& value) {
  RaisingEngineErrors([&] { Calculate(TOperator::Mul, value); });
}

void TOrvVariant::Division(const TOrvVariant& value) {
  try {
    Calculate(TOperator::Division, value);
  } catch (const EOrvException&) {
    // The engine's own errors keep their code. Other platform errors, such as the zero division
    // raised by 5 / 0, leave as 30128 with their message.
    throw;
  } catch (const Exception& e) {
    throw EOrvException(30128, "Division error: %s", {e.Message});
  }
}

// The rules are the header's. The result is built in a value of its own and swapped in at the
// end, which is what leaves this value untouched by a failure.
void TOrvVariant::Calculate(TOperator op, const TOrvVariant& value) {
  // The enumerators double as the operator characters that CombineIntegers and CombineReals switch
  // on, and that the error text shows.
  const char sign = static_cast<char>(op);
  if (op == TOperator::Add) {
    // In an addition a null counts as empty text when this value is text: "ab" plus null stays
    // "ab", and a null text takes a copy of the other value, including its type. For the other
    // types a null on either side gives null.
    if (value.GetIsNull()) {
      if (!IsStringBaseType(FDataType)) SetNull();
      return;
    }
    if (GetIsNull()) {
      if (IsStringBaseType(FDataType)) Assign(value, true);
      return;
    }
  } else {
    // Subtraction, multiplication and division give null when either side is null, for text as
    // well.
    if (value.GetIsNull()) {
      SetNull();
      return;
    }
    if (GetIsNull()) return;
  }

  const TOrvBaseFieldType type = GetResultDataType(FDataType, value.FDataType, false);
  if (type == bftUnknown) Cast(type);  // raises 30052 for the pair (a bftUnknown value passes)

  // Both operands are read before the swap, so a value can be combined with itself. After the swap
  // this local holds the old block and releases it on return.
  TOrvVariant result(type);
  switch (type) {
    case bftChar: case bftVarchar: case bftWideChar: case bftWideVarchar:
      // Text can only be added; the other operators fall through to the error at the end.
      if (op != TOperator::Add) break;
      if (IsWideStringBaseType(type))
        result.SetAsWideString(GetAsWideString() + value.GetAsWideString());
      else
        result.SetAsAnsiString(GetAsAnsiString() + value.GetAsAnsiString());
      Swap(result);
      return;
    case bftSignedInt8: case bftSignedInt16: case bftSignedInt32: case bftSignedInt64:
    case bftUnsignedInt8: case bftUnsignedInt16: case bftUnsignedInt32:
      // Both operands are converted to the result type first, computed in 64 bits and then checked
      // against the type's range by WriteInteger.
      WriteInteger(result, type,
                   CombineIntegers(sign, ReadInteger(*this, type), ReadInteger(value, type)));
      Swap(result);
      return;
    case bftSingle: case bftDouble: case bftExtended: case bftCurrency:
      WriteReal(result, type, CombineReals(sign, ReadReal(*this, type), ReadReal(value, type)));
      Swap(result);
      return;
    case bftDate: case bftTime: {
      const int64_t a = type == bftDate ? GetAsOrvDate() : GetAsOrvTime();
      const int64_t b = type == bftDate ? value.GetAsOrvDate() : value.GetAsOrvTime();
      const int32_t combined = Narrow<int32_t>(CombineIntegers(sign, a, b));
      if (type == bftDate)
        result.SetAsOrvDate(combined);
      else
        result.SetAsOrvTime(combined);
      Swap(result);
      return;
    }
    case bftDateTime: {
      TOrvDateTime a = GetAsOrvDateTime();
      TOrvDateTime b = value.GetAsOrvDateTime();
      // A date-time holding only a time marks its missing date with a special number. It must
      // count as zero days here, or the marker would enter the sum as a real date.
      if (op == TOperator::Add || op == TOperator::Sub) {
        if (a.Date == OrvDateTimeNoDate) a.Date = 0;
        if (b.Date == OrvDateTimeNoDate) b.Date = 0;
      }
      int64_t date = CombineIntegers(sign, a.Date, b.Date);
      int64_t time = CombineIntegers(sign, a.Time, b.Time);
      // Moves whole days from the time into the date. Day 10 at 80000000 plus a time of 10000000
      // makes 90000000, which becomes day 11 at 3600000.
      int64_t days = time / MSecsInDay;
      time %= MSecsInDay;
      // The remainder keeps the sign of a negative time, so one day is borrowed. Day 10 at 3600000
      // minus 7200000 leaves -3600000, which becomes day 9 at 82800000.
      if (time < 0) {
        time += MSecsInDay;
        --days;
      }
      // The date stays in 64 bits until the carry is added, so Narrow checks the final day. The
      // time now lies between 0 and 86399999 and fits in 32 bits.
      date = CombineIntegers('+', date, days);
      result.SetAsOrvDateTime({Narrow<int32_t>(date), static_cast<int32_t>(time)});
      Swap(result);
      return;
    }
    case bftLogical:
      result.SetAsBoolean(GetAsBoolean() || value.GetAsBoolean());
      Swap(result);
      return;
    default:
      break;
  }
  int32_t code = 30124;
  switch (op) {
    case TOperator::Add: code = 30124; break;
    case TOperator::Sub: code = 30125; break;
    case TOperator::Mul: code = 30126; break;
    case TOperator::Division: code = 30127; break;
  }
  throw EOrvException(code, "Non-numeric argument in numeric operator '%s'", {sign});
}

// ---- Comparison ---------------------------------------------------------------------------------

TOrvCompareResult TOrvVariant::Compare(const TOrvVariant& value, bool trueFalseNullLogic,
                                       bool caseInsensitive, bool partialKey) const {
  // With partialKey the length of the given value is passed as well, 3 for "abc". It is -1 without
  // partialKey, and also when that value is null or not text.
  const TOrvCompareResult result =
      CompareValues(FPData, value.FPData, FDataSize, value.FDataSize, FDataType, value.FDataType,
                    GetIsNull(), value.GetIsNull(), partialKey ? value.StrLen() : -1,
                    caseInsensitive, LOCALE_USER_DEFAULT);
  // Callers using three-valued logic get the null results as they are. For the others, such as an
  // ordering, nulls must have a place: below every value and equal to each other.
  if (trueFalseNullLogic) return result;
  switch (result) {
    case cmprLeftNull: return cmprLower;
    case cmprRightNull: return cmprGreater;
    case cmprBothNull: return cmprEqual;
    default: return result;
  }
}

void TOrvVariant::TryToReduceWideStringToAnsiString() {
  if (!IsWideStringBaseType(FDataType)) return;
  const std::u16string wide = GetAsWideString();
  const AnsiString ansi = WideToAnsi(wide);
  // The ANSI form is kept only if converting it back gives the identical text, so no character is
  // lost. A null reads as empty text, passes this test and stays null.
  if (AnsiToWide(ansi) != wide) return;
  TOrvVariant reduced;
  reduced.SetAsAnsiString(ansi);
  Swap(reduced);
}

// ---- Stream form --------------------------------------------------------------------------------

void TOrvVariant::SaveToStream(TStream& stream) const {
  // The layout is one type byte, one null byte, a 4-byte size and then the block. A 32-bit integer
  // takes 1 + 1 + 4 + 4 = 10 bytes, and a null stops after 2. LoadFromStream must read the same
  // order.
  const uint8_t type = FDataType;
  WriteStreamExact(&type, 1, stream, 10179);
  const bool isNull = GetIsNull();
  const uint8_t nullByte = isNull ? 0xFF : 0;
  WriteStreamExact(&nullByte, 1, stream, 10180);
  if (isNull) return;
  WriteStreamExact(&FDataSize, sizeof FDataSize, stream, 10181);
  WriteStreamExact(FPData, FDataSize, stream, 10182);
}

void TOrvVariant::LoadFromStream(TStream& stream) {
  // Clearing first means that a load failing at any later point leaves a null of unknown type, not
  // the previous value.
  Clear(bftUnknown);
  uint8_t type;
  ReadStreamExact(&type, 1, stream, 10183);
  // The byte is checked against the highest accepted type before it is cast to the enumeration.
  if (type > bftBFile)
    throw EOrvException(10186, "Invalid value type %d in stream", {static_cast<int>(type)});
  uint8_t nullByte;
  ReadStreamExact(&nullByte, 1, stream, 10184);
  // Saving writes 0xFF for null, but any nonzero byte is accepted. The type is kept and nothing
  // more is read.
  if (nullByte != 0) {
    FDataType = static_cast<TOrvBaseFieldType>(type);
    return;
  }
  const TOrvBaseFieldType dataType = static_cast<TOrvBaseFieldType>(type);

  int32_t size;
  ReadStreamExact(&size, sizeof size, stream, 10185);
  // The size is checked against the stream before any memory is taken, so a damaged size cannot
  // make the load ask for a huge block.
  const int64_t remaining = stream.GetSize() - stream.GetPosition();
  // A fixed-size type must have exactly its own size, while other types only need a positive one.
  const bool sizeFits = IsFixedSizeBaseType(dataType) ? size == GetDataTypeSize(dataType, 0) : size > 0;
  if (!sizeFits || size > remaining)
    throw EOrvException(10185, "Invalid value size %d in stream (%d bytes left)",
                        {size, static_cast<int>(std::min<int64_t>(remaining, INT32_MAX))});

  // The local owner releases the memory if reading or the terminator check raises.
  TOrvMemoryBlock block(size);
  ReadStreamExact(block.Get(), size, stream, 10186);
  if (IsStringBaseType(dataType)) {
    const uint8_t* bytes = static_cast<const uint8_t*>(block.Get());
    const bool wide = IsWideStringBaseType(dataType);
    // Other methods count the terminator as part of the size, so a text without one would lose its
    // last character in StrLen. A wide text ends in two zero bytes and has an even size: one
    // character takes 4 bytes.
    const bool terminated =
        wide ? size % 2 == 0 && size >= 2 && bytes[size - 1] == 0 && bytes[size - 2] == 0
             : bytes[size - 1] == 0;
    if (!terminated) throw EOrvException(10186, "Text value without its terminator in stream");
  }
  // The value takes the block only after every check has passed.
  ReplaceBlock(block.Release(), size, dataType);
}

// Gives the bytes a text in a fixed-width field really uses, terminator included, so that unused
// space behind it is left out.
int32_t FieldTextBlockSize(const uint8_t* data, int32_t fieldSize, bool wide) {
  if (wide) {
    // The search stops before the field's last unit, which is counted as the terminator without
    // being read. In a field of 10 bytes "ab" gives (2 + 1) * 2 = 6, and four characters give the
    // full 10.
    int32_t units = 0;
    while ((units + 1) * 2 <= fieldSize - 2 && LoadValue<char16_t>(data + units * 2) != 0) ++units;
    return (units + 1) * 2;
  }
  // A negative field size would turn into a huge count as size_t, so it is raised to 0 and nothing
  // is searched. "ab" in a field of 5 bytes gives 3; with no zero found, the whole field counts.
  const void* end = std::memchr(data, 0, static_cast<size_t>(std::max(fieldSize, 0)));
  return end ? static_cast<int32_t>(static_cast<const uint8_t*>(end) - data) + 1 : fieldSize;
}

}  // namespace orv
