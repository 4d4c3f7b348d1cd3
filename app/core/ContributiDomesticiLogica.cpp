/*
 * Serves the contribution bands as one editable query whose rules are attached once, in the
 * constructor: how an inserted row is filled and what a row must satisfy before it is posted. Apri
 * then opens the result and attaches the readers of typed values, and Salva or Annulla ends an
 * edit. Because the check hangs on the query's before-post event, it also covers posts that do not
 * come from Salva. It refuses a row by throwing, which stops the post.
 */
#include "app/core/ContributiDomesticiLogica.h"

#include "app/core/ControlliRiga.h"
#include "app/core/LetturaNumeriCampi.h"
#include "app/core/ModificaInSospeso.h"
#include "app/core/NuovaRigaCopiata.h"
#include "app/core/SqlRiferimenti.h"

namespace orv {

namespace {

// The same band of the next year as the row the cursor stood on, its amounts to be changed; in
// an empty table a band of the current year, indefinite term, with CUAF.
void CompletaNuovaFascia(TDataSet& dati, bool copiata) {
  TField* anno = dati.FieldByName("ANNO");
  if (copiata) {
    // A copy of a 2026 band becomes 2027. Left in the same year it would have the code and flags
    // of its source and be refused as a duplicate by ControllaFascia. A missing year stays
    // missing, and the check asks for it at the post.
    if (!anno->IsNull()) anno->SetAsInteger(anno->AsInteger() + 1);
    return;
  }
  int a = 0, mese = 0, giorno = 0;
  DecodeDate(Now(), a, mese, giorno);
  anno->SetAsInteger(a);
  // Both flags get a value because ControllaFascia refuses a row where either is NULL; code, hours
  // and amounts are left for the user to fill in.
  dati.FieldByName("TEMPO_DETERMINATO")->SetAsBoolean(false);
  dati.FieldByName("CUAF")->SetAsBoolean(true);
}

// The upper bound `a` of a range, not below its lower bound `da` (both present).
void RichiediIntervallo(const TDataSet& dati, const char* da, const char* a,
                        const std::string& messaggio) {
  // Equal bounds pass, so a band from 25 to 25 hours is accepted. Callers must have refused NULL
  // in both columns first.
  if (dati.FieldByName(a)->AsFloat() < dati.FieldByName(da)->AsFloat()) throw Exception(messaggio);
}

}  // namespace

TContributiDomesticiLogica::TContributiDomesticiLogica() : FQ(QueryElenco(TElencoRiferimento::ContributiDomestici)) {
  // FSorgente is declared after FQ and so is destroyed before it; keep that order, as the source
  // refers to the query.
  FSorgente.SetDataSet(FQ.get());
  // ID is not among the copied columns: the new row must not take the key of the row it comes
  // from.
  NuoveRigheDaRigaCorrente(*FQ,
                           {"ANNO", "TIPO_FASCIA", "ORE_SETTIMANALI_DA", "ORE_SETTIMANALI_A",
                            "RETRIBUZIONE_CONVENZIONALE", "RETRIBUZIONE_DA", "RETRIBUZIONE_A",
                            "CONTRIBUTO_ORARIO", "QUOTA_LAVORATORE", "TEMPO_DETERMINATO", "CUAF"},
                           CompletaNuovaFascia);
  // The check is static and the lambda captures nothing, so the hook does not depend on this
  // object's address.
  FQ->SetBeforePost([](TDataSet& dati) { ControllaFascia(dati); });
}

void TContributiDomesticiLogica::Apri() {
  RipristinaElenco(*FQ, TElencoRiferimento::ContributiDomestici);
  // Asked before Open, as the request concerns the result that Open produces.
  FQ->SetRequestLive(true);
  FQ->Open();
  // The bands' upper bound of hours is 999 where a band has none.
  LeggiCampiConLettore(*FQ, {{"ANNO", CampoAnno()},
                             {"ORE_SETTIMANALI_DA", CampoQuantita("Ore sett. da", 0, 999)},
                             {"ORE_SETTIMANALI_A", CampoQuantita("Ore sett. a", 0, 999)},
                             {"RETRIBUZIONE_CONVENZIONALE", CampoImporto("Retrib. conv.")},
                             {"RETRIBUZIONE_DA", CampoImporto("Retribuzione da")},
                             {"RETRIBUZIONE_A", CampoImporto("Retribuzione a")},
                             {"CONTRIBUTO_ORARIO", CampoImporto("Contributo orario")},
                             {"QUOTA_LAVORATORE", CampoImporto("Quota lavoratore")}});
  LeggiTestiConLettore(*FQ, {{"TIPO_FASCIA", "Fascia"}});
}

void TContributiDomesticiLogica::Salva() {
  // Must come before the flag is cleared: an exception from the post skips the next line, and the
  // grid stays editable for the correction.
  PostaModificaInSospeso(*FQ);
  FModificabile = false;
}

void TContributiDomesticiLogica::Annulla() {
  // Cancelling posts nothing, so a half-filled row can be dropped without meeting ControllaFascia.
  AnnullaModificaInSospeso(*FQ);
  FModificabile = false;
}

// Stops at the first rule broken, so the user sees one message at a time. Each presence check
// precedes the comparison that reads the same column. RETRIBUZIONE_CONVENZIONALE is not checked
// here and may stay empty.
void TContributiDomesticiLogica::ControllaFascia(TDataSet& dati) {
  RichiediValore(dati, "ANNO", "Anno: indicare l'anno della fascia.");
  RichiediValore(dati, "TIPO_FASCIA", "Fascia: indicare il codice della fascia.");
  // The normalised code is the one counted and shown in the duplicate message below.
  const std::string fascia = NormalizzaCodice(dati, "TIPO_FASCIA");
  RichiediValore(dati, "ORE_SETTIMANALI_DA", "Ore sett. da: indicare le ore settimanali minime.");
  RichiediValore(dati, "ORE_SETTIMANALI_A", "Ore sett. a: indicare le ore settimanali massime.");
  RichiediIntervallo(dati, "ORE_SETTIMANALI_DA", "ORE_SETTIMANALI_A",
                     "Ore sett. a: non può essere minore di Ore sett. da.");
  RichiediValore(dati, "RETRIBUZIONE_DA", "Retribuzione da: indicare la paga oraria minima.");
  RichiediValore(dati, "RETRIBUZIONE_A", "Retribuzione a: indicare la paga oraria massima.");
  RichiediIntervallo(dati, "RETRIBUZIONE_DA", "RETRIBUZIONE_A",
                     "Retribuzione a: non può essere minore di Retribuzione da.");
  RichiediPositivo(dati, "CONTRIBUTO_ORARIO",
                   "Contributo orario: indicare un importo maggiore di zero.");
  RichiediValore(dati, "QUOTA_LAVORATORE", "Quota lavoratore: indicare la quota oraria.");
  // Here the share takes the place of the lower bound and the contribution that of the upper: a
  // share of 1,80 on a contribution of 1,70 is refused, one of 1,70 passes.
  RichiediIntervallo(dati, "QUOTA_LAVORATORE", "CONTRIBUTO_ORARIO",
                     "Quota lavoratore: non può superare il contributo orario.");
  RichiediValore(dati, "TEMPO_DETERMINATO", "T. determinato: indicare Sì o No.");
  RichiediValore(dati, "CUAF", "CUAF: indicare Sì o No.");
  // Of two bands with one code, year and flags the payslip would take either.
  const int anno = dati.FieldByName("ANNO")->AsInteger();
  const bool tempoDeterminato = dati.FieldByName("TEMPO_DETERMINATO")->AsBoolean();
  const bool cuaf = dati.FieldByName("CUAF")->AsBoolean();
  // The row's own ID goes along because a stored band being edited would otherwise be counted as
  // its own duplicate.
  if (ContaFasceUguali(anno, fascia, tempoDeterminato, cuaf, dati.FieldByName("ID")->AsInteger()) > 0)
    throw Exception("Fascia: esiste già la fascia " + fascia + " del " + std::to_string(anno) +
                    (tempoDeterminato ? " a tempo determinato" : " a tempo indeterminato") +
                    (cuaf ? " con CUAF." : " senza CUAF."));
}

}  // namespace orv
