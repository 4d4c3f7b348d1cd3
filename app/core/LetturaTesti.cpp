#include "app/core/LetturaTesti.h"

#include "platform/os/AnsiString.h"
#include "platform/os/Trim.h"

namespace orv {

namespace {

// The characters of `testo` the code page lacks, each once, in the order they first appear (an
// ill-formed sequence as U+FFFD, which the code page lacks too).
std::u32string FuoriCodePage(std::string_view testo) {
  const std::u16string unita = Utf8ToWide(testo);
  std::u32string fuori;
  for (size_t i = 0; i < unita.size(); ++i) {
    char32_t c = unita[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < unita.size()) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unita[i + 1] - 0xDC00);
      ++i;
    }
    if (AnsiCodeOf(c) < 0 && fuori.find(c) == std::u32string::npos) fuori += c;
  }
  return fuori;
}

}  // namespace

std::string ErroreTesto(std::string_view testo, const std::string& etichetta) {
  const std::u32string fuori = FuoriCodePage(testo);
  if (fuori.empty()) return {};
  std::u16string unita;
  for (const char32_t c : fuori) {
    if (c < 0x10000) {
      unita += static_cast<char16_t>(c);
    } else {
      unita += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      unita += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  const std::string nominati = WideToUtf8(unita);
  return etichetta + (fuori.size() == 1
                          ? ": il carattere " + nominati + " non si può memorizzare."
                          : ": i caratteri " + nominati + " non si possono memorizzare.");
}

std::string LeggiTesto(std::string_view testo, const std::string& etichetta,
                       const std::string& controllo) {
  const std::string_view letto = TrimView(testo);
  if (std::string errore = ErroreTesto(letto, etichetta); !errore.empty())
    throw EDatoNonValido(std::move(errore), controllo);
  return std::string(letto);
}

}  // namespace orv
