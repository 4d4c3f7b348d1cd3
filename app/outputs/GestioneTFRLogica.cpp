#include "app/outputs/GestioneTFRLogica.h"

#include "app/core/DM.h"
#include "app/core/LetturaNumeri.h"
#include "app/core/TestoEuro.h"
#include "engine/components/OrvQuery.h"
#include "platform/data/Field.h"
#include "platform/os/DateTime.h"
#include "platform/os/FormatFloat.h"
#include "platform/os/NumberText.h"
#include "platform/os/Trim.h"
#include "platform/ui/DialogService.h"

namespace orv {

namespace {

std::string Importo(Currency valore) { return FormatFloat("#,##0.00", valore); }
std::string Percentuale(double valore) { return FormatFloat("0.000", valore) + " %"; }

// The money column X of a sum over the relationship's rows and the year; 0 when it is NULL.
Currency Somma(const std::string& sql, int idRapporto, int anno) {
  const auto query = CreaQuery(sql);
  query->ParamByName("ID").SetAsInteger(idRapporto);
  query->ParamByName("A").SetAsInteger(anno);
  query->Open();
  const Currency somma = query->FieldByName("X")->AsCurrency();
  query->Close();
  return somma;
}

}  // namespace

TFondoTFR CalcolaFondoTFR(Currency fondoIniziale, Currency quoteAnno, double indice) {
  TFondoTFR f;
  f.FondoIniziale = fondoIniziale;
  f.QuoteAnno = quoteAnno;
  f.Indice = indice;
  f.Coeff = 1.5 + 0.75 * indice;
  f.Rivalutazione = Currency::FromDouble(fondoIniziale.ToDouble() * f.Coeff / 100);
  f.Imposta = Currency::FromDouble(f.Rivalutazione.ToDouble() * 0.17);
  f.FondoFinale = fondoIniziale + f.Rivalutazione - f.Imposta + quoteAnno;
  return f;
}

int AnnoTFR(const std::string& testo) { return AnnoDaTesto(testo); }

void TGestioneTFRLogica::CaricaRapporti() {
  const auto query = CreaQuery(
      "SELECT R.ID,D.COGNOME AS DC,D.NOME AS DN,L.COGNOME AS LC,L.NOME AS LN,R.DATA_ASSUNZIONE FROM "
      "RAPPORTI_LAVORO R JOIN DATORI D ON D.ID=R.IDDATORE JOIN DOMESTICI L ON L.ID=R.IDDOMESTICO ORDER BY "
      "L.COGNOME,L.NOME");
  FRapporti.Carica(*query, NomeRapporto);
}

bool TGestioneTFRLogica::Calcola(int idRapporto, int anno, const std::string& testoIndice) {
  if (idRapporto == 0) return false;
  // An index is published with more decimals than an amount keeps.
  TCampoNumero campoIndice = CampoQuantita("Indice ISTAT", -100, 100);
  campoIndice.Decimali = 6;
  const double indice = Leggi(testoIndice, campoIndice, "edIndice");
  const Currency maturato =
      Somma("SELECT SUM(RATEO_TFR) AS X FROM CEDOLINI WHERE IDRAPPORTO=:ID AND ANNO<:A",
            idRapporto, anno);
  const Currency erogato = Somma(
      "SELECT SUM(IMPORTO) AS X FROM TFR_MOVIMENTI WHERE IDRAPPORTO=:ID AND ANNO<:A AND "
      "(TIPO='ANTICIPO' OR TIPO='LIQUIDAZIONE')",
      idRapporto, anno);
  const Currency quoteAnno =
      Somma("SELECT SUM(RATEO_TFR) AS X FROM CEDOLINI WHERE IDRAPPORTO=:ID AND ANNO=:A",
            idRapporto, anno);
  FFondo = CalcolaFondoTFR(maturato - erogato, quoteAnno, indice);
  FCalcolato = true;
  return true;
}

void TGestioneTFRLogica::RegistraRivalutazione(int idRapporto, int anno,
                                               const std::string& testoIndice) {
  if (!Calcola(idRapporto, anno, testoIndice)) return;
  const auto cancella =
      CreaQuery("DELETE FROM TFR_RIVALUTAZIONI WHERE IDRAPPORTO=:ID AND ANNO=:A");
  cancella->ParamByName("ID").SetAsInteger(idRapporto);
  cancella->ParamByName("A").SetAsInteger(anno);
  cancella->ExecSQL();

  const auto inserisci = CreaQuery(
      "INSERT INTO TFR_RIVALUTAZIONI (IDRAPPORTO,ANNO,FONDO_INIZIALE,INDICE_ISTAT,"
      "COEFF_RIVALUTAZIONE,RIVALUTAZIONE,IMPOSTA_SOSTITUTIVA,FONDO_FINALE,NOTE) VALUES "
      "(:ID,:A,:FI,:IST,:CO,:R,:IMP,:FF,'Rivalutazione annuale')");
  inserisci->ParamByName("ID").SetAsInteger(idRapporto);
  inserisci->ParamByName("A").SetAsInteger(anno);
  inserisci->ParamByName("FI").SetAsCurrency(FFondo.FondoIniziale);
  inserisci->ParamByName("IST").SetAsFloat(FFondo.Indice);
  inserisci->ParamByName("CO").SetAsFloat(FFondo.Coeff);
  inserisci->ParamByName("R").SetAsCurrency(FFondo.Rivalutazione);
  inserisci->ParamByName("IMP").SetAsCurrency(FFondo.Imposta);
  inserisci->ParamByName("FF").SetAsCurrency(FFondo.FondoFinale);
  inserisci->ExecSQL();
  DialogService().ShowMessage("Rivalutazione TFR registrata.");
}

void TGestioneTFRLogica::RegistraAnticipo(int idRapporto) {
  if (idRapporto == 0) return;
  std::string testo = "0";
  if (!DialogService().InputQuery("Anticipo TFR", "Importo anticipo", testo)) return;
  const Currency importo = LeggiImporto(testo, CampoImporto("Importo anticipo"), "");
  if (importo <= Currency{}) return;

  const auto query = CreaQuery(
      "INSERT INTO TFR_MOVIMENTI (IDRAPPORTO,DATA_MOVIMENTO,ANNO,TIPO,IMPORTO,NOTE) VALUES "
      "(:ID,:D,:A,'ANTICIPO',:I,'Anticipo TFR')");
  query->ParamByName("ID").SetAsInteger(idRapporto);
  query->ParamByName("D").SetAsDate(DateOf(Now()));
  query->ParamByName("A").SetAsInteger(AnnoCorrente());
  query->ParamByName("I").SetAsCurrency(importo);
  query->ExecSQL();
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
