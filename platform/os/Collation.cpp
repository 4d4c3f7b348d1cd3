#include "platform/os/Collation.h"

#include <unicode/coleitr.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/tblcoll.h>
#include <unicode/ucol.h>
#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/usetiter.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#include "platform/os/Exception.h"

namespace orv {

namespace {

// The order the case-insensitive collator gives single characters below 128, for comparing texts
// made only of them without the collator: a character's rank, 0 for a character that always goes
// to the collator. See BuildAsciiRanks for when the ranks give the collator's own answer.
using TAsciiRanks = std::array<uint8_t, 128>;

// The collator of one locale in its three strengths: tertiary (accents and case count), secondary
// (case ignored, accents still count) and primary (only the letters count). A built ICU collator
// is safe for concurrent comparisons, and none is ever changed afterwards.
struct TLocaleCollators {
  std::string Locale;
  std::unique_ptr<icu::Collator> CaseSensitive;
  std::unique_ptr<icu::Collator> CaseInsensitive;
  std::unique_ptr<icu::Collator> LettersOnly;
  TAsciiRanks CaseInsensitiveAscii{};
};

std::unique_ptr<icu::Collator> MakeCollator(const std::string& locale,
                                            UColAttributeValue strength) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(
      icu::Collator::createInstance(icu::Locale(locale.c_str()), status));
  if (U_FAILURE(status) || !collator)
    throw Exception("Cannot create the collator of '" + locale + "': " + u_errorName(status));
  // Blanks and punctuation take part in the order like letters ("de Luca" is not "deLuca").
  collator->setAttribute(UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, status);
  collator->setAttribute(UCOL_STRENGTH, strength, status);
  collator->setAttribute(UCOL_CASE_LEVEL, UCOL_OFF, status);
  if (U_FAILURE(status))
    throw Exception("Cannot set up the collator of '" + locale + "': " + u_errorName(status));
  return collator;
}

// Ranks for a collator of secondary strength, taken from the collator itself. They give its answer
// for two texts made only of ranked characters when each such character is one collation element
// with a primary weight and the same secondary weight as the others (so the texts are ordered by
// their primary weights one by one, a text before any longer text it begins, and equal only when
// the weights are), when no contraction is made of ranked characters only, and when digits are not
// compared as numbers. A character that breaks this is left unranked; the ranks are the order the
// collator gives the characters one by one. Controls are never ranked (they are ignorable).
TAsciiRanks BuildAsciiRanks(const icu::Collator& collator) {
  TAsciiRanks ranks{};
  const auto* rules = dynamic_cast<const icu::RuleBasedCollator*>(&collator);
  UErrorCode status = U_ZERO_ERROR;
  if (!rules || collator.getAttribute(UCOL_STRENGTH, status) != UCOL_SECONDARY ||
      collator.getAttribute(UCOL_NUMERIC_COLLATION, status) != UCOL_OFF ||
      collator.getAttribute(UCOL_ALTERNATE_HANDLING, status) != UCOL_NON_IGNORABLE ||
      U_FAILURE(status))
    return ranks;
  constexpr char16_t kFirst = 0x20, kLast = 0x7E;
  std::array<bool, 128> candidate{};
  for (char16_t c = kFirst; c <= kLast; ++c) candidate[c] = true;
  icu::UnicodeSet contractions;
  ucol_getContractionsAndExpansions(rules->toUCollator(), contractions.toUSet(),
                                    nullptr, true, &status);
  if (U_FAILURE(status)) return ranks;
  for (icu::UnicodeSetIterator it(contractions); it.next();) {
    const icu::UnicodeString& text = it.getString();
    const bool printableAscii = std::all_of(text.getBuffer(), text.getBuffer() + text.length(),
                                            [&](char16_t c) { return c >= kFirst && c <= kLast; });
    if (printableAscii)
      for (int32_t i = 0; i < text.length(); ++i) candidate[text[i]] = false;
  }
  int32_t commonSecondary = -1;
  std::vector<char16_t> ranked;
  for (char16_t c = kFirst; c <= kLast; ++c) {
    if (!candidate[c]) continue;
    std::unique_ptr<icu::CollationElementIterator> elements(
        rules->createCollationElementIterator(icu::UnicodeString(c)));
    if (!elements) return ranks;
    const int32_t first = elements->next(status);
    const bool single = first != icu::CollationElementIterator::NULLORDER &&
                        elements->next(status) == icu::CollationElementIterator::NULLORDER;
    if (U_FAILURE(status)) return ranks;
    if (!single || icu::CollationElementIterator::primaryOrder(first) == 0) continue;
    const int32_t secondary = icu::CollationElementIterator::secondaryOrder(first);
    if (commonSecondary == -1) commonSecondary = secondary;
    if (secondary == commonSecondary) ranked.push_back(c);
  }
  const auto compare = [&](char16_t a, char16_t b) {
    UErrorCode error = U_ZERO_ERROR;
    const UCollationResult result = collator.compare(&a, 1, &b, 1, error);
    return U_FAILURE(error) ? UCOL_EQUAL : result;
  };
  std::stable_sort(ranked.begin(), ranked.end(),
                   [&](char16_t a, char16_t b) { return compare(a, b) == UCOL_LESS; });
  uint8_t rank = 0;
  for (size_t i = 0; i < ranked.size(); ++i) {
    if (i == 0 || compare(ranked[i - 1], ranked[i]) != UCOL_EQUAL) ++rank;
    ranks[ranked[i]] = rank;
  }
  return ranks;
}

// The collator's answer for two texts whose characters are all ranked; False, leaving result
// alone, when a character is not. One pass: the ranks up to the first difference decide, and the
// characters after it need only be ranked. The units both texts share at the start (the keys next
// to each other in an index share long runs) need one rank each: equal units, equal ranks.
template <class Char>
bool CompareRanked(const TAsciiRanks& ranks, std::basic_string_view<Char> a,
                   std::basic_string_view<Char> b, int& result) {
  const auto rank = [&](Char c) -> uint8_t {
    const auto unit = static_cast<std::make_unsigned_t<Char>>(c);
    return unit < 128 ? ranks[unit] : 0;
  };
  const size_t common = std::min(a.size(), b.size());
  int order = 0;
  size_t i = 0;
  for (; i < common && a[i] == b[i]; ++i)
    if (rank(a[i]) == 0) return false;
  for (; i < common && order == 0; ++i) {
    const uint8_t ra = rank(a[i]);
    const uint8_t rb = rank(b[i]);
    if (ra == 0 || rb == 0) return false;
    if (ra != rb) order = ra < rb ? -1 : 1;
  }
  for (size_t k = i; k < a.size(); ++k)
    if (rank(a[k]) == 0) return false;
  for (size_t k = i; k < b.size(); ++k)
    if (rank(b[k]) == 0) return false;
  result = order != 0 ? order : a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
  return true;
}

// The program's locale.
constexpr char kLocale[] = "it";

// Collators are built once per locale and kept for the life of the process, so a comparison
// under way never loses the collator it uses when another locale is put in force.
class TCollatorRegistry {
public:
  const TLocaleCollators& Current() const { return *FCurrent.load(std::memory_order_acquire); }

  std::string Install(const std::string& locale) {
    std::lock_guard<std::mutex> guard(FMutex);
    auto it = FByLocale.find(locale);
    if (it == FByLocale.end()) it = FByLocale.emplace(locale, Make(locale)).first;
    return FCurrent.exchange(it->second.get(), std::memory_order_acq_rel)->Locale;
  }

  static TCollatorRegistry& Instance() {
    static TCollatorRegistry registry;
    return registry;
  }

private:
  TCollatorRegistry() {
    auto collators = Make(kLocale);
    FCurrent.store(collators.get(), std::memory_order_release);
    FByLocale.emplace(kLocale, std::move(collators));
  }

  static std::unique_ptr<TLocaleCollators> Make(const std::string& locale) {
    auto collators = std::make_unique<TLocaleCollators>(TLocaleCollators{
        locale, MakeCollator(locale, UCOL_TERTIARY), MakeCollator(locale, UCOL_SECONDARY),
        MakeCollator(locale, UCOL_PRIMARY)});
    collators->CaseInsensitiveAscii = BuildAsciiRanks(*collators->CaseInsensitive);
    return collators;
  }

  std::mutex FMutex;
  std::map<std::string, std::unique_ptr<TLocaleCollators>> FByLocale;
  std::atomic<const TLocaleCollators*> FCurrent{nullptr};
};

const TLocaleCollators& Collators() { return TCollatorRegistry::Instance().Current(); }

int CompareWith(const icu::Collator& collator, std::u16string_view a, std::u16string_view b) {
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult result =
      collator.compare(a.data(), static_cast<int32_t>(a.size()), b.data(),
                       static_cast<int32_t>(b.size()), status);
  if (U_FAILURE(status))
    throw Exception(std::string("Text comparison failed: ") + u_errorName(status));
  return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

int CompareByCollator(std::u16string_view a, std::u16string_view b, bool ignoreCase) {
  const TLocaleCollators& collators = Collators();
  return CompareWith(ignoreCase ? *collators.CaseInsensitive : *collators.CaseSensitive, a, b);
}

int Compare(std::u16string_view a, std::u16string_view b, bool ignoreCase) {
  int result = 0;
  if (ignoreCase && CompareRanked(Collators().CaseInsensitiveAscii, a, b, result)) return result;
  return CompareByCollator(a, b, ignoreCase);
}

// ANSI text widened for the collator: in a buffer of its own when it fits, else on the heap.
class TWidenedAnsi {
public:
  explicit TWidenedAnsi(std::string_view text) {
    char16_t* out = FInline.data();
    if (text.size() > FInline.size()) {
      FHeap.resize(text.size());
      out = FHeap.data();
    }
    AnsiToWide(text, out);
    FText = std::u16string_view(out, text.size());
  }
  TWidenedAnsi(const TWidenedAnsi&) = delete;
  TWidenedAnsi& operator=(const TWidenedAnsi&) = delete;

  std::u16string_view Get() const { return FText; }

private:
  std::array<char16_t, 128> FInline;
  std::u16string FHeap;
  std::u16string_view FText;
};

// Maps a character by a simple case mapping, keeping it when the mapping leaves its plane (so a
// surrogate pair stays a pair and a single unit a single unit).
UChar32 MapCase(UChar32 c, bool upper) {
  const UChar32 mapped = upper ? u_toupper(c) : u_tolower(c);
  return U_IS_BMP(mapped) == U_IS_BMP(c) ? mapped : c;
}

std::u16string MapCase(std::u16string_view text, bool upper) {
  std::u16string out;
  out.reserve(text.size());
  const auto length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  while (i < length) {
    UChar32 c;
    U16_NEXT(text.data(), i, length, c);
    if (U_IS_SURROGATE(c)) {
      out += static_cast<char16_t>(c);
      continue;
    }
    c = MapCase(c, upper);
    if (U_IS_BMP(c)) {
      out += static_cast<char16_t>(c);
    } else {
      out += static_cast<char16_t>(U16_LEAD(c));
      out += static_cast<char16_t>(U16_TRAIL(c));
    }
  }
  return out;
}

// The upper- and lower-case byte of every code-page byte; a byte whose mapped character is not in
// the code page maps to itself.
struct TAnsiCaseTables {
  std::array<char, 256> Upper;
  std::array<char, 256> Lower;
};

const TAnsiCaseTables& AnsiCaseTables() {
  static const TAnsiCaseTables tables = [] {
    TAnsiCaseTables t;
    std::string all(256, '\0');
    for (int i = 0; i < 256; ++i) all[i] = static_cast<char>(i);
    const std::u16string wide = AnsiToWide(AnsiString(all));
    for (int i = 0; i < 256; ++i) {
      t.Upper[i] = t.Lower[i] = all[i];
      for (const bool upper : {true, false}) {
        const char16_t target = upper ? CharUpper(wide[i]) : CharLower(wide[i]);
        if (target == wide[i]) continue;
        // Only an exact match in the code page counts: a best-fit letter would change the text.
        const AnsiString encoded = WideToAnsi(std::u16string(1, target));
        if (AnsiToWide(encoded) == std::u16string(1, target))
          (upper ? t.Upper : t.Lower)[i] = encoded[0];
      }
    }
    return t;
  }();
  return tables;
}

AnsiString MapAnsi(const AnsiString& text, const std::array<char, 256>& table) {
  std::string out(text.bytes());
  for (char& b : out) b = table[static_cast<unsigned char>(b)];
  return AnsiString(std::move(out));
}

}  // namespace

int LocaleCompare(std::u16string_view a, std::u16string_view b, bool ignoreCase) {
  return Compare(a, b, ignoreCase);
}

int LocaleCompare(const AnsiString& a, const AnsiString& b, bool ignoreCase) {
  return LocaleCompareAnsi(a.bytes(), b.bytes(), ignoreCase);
}

int LocaleCompareN(std::u16string_view a, std::u16string_view b, size_t maxLength,
                   bool ignoreCase) {
  return Compare(a.substr(0, maxLength), b.substr(0, maxLength), ignoreCase);
}

int LocaleCompareN(const AnsiString& a, const AnsiString& b, size_t maxLength, bool ignoreCase) {
  return LocaleCompareAnsi(std::string_view(a.bytes()).substr(0, maxLength),
                           std::string_view(b.bytes()).substr(0, maxLength), ignoreCase);
}

int LocaleCompareAnsi(std::string_view a, std::string_view b, bool ignoreCase) {
  // Bytes below 128 are the same characters in the code page.
  int result = 0;
  if (ignoreCase && CompareRanked(Collators().CaseInsensitiveAscii, a, b, result)) return result;
  return Compare(TWidenedAnsi(a).Get(), TWidenedAnsi(b).Get(), ignoreCase);
}

int LocaleCompareLetters(std::u16string_view a, std::u16string_view b) {
  return CompareWith(*Collators().LettersOnly, a, b);
}

int LocaleCompareLettersAnsi(std::string_view a, std::string_view b) {
  return LocaleCompareLetters(TWidenedAnsi(a).Get(), TWidenedAnsi(b).Get());
}

int LocaleCompareByCollator(std::u16string_view a, std::u16string_view b, bool ignoreCase) {
  return CompareByCollator(a, b, ignoreCase);
}

std::string CaseInsensitiveRankedCharacters() {
  const TAsciiRanks& ranks = Collators().CaseInsensitiveAscii;
  std::string characters;
  for (size_t c = 0; c < ranks.size(); ++c)
    if (ranks[c] != 0) characters += static_cast<char>(c);
  return characters;
}

TCollationVersion GetCollationVersion() {
  const TLocaleCollators& collators = Collators();
  UVersionInfo version;
  collators.CaseSensitive->getVersion(version);
  TCollationVersion result{collators.Locale, {}};
  std::copy(version, version + U_MAX_VERSION_LENGTH, result.Version.begin());
  return result;
}

std::string SetCollationLocale(const std::string& locale) {
  return TCollatorRegistry::Instance().Install(locale);
}

char16_t CharUpper(char16_t c) {
  return U16_IS_SURROGATE(c) ? c : static_cast<char16_t>(MapCase(c, true));
}

char16_t CharLower(char16_t c) {
  return U16_IS_SURROGATE(c) ? c : static_cast<char16_t>(MapCase(c, false));
}

std::u16string WideUpperCase(std::u16string_view text) { return MapCase(text, true); }
std::u16string WideLowerCase(std::u16string_view text) { return MapCase(text, false); }

AnsiString AnsiUpperCase(const AnsiString& text) { return MapAnsi(text, AnsiCaseTables().Upper); }
AnsiString AnsiLowerCase(const AnsiString& text) { return MapAnsi(text, AnsiCaseTables().Lower); }

}  // namespace orv
