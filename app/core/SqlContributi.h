// The quarterly contributions and the contribution bands: the payslips a quarter sums, the
// quarter's row with its payment and its filed pagoPA documents, the bands' table, and the count
// of quarters still to pay. Each function runs one statement of IstruzioniContributi() with its
// parameters set; a reading answers the opened query for the caller to walk.
#pragma once

#include <memory>
#include <string>

#include "engine/components/OrvQuery.h"
#include "platform/os/Currency.h"
#include "platform/os/DateTime.h"

namespace orv {

// What a quarter's action works on: the relationship (0 for none), the year and the quarter (1 to 4).
struct TTrimestre {
  int IDRapporto = 0;
  int Anno = 0;
  int Trimestre = 0;
  friend bool operator==(const TTrimestre&, const TTrimestre&) = default;
};

// The figures written on a quarter's row.
struct TFigureTrimestre {
  double Ore = 0;
  Currency QuotaLavoratore;
  Currency QuotaDatore;
  Currency Totale;
  TDateTime Scadenza = 0;
  bool Pagato = false;
  // 0 writes no date.
  TDateTime DataPagamento = 0;
};

// The contribution figures and state of the month's newest payslip.
std::unique_ptr<TOrvQuery> ApriCedolinoContributi(int idRapporto, int anno, int mese);
// PAGATO, DATA_PAGAMENTO of the quarter's newest row.
std::unique_ptr<TOrvQuery> ApriStatoTrimestre(const TTrimestre& trimestre);
// Writes the figures on the quarter's newest row, or adds the row when it has none.
void RegistraTrimestre(const TTrimestre& trimestre, const TFigureTrimestre& figure);
// A quarter marked paid without an amount paid takes `totale` as the amount paid.
void ImpostaVersatoDovuto(const TTrimestre& trimestre, Currency totale);
// A quarter marked unpaid loses its amount paid unless a receipt filed with it says what was paid.
void AnnullaVersato(const TTrimestre& trimestre);
// Files the pagoPA notice's code, path and amount on the quarter.
void SalvaAvvisoPagoPA(const TTrimestre& trimestre, const std::string& codice,
                       const std::string& file, Currency importo);
// The quarter's newest notice (CODICE_AVVISO_PAGOPA, FILE_AVVISO_PAGOPA, IMPORTO_PAGOPA).
std::unique_ptr<TOrvQuery> ApriAvvisoPagoPA(const TTrimestre& trimestre);
// Files the receipt's path, reference and amount on the quarter, marked paid by pagoPA on `data`.
void SalvaRicevutaPagoPA(const TTrimestre& trimestre, const std::string& file,
                         const std::string& riferimento, Currency importo, TDateTime data);
// The quarter's newest receipt (FILE_RICEVUTA_PAGOPA, RIF_PAGAMENTO_PAGOPA, IMPORTO_VERSATO,
// DATA_PAGAMENTO).
std::unique_ptr<TOrvQuery> ApriRicevutaPagoPA(const TTrimestre& trimestre);
// The path of a filed document of the quarter's newest row, by the column that keeps it.
enum class TFilePagoPA { Avviso, Ricevuta };
std::unique_ptr<TOrvQuery> ApriFilePagoPA(const TTrimestre& trimestre, TFilePagoPA file);
// The quarter's newest row as the dossier shows it (TOTALE, PAGATO, DATA_PAGAMENTO,
// IMPORTO_VERSATO, FILE_AVVISO_PAGOPA, FILE_RICEVUTA_PAGOPA).
std::unique_ptr<TOrvQuery> ApriRiepilogoTrimestre(const TTrimestre& trimestre);
// The quarters not marked paid.
int TrimestriDaPagare();

}  // namespace orv
