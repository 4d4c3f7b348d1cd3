// Text in the Windows-1252 code page, one byte a character: the ANSI text of records and stored
// formats. A distinct type, so that it never mixes with UTF-8 (`std::string`) or UTF-16
// (`std::u16string`) text; the conversions between the three live here and nowhere else.
#pragma once

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>

namespace orv {

class AnsiString {
public:
  AnsiString() = default;
  // The bytes are taken as Windows-1252 text as they stand (no conversion).
  explicit AnsiString(std::string bytes) : bytes_(std::move(bytes)) {}
  AnsiString(const char* bytes, size_t length) : bytes_(bytes, length) {}

  const std::string& bytes() const { return bytes_; }
  std::string& bytes() { return bytes_; }
  const char* c_str() const { return bytes_.c_str(); }
  const char* data() const { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }
  size_t length() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  char operator[](size_t i) const { return bytes_[i]; }
  char& operator[](size_t i) { return bytes_[i]; }

  AnsiString substr(size_t pos, size_t count = std::string::npos) const {
    return AnsiString(bytes_.substr(pos, count));
  }
  AnsiString& operator+=(const AnsiString& other) {
    bytes_ += other.bytes_;
    return *this;
  }
  friend AnsiString operator+(AnsiString a, const AnsiString& b) { return a += b; }
  // Byte order; the locale order is LocaleCompare (Collation.h).
  friend bool operator==(const AnsiString&, const AnsiString&) = default;
  friend auto operator<=>(const AnsiString&, const AnsiString&) = default;

private:
  std::string bytes_;
};

// Windows-1252 to UTF-8 and UTF-16. Never fails: the five bytes that the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of the same number.
std::string AnsiToUtf8(const AnsiString& text);
std::u16string AnsiToWide(const AnsiString& text);
// Writes the text.size() UTF-16 units of Windows-1252 text to out, by the same rule.
void AnsiToWide(std::string_view text, char16_t* out);

// The Windows-1252 byte of a Unicode character, or -1 when the code page lacks it. The five
// undefined bytes answer for the C1 control characters of the same number, as above.
int AnsiCodeOf(char32_t c);

// UTF-8 and UTF-16 to Windows-1252. A character outside the code page becomes its base letter
// where it has one (s-comma to s, a-breve to a, l-stroke to l), else "?": one byte for every
// character, so a character of two UTF-16 units gives one "?". Invalid UTF-8 (each maximal part of
// an ill-formed sequence) or an unpaired surrogate also becomes "?". A character the code page has
// (a-circumflex, o-acute) is kept as it is.
AnsiString Utf8ToAnsi(std::string_view text);
AnsiString WideToAnsi(std::u16string_view text);

// UTF-8 and UTF-16 to each other; invalid sequences become U+FFFD.
std::u16string Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::u16string_view text);

}  // namespace orv
