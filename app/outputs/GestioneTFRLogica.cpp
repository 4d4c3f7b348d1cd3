/*
 * Works out a year's severance fund for one relationship, keeps the result for display, and files
 * revaluations and advances. Calcola reads the typed index, fetches three sums from the database
 * and passes them to CalcolaFondoTFR, which does arithmetic only. The result stays in FFondo, from
 * which Righe and TestoFondo build their text. RegistraRivalutazione runs Calcola first, while
 * RegistraAnticipo neither reads nor updates FFondo.
 */
#include "app/outputs/GestioneTFRLogica.h"

#include "app/core/LetturaNumeri.h"
#include "app/core/PrezziCedolino.h"
#include "app/core/SqlRapporti.h"
#include "app/core/TestoEuro.h"
#include "platform/os/DateTime.h"
#include "platform/os/FormatFloat.h"
#include "platform/os/NumberText.h"
#include "platform/os/Trim.h"
#include "platform/ui/DialogService.h"

namespace orv {

namespace {

std::string Importo(Currency valore) { return FormatFloat("#,##0.00", valore); }
// Takes a value already in percent, so nothing is multiplied by 100. An index of 1.08153 shows as
// 1.082, though the calculation uses all its decimals.
std::string Percentuale(double valore) { return FormatFloat("0.000", valore) + " %"; }

}  // namespace

TFondoTFR CalcolaFondoTFR(Currency fondoIniziale, Currency quoteAnno, double indice) {
  TFondoTFR f;
  // Every amount to the cent as the grid shows it, so that the rows add up to the final fund and
  // the settlement, which takes the net revaluation to the cent, reads the same figures.
  f.FondoIniziale = ImportoAlCentesimo(fondoIniziale.ToDouble());
  f.QuoteAnno = ImportoAlCentesimo(quoteAnno.ToDouble());
  f.Indice = indice;
  // A percentage, hence the division by 100 below: index 2 gives 3, so 1,000.00 earns 30.00, taxed
  // 5.10. Below -2 it turns negative, and the revaluation and tax with it.
  f.Coeff = 1.5 + 0.75 * indice;
  f.Rivalutazione = ImportoAlCentesimo(f.FondoIniziale.ToDouble() * f.Coeff / 100);
  f.Imposta = ImportoAlCentesimo(f.Rivalutazione.ToDouble() * 0.17);
  f.FondoFinale = f.FondoIniziale + f.Rivalutazione - f.Imposta + f.QuoteAnno;
  return f;
}

int AnnoTFR(const std::string& testo) { return AnnoDaTesto(testo); }

void TGestioneTFRLogica::CaricaRapporti() {
  CaricaElenco(FRapporti, TSceltaRapporti::Tutti);
}

bool TGestioneTFRLogica::Calcola(int idRapporto, int anno, const std::string& testoIndice) {
  if (idRapporto == 0) return false;
  // An index is published with more decimals than an amount keeps.
  TCampoNumero campoIndice = CampoQuantita("Indice ISTAT", -100, 100);
  campoIndice.Decimali = 6;
  // A refused index throws here, before FFondo is assigned, so the previous calculation stays in
  // place.
  const double indice = Leggi(testoIndice, campoIndice, "edIndice");
  const Currency maturato = SommaTFR(TSommaTFR::MaturatoPrima, idRapporto, anno);
  const Currency erogato = SommaTFR(TSommaTFR::ErogatoPrima, idRapporto, anno);
  const Currency quoteAnno = SommaTFR(TSommaTFR::QuoteAnno, idRapporto, anno);
  FFondo = CalcolaFondoTFR(maturato - erogato, quoteAnno, indice);
  FCalcolato = true;
  return true;
}

void TGestioneTFRLogica::RegistraRivalutazione(int idRapporto, int anno,
                                               const std::string& testoIndice) {
  // Recalculating ties the filed row to these arguments rather than to whatever was last shown; an
  // exception skips both the write and the message.
  if (!Calcola(idRapporto, anno, testoIndice)) return;
  RegistraRivalutazioneTFR(idRapporto, anno, FFondo);
  DialogService().ShowMessage("Rivalutazione TFR registrata.");
}

void TGestioneTFRLogica::RegistraAnticipo(int idRapporto) {
  if (idRapporto == 0) return;
  std::string testo = "0";
  if (!DialogService().InputQuery("Anticipo TFR", "Importo anticipo", testo)) return;
  const Currency importo = LeggiImporto(testo, CampoImporto("Importo anticipo"), "");
  if (importo <= Currency{}) return;

  // Filed under the current year, the advance lowers the carried fund only in calculations for
  // later years.
  RegistraAnticipoTFR(idRapporto, DateOf(Now()), AnnoCorrente(), importo);
  DialogService().ShowMessage("Anticipo registrato.");
}

std::vector<std::pair<std::string, std::string>> TGestioneTFRLogica::Righe() const {
  return {{"Fondo TFR pregresso", Importo(FFondo.FondoIniziale)},
          {"Indice ISTAT inserito", Percentuale(FFondo.Indice)},
          {"Coefficiente rivalutazione", Percentuale(FFondo.Coeff)},
          {"Rivalutazione lorda", Importo(FFondo.Rivalutazione)},
          {"Imposta sostitutiva 17%", Importo(FFondo.Imposta)},
          {"Quote TFR maturate nell'anno", Importo(FFondo.QuoteAnno)}};
}

std::string TGestioneTFRLogica::TestoFondo() const {
  return "Fondo finale: " + TestoEuro(FFondo.FondoFinale);
}

}  // namespace orv
