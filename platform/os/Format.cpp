/*
 * Fills templates such as "%-8s" or "%1:.2f" from a list of typed arguments. TFormatter walks the
 * template once: Run copies plain text, and Directive parses a field, takes its argument, has
 * Convert make the text and pads it. The parts share one argument cursor, so the order of reading
 * matters: a "*" width comes first, then a "*" precision, then the value. A malformed directive, a
 * missing argument or one of the wrong kind raises EConvertError, and no partial text is returned.
 */
#include "platform/os/Format.h"

#include <algorithm>
#include <cstdint>

#include "platform/os/Exception.h"
#include "platform/os/FloatText.h"
#include "platform/os/FormatSettings.h"

namespace orv {

// Both constructors convert to UTF-8 at once, the encoding that CharCount and FirstChars rely on.
TVarRec::TVarRec(const AnsiString& s) : kind_(Kind::String), text_(AnsiToUtf8(s)) {}
TVarRec::TVarRec(const std::u16string& s) : kind_(Kind::String), text_(WideToUtf8(s)) {}

// A separate maker, because a plain double could not tell that it is an amount; the value is held
// as a real either way.
TVarRec TVarRec::Currency(double amount) {
  TVarRec rec;
  rec.kind_ = Kind::Currency;
  rec.real_ = amount;
  return rec;
}

namespace {

// The largest index, width or precision a directive may give; more is a malformed directive
// rather than a request for a text of gigabytes.
constexpr int64_t kMaxFieldWidth = 65535;

// Reads the directives of one template and fills them from the arguments.
class TFormatter {
public:
  TFormatter(std::string_view fmt, std::span<const TVarRec> args, const TFormatSettings& settings)
      : fmt_(fmt), args_(args), settings_(settings) {}

  std::string Run() {
    std::string out;
    size_t i = 0;
    while (i < fmt_.size()) {
      const char c = fmt_[i++];
      if (c != '%') {
        out += c;
        continue;
      }
      if (i < fmt_.size() && fmt_[i] == '%') {
        out += '%';
        ++i;
        continue;
      }
      // Directive advances i past the type letter, so the loop goes on with the text after it.
      out += Directive(i);
    }
    return out;
  }

private:
  [[noreturn]] void Invalid() const {
    throw EConvertError("Format '" + std::string(fmt_) + "' invalid or incompatible with argument");
  }

  const TVarRec& NextArg() {
    // An explicit index is not checked when it is set; one beyond the list is caught here.
    if (next_ >= args_.size())
      throw EConvertError("No argument for format '" + std::string(fmt_) + "'");
    return args_[next_++];
  }

  // A decimal number or "*" (the next argument); -1 when there is neither.
  int64_t ReadNumber(size_t& i) {
    if (i < fmt_.size() && fmt_[i] == '*') {
      ++i;
      const TVarRec& arg = NextArg();
      // Only the Integer kind may give a width; an Int64 argument is refused whatever its value.
      if (arg.kind() != TVarRec::Kind::Integer || arg.AsInt64() > kMaxFieldWidth) Invalid();
      return arg.AsInt64();
    }
    int64_t value = -1;
    while (i < fmt_.size() && fmt_[i] >= '0' && fmt_[i] <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (fmt_[i++] - '0');
      // Testing after each digit keeps the value at 655359 or less, so a long run of digits cannot
      // overflow.
      if (value > kMaxFieldWidth) Invalid();
    }
    return value;
  }

  std::string Directive(size_t& i) {
    bool leftJustify = false;
    // The first number may be an index or a width, and only a following ":" tells. "%1:-8s" reads
    // 1, moves the cursor to argument 1, then reads the "-" and the width 8. In "%8d" the 8 is
    // already the width and is not read again.
    int64_t width = ReadNumber(i);
    if (i < fmt_.size() && fmt_[i] == ':') {
      ++i;
      // Later directives without an index carry on from here, so after "%1:s" the next one takes
      // argument 2.
      next_ = width < 0 ? 0 : static_cast<size_t>(width);
      width = -1;
    }
    if (width < 0) {
      if (i < fmt_.size() && fmt_[i] == '-') {
        leftJustify = true;
        ++i;
      }
      width = ReadNumber(i);
    }
    int64_t precision = -1;
    if (i < fmt_.size() && fmt_[i] == '.') {
      ++i;
      precision = ReadNumber(i);
      // A bare "." means precision 0, whereas no "." leaves -1, which Convert takes as a request
      // for the default.
      if (precision < 0) precision = 0;
    }
    if (i >= fmt_.size()) Invalid();
    // Setting this bit turns capital ASCII letters into small ones, so "%D" works like "%d".
    const char type = static_cast<char>(fmt_[i++] | 0x20);
    std::string text = Convert(type, NextArg(), static_cast<int>(precision));
    return Pad(std::move(text), width, leftJustify);
  }

  static size_t CharCount(const std::string& text) {
    size_t count = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so "é" takes one
    // place of the width, not two.
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
  }

  static std::string Pad(std::string text, int64_t width, bool leftJustify) {
    const size_t length = CharCount(text);
    // Width is a minimum: longer text is returned whole.
    if (width <= 0 || static_cast<size_t>(width) <= length) return text;
    const std::string fill(static_cast<size_t>(width) - length, ' ');
    return leftJustify ? text + fill : fill + text;
  }

  static std::string MinDigits(std::string digits, int precision) {
    if (precision > 0 && digits.size() < static_cast<size_t>(precision))
      digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
    return digits;
  }

  std::string Convert(char type, const TVarRec& arg, int precision) {
    using Kind = TVarRec::Kind;
    const bool isInteger = arg.kind() == Kind::Integer || arg.kind() == Kind::Int64;
    const bool isReal = arg.kind() == Kind::Extended || arg.kind() == Kind::Currency;
    switch (type) {
      case 'd': {
        if (!isInteger) Invalid();
        const int64_t v = arg.AsInt64();
        // Negating as unsigned also works for the smallest int64_t, whose magnitude does not fit
        // the signed type.
        const uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        std::string text(v < 0 ? "-" : "");
        // Zeros go in before the sign is joined, so -5 with precision 3 gives "-005".
        return text.append(MinDigits(std::to_string(magnitude), precision));
      }
      case 'u':
      case 'x': {
        if (!isInteger) Invalid();
        uint64_t v = static_cast<uint64_t>(arg.AsInt64());
        // Keeps a negative 32-bit value at its own size: -1 prints as FFFFFFFF, but as sixteen F's
        // when the argument is an Int64.
        if (arg.kind() == Kind::Integer) v &= 0xFFFFFFFFu;
        if (type == 'u') return MinDigits(std::to_string(v), precision);
        return MinDigits(Hex(v), precision);
      }
      case 'e':
        if (!isReal) Invalid();
        // At least one significant digit is needed here, while the fixed forms below accept a
        // precision of 0.
        return FloatToTextExponent(arg.AsDouble(), precision < 0 ? 15 : std::clamp(precision, 1, 18),
                                   3, settings_.DecimalSeparator);
      case 'f':
        if (!isReal) Invalid();
        return FloatToTextFixed(arg.AsDouble(), precision < 0 ? 2 : std::min(precision, 18),
                                settings_.DecimalSeparator);
      case 'g':
        if (!isReal) Invalid();
        return FloatToTextGeneral(arg.AsDouble(), precision < 0 ? 15 : std::clamp(precision, 1, 18),
                                  3, settings_.DecimalSeparator);
      case 'n':
        if (!isReal) Invalid();
        return FloatToTextFixed(arg.AsDouble(), precision < 0 ? 2 : std::min(precision, 18),
                                settings_.DecimalSeparator, settings_.ThousandSeparator);
      case 'm':
        if (!isReal) Invalid();
        return Money(arg.AsDouble(), precision < 0 ? settings_.CurrencyDecimals : std::min(precision, 18));
      case 's':
        if (arg.kind() != Kind::String) Invalid();
        return precision < 0 ? arg.AsString() : FirstChars(arg.AsString(), static_cast<size_t>(precision));
      case 'p': {
        if (arg.kind() != Kind::Pointer) Invalid();
        const uint64_t v = static_cast<uint64_t>(arg.AsInt64());
        // The precision given in the template is ignored; the value's size alone picks 8 or 16
        // digits.
        return MinDigits(Hex(v), v > 0xFFFFFFFFu ? 16 : 8);
      }
      default:
        Invalid();
    }
  }

  static std::string Hex(uint64_t v) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // The body runs once even for 0, which gives "0" rather than nothing.
    do {
      text.insert(text.begin(), kDigits[v & 15]);
      v >>= 4;
    } while (v != 0);
    return text;
  }

  static std::string FirstChars(const std::string& text, size_t count) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      // Cuts at the first byte of the character after the last wanted one, so a multi-byte
      // character is never split.
      if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && chars++ == count)
        return text.substr(0, i);
    }
    return text;
  }

  // The amount with the currency symbol placed as the settings' money formats say.
  std::string Money(double amount, int decimals) const {
    std::string number = FloatToTextFixed(amount, decimals, settings_.DecimalSeparator,
                                          settings_.ThousandSeparator);
    const std::string& cur = settings_.CurrencyString;
    // The sign is taken from the rounded text, not from the amount: -0.001 with two decimals has
    // no minus and uses the positive layout.
    if (number.empty() || number[0] != '-') {
      switch (settings_.CurrencyFormat) {
        case 0: return cur + number;
        case 1: return number + cur;
        case 2: return cur + " " + number;
        default: return number + " " + cur;
      }
    }
    // The minus is removed because each negative layout places its own sign or brackets. With
    // "EUR" and 1.50, layout 8 gives "-1.50 EUR" and layout 14 gives "(EUR 1.50)".
    const std::string n = number.substr(1);
    switch (settings_.NegCurrFormat) {
      case 0: return "(" + cur + n + ")";
      case 1: return "-" + cur + n;
      case 2: return cur + "-" + n;
      case 3: return cur + n + "-";
      case 4: return "(" + n + cur + ")";
      case 5: return "-" + n + cur;
      case 6: return n + "-" + cur;
      case 7: return n + cur + "-";
      case 8: return "-" + n + " " + cur;
      case 9: return "-" + cur + " " + n;
      case 10: return n + " " + cur + "-";
      case 11: return cur + " " + n + "-";
      case 12: return cur + " -" + n;
      case 13: return n + "- " + cur;
      case 14: return "(" + cur + " " + n + ")";
      default: return "(" + n + " " + cur + ")";
    }
  }

  std::string_view fmt_;
  // The template, arguments and settings are only referred to, so they must outlive the formatter.
  std::span<const TVarRec> args_;
  const TFormatSettings& settings_;
  // Index of the next argument to take, moved by NextArg and set outright by an "n:" index.
  size_t next_ = 0;
};

}  // namespace

std::string Format(std::string_view fmt, std::span<const TVarRec> args) {
  return Format(fmt, args, FormatSettings());
}

std::string Format(std::string_view fmt, std::span<const TVarRec> args,
                   const TFormatSettings& settings) {
  // The formatter lives for this one expression, so the cursor starts at 0 on every call.
  return TFormatter(fmt, args, settings).Run();
}

}  // namespace orv
