#include "platform/os/AnsiString.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <array>
#include <cstdint>

namespace orv {

namespace {

constexpr char16_t kReplacementChar = 0xFFFD;

// Bytes 0x80-0x9F of Windows-1252. The five bytes the code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) stand for the C1 control character of the same number, so that every byte
// decodes and encodes back to itself.
constexpr std::array<char16_t, 32> kHighControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

char16_t DecodeByte(unsigned char b) {
  if (b >= 0x80 && b <= 0x9F) return kHighControlRange[b - 0x80];
  return b;
}

// The code-page byte of a character, or -1 when the code page lacks it.
int EncodeChar(UChar32 c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
  for (size_t i = 0; i < kHighControlRange.size(); ++i)
    if (kHighControlRange[i] == c) return static_cast<int>(0x80 + i);
  return -1;
}

// Letters that carry their mark in the glyph itself and so have no canonical decomposition, with
// the plain letter that stands for them.
struct TBaseLetter {
  UChar32 Letter;
  char Base;
};
constexpr TBaseLetter kUndecomposedLetters[] = {
    {0x0110, 'D'}, {0x0111, 'd'},  // D and d with stroke
    {0x0126, 'H'}, {0x0127, 'h'},  // H and h with stroke
    {0x0131, 'i'},                 // dotless i
    {0x013F, 'L'}, {0x0140, 'l'},  // L and l with middle dot
    {0x0141, 'L'}, {0x0142, 'l'},  // L and l with stroke
    {0x0166, 'T'}, {0x0167, 't'},  // T and t with stroke
    {0x0180, 'b'},                 // b with stroke
    {0x0189, 'D'},                 // African D
    {0x0197, 'I'},                 // I with stroke
    {0x019A, 'l'},                 // l with bar
    {0x01B5, 'Z'}, {0x01B6, 'z'},  // Z and z with stroke
    {0x01E4, 'G'}, {0x01E5, 'g'},  // G and g with stroke
    {0x0237, 'j'},                 // dotless j
    {0x023A, 'A'}, {0x023B, 'C'}, {0x023C, 'c'}, {0x023E, 'T'},
    {0x0246, 'E'}, {0x0247, 'e'},  // E and e with stroke
};

// The stand-in byte for a character outside the code page: the character its canonical
// composition gives when that is in the code page (the angstrom sign is A with ring above), else
// its base letter (the first character of its canonical decomposition: s-comma to s), else the
// plain letter of a letter that does not decompose (l-stroke to l), else "?".
char BestFit(UChar32 c) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_SUCCESS(status)) {
    icu::UnicodeString decomposition;
    if (nfd->getDecomposition(c, decomposition) && !decomposition.isEmpty()) {
      const icu::UnicodeString composed = nfc->normalize(decomposition, status);
      if (U_SUCCESS(status) && composed.countChar32() == 1) {
        const int b = EncodeChar(composed.char32At(0));
        if (b >= 0) return static_cast<char>(b);
      }
      c = decomposition.char32At(0);
      const int b = EncodeChar(c);
      if (b >= 0) return static_cast<char>(b);
    }
  }
  for (const TBaseLetter& entry : kUndecomposedLetters)
    if (entry.Letter == c) return entry.Base;
  return '?';
}

// Appends the code-page byte of c, its best fit when it has none, or '?' for an ill-formed
// sequence (c < 0).
void AppendAnsi(std::string& out, UChar32 c) {
  if (c < 0) {
    out += '?';
    return;
  }
  const int b = EncodeChar(c);
  out += b >= 0 ? static_cast<char>(b) : BestFit(c);
}

void AppendUtf8(std::string& out, UChar32 c) {
  char buffer[U8_MAX_LENGTH];
  int32_t length = 0;
  UBool failed = false;
  U8_APPEND(buffer, length, U8_MAX_LENGTH, c, failed);
  if (failed) {
    length = 0;
    U8_APPEND_UNSAFE(buffer, length, kReplacementChar);
  }
  out.append(buffer, static_cast<size_t>(length));
}

void AppendUtf16(std::u16string& out, UChar32 c) {
  if (U_IS_BMP(c)) {
    out += static_cast<char16_t>(c);
  } else {
    out += static_cast<char16_t>(U16_LEAD(c));
    out += static_cast<char16_t>(U16_TRAIL(c));
  }
}

// Calls f with each character of UTF-8 text; an ill-formed sequence (each maximal part of one that
// could begin a valid character) is reported as a negative value.
template <class F>
void ForEachUtf8Char(std::string_view text, F f) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  while (i < length) {
    UChar32 c;
    U8_NEXT(s, i, length, c);
    f(c);
  }
}

// Calls f with each character of UTF-16 text; an unpaired surrogate is reported as a negative value.
template <class F>
void ForEachUtf16Char(std::u16string_view text, F f) {
  const auto length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  while (i < length) {
    UChar32 c;
    U16_NEXT(text.data(), i, length, c);
    f(U_IS_SURROGATE(c) ? -1 : c);
  }
}

}  // namespace

std::string AnsiToUtf8(const AnsiString& text) {
  std::string out;
  out.reserve(text.size());
  for (char b : text.bytes()) AppendUtf8(out, DecodeByte(static_cast<unsigned char>(b)));
  return out;
}

void AnsiToWide(std::string_view text, char16_t* out) {
  for (const char b : text) *out++ = DecodeByte(static_cast<unsigned char>(b));
}

std::u16string AnsiToWide(const AnsiString& text) {
  std::u16string out(text.size(), u'\0');
  AnsiToWide(text.bytes(), out.data());
  return out;
}

int AnsiCodeOf(char32_t c) { return c > 0x10FFFF ? -1 : EncodeChar(static_cast<UChar32>(c)); }

AnsiString Utf8ToAnsi(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  ForEachUtf8Char(text, [&out](UChar32 c) { AppendAnsi(out, c); });
  return AnsiString(std::move(out));
}

AnsiString WideToAnsi(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  ForEachUtf16Char(text, [&out](UChar32 c) { AppendAnsi(out, c); });
  return AnsiString(std::move(out));
}

std::u16string Utf8ToWide(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  ForEachUtf8Char(text, [&out](UChar32 c) { AppendUtf16(out, c < 0 ? kReplacementChar : c); });
  return out;
}

std::string WideToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  ForEachUtf16Char(text, [&out](UChar32 c) { AppendUtf8(out, c < 0 ? kReplacementChar : c); });
  return out;
}

}  // namespace orv
