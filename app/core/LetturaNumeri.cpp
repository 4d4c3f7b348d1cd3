#include "app/core/LetturaNumeri.h"

#include <algorithm>
#include <cmath>

#include "platform/os/FormatFloat.h"
#include "platform/os/Trim.h"

namespace orv {

namespace {

constexpr int kCifreIntere = 12;  // far beyond every bound: with six decimals, 18 digits fit 64 bits

bool Cifre(std::string_view testo) {
  if (testo.empty()) return false;
  for (const char c : testo)
    if (c < '0' || c > '9') return false;
  return true;
}

// Whether `testo` is digits grouped by thousands dots: a first group of one to three digits not
// starting with 0 (unless it is the lone "0"), then groups of exactly three.
bool GruppiMigliaia(std::string_view testo) {
  const size_t punto = testo.find('.');
  const std::string_view primo = testo.substr(0, punto);
  if (!Cifre(primo) || primo.size() > 3 || (primo.size() > 1 && primo[0] == '0')) return false;
  if (punto == std::string_view::npos) return true;
  std::string_view resto = testo.substr(punto);
  if (primo == "0") return false;
  while (!resto.empty()) {
    if (resto.size() < 4 || resto[0] != '.' || !Cifre(resto.substr(1, 3))) return false;
    resto.remove_prefix(4);
  }
  return true;
}

// The whole part and the decimals of an unsigned number as the user wrote it; false when it is
// no number.
bool Scomponi(std::string_view testo, std::string& intera, std::string& decimali) {
  auto senzaPunti = [](std::string_view parte) {
    std::string cifre;
    for (const char c : parte)
      if (c != '.') cifre += c;
    return cifre;
  };
  const size_t virgola = testo.find(',');
  if (virgola != std::string_view::npos) {
    // A decimal comma: the whole part may carry thousands dots, the decimals are digits or
    // none ("8," is 8, as ",5" is 0,5; a lone comma is no number).
    const std::string_view parteIntera = testo.substr(0, virgola);
    const std::string_view parteDecimale = testo.substr(virgola + 1);
    if (!parteDecimale.empty() && !Cifre(parteDecimale)) return false;
    if (!parteIntera.empty() && !Cifre(parteIntera) && !GruppiMigliaia(parteIntera)) return false;
    intera = senzaPunti(parteIntera);
    decimali = std::string(parteDecimale);
    return true;
  }
  if (Cifre(testo) || GruppiMigliaia(testo)) {
    intera = senzaPunti(testo);
    return true;
  }
  // A lone point that cannot be a thousands separator is the decimal point.
  const size_t punto = testo.find('.');
  if (punto == std::string_view::npos || testo.find('.', punto + 1) != std::string_view::npos)
    return false;
  const std::string_view parteIntera = testo.substr(0, punto);
  const std::string_view parteDecimale = testo.substr(punto + 1);
  if ((!parteIntera.empty() && !Cifre(parteIntera)) || !Cifre(parteDecimale)) return false;
  intera = std::string(parteIntera);
  decimali = std::string(parteDecimale);
  return true;
}

// For a text written as a time of day ("8:30"), the advice to write it as hours ("scrivere 8,5
// e non 8:30"); "" for any other text.
std::string ConsiglioOrario(std::string_view testo) {
  const size_t duePunti = testo.find(':');
  if (duePunti == std::string_view::npos) return "";
  const std::string_view ore = testo.substr(0, duePunti);
  const std::string_view minuti = testo.substr(duePunti + 1);
  if (!Cifre(ore) || ore.size() > 2 || !Cifre(minuti) || minuti.size() != 2 || minuti > "59")
    return "";
  const int minutiInteri = (minuti[0] - '0') * 10 + (minuti[1] - '0');
  const int oreIntere = ore.size() == 1 ? ore[0] - '0' : (ore[0] - '0') * 10 + (ore[1] - '0');
  return "scrivere " + FormatFloat("0.##", oreIntere + minutiInteri / 60.0) + " e non " +
         std::string(testo);
}

// Whether `testo` is one to three digits, a point and three digits ("7.015", "12.500"): a decimal
// point or a thousands dot.
bool PuntoOMigliaia(std::string_view testo) {
  return testo.find('.') != std::string_view::npos && testo.find('.') == testo.rfind('.') &&
         testo.size() - testo.find('.') == 4 && GruppiMigliaia(testo);
}

std::string Limite(double valore, TCampoNumero::TGenere genere) {
  switch (genere) {
    case TCampoNumero::Importo: return FormatFloat("#,##0.00", valore);
    case TCampoNumero::Quantita: return FormatFloat("#,##0.####", valore);
    case TCampoNumero::Intero: break;
  }
  return FormatFloat("0", valore);
}

std::string Messaggio(const TCampoNumero& campo, const std::string& motivo) {
  std::string testo =
      campo.Nome + (campo.Genere == TCampoNumero::Importo ? ": importo non valido"
                                                          : ": valore non valido");
  if (!motivo.empty()) testo += " (" + motivo + ")";
  return testo + ".";
}

}  // namespace

TCampoNumero CampoImporto(std::string nome) {
  return {std::move(nome), TCampoNumero::Importo, 0, 999999.99, 0.0};
}
TCampoNumero CampoImportoConSegno(std::string nome) {
  return {std::move(nome), TCampoNumero::Importo, -999999.99, 999999.99, 0.0};
}
TCampoNumero CampoOreGiorno(std::string nome) {
  return {std::move(nome), TCampoNumero::Quantita, 0, 24, 0.0};
}
TCampoNumero CampoOreSettimana(std::string nome) {
  return {std::move(nome), TCampoNumero::Quantita, 0, 168, 0.0};
}
TCampoNumero CampoGiorni(std::string nome, int massimo) {
  return {std::move(nome), TCampoNumero::Intero, 0, static_cast<double>(massimo), 0.0};
}
TCampoNumero CampoAnno(std::string nome) {
  return {std::move(nome), TCampoNumero::Intero, 1900, 2100, std::nullopt};
}
TCampoNumero CampoQuantita(std::string nome, double minimo, double massimo) {
  return {std::move(nome), TCampoNumero::Quantita, minimo, massimo, 0.0};
}

std::optional<double> LeggiNumero(std::string_view testo, const TCampoNumero& campo,
                                  std::string* errore) {
  auto rifiuta = [&](const std::string& motivo) -> std::optional<double> {
    if (errore) *errore = Messaggio(campo, motivo);
    return std::nullopt;
  };
  std::string_view resto = TrimView(testo);
  if (resto.empty()) {
    if (campo.SeVuoto) return campo.SeVuoto;
    return rifiuta("");
  }
  const bool negativo = resto.front() == '-';
  if (negativo || resto.front() == '+') resto.remove_prefix(1);
  std::string intera, decimali;
  if (!Scomponi(resto, intera, decimali))
    return rifiuta(campo.Genere == TCampoNumero::Quantita ? ConsiglioOrario(resto) : "");
  // "7.015" in a field that reads three decimals: where the thousands reading fits the field
  // too, neither is guessed (a pay of seven euro is never stored as seven thousand); where it
  // lies beyond the field's bound, the point is the decimal point.
  if (PuntoOMigliaia(resto) && campo.Genere != TCampoNumero::Intero && campo.Decimali >= 3) {
    const std::string prima(resto.substr(0, resto.find('.')));
    const double migliaia = negativo ? -std::stod(intera) : std::stod(intera);
    if (migliaia >= campo.Minimo && migliaia <= campo.Massimo) {
      const std::string segno = negativo ? "-" : "";
      return rifiuta("scrivere " + segno + prima + "," + intera.substr(prima.size()) + " oppure " +
                     segno + std::string(resto) + ",00");
    }
    decimali = intera.substr(prima.size());
    intera = prima;
  }
  if (intera.empty() && decimali.empty()) return rifiuta("");
  while (!decimali.empty() && decimali.back() == '0') decimali.pop_back();
  const size_t primaCifra = intera.find_first_not_of('0');
  intera.erase(0, std::min(primaCifra, intera.size()));

  // A bound below zero or a lowest whole number (a year) is named with the range.
  const bool daA = campo.Minimo < 0 || (campo.Genere == TCampoNumero::Intero && campo.Minimo > 0);
  const std::string intervallo =
      daA ? "da " + Limite(campo.Minimo, campo.Genere) + " a " + Limite(campo.Massimo, campo.Genere)
          : "massimo " + Limite(campo.Massimo, campo.Genere);
  if (intera.size() > kCifreIntere) return rifiuta(intervallo);
  if (campo.Genere == TCampoNumero::Intero && !decimali.empty()) return rifiuta("senza decimali");
  const int posti = std::clamp(campo.Decimali, 0, 6);
  if (decimali.size() > static_cast<size_t>(posti))
    return rifiuta("al massimo " + std::to_string(posti) + " decimali");

  // Units of the last decimal place, exact: at most 18 digits, inside 64 bits.
  int64_t unita = 0, scala = 1;
  for (const char c : intera) unita = unita * 10 + (c - '0');
  for (int i = 0; i < posti; ++i) {
    unita = unita * 10 + (i < static_cast<int>(decimali.size()) ? decimali[i] - '0' : 0);
    scala *= 10;
  }
  double valore = static_cast<double>(unita) / static_cast<double>(scala);
  if (negativo && unita != 0) valore = -valore;

  // A field from 0 says why a negative number is refused; one with a lowest bound above 0 (a
  // year) names its range, as it does for any other number below it.
  if (valore < 0 && campo.Minimo == 0) return rifiuta("non può essere negativo");
  if (valore < campo.Minimo || valore > campo.Massimo) return rifiuta(intervallo);
  return valore;
}

double Leggi(std::string_view testo, const TCampoNumero& campo, const std::string& controllo) {
  std::string errore;
  const std::optional<double> valore = LeggiNumero(testo, campo, &errore);
  if (!valore) throw ENumeroNonValido(errore, controllo);
  return *valore;
}

Currency LeggiImporto(std::string_view testo, const TCampoNumero& campo,
                      const std::string& controllo) {
  return Currency::FromDouble(Leggi(testo, campo, controllo));
}

int32_t LeggiIntero(std::string_view testo, const TCampoNumero& campo,
                    const std::string& controllo) {
  return static_cast<int32_t>(std::lround(Leggi(testo, campo, controllo)));
}

}  // namespace orv
