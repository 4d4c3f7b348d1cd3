/*
 * Keeps a quarter's contributions in CONTRIBUTI_TRIMESTRALI by running fixed statements with named
 * parameters. The functions of a quarter pass their TTrimestre to DelTrimestre, which sets the
 * key, then add their own values and either execute the statement or open it and hand the query to
 * the caller. RegistraTrimestre is the one that inserts a row, so it has to run before the
 * payment, notice and receipt updates, which change nothing on a quarter without one. The row
 * readings sort by ID descending with no row limit: the newest is the first record and older ones
 * may follow.
 */
#include "app/core/SqlContributi.h"

#include "app/core/IstruzioniSql.h"
#include "platform/data/Field.h"

namespace orv {

namespace {

const TIstruzioneSql kCedolino{
    "Contributi.Cedolino",
    "SELECT ORE_CONTRIBUTIVE,CONTRIBUTI_LAVORATORE,CONTRIBUTI_DATORE,LORDO,STATO FROM CEDOLINI "
    "WHERE IDRAPPORTO=:ID AND ANNO=:A AND MESE=:M ORDER BY ID DESC"};
const TIstruzioneSql kStato{
    "Contributi.Stato",
    "SELECT PAGATO,DATA_PAGAMENTO FROM CONTRIBUTI_TRIMESTRALI WHERE IDRAPPORTO=:ID AND ANNO=:A AND "
    "TRIMESTRE=:T ORDER BY ID DESC"};
const TIstruzioneSql kUltimaRiga{
    "Contributi.UltimaRiga",
    "SELECT ID FROM CONTRIBUTI_TRIMESTRALI WHERE IDRAPPORTO=:ID AND ANNO=:A AND TRIMESTRE=:T ORDER "
    "BY ID DESC"};
// The row is found by ID alone, so a quarter with several rows has just one rewritten. The amount
// paid and the pagoPA columns are not in the list: working the figures out again leaves a filed
// notice or receipt as it was.
const TIstruzioneSql kAggiorna{
    "Contributi.Aggiorna",
    "UPDATE CONTRIBUTI_TRIMESTRALI SET ORE_CONTRIBUTIVE=:O,QUOTA_LAVORATORE=:QL,QUOTA_DATORE=:QD,"
    "TOTALE=:TOT,DATA_SCADENZA=:S,PAGATO=:P,DATA_PAGAMENTO=:DP WHERE ID=:X"};
const TIstruzioneSql kInserisci{
    "Contributi.Inserisci",
    "INSERT INTO CONTRIBUTI_TRIMESTRALI (IDRAPPORTO,ANNO,TRIMESTRE,ORE_CONTRIBUTIVE,QUOTA_LAVORATORE,"
    "QUOTA_DATORE,TOTALE,DATA_SCADENZA,PAGATO,DATA_PAGAMENTO) VALUES "
    "(:R,:A,:T,:O,:QL,:QD,:TOT,:S,:P,:DP)"};
// The last condition keeps an amount already recorded: with 250.00 stored nothing changes, with
// NULL or 0 the row takes :I. NULL needs its own test because NULL=0 is not true in SQL.
const TIstruzioneSql kVersatoDovuto{
    "Contributi.VersatoDovuto",
    "UPDATE CONTRIBUTI_TRIMESTRALI SET IMPORTO_VERSATO=:I WHERE IDRAPPORTO=:ID AND ANNO=:A AND "
    "TRIMESTRE=:T AND (IMPORTO_VERSATO IS NULL OR IMPORTO_VERSATO=0)"};
const TIstruzioneSql kVersatoAnnullato{
    "Contributi.VersatoAnnullato",
    "UPDATE CONTRIBUTI_TRIMESTRALI SET IMPORTO_VERSATO=NULL WHERE IDRAPPORTO=:ID AND ANNO=:A AND "
    "TRIMESTRE=:T AND (FILE_RICEVUTA_PAGOPA IS NULL OR FILE_RICEVUTA_PAGOPA='')"};
const TIstruzioneSql kSalvaAvviso{
    "Contributi.SalvaAvviso",
    "UPDATE CONTRIBUTI_TRIMESTRALI SET CODICE_AVVISO_PAGOPA=:C,FILE_AVVISO_PAGOPA=:F,"
    "IMPORTO_PAGOPA=:I WHERE IDRAPPORTO=:R AND ANNO=:A AND TRIMESTRE=:T"};
const TIstruzioneSql kAvviso{
    "Contributi.Avviso",
    "SELECT CODICE_AVVISO_PAGOPA,FILE_AVVISO_PAGOPA,IMPORTO_PAGOPA FROM CONTRIBUTI_TRIMESTRALI "
    "WHERE IDRAPPORTO=:R AND ANNO=:A AND TRIMESTRE=:T ORDER BY ID DESC"};
const TIstruzioneSql kSalvaRicevuta{
    "Contributi.SalvaRicevuta",
    "UPDATE CONTRIBUTI_TRIMESTRALI SET FILE_RICEVUTA_PAGOPA=:F,RIF_PAGAMENTO_PAGOPA=:R,"
    "IMPORTO_VERSATO=:I,MODALITA_PAGAMENTO=:M,PAGATO=True,DATA_PAGAMENTO=:DP WHERE IDRAPPORTO=:ID "
    "AND ANNO=:A AND TRIMESTRE=:T"};
const TIstruzioneSql kRicevuta{
    "Contributi.Ricevuta",
    "SELECT FILE_RICEVUTA_PAGOPA,RIF_PAGAMENTO_PAGOPA,IMPORTO_VERSATO,DATA_PAGAMENTO FROM "
    "CONTRIBUTI_TRIMESTRALI WHERE IDRAPPORTO=:R AND ANNO=:A AND TRIMESTRE=:T ORDER BY ID DESC"};
const TIstruzioneSql kFileAvviso{
    "Contributi.FileAvviso",
    "SELECT FILE_AVVISO_PAGOPA FROM CONTRIBUTI_TRIMESTRALI WHERE IDRAPPORTO=:R AND ANNO=:A AND "
    "TRIMESTRE=:T ORDER BY ID DESC"};
const TIstruzioneSql kFileRicevuta{
    "Contributi.FileRicevuta",
    "SELECT FILE_RICEVUTA_PAGOPA FROM CONTRIBUTI_TRIMESTRALI WHERE IDRAPPORTO=:R AND ANNO=:A AND "
    "TRIMESTRE=:T ORDER BY ID DESC"};
// Counts rows over all relationships and years. To SQL a NULL in PAGATO does not equal False, so
// without the second test such a row would drop out of the count.
const TIstruzioneSql kDaPagare{
    "Contributi.DaPagare",
    "SELECT COUNT(*) AS N FROM CONTRIBUTI_TRIMESTRALI WHERE (PAGATO=False OR PAGATO IS NULL)"};
const TIstruzioneSql kRiepilogo{
    "Contributi.Riepilogo",
    "SELECT TOTALE,PAGATO,DATA_PAGAMENTO,IMPORTO_VERSATO,FILE_AVVISO_PAGOPA,FILE_RICEVUTA_PAGOPA "
    "FROM CONTRIBUTI_TRIMESTRALI WHERE IDRAPPORTO=:ID AND ANNO=:A AND TRIMESTRE=:T ORDER BY ID "
    "DESC"};

// A query of `istruzione` with the quarter bound: the relationship under `rapporto`, "A" and "T".
std::unique_ptr<TOrvQuery> DelTrimestre(const TIstruzioneSql& istruzione, const char* rapporto,
                                        const TTrimestre& trimestre) {
  // The relationship's parameter name is an argument because the statements differ: kSalvaRicevuta
  // uses :R for the payment reference and so calls the relationship :ID. The query comes back
  // closed, ready for further parameters. kAggiorna has none of these three and is built without
  // this function.
  auto q = CreaQuery(istruzione);
  q->ParamByName(rapporto).SetAsInteger(trimestre.IDRapporto);
  q->ParamByName("A").SetAsInteger(trimestre.Anno);
  q->ParamByName("T").SetAsInteger(trimestre.Trimestre);
  return q;
}

}  // namespace

// The constants live as long as the program, so the pointers stay valid. A statement added above
// has to be added here too, or whoever walks the list will miss it.
const std::vector<const TIstruzioneSql*>& IstruzioniContributi() {
  static const std::vector<const TIstruzioneSql*> istruzioni{
      &kCedolino,       &kStato,       &kUltimaRiga, &kAggiorna,    &kInserisci,
      &kVersatoDovuto,  &kVersatoAnnullato, &kSalvaAvviso, &kAvviso, &kSalvaRicevuta,
      &kRicevuta,       &kFileAvviso,  &kFileRicevuta, &kDaPagare, &kRiepilogo};
  return istruzioni;
}

std::unique_ptr<TOrvQuery> ApriCedolinoContributi(int idRapporto, int anno, int mese) {
  auto q = CreaQuery(kCedolino);
  q->ParamByName("ID").SetAsInteger(idRapporto);
  q->ParamByName("A").SetAsInteger(anno);
  q->ParamByName("M").SetAsInteger(mese);
  return Aperta(std::move(q));
}

std::unique_ptr<TOrvQuery> ApriStatoTrimestre(const TTrimestre& trimestre) {
  return Aperta(DelTrimestre(kStato, "ID", trimestre));
}

// Reads the newest ID first and lets it choose the statement: with rows 4 and 9 for the quarter,
// row 9 is updated; with none, a row is inserted under the quarter's key.
void RegistraTrimestre(const TTrimestre& trimestre, const TFigureTrimestre& figure) {
  const auto ultima = Aperta(DelTrimestre(kUltimaRiga, "ID", trimestre));
  std::unique_ptr<TOrvQuery> scrivi;
  if (!ultima->Eof()) {
    scrivi = CreaQuery(kAggiorna);
    scrivi->ParamByName("X").SetAsInteger(ultima->FieldByName("ID")->AsInteger());
  } else {
    scrivi = DelTrimestre(kInserisci, "R", trimestre);
  }
  ultima->Close();
  // kAggiorna and kInserisci name their figures alike, which lets one set of lines fill whichever
  // was chosen; a parameter renamed in one must be renamed in the other.
  scrivi->ParamByName("O").SetAsFloat(figure.Ore);
  scrivi->ParamByName("QL").SetAsCurrency(figure.QuotaLavoratore);
  scrivi->ParamByName("QD").SetAsCurrency(figure.QuotaDatore);
  scrivi->ParamByName("TOT").SetAsCurrency(figure.Totale);
  scrivi->ParamByName("S").SetAsDate(figure.Scadenza);
  scrivi->ParamByName("P").SetAsBoolean(figure.Pagato);
  TParam& data = scrivi->ParamByName("DP");
  if (figure.DataPagamento != 0) {
    data.SetAsDate(figure.DataPagamento);
  } else {
    // No date is stored as NULL, which on an update also wipes a date saved before. The type is
    // set by hand because there is no value to set it.
    data.SetDataType(ftDate);
    data.Clear();
    data.SetBound(true);
  }
  scrivi->ExecSQL();
}

void ImpostaVersatoDovuto(const TTrimestre& trimestre, Currency totale) {
  const auto q = DelTrimestre(kVersatoDovuto, "ID", trimestre);
  q->ParamByName("I").SetAsCurrency(totale);
  q->ExecSQL();
}

void AnnullaVersato(const TTrimestre& trimestre) {
  DelTrimestre(kVersatoAnnullato, "ID", trimestre)->ExecSQL();
}

void SalvaAvvisoPagoPA(const TTrimestre& trimestre, const std::string& codice,
                       const std::string& file, Currency importo) {
  const auto q = DelTrimestre(kSalvaAvviso, "R", trimestre);
  q->ParamByName("C").SetAsString(codice);
  q->ParamByName("F").SetAsString(file);
  q->ParamByName("I").SetAsCurrency(importo);
  q->ExecSQL();
}

std::unique_ptr<TOrvQuery> ApriAvvisoPagoPA(const TTrimestre& trimestre) {
  return Aperta(DelTrimestre(kAvviso, "R", trimestre));
}

void SalvaRicevutaPagoPA(const TTrimestre& trimestre, const std::string& file,
                         const std::string& riferimento, Currency importo, TDateTime data) {
  const auto q = DelTrimestre(kSalvaRicevuta, "ID", trimestre);
  q->ParamByName("F").SetAsString(file);
  q->ParamByName("R").SetAsString(riferimento);
  q->ParamByName("I").SetAsCurrency(importo);
  q->ParamByName("M").SetAsString("pagoPA");
  q->ParamByName("DP").SetAsDate(data);
  q->ExecSQL();
}

std::unique_ptr<TOrvQuery> ApriRicevutaPagoPA(const TTrimestre& trimestre) {
  return Aperta(DelTrimestre(kRicevuta, "R", trimestre));
}

// The two statements return one column each under different names, so the caller must read the
// field that matches `file`.
std::unique_ptr<TOrvQuery> ApriFilePagoPA(const TTrimestre& trimestre, TFilePagoPA file) {
  return Aperta(DelTrimestre(file == TFilePagoPA::Avviso ? kFileAvviso : kFileRicevuta, "R", trimestre));
}

int TrimestriDaPagare() {
  return ContaN(CreaQuery(kDaPagare));
}

std::unique_ptr<TOrvQuery> ApriRiepilogoTrimestre(const TTrimestre& trimestre) {
  return Aperta(DelTrimestre(kRiepilogo, "ID", trimestre));
}

}  // namespace orv
