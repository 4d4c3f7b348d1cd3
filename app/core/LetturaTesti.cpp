#include "app/core/LetturaTesti.h"

#include "platform/os/AnsiString.h"
#include "platform/os/Composition.h"

namespace orv {

namespace {

constexpr char16_t kSpazioUnificatore = 0x00A0;

bool Controllo(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool ACapo(char16_t c) { return c == u'\n' || c == u'\r'; }

// `testo` with every run of blanks and controls that holds a control as one blank; in a memo a
// line break (CR LF, LF or CR) stays, as "\n".
std::u16string ControlliComeSpazi(std::u16string_view testo, TRigheTesto righe) {
  std::u16string letto;
  letto.reserve(testo.size());
  size_t i = 0;
  while (i < testo.size()) {
    const char16_t c = testo[i];
    if (righe == TRigheTesto::Memo && ACapo(c)) {
      letto += u'\n';
      i += c == u'\r' && i + 1 < testo.size() && testo[i + 1] == u'\n' ? 2 : 1;
      continue;
    }
    if (c != u' ' && !Controllo(c)) {
      letto += c;
      ++i;
      continue;
    }
    const size_t inizio = i;
    bool controlli = false;
    for (; i < testo.size() && (testo[i] == u' ' || Controllo(testo[i])); ++i) {
      if (righe == TRigheTesto::Memo && ACapo(testo[i])) break;
      controlli = controlli || Controllo(testo[i]);
    }
    if (controlli) letto += u' ';
    else letto.append(testo.substr(inizio, i - inizio));
  }
  return letto;
}

// `testo` without blanks, line breaks and no-break spaces at either end.
std::u16string_view SenzaSpaziAiLati(std::u16string_view testo) {
  const auto spazio = [](char16_t c) { return c == u' ' || c == u'\n' || c == kSpazioUnificatore; };
  while (!testo.empty() && spazio(testo.front())) testo.remove_prefix(1);
  while (!testo.empty() && spazio(testo.back())) testo.remove_suffix(1);
  return testo;
}

// The characters of `testo` the code page lacks, each once, in the order they first appear, as
// UTF-16 (an ill-formed sequence was read as U+FFFD, which the code page lacks too).
std::u16string FuoriCodePage(std::u16string_view testo) {
  std::u16string fuori;
  for (size_t i = 0; i < testo.size(); ++i) {
    const bool coppia = testo[i] >= 0xD800 && testo[i] < 0xDC00 && i + 1 < testo.size();
    const std::u16string_view carattere = testo.substr(i, coppia ? 2 : 1);
    const char32_t c =
        coppia ? 0x10000 + ((testo[i] - 0xD800) << 10) + (testo[i + 1] - 0xDC00) : testo[i];
    if (coppia) ++i;
    if (AnsiCodeOf(c) < 0 && fuori.find(carattere) == std::u16string::npos) fuori += carattere;
  }
  return fuori;
}

}  // namespace

std::string LeggiTesto(std::string_view testo, const std::string& etichetta,
                       const std::string& controllo, TRigheTesto righe) {
  const std::u16string composto = Utf8ToWide(ComposedUtf8(testo));
  const std::u16string letto =
      std::u16string(SenzaSpaziAiLati(ControlliComeSpazi(composto, righe)));
  const std::u16string fuori = FuoriCodePage(letto);
  if (!fuori.empty()) {
    const bool uno = fuori.size() == (fuori[0] >= 0xD800 && fuori[0] < 0xDC00 ? 2u : 1u);
    throw EDatoNonValido(
        etichetta + (uno ? ": il carattere " + WideToUtf8(fuori) + " non si può memorizzare."
                         : ": i caratteri " + WideToUtf8(fuori) + " non si possono memorizzare."),
        controllo);
  }
  return WideToUtf8(letto);
}

}  // namespace orv
