/*
 * Prices a payslip's hours and days with free functions that share no state. Rates and daily
 * values keep the four decimals of Currency::FromDouble, while amounts pass through
 * ImportoAlCentesimo, which rounds to the cent as the last step. The functions that walk
 * attendance rows cut each DATA_PRESENZA to its date and gather the dates in a set, so several
 * rows on one day count once.
 */
#include "app/core/PrezziCedolino.h"

#include <set>

#include "platform/os/AsciiCase.h"
#include "platform/os/Currency.h"

namespace orv {

// Only the space character is trimmed; a text of spaces alone gives an empty code, which matches
// no reason.
std::string CodiceCausale(std::string_view causale) {
  const size_t primo = causale.find_first_not_of(' ');
  if (primo == std::string_view::npos) return {};
  const size_t ultimo = causale.find_last_not_of(' ');
  return AsciiUpperCase(causale.substr(primo, ultimo - primo + 1));
}

Currency ImportoAlCentesimo(double valore) { return RoundToCents(Currency::FromDouble(valore)); }

Currency ImportoOre(double ore, Currency paga) { return ImportoAlCentesimo(paga.ToDouble() * ore); }

Currency ImportoMaggiorato(double ore, double percentuale, Currency paga) {
  // The raised pay is not rounded on its own: 3 hours at 7.333 plus 25 % are 27.49875, so 27.50,
  // where a raised pay cut to 9.17 would give 27.51.
  return ImportoAlCentesimo(ore * ((percentuale / 100 + 1) * paga.ToDouble()));
}

Currency PagaOrariaDelMese(bool mensile, Currency pagaBase, Currency pagaOrariaRapporto,
                           double oreSettimanali, const TParametriCedolino& parametri) {
  Currency paga = mensile ? pagaOrariaRapporto : pagaBase;
  // The division needs weekly hours above 0: 1300 over 30 hours is 1300 / 130 = 10.00. Without
  // them the pay stays 0 and falls to the parameter below.
  if (mensile && paga == Currency{} && oreSettimanali > 0)
    paga = Currency::FromDouble(pagaBase.ToDouble() / (oreSettimanali * 52 / 12));
  if (paga == Currency{}) paga = Currency::FromDouble(parametri.PAGA_ORARIA_CALCOLO.value_or(0));
  return paga;
}

Currency ValoreGiornaliero(Currency valoreMensile) {
  return Currency::FromDouble(valoreMensile.ToDouble() / 30);
}

// Both are dates without a time: 24 and 25 October differ by 1 and stay one event, 24 and 26
// differ by 2.
bool NuovoEvento(TDateTime precedente, TDateTime giorno) { return giorno - precedente > 1; }

double QuotaMalattia(int giornoEvento) { return giornoEvento <= 3 ? 0.5 : 1.0; }

double QuotaInfortunio(int giornoEvento) {
  return giornoEvento == 1 ? 1.0 : giornoEvento <= 4 ? 0.6 : 0.0;
}

Currency SalarioConvenzionaleMaternita(double oreSettimanali, double figuraOraria) {
  // Above 24 hours the hourly figure is not looked at; exactly 24 still goes by it.
  if (oreSettimanali > 24) return Currency::FromDouble(6.20);
  return Currency::FromDouble(figuraOraria <= 9.61 ? 8.52 : figuraOraria <= 11.70 ? 9.61 : 11.70);
}

Currency IndennitaMaternita(double ore, Currency salario) {
  return ImportoAlCentesimo(ore * salario.ToDouble() * 0.8);
}

bool GiornoNelRapporto(const std::optional<TDateTime>& assunzione,
                       const std::optional<TDateTime>& cessazione, TDateTime giorno) {
  const TDateTime data = DateOf(giorno);
  return (!assunzione || data >= DateOf(*assunzione)) &&
         (!cessazione || data <= DateOf(*cessazione));
}

bool PresenzaConOre(const TPresenza& p) {
  return p.ORE_ORDINARIE + p.ORE_STRAORD_25 + p.ORE_STRAORD_40 + p.ORE_STRAORD_50 +
             p.ORE_LAVORATE_FESTIVO + p.ORE_LAVORATE_DOMENICA + p.ORE_FERIE + p.ORE_PERMESSO +
             p.ORE_MALATTIA + p.ORE_INFORTUNIO + p.ORE_MATERNITA + p.ORE_CONGEDO +
             p.ORE_ASSENZA_NR >
         0;
}

bool FestivitaNonLavorata(const TPresenza& presenza) {
  return presenza.FESTIVO && CodiceCausale(presenza.CAUSALE) == "FES";
}

double OreDiUnaFestivita(double oreSettimanali, double oreOrario) {
  return (oreSettimanali > 0 ? oreSettimanali : oreOrario > 0 ? oreOrario : 0) / 6;
}

TFestivitaRetribuite FestivitaRetribuite(const TRapportoCedolino& rapporto, double oreOrario,
                                         const std::vector<TPresenza>& presenze, int anno,
                                         int mese) {
  const TDateTime dal = EncodeDate(anno, mese, 1);
  const TDateTime al = EncodeDate(anno, mese, DaysInMonth(anno, mese));
  std::set<TDateTime> festivita;
  for (const TPresenza& p : presenze) {
    const TDateTime giorno = DateOf(p.DATA_PRESENZA);
    if (p.FESTIVO && giorno >= dal && giorno <= al &&
        GiornoNelRapporto(rapporto.DATA_ASSUNZIONE, rapporto.DATA_CESSAZIONE, giorno))
      festivita.insert(giorno);
  }

  TFestivitaRetribuite f;
  const double ore = OreDiUnaFestivita(rapporto.ORE_SETTIMANALI, oreOrario);
  // Ore at 0 could not by itself tell holidays without hours from a month without holidays.
  f.SenzaOre = ore <= 0 && !festivita.empty();
  for (const TDateTime giorno : festivita) {
    f.Ore += ore;
    // DayOfWeek gives Sunday as 1, unlike GiornoSettimana, where it is 7. The count grows even
    // when `ore` is 0.
    if (DayOfWeek(giorno) == 1) {
      ++f.Domenicali;
      f.OreDomenicali += ore;
    }
  }
  return f;
}

Currency ImportoFestivitaDomenicali(int festivita, Currency pagaMensile) {
  // Rounded once, after the product: two holidays at 1053.39 are 81.03, not twice the rounded
  // 40.52.
  return ImportoAlCentesimo(pagaMensile.ToDouble() * festivita / 26);
}

Currency QuotaFestivitaDomenicale(Currency pagaMensile) {
  return Currency::FromDouble(pagaMensile.ToDouble() / 26);
}

int GiorniConAssenze(const std::vector<TPresenza>& presenze, TDateTime dal, TDateTime al) {
  std::set<TDateTime> giorni;
  for (const TPresenza& p : presenze) {
    const TDateTime giorno = DateOf(p.DATA_PRESENZA);
    // A public holiday stays paid inside the monthly pay whatever else its row holds, as hourly
    // pay pays its sixth on such a day: the absence is paid, or not, by its own rule.
    if (giorno < dal || giorno > al || p.FESTIVO) continue;
    // Leave and permits are not absences here, so a day holding only those is not counted.
    if (p.ORE_MALATTIA > 0 || p.ORE_INFORTUNIO > 0 || p.ORE_MATERNITA > 0 || p.ORE_CONGEDO > 0 ||
        p.ORE_ASSENZA_NR > 0)
      giorni.insert(giorno);
  }
  return static_cast<int>(giorni.size());
}

}  // namespace orv
