// The payslip calculation: from the terms of one relationship and what happened in one month to
// the payslip's lines, its figures and the texts under its grid. It reads nothing and writes
// nothing; the caller gathers the inputs (TDatiCedolino) and stores what it wants of the result.
//
// The calculation runs in one order, and lines appear in the order it adds them:
//   pay base and hours (CalcoloPaga.cpp): the monthly or hourly pay, overtime, holiday and Sunday
//     work, holidays and permits of hourly pay, the absence deduction of monthly pay;
//   absences (CalcoloAssenze.cpp): sickness and injury pay, maternity, parental leave, unpaid
//     absence;
//   accruals and contributions (CalcoloRatei.cpp): manual items, holiday, permit, thirteenth-month
//     and severance accruals, the thirteenth month paid, INPS contributions, the settlement;
//   then the net pay and the texts (CalcoloCedolino.cpp).
// Every amount the payslip adds as a line or keeps as a figure is worked out in double from money
// and hours and taken to the cent as it is made (ImportoAlCentesimo, PrezziCedolino.h); the gross,
// the net, the contributions and the accruals' progressives are exact sums of those cents, so the
// printed lines add up to the printed totals. Rates and the values amounts come from (hourly pay,
// daily and monthly value) keep four decimals.
#pragma once

#include <vector>

#include "app/core/DatiCedolino.h"
#include "app/core/PrezziCedolino.h"
#include "platform/os/Exception.h"

namespace orv {

// A month the relationship does not reach: after the month of its termination, or ending before
// its hiring. Message is the text to show; nothing has been computed.
class ECedolinoRifiutato : public Exception {
  using Exception::Exception;
};

inline constexpr const char* kMeseDopoCessazione =
    "Rapporto cessato: non e' possibile elaborare cedolini successivi al mese di cessazione.";
inline constexpr const char* kMesePrimaAssunzione =
    "Rapporto non ancora iniziato nel mese selezionato.";
inline constexpr const char* kFasciaNonTrovata =
    "ATTENZIONE: tabella contributiva non trovata per anno/rapporto selezionato.";
inline constexpr const char* kFestivitaSenzaOre =
    "ATTENZIONE: ore settimanali assenti nel rapporto e nell'orario settimanale: le festivita "
    "del mese non sono retribuite.";
// Under monthly pay the holidays are paid all the same (a Sunday one its 26th): only their
// contribution hours are missing.
inline constexpr const char* kFestivitaSenzaOreContributive =
    "ATTENZIONE: ore settimanali assenti nel rapporto e nell'orario settimanale: le festivita "
    "del mese sono retribuite ma senza ore contributive.";
// Attendance rows with hours on days the relationship does not cover (a file written before
// the attendance refused them) are left out; the text is followed by their dates.
inline constexpr const char* kPresenzeFuoriRapporto =
    "ATTENZIONE: ore registrate in giorni fuori dal rapporto (prima dell'assunzione o dopo la "
    "cessazione), escluse dal cedolino: ";

// Computes the payslip of dati.Mese/dati.Anno. Raises ECedolinoRifiutato for a month outside the
// relationship and EConvertError for a month or year that is no date.
TCedolinoCalcolato CalcolaCedolino(const TDatiCedolino& dati);

// One run of the calculation; CalcolaCedolino is its only user.
class TCalcoloCedolino {
public:
  explicit TCalcoloCedolino(const TDatiCedolino& dati);
  TCedolinoCalcolato Calcola();

private:
  // The five kinds of absence, in the order their hours and day counts are kept.
  enum { kMalattia, kInfortunio, kMaternita, kCongedo, kAssenzaNR, kTipiAssenza };

  void Periodo();
  void Rapporto();
  void MinimoCCNL();
  void Presenze();
  void PresenzeDelRapporto();
  void PresenzaDelGiorno(const TPresenza& presenza);
  void Paga();
  void Straordinari();
  void FestiviEDomenicali();
  void Festivita();
  void FerieEPermessi();
  void ValoriDiRiferimento();
  void StornoAssenze();
  void Malattia();
  void Infortunio();
  void MaternitaCongedoAssenze();
  void VociManuali();
  void Ratei();
  void Tredicesima();
  void Contributi();
  void Liquidazione();
  void NettoETesti();

  void AggiungiVoce(const char* codice, std::string descrizione, double quantita, Currency base,
                    double aliquota, Currency importo, const char* tipo);
  bool Conta(int tipoAssenza) const { return giorniAssenza_[tipoAssenza] > 0; }

  const TDatiCedolino& dati_;
  TCedolinoCalcolato risultato_;
  TFigureCedolino& F_;

  TDateTime primoGiorno_ = 0;   // D1: the first day, 00:00
  TDateTime ultimoGiorno_ = 0;  // the last day, 00:00
  TDateTime fineMese_ = 0;      // D2: the last moment of the last day

  bool mensile_ = false;
  Currency pagaOraria_, pagaMensile_;
  double oreSettimanali_ = 0;
  bool cuaf_ = true;
  bool usaCCNL_ = false;
  std::string modalita13_ = "DICEMBRE";

  // The month's attendance on the days of the relationship; the calculation reads only these.
  std::vector<TPresenza> presenze_;
  double oreFerie_ = 0, orePermesso_ = 0;
  // The scheduled hours of the holiday rows not worked: contribution hours under monthly pay.
  double oreFestivitaNonLavorate_ = 0;
  TFestivitaRetribuite festivita_;  // the month's holidays as the agreement pays them
  double oreAssenza_[kTipiAssenza] = {};
  int giorniAssenza_[kTipiAssenza] = {};

  Currency valoreMensile_, valoreGiornaliero_;
  double figuraOrariaMaternita_ = 0;
  bool maternitaCalcolata_ = false;

  Currency lordoAutomatico_, imponibileINPS_, aggiunte13_, aggiunteTFR_, trattenuteManuali_;
};

}  // namespace orv
