/*
 * Prepares the minimum-pay table for direct editing in a grid and guards what gets stored. The
 * constructor binds the table to the program's database and hooks in two steps: filling a new row
 * from the current one, and checking a row before it is posted. Apri then opens the table and
 * attaches the readers of typed amounts, dates and texts. A failed check throws an Exception with
 * the message to show, which stops the post.
 */
#include "app/core/RetribuzioniCCNLLogica.h"

#include <algorithm>

#include "app/core/ControlliRiga.h"
#include "app/core/DM.h"
#include "app/core/LetturaNumeriCampi.h"
#include "app/core/NuovaRigaCopiata.h"
#include "app/core/SqlRiferimenti.h"

namespace orv {

namespace {

// The level codes of LIVELLI in their order.
std::vector<std::string> Livelli() {
  // Read again at each call, so a level added meanwhile is accepted at the next post.
  std::vector<std::string> codici;
  const auto q = QueryLivelli();
  q->Open();
  for (; !q->Eof(); q->Next()) codici.push_back(q->FieldByName("CODICE")->AsString());
  return codici;
}

// Joins the codes for a message: "A" and "B" give "A, B", and an empty list gives an empty text.
std::string Elenco(const std::vector<std::string>& codici) {
  std::string testo;
  for (const std::string& codice : codici) testo += (testo.empty() ? "" : ", ") + codice;
  return testo;
}

// A new decorrenza of the row the cursor stood on: the same level, type and pay with its amounts
// to be changed, from the 1st of January after its decorrenza, open-ended and in use.
void CompletaNuovaRiga(TDataSet& dati, bool copiata) {
  TField* decorrenza = dati.FieldByName("DECORRENZA");
  // Only the year counts: 01/01/2026 and 15/07/2026 both give 01/01/2027. Without a row to copy
  // the date stays empty, and the check before posting asks for it.
  if (copiata && !decorrenza->IsNull()) {
    int anno = 0, mese = 0, giorno = 0;
    DecodeDate(decorrenza->AsDateTime(), anno, mese, giorno);
    decorrenza->SetAsDateTime(EncodeDate(anno + 1, 1, 1));
  }
  // MINIMO is not given a zero here, as a row needs a minimum above zero to be posted.
  for (const char* importo : {"INDENNITA", "VITTO_PRANZO", "VITTO_CENA", "ALLOGGIO"})
    if (dati.FieldByName(importo)->IsNull()) dati.FieldByName(importo)->SetAsCurrency(Currency());
  dati.FieldByName("ATTIVA")->SetAsBoolean(true);
}

}  // namespace

TRetribuzioniCCNLLogica::TRetribuzioniCCNLLogica() {
  FTbl.SetDatabaseName(DM().OrvDatabase1.GetDatabaseName());
  FSorgente.SetDataSet(&FTbl);
  // DATA_FINE is not among the copied columns, which leaves the new row open-ended.
  NuoveRigheDaRigaCorrente(FTbl,
                           {"DECORRENZA", "LIVELLO", "TIPO", "TIPO_RETRIBUZIONE", "MINIMO",
                            "INDENNITA", "VITTO_PRANZO", "VITTO_CENA", "ALLOGGIO"},
                           CompletaNuovaRiga);
  FTbl.SetBeforePost([](TDataSet& dati) { ControllaRiga(dati); });
}

void TRetribuzioniCCNLLogica::Apri() {
  // Closing first lets Apri be called again to reread the table.
  FTbl.Close();
  FTbl.SetTableName(NomeTabella);
  FTbl.Open();
  LeggiCampiConLettore(FTbl, {{"MINIMO", CampoImporto("Minimo CCNL")},
                              {"INDENNITA", CampoImporto("Indennita CCNL")},
                              {"VITTO_PRANZO", CampoImporto("Pranzo")},
                              {"VITTO_CENA", CampoImporto("Cena")},
                              {"ALLOGGIO", CampoImporto("Alloggio")}});
  LeggiDateConLettore(FTbl, {{"DECORRENZA", "Decorrenza"}, {"DATA_FINE", "Data fine"}});
  LeggiTestiConLettore(FTbl, {{"LIVELLO", "Liv."}, {"NOTE", "Note"}});
}

void TRetribuzioniCCNLLogica::ControllaRiga(TDataSet& dati) {
  RichiediValore(dati, "DECORRENZA", "Decorrenza: indicare la data da cui vale la riga.");
  const TField* fine = dati.FieldByName("DATA_FINE");
  // The decorrenza is known to be filled by now. An end on the same day is accepted, making a row
  // valid for one day.
  if (!fine->IsNull() && fine->AsDateTime() < dati.FieldByName("DECORRENZA")->AsDateTime())
    throw Exception("Fine: la data di fine precede la decorrenza.");
  RichiediValore(dati, "LIVELLO", "Liv.: indicare il livello.");
  // The code is normalized in the row itself, so " b " is compared and stored as "B".
  const std::string livello = NormalizzaCodice(dati, "LIVELLO");
  const std::vector<std::string> livelli = Livelli();
  if (std::find(livelli.begin(), livelli.end(), livello) == livelli.end())
    throw Exception("Liv.: il livello " + livello + " non esiste (livelli: " + Elenco(livelli) +
                    ").");
  const std::string tipo = NormalizzaCodice(dati, "TIPO");
  if (tipo != "CONVIVENTE" && tipo != "NON_CONVIVENTE")
    throw Exception("Tipo rapporto: scegliere Convivente o Non convivente.");
  const std::string retribuzione = NormalizzaCodice(dati, "TIPO_RETRIBUZIONE");
  if (retribuzione != "ORARIA" && retribuzione != "MENSILE")
    throw Exception("Retribuzione: scegliere Oraria o Mensile.");
  RichiediPositivo(dati, "MINIMO", "Minimo CCNL: indicare un importo maggiore di zero.");
  RichiediValore(dati, "ATTIVA", "Attiva: indicare se la riga è in uso.");
  // Of two active rows with one decorrenza the payslip would take either.
  const TDateTime decorrenza = dati.FieldByName("DECORRENZA")->AsDateTime();
  // ATTIVA was required just above, so it can be read as a yes or no here. Inactive rows may
  // repeat a decorrenza, and the row's own ID is passed so that posting a stored row again does
  // not clash with itself.
  if (dati.FieldByName("ATTIVA")->AsBoolean() &&
      ContaRigheCCNLUguali(livello, tipo, retribuzione, decorrenza,
                           dati.FieldByName("ID")->AsInteger()) > 0)
    throw Exception("Decorrenza: esiste già una riga attiva dal " +
                    FormatDateTime("dd/mm/yyyy", decorrenza) + " per il livello " + livello + ", " +
                    tipo + ", " + retribuzione + ".");
}

}  // namespace orv
