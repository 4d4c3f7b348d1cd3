// Format: printf-like text formatting with the platform's rules.
//
// A directive is "%" [index ":"] ["-"] [width] ["." precision] type, where index, width and
// precision are decimal numbers or "*" (taken from the next argument). Types:
//   d  signed integer; precision = minimum digits, zero-padded ("%.5d" of 2011 is "02011")
//   u  unsigned integer (a negative 32-bit argument is read as its unsigned value)
//   x  hexadecimal integer, upper-case digits; precision = minimum digits
//   e  scientific "-d.dddE+ddd", precision = significant digits (default 15)
//   f  fixed, precision = decimals (default 2)
//   g  general, the shorter of fixed and scientific, precision = significant digits (default 15)
//   n  as f with thousands separators
//   m  money: the currency format, string and decimals of the format settings
//   s  text; precision = maximum characters
//   p  pointer, eight upper-case hex digits (sixteen when the value does not fit 32 bits)
//   %% a percent sign
// Width pads with blanks on the left, or on the right with "-". Integer directives take only
// integer arguments, float directives only real (or currency) arguments, "s" only text.
// A directive without an argument, an argument of the wrong kind, or a malformed directive raises
// EConvertError ("Format '%s' invalid or incompatible with argument" or "No argument for
// format '%s'"); so does an index, width or precision above 65535. Extra arguments are ignored.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "platform/os/AnsiString.h"

namespace orv {

struct TFormatSettings;

// One argument of Format; built implicitly from the usual C++ types. Text arguments are held as
// UTF-8 (ANSI and wide texts are converted).
class TVarRec {
public:
  enum class Kind { Integer, Int64, Extended, Currency, String, Pointer, Boolean };

  TVarRec(int v) : kind_(Kind::Integer), int_(v) {}
  TVarRec(unsigned v) : kind_(Kind::Int64), int_(static_cast<int64_t>(v)) {}
  TVarRec(long v) : kind_(Kind::Int64), int_(v) {}
  TVarRec(long long v) : kind_(Kind::Int64), int_(static_cast<int64_t>(v)) {}
  TVarRec(unsigned long v) : kind_(Kind::Int64), int_(static_cast<int64_t>(v)) {}
  TVarRec(unsigned long long v) : kind_(Kind::Int64), int_(static_cast<int64_t>(v)) {}
  TVarRec(short v) : kind_(Kind::Integer), int_(v) {}
  TVarRec(unsigned short v) : kind_(Kind::Integer), int_(v) {}
  TVarRec(signed char v) : kind_(Kind::Integer), int_(v) {}
  TVarRec(unsigned char v) : kind_(Kind::Integer), int_(v) {}
  TVarRec(bool v) : kind_(Kind::Boolean), int_(v) {}
  TVarRec(double v) : kind_(Kind::Extended), real_(v) {}
  TVarRec(float v) : kind_(Kind::Extended), real_(v) {}
  TVarRec(char c) : kind_(Kind::String), text_(1, c) {}
  TVarRec(const char* s) : kind_(Kind::String), text_(s ? s : "") {}
  TVarRec(std::string s) : kind_(Kind::String), text_(std::move(s)) {}
  TVarRec(std::string_view s) : kind_(Kind::String), text_(s) {}
  TVarRec(const AnsiString& s);
  TVarRec(const std::u16string& s);
  TVarRec(const void* p) : kind_(Kind::Pointer), int_(static_cast<int64_t>(reinterpret_cast<uintptr_t>(p))) {}

  // A money amount as a double (formatted by %m, %f and the other float directives).
  static TVarRec Currency(double amount);

  Kind kind() const { return kind_; }
  int64_t AsInt64() const { return int_; }
  double AsDouble() const { return real_; }
  const std::string& AsString() const { return text_; }

private:
  TVarRec() = default;
  Kind kind_ = Kind::Integer;
  int64_t int_ = 0;
  double real_ = 0;
  std::string text_;
};

// Uses the current format settings (FormatSettings()).
std::string Format(std::string_view fmt, std::span<const TVarRec> args);
std::string Format(std::string_view fmt, std::span<const TVarRec> args,
                   const TFormatSettings& settings);
inline std::string Format(std::string_view fmt, std::initializer_list<TVarRec> args) {
  return Format(fmt, std::span<const TVarRec>(args.begin(), args.size()));
}

}  // namespace orv
