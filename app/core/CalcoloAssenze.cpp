// Absences: the employer's share of sickness and injury days, and the information lines of
// maternity, parental leave and unpaid absence, which the employer does not pay.
#include "app/core/CalcoloCedolino.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "app/core/PrezziCedolino.h"

namespace orv {

namespace {

std::string GiornoMese(TDateTime data) { return FormatDateTime("dd/mm", data); }

// Sorted dates without time of those in [dal, al].
std::vector<TDateTime> GiorniTra(const std::vector<TDateTime>& date, TDateTime dal, TDateTime al) {
  std::vector<TDateTime> giorni;
  for (const TDateTime data : date) {
    const TDateTime giorno = DateOf(data);
    if (giorno >= dal && giorno <= al) giorni.push_back(giorno);
  }
  std::sort(giorni.begin(), giorni.end());
  return giorni;
}

}  // namespace

// Sickness is paid out of a yearly entitlement that grows with seniority: the first three days of
// each event at half the daily value, the following ones in full, and nothing once the year's
// entitlement is used up.
void TCalcoloCedolino::Malattia() {
  if (!Conta(kMalattia)) return;

  int diritto = 15;
  if (const auto& assunzione = dati_.Rapporto.DATA_ASSUNZIONE) {
    const double mesi = std::trunc(std::fabs(fineMese_ - *assunzione) / 30.4375);
    diritto = mesi < 6 ? 8 : mesi < 24 ? 10 : 15;
  }
  int usati =
      static_cast<int>(GiorniTra(dati_.GiorniMalattia, EncodeDate(dati_.Anno, 1, 1),
                                 primoGiorno_ - 1)
                           .size());

  std::vector<TDateTime> giorni;
  for (const TPresenza& p : presenze_) {
    if (p.ORE_MALATTIA > 0) giorni.push_back(p.DATA_PRESENZA);
  }
  giorni = GiorniTra(giorni, primoGiorno_, ultimoGiorno_);

  Currency totale;
  TDateTime primo = 0, ultimo = 0;
  int giorniEvento = 0;
  Currency pagaEvento;
  // Each day's share is kept with four decimals; the event's line is their sum to the cent.
  const auto chiudi = [&] {
    pagaEvento = RoundToCents(pagaEvento);
    AggiungiVoce("MAL", "Malattia " + GiornoMese(primo) + "-" + GiornoMese(ultimo), giorniEvento,
                 valoreGiornaliero_, 0, pagaEvento, kVoceCompetenza);
    totale += pagaEvento;
    giorniEvento = 0;
    pagaEvento = Currency{};
  };
  for (const TDateTime giorno : giorni) {
    if (giorniEvento > 0 && NuovoEvento(ultimo, giorno)) chiudi();
    if (giorniEvento == 0) primo = giorno;
    ++giorniEvento;
    if (usati < diritto) {
      pagaEvento +=
          Currency::FromDouble(QuotaMalattia(giorniEvento) * valoreGiornaliero_.ToDouble());
      ++usati;
    }
    ultimo = giorno;
  }
  if (giorniEvento > 0) chiudi();
  F_.FImpMal = totale;
  F_.FLordo += totale;
}

// An injury event is counted from its first day, also in an earlier month: the employer pays day
// 1 in full and days 2 to 4 at 60 %; from day 5 INAIL pays, shown for information.
void TCalcoloCedolino::Infortunio() {
  if (!Conta(kInfortunio)) return;
  const std::vector<TDateTime> giorni =
      GiorniTra(dati_.GiorniInfortunio, std::numeric_limits<double>::lowest(), ultimoGiorno_);

  Currency totale;
  TDateTime primo = 0, ultimo = 0;
  int giorniEvento = 0, giorniNelMese = 0, giorniINAIL = 0;
  Currency pagaEvento;
  // As for sickness: the days' shares with four decimals, the event's line to the cent.
  const auto chiudi = [&] {
    if (giorniNelMese > 0) {
      pagaEvento = RoundToCents(pagaEvento);
      const std::string periodo = GiornoMese(primo) + "-" + GiornoMese(ultimo);
      if (pagaEvento > Currency{})
        AggiungiVoce("INF", "Infortunio " + periodo + " - quota datore", giorniNelMese,
                     valoreGiornaliero_, 0, pagaEvento, kVoceCompetenza);
      if (giorniINAIL > 0)
        AggiungiVoce("INAIL", "Infortunio " + periodo + " - prestazione INAIL", giorniINAIL,
                     valoreGiornaliero_, 0, Currency{}, kVoceInfo);
      totale += pagaEvento;
    }
    giorniEvento = giorniNelMese = giorniINAIL = 0;
    pagaEvento = Currency{};
  };
  for (const TDateTime giorno : giorni) {
    if (giorniEvento > 0 && NuovoEvento(ultimo, giorno)) chiudi();
    if (giorniEvento == 0) primo = giorno;
    ++giorniEvento;
    if (giorno >= primoGiorno_) {
      ++giorniNelMese;
      const double quota = QuotaInfortunio(giorniEvento);
      if (quota > 0) pagaEvento += Currency::FromDouble(quota * valoreGiornaliero_.ToDouble());
      else
        ++giorniINAIL;
    }
    ultimo = giorno;
  }
  if (giorniEvento > 0) chiudi();
  F_.FImpInf = totale;
  F_.FLordo += totale;
}

void TCalcoloCedolino::MaternitaCongedoAssenze() {
  // Maternity is paid by INPS at 80 % of a conventional wage chosen by the hourly figure; it
  // counts in neither the gross nor the net.
  if (Conta(kMaternita)) {
    figuraOrariaMaternita_ = pagaOraria_.ToDouble();
    if (figuraOrariaMaternita_ <= 0 && oreSettimanali_ > 0)
      figuraOrariaMaternita_ =
          Currency::FromDouble(valoreMensile_.ToDouble() / (oreSettimanali_ * 52 / 12)).ToDouble();
    const Currency salario =
        SalarioConvenzionaleMaternita(oreSettimanali_, figuraOrariaMaternita_);
    maternitaCalcolata_ = true;
    const double ore = oreAssenza_[kMaternita];
    AggiungiVoce("MAT", "Maternita - indennita INPS 80% (fuori netto)", ore, salario, 80,
                 IndennitaMaternita(ore, salario), kVoceInfo);
  }
  if (Conta(kCongedo)) {
    const Currency base = maternitaCalcolata_ && oreSettimanali_ <= 24
                              ? Currency::FromDouble(figuraOrariaMaternita_)
                              : Currency{};
    AggiungiVoce("CNG", "Congedo parentale - non indennizzato per lavoro domestico",
                 oreAssenza_[kCongedo], base, 0, Currency{}, kVoceInfo);
  }
  if (Conta(kAssenzaNR)) {
    AggiungiVoce("ANR", "Assenza non retribuita", giorniAssenza_[kAssenzaNR], valoreGiornaliero_,
                 0, Currency{}, kVoceInfo);
  }
}

}  // namespace orv
