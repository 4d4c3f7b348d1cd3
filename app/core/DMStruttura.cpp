// The schema procedure of the data module: each step tests what it adds, so a database of any
// earlier shape, or one whose last start stopped halfway, is brought up to date from the first
// table or column it lacks. Statements run one by one outside any transaction; a failing one
// stops the procedure with the steps before it kept.
#include "app/core/DM.h"
#include "app/core/SemiDatabase.h"
#include "app/core/StrutturaDatabase.h"
#include <string>

#include "engine/components/OrvTable.h"
#include "platform/data/Field.h"
#include "platform/data/IndexDefs.h"
#include "platform/os/AsciiCase.h"
#include "platform/os/Currency.h"
#include "platform/os/DateTime.h"

namespace orv {

namespace {

// Whether the table holds an index of that name (case ignored, as the engine names indexes).
bool HaIndice(const std::string& database, const TIndiceDB& indice) {
  TOrvTable tabella(nullptr);
  tabella.SetDatabaseName(database);
  tabella.SetTableName(std::string(indice.Tabella));
  TIndexDefs& definizioni = tabella.IndexDefs();
  definizioni.Update();
  for (int i = 0; i < definizioni.Count(); ++i)
    if (SameAsciiText(definizioni.Items(i).Name(), indice.Nome)) return true;
  return false;
}

// Creates each index of the schema that its table lacks.
void CreaIndici(TDM& dm) {
  for (const TIndiceDB& indice : IndiciDatabase())
    if (!HaIndice(dm.OrvDatabase1.GetDatabaseName(), indice))
      dm.EseguiSQL(IstruzioneCreaIndice(indice));
}

}  // namespace

bool TDM::StrutturaIncompleta() {
  for (const TTabellaDB& tabella : TabelleDatabase()) {
    const std::string nome(tabella.Nome);
    if (!EsisteTabella(nome)) return true;
    for (const TColonnaDB& colonna : tabella.Colonne)
      if (colonna.Aggiunta() && !EsisteCampo(nome, std::string(colonna.Nome))) return true;
  }
  for (const TIndiceDB& indice : IndiciDatabase())
    if (!HaIndice(OrvDatabase1.GetDatabaseName(), indice)) return true;
  return false;
}

bool TDM::CreaTabella(std::string_view tabella) {
  const std::string nome(tabella);
  if (EsisteTabella(nome)) return false;
  EseguiSQL(IstruzioneCreaTabella(TabellaDatabase(tabella)));
  Avanza();
  return true;
}

void TDM::AggiungiColonne(std::string_view tabella) {
  const TTabellaDB& definizione = TabellaDatabase(tabella);
  const std::string nome(tabella);
  for (const TColonnaDB& colonna : definizione.Colonne) {
    if (colonna.Aggiunta() && !EsisteCampo(nome, std::string(colonna.Nome)))
      EseguiSQL(IstruzioneAggiungiColonna(definizione, colonna));
  }
}

void TDM::AggiornaStruttura() {
  CreaTabella("DATORI");
  AggiungiColonne("DATORI");
  CreaTabella("DOMESTICI");
  AggiungiColonne("DOMESTICI");
  CreaTabella("LIVELLI");
  CreaTabella("RAPPORTI_LAVORO");
  AggiungiColonne("RAPPORTI_LAVORO");
  // A relationship saved without its state gets it from its flag and termination date; an
  // inactive one without a termination date keeps an empty state.
  EseguiSQL(
      "UPDATE RAPPORTI_LAVORO SET STATO_RAPPORTO='ATTIVO' WHERE (STATO_RAPPORTO IS NULL OR "
      "STATO_RAPPORTO='') AND ATTIVO=True");
  EseguiSQL(
      "UPDATE RAPPORTI_LAVORO SET STATO_RAPPORTO='CESSATO' WHERE (STATO_RAPPORTO IS NULL OR "
      "STATO_RAPPORTO='') AND ATTIVO=False AND DATA_CESSAZIONE IS NOT NULL");
  CreaTabella("STORICO_RAPPORTO");
  CreaTabella("RETRIBUZIONI_CCNL");
  CreaTabella("ORARIO_SETTIMANALE");
  CreaTabella("PRESENZE");
  // The base rows of a reference table go in only with the table itself, so rows the user
  // deleted stay deleted; the rows checked by code come back whenever they are missing.
  if (CreaTabella("CAUSALI_PRESENZA"))
    for (const std::string& sql : IstruzioniCausaliBase()) EseguiSQL(sql);
  for (const TSemeConCodice& causale : IstruzioniCausaliAggiunte())
    if (!EsisteCausale(causale.Codice)) EseguiSQL(causale.Istruzione);
  AggiungiColonne("PRESENZE");
  if (CreaTabella("FESTIVITA"))
    for (const std::string& sql : IstruzioniFestivita()) EseguiSQL(sql);
  CreaTabella("PARAMETRI_CEDOLINO");
  for (const TSemeConCodice& parametro : IstruzioniParametri())
    if (!EsisteParametro(parametro.Codice)) EseguiSQL(parametro.Istruzione);
  CreaTabella("CONTRIBUTI_DOMESTICI");
  CreaTabella("CONTRIBUTI_TRIMESTRALI");
  AggiungiColonne("CONTRIBUTI_TRIMESTRALI");
  CreaTabella("SCADENZE");
  CreaTabella("CEDOLINI");
  AggiungiColonne("CEDOLINI");
  CreaTabella("PROGRESSIVI_DOMESTICI");
  CreaTabella("TFR_MOVIMENTI");
  CreaTabella("TFR_RIVALUTAZIONI");
  CreaTabella("LIQUIDAZIONI_RAPPORTO");
  AggiungiColonne("LIQUIDAZIONI_RAPPORTO");
  if (CreaTabella("TIPI_VOCE_PAGA"))
    for (const std::string& sql : IstruzioniTipiVocePaga()) EseguiSQL(sql);
  CreaTabella("VOCI_CEDOLINO");
  AggiungiColonne("VOCI_CEDOLINO");
  CreaTabella("DOCUMENTI_ARCHIVIATI");
  CreaIndici(*this);
  InserisciLivelli();
  Avanza();
  InserisciContributi2026();
  Avanza();
  InserisciMinimiCCNL2026();
  Avanza();
}

namespace {

// The integer of the query's first row in the named column.
int32_t ContaRighe(TOrvQuery& query, const std::string& colonna) {
  query.Open();
  const int32_t righe = query.FieldByName(colonna)->AsInteger();
  query.Close();
  return righe;
}

Currency Denaro(double amount) { return Currency::FromDouble(amount); }

}  // namespace

void TDM::InserisciLivelli() {
  const auto conta = CreaQuery("SELECT COUNT(*) AS NUM FROM LIVELLI");
  if (ContaRighe(*conta, "NUM") >= 1) return;
  const auto inserisci =
      CreaQuery("INSERT INTO LIVELLI (CODICE,DESCRIZIONE,ORDINE) VALUES (:C,:D,:O)");
  for (const TLivelloSeme& livello : LivelliSeme()) {
    inserisci->ParamByName("C").SetAsString(std::string(livello.Codice));
    inserisci->ParamByName("D").SetAsString(std::string(livello.Descrizione));
    inserisci->ParamByName("O").SetAsInteger(livello.Ordine);
    inserisci->ExecSQL();
  }
}

void TDM::InserisciContributi2026() {
  const auto conta = CreaQuery("SELECT COUNT(*) AS N FROM CONTRIBUTI_DOMESTICI WHERE ANNO=2026");
  if (ContaRighe(*conta, "N") >= 1) return;
  const auto inserisci = CreaQuery(
      "INSERT INTO CONTRIBUTI_DOMESTICI (ANNO,TIPO_FASCIA,ORE_SETTIMANALI_DA,ORE_SETTIMANALI_A,"
      "RETRIBUZIONE_DA,RETRIBUZIONE_A,RETRIBUZIONE_CONVENZIONALE,TEMPO_DETERMINATO,CUAF,"
      "CONTRIBUTO_ORARIO,QUOTA_LAVORATORE) VALUES (:A,:F,:OD,:OA,:RD,:RA,:RC,:TD,:CU,:T,:L)");
  for (const TFasciaSeme& fascia : FasceContributive2026()) {
    inserisci->ParamByName("A").SetAsInteger(2026);
    inserisci->ParamByName("F").SetAsString(std::string(fascia.TipoFascia));
    inserisci->ParamByName("OD").SetAsFloat(fascia.OreDa);
    inserisci->ParamByName("OA").SetAsFloat(fascia.OreA);
    inserisci->ParamByName("RD").SetAsCurrency(Denaro(fascia.RetribuzioneDa));
    inserisci->ParamByName("RA").SetAsCurrency(Denaro(fascia.RetribuzioneA));
    inserisci->ParamByName("RC").SetAsCurrency(Denaro(fascia.RetribuzioneConvenzionale));
    inserisci->ParamByName("TD").SetAsBoolean(fascia.TempoDeterminato);
    inserisci->ParamByName("CU").SetAsBoolean(fascia.Cuaf);
    inserisci->ParamByName("T").SetAsCurrency(Denaro(fascia.ContributoOrario));
    inserisci->ParamByName("L").SetAsCurrency(Denaro(fascia.QuotaLavoratore));
    inserisci->ExecSQL();
  }
}

void TDM::InserisciMinimiCCNL2026() {
  const TDateTime decorrenza = EncodeDate(2026, 1, 1);
  const auto conta = CreaQuery(
      "SELECT COUNT(*) AS N FROM RETRIBUZIONI_CCNL WHERE DECORRENZA=:D AND LIVELLO=:L AND "
      "TIPO=:T AND TIPO_RETRIBUZIONE=:TR");
  const auto inserisci = CreaQuery(
      "INSERT INTO RETRIBUZIONI_CCNL (DECORRENZA,LIVELLO,TIPO,TIPO_RETRIBUZIONE,MINIMO,"
      "INDENNITA,VITTO_PRANZO,VITTO_CENA,ALLOGGIO,NOTE,ATTIVA) VALUES (:D,:L,:T,:TR,:M,:I,"
      "2.33,2.33,2.00,'Minimi CCNL lavoro domestico 2026 - Tabella Ministero del Lavoro',True)");
  for (const TMinimoSeme& minimo : MinimiCCNL2026()) {
    for (TOrvQuery* query : {conta.get(), inserisci.get()}) {
      query->ParamByName("D").SetAsDate(decorrenza);
      query->ParamByName("L").SetAsString(std::string(minimo.Livello));
      query->ParamByName("T").SetAsString(std::string(minimo.Tipo));
      query->ParamByName("TR").SetAsString(std::string(minimo.TipoRetribuzione));
    }
    if (ContaRighe(*conta, "N") > 0) continue;
    inserisci->ParamByName("M").SetAsCurrency(Denaro(minimo.Minimo));
    inserisci->ParamByName("I").SetAsCurrency(Denaro(minimo.Indennita));
    inserisci->ExecSQL();
  }
}

}  // namespace orv
