// Settlement (LIQUIDAZIONI_RAPPORTO) and severance fund (TFR_RIVALUTAZIONI, TFR_MOVIMENTI): what
// the settlement reads of the relationship, its payslips and its fund, the save that ends the
// relationship with its settlement, the fund's revaluations and advances, and the stored
// settlement the documents print. Each function runs one statement of IstruzioniLiquidazione()
// with its parameters set; a reading answers the opened query for the caller to walk.
#pragma once

#include <memory>
#include <string>

#include "engine/components/OrvQuery.h"
#include "platform/os/Currency.h"
#include "platform/os/DateTime.h"

namespace orv {

// The figures of a settlement as they are stored.
struct TFigureLiquidazione {
  double FFerieResidue = 0;     // days
  double FPermessiResidui = 0;  // hours, as the payslips store them
  Currency FValoreGiorno;
  Currency FImportoFerie, FImportoPermessi, F13Residua;
  Currency FTFRMaturato, FTFRRivalutato, FAnticipi, FTFRDaLiquidare;
  int FGiorniPreavviso = 0;
  Currency FPreavviso;
  Currency FAltre, FTrattenute, FTotale;
  Currency FUltimoLordo, FUltimiContributi, FUltimoNetto;
  bool operator==(const TFigureLiquidazione&) const = default;
};

// One year of the severance fund; money to four decimals, the index and coefficient in percent.
struct TFondoTFR {
  Currency FondoIniziale;  // carried into the year
  Currency QuoteAnno;      // accrued in the year
  double Indice = 0;       // the ISTAT index typed
  double Coeff = 0;        // 1.5 + 0.75 x index
  Currency Rivalutazione;  // of the fund carried
  Currency Imposta;        // 17 % of the revaluation
  Currency FondoFinale;    // carried + revaluation - tax + the year's accruals
};

// --- The settlement's reading ---
// The termination already registered on the relationship (DATA_CESSAZIONE, MOTIVO_CESSAZIONE).
std::unique_ptr<TOrvQuery> ApriCessazioneRegistrata(int idRapporto);
// The other items and deductions typed for the stored settlement (ALTRE_COMPETENZE, TRATTENUTE),
// the newest first.
std::unique_ptr<TOrvQuery> ApriImportiDigitati(int idRapporto);
// The relationship's terms as its row holds them now (TIPO_RETRIBUZIONE, DATA_ASSUNZIONE,
// ORE_SETTIMANALI, PAGA_ORARIA, PAGA_MENSILE, SUPERMINIMO, ALTRE_INDENNITA): the settlement form
// checks the hiring date here; the settlement prices by the terms in force on its date
// (LeggiRapportoAl, app/core/LetturaCedolino.h).
std::unique_ptr<TOrvQuery> ApriTerminiLiquidazione(int idRapporto);
// What the payslips up to `anno`/`mese` leave: FERIE and PERMESSI still due, R13 the thirteenth
// accrued and not paid, TFR the severance accrued (NULL without payslips).
std::unique_ptr<TOrvQuery> ApriResiduiCedolini(int idRapporto, int anno, int mese);
// The payslips up to `anno`/`mese` (LORDO, CONTRIBUTI_LAVORATORE, NETTO), the newest first.
std::unique_ptr<TOrvQuery> ApriCedoliniFinoA(int idRapporto, int anno, int mese);
// RV: the fund's revaluations net of their tax, every year.
std::unique_ptr<TOrvQuery> ApriRivalutazioniNette(int idRapporto);
// ANT: the advances paid on the fund.
std::unique_ptr<TOrvQuery> ApriAnticipiTFR(int idRapporto);
// Ends the relationship on `data` for `motivo` and stores its settlement in place of any earlier
// one, in one transaction: all of it or nothing.
void RegistraCessazione(int idRapporto, TDateTime data, const std::string& motivo,
                        bool senzaPreavviso, const TFigureLiquidazione& figure);

// --- The severance fund ---
// The sums the fund of a year is worked out from; 0 when there is nothing to sum.
enum class TSommaTFR {
  MaturatoPrima,  // accrued on the payslips of the earlier years
  ErogatoPrima,   // advances and payouts filed for the earlier years
  QuoteAnno,      // accrued on the payslips of the year
};
Currency SommaTFR(TSommaTFR somma, int idRapporto, int anno);
// Stores the year's revaluation in place of the one stored before (two statements, no
// transaction).
void RegistraRivalutazioneTFR(int idRapporto, int anno, const TFondoTFR& fondo);
// Files an advance of `importo` paid on `data`, counted in `anno`.
void RegistraAnticipoTFR(int idRapporto, TDateTime data, int anno, Currency importo);

// --- The stored settlement ---
// The relationship's settlements with its people and terms, the newest first: what the
// termination letter shows, and what the settlement's print shows (every column of the
// settlement).
std::unique_ptr<TOrvQuery> ApriLetteraCessazione(int idRapporto);
std::unique_ptr<TOrvQuery> ApriStampaLiquidazione(int idRapporto);
// The newest settlement's termination date and the worker's names (LC, LN): where its letter is
// filed.
std::unique_ptr<TOrvQuery> ApriPostoLettera(int idRapporto);
// The sums of the settlements dated `dal` to `al` (TFR, FER, PER, T13, ALC, PRE, TRA), each NULL
// when no settlement holds a value.
std::unique_ptr<TOrvQuery> ApriSommeLiquidazioni(int idRapporto, TDateTime dal, TDateTime al);
// TFR_DA_LIQUIDARE of the relationship's settlements, the newest first.
std::unique_ptr<TOrvQuery> ApriTFRLiquidato(int idRapporto);

}  // namespace orv
