/*
 * Writes a double or a money amount by a digit picture. Each overload parses the picture, rounds
 * the value to the picture's decimals and splits it into the digits before and after the point;
 * the shared Layout then trims, pads, groups and signs them. Doubles get their digits from
 * FloatToDecimal and FixedDigits, money from integer arithmetic, and the separators come in only
 * at the end, in Layout.
 */
#include "platform/os/FormatFloat.h"

#include <cstdint>

#include "platform/os/Exception.h"
#include "platform/os/FloatText.h"
#include "platform/os/FormatSettings.h"

namespace orv {

namespace {

struct TPicture {
  int MinWhole = 0;     // "0" places before the point
  int MinDecimals = 0;  // "0" places after it
  int MaxDecimals = 0;  // "0" and "#" places after it
  bool Grouped = false;
};

TPicture ParsePicture(std::string_view picture) {
  TPicture result;
  bool afterPoint = false;
  for (const char c : picture) {
    if (c == '.' && !afterPoint) {
      afterPoint = true;
    } else if (c == ',' && !afterPoint) {
      result.Grouped = true;
    } else if (c == '0' || c == '#') {
      if (!afterPoint) {
        // Only "0" counts here, so "#,##0" asks for at least one whole digit.
        result.MinWhole += c == '0';
      } else {
        ++result.MaxDecimals;
        // A "0" behind a "#" makes the earlier places obligatory too: "0.#0" needs two decimals.
        if (c == '0') result.MinDecimals = result.MaxDecimals;
      }
    } else {
      throw EConvertError("Format '" + std::string(picture) + "' invalid");
    }
  }
  return result;
}

// Lays out a value already rounded to the picture's decimals: `whole` and `fraction` are its
// digits before and after the point (fraction exactly MaxDecimals long).
std::string Layout(const TPicture& picture, bool negative, std::string whole,
                   std::string fraction) {
  const bool nonZero = whole.find_first_not_of('0') != std::string::npos ||
                       fraction.find_first_not_of('0') != std::string::npos;
  while (!whole.empty() && whole.front() == '0') whole.erase(whole.begin());
  while (static_cast<int>(fraction.size()) > picture.MinDecimals && fraction.back() == '0')
    fraction.pop_back();
  // Leading zeros are gone by now, so a zero whole part is empty: 0.5 gives ",5" with "#.##" but
  // "0,5" with "0.##".
  if (static_cast<int>(whole.size()) < picture.MinWhole)
    whole.insert(0, static_cast<size_t>(picture.MinWhole) - whole.size(), '0');
  const TFormatSettings& settings = FormatSettings();
  if (picture.Grouped) InsertThousands(whole, settings.ThousandSeparator);
  std::string text = negative && nonZero ? "-" : "";
  text += whole;
  if (!fraction.empty()) text += settings.DecimalSeparator + fraction;
  return text;
}

}  // namespace

std::string FormatFloat(std::string_view picture, double value) {
  const TPicture parsed = ParsePicture(picture);
  const TFloatRec rec = FloatToDecimal(value, 18, parsed.MaxDecimals);
  if (!rec.Special.empty()) return (rec.Negative ? "-" : "") + rec.Special;
  std::string whole, fraction;
  FixedDigits(rec, parsed.MaxDecimals, whole, fraction);
  return Layout(parsed, rec.Negative, whole, fraction);
}

std::string FormatFloat(std::string_view picture, Currency value) {
  const TPicture parsed = ParsePicture(picture);
  const bool negative = value.Value < 0;
  // The magnitude in unsigned arithmetic, so that the smallest amount needs no signed overflow.
  uint64_t units = negative ? uint64_t{0} - static_cast<uint64_t>(value.Value)
                            : static_cast<uint64_t>(value.Value);
  int decimals = 4;
  if (parsed.MaxDecimals < decimals) {
    // For "0.00" the divisor becomes 100: 280450 gives 2804 and a rest of 50, which rounds up to
    // 2805.
    uint64_t divisor = 1;
    for (; decimals > parsed.MaxDecimals; --decimals) divisor *= 10;
    const uint64_t rest = units % divisor;
    units = units / divisor + (rest >= divisor - rest ? 1 : 0);  // halves away from zero
  }
  std::string digits = std::to_string(units);
  for (int i = decimals; i < parsed.MaxDecimals; ++i) digits += '0';
  const size_t places = static_cast<size_t>(parsed.MaxDecimals);
  // Zeros in front leave at least one digit before the split, so the substr positions cannot wrap:
  // 5 units with "0.0000" become "00005", split into "0" and "0005".
  if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
  return Layout(parsed, negative, digits.substr(0, digits.size() - places),
                digits.substr(digits.size() - places));
}

}  // namespace orv
