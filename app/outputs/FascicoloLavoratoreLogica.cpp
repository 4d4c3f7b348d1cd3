/*
 * Holds what a worker dossier shows for one employment relationship and produces its two yearly
 * reports. Loading the relationships comes first, because the index a caller passes later selects
 * both the relationship's id and the folder names stored at the same position. Refreshing turns
 * that index into an id, lists the filed documents, then reads the summary, the history and the
 * two tables for the year into members. The report builders return null when something needed is
 * absent, and preview and archive then stop quietly. Archiving writes a PDF under the program
 * folder and refreshes, so the new file can join the list.
 */
#include "app/outputs/FascicoloLavoratoreLogica.h"

#include <utility>

#include "app/core/ColonneRiga.h"
#include "app/core/ConvenzioniStampa.h"
#include "app/core/LetturaNumeri.h"
#include "app/core/SqlCedolini.h"
#include "app/core/SqlContributi.h"
#include "app/core/SqlLiquidazione.h"
#include "app/core/SqlRapporti.h"
#include "app/core/TestoEuro.h"
#include "app/outputs/DatiMancanti.h"
#include "app/outputs/Scrivania.h"
#include "engine/components/OrvQuery.h"
#include "platform/data/Field.h"
#include "platform/os/Currency.h"
#include "platform/os/FileSystem.h"
#include "platform/os/Format.h"
#include "platform/os/FormatFloat.h"
#include "platform/os/NumberText.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/Trim.h"
#include "platform/report/Report.h"
#include "platform/ui/DialogService.h"

namespace orv {
namespace {

// Column order: the cells below are set by number, so a title moved here needs its SetCella call
// moved too.
const char* const kTitoliDocumenti[] = {"Data", "Tipo", "Documento", "Stato"};
const char* const kTitoliProgressivi[] = {"Mese",       "Ferie mat.", "Ferie god.", "Ferie res.",
                                          "Perm. mat.", "Perm. god.", "Perm. res.", "13a prog.",
                                          "TFR prog.",  "Contr. lav.", "Contr. dat."};
// The order is relied on in two other places: the row built in LeggiContributi, and the INPS
// report, which takes columns 1 to 6 by position for its variables.
const char* const kTitoliContributi[] = {"Trimestre", "Dovuto",   "Pagato",  "Data pagamento",
                                         "Stato",     "Avviso",   "Ricevuta"};

// The column count comes from the title array itself, so titles and width cannot disagree. `righe`
// counts the title row, which is row 0; data starts at row 1.
template <size_t N>
TTabellaTesti Tabella(const char* const (&titoli)[N], int righe) {
  TTabellaTesti tabella(static_cast<int>(N), righe);
  for (size_t col = 0; col < N; ++col) tabella.SetCella(static_cast<int>(col), 0, titoli[col]);
  return tabella;
}

// Makes room for data row `riga`.
void Riga(TTabellaTesti& tabella, int riga) {
  // Rows are added one at a time and none is removed here, so a caller that reuses a table must
  // shrink it first.
  if (riga >= tabella.Righe()) tabella.SetRighe(riga + 1);
}

// A date column as dd/mm/yyyy; "" when NULL.
std::string Data(const TOrvQuery& query, const char* campo) {
  const TField* f = query.FieldByName(campo);
  return f->IsNull() ? std::string() : FormatDateTime("dd/mm/yyyy", f->AsDateTime());
}

Currency Importo(const TOrvQuery& query, const char* campo) {
  return query.FieldByName(campo)->AsCurrency();
}

// Days and hours are read as floating point, while money goes through Currency in Importo.
double Numero(const TOrvQuery& query, const char* campo) {
  return query.FieldByName(campo)->AsFloat();
}

std::string Euro(Currency importo) { return FormatFloat("#,##0.00", importo); }
std::string Giorni(double valore) { return FormatFloat("0.00", valore); }

std::string Oggi() { return FormatDateTime("dd/mm/yyyy", DateOf(Now())); }

// Only a wholly empty text becomes a dash; one made of blanks is returned as it is.
std::string NonVuoto(std::string testo) { return testo.empty() ? "-" : testo; }

void ImpostaVariabili(TfrxReport& report,
                      std::initializer_list<std::pair<std::string, std::string>> variabili) {
  for (const auto& [nome, valore] : variabili) ImpostaVariabileReport(report, nome, valore);
}

// The year's running sums of a relationship's payslip months.
struct TSomme {
  double FerieMaturate = 0, FerieGodute = 0, PermessiMaturati = 0, PermessiGoduti = 0;
  Currency Tredicesima, TFR, ContributiLavoratore, ContributiDatore;

  // Adds one payslip month. Both monthly queries, the one for the dossier table and the one for
  // the yearly sheet, pass through here, so each must select these eight columns under these
  // names.
  void Aggiungi(const TOrvQuery& mese) {
    FerieMaturate += Numero(mese, "FM");
    FerieGodute += Numero(mese, "FG");
    PermessiMaturati += Numero(mese, "PM");
    PermessiGoduti += Numero(mese, "PG");
    Tredicesima += Importo(mese, "R13");
    TFR += Importo(mese, "RTFR");
    ContributiLavoratore += Importo(mese, "CLAV");
    ContributiDatore += Importo(mese, "CDAT");
  }
  // Nothing is carried in from earlier years, and the result may be negative: 2 days accrued and 3
  // taken give -1.
  double FerieResidue() const { return FerieMaturate - FerieGodute; }
  double PermessiResidui() const { return PermessiMaturati - PermessiGoduti; }
};

}  // namespace

// The first two tables start with the titles and one blank row and grow with the data. The
// contributions table has a fixed size of 5 rows: the titles and four quarters.
TFascicoloLavoratoreLogica::TFascicoloLavoratoreLogica()
    : FDocumenti(Tabella(kTitoliDocumenti, 2)),
      FProgressivi(Tabella(kTitoliProgressivi, 2)),
      FContributi(Tabella(kTitoliContributi, 5)) {}

// Text that cannot be read as a year gives 0, which the rest of the class takes as "no year": the
// two yearly tables stay blank and the reports are refused with a message.
int TFascicoloLavoratoreLogica::Anno(const std::string& testo) {
  return static_cast<int>(LeggiNumero(testo, CampoAnno()).value_or(0));
}

// Fills FCartelle from inside the callback that names each row, so that the folder names at a
// position belong to the relationship at that position in FRapporti. Anything that reorders or
// filters one of the two must do the same to the other.
void TFascicoloLavoratoreLogica::CaricaRapporti() {
  FCartelle.clear();
  const auto query = CreaQuery(IstruzioneScelta(TSceltaRapporti::PerLavoratore));
  try {
    FRapporti.Carica(*query, [this](TOrvQuery& riga) {
      FCartelle.push_back(CartelleFascicolo(ColonnaTesto(riga, "LC"), ColonnaTesto(riga, "LN"),
                                            ColonnaTesto(riga, "DC"), ColonnaTesto(riga, "DN")));
      return NomeRapporto(riga);
    });
  } catch (...) {
    // A load that breaks off midway would leave folder names for only some of the rows, so they
    // are dropped before the error goes on to the caller.
    FCartelle.clear();
    throw;
  }
  if (FRapporti.Vuoto()) FInfo = "Nessun rapporto di lavoro presente.";
}

// Reloads the whole dossier for the chosen relationship. The document paths are cleared before
// anything else because ElencaDocumenti appends to them and derives its row numbers from their
// count.
void TFascicoloLavoratoreLogica::Aggiorna(int indice, const std::string& anno) {
  FPercorsi.clear();
  // Shrinking to the titles and growing again drops the rows of the previous list and leaves one
  // row under the titles, even when no document is found.
  FDocumenti.SetRighe(1);
  FDocumenti.SetRighe(2);
  const int id = IDRapporto(indice);
  if (id == 0) return;
  ElencaDocumenti(indice);
  MostraRiepilogo(id);
  CaricaStorico(id);
  LeggiProgressivi(id, Anno(anno));
  LeggiContributi(id, Anno(anno));
  // Has to follow ElencaDocumenti, since the count is the number of paths it stored.
  FInfo = Format("%d documenti trovati - doppio clic per aprire",
                 {static_cast<int>(FPercorsi.size())});
}

// Keeps the table and FPercorsi in step: the document in row n has its path at n - 1, which is how
// ApriDocumento and ApriCartella find it again. Sorting the table alone would open the wrong
// files.
void TFascicoloLavoratoreLogica::ElencaDocumenti(int indice) {
  const auto documenti =
      DocumentiFascicoloRapporto(ProgramFolder(), IDRapporto(indice),
                                 FCartelle.at(static_cast<size_t>(indice)));
  for (const TDocumentoFascicolo& documento : documenti) {
    FPercorsi.push_back(documento.Percorso);
    // Taken after the push, so the first document gives 1 and lands just below the titles.
    const int riga = static_cast<int>(FPercorsi.size());
    Riga(FDocumenti, riga);
    // In this format "nn" stands for minutes, as "mm" is the month.
    FDocumenti.SetCella(0, riga, FormatDateTime("dd/mm/yyyy hh:nn", documento.Data));
    FDocumenti.SetCella(1, riga, documento.Tipo);
    // Keeps what follows the last slash: "2026/Verdi_Ada/Lettera.pdf" shows as "Lettera.pdf". The
    // full path stays in FPercorsi.
    FDocumenti.SetCella(2, riga, documento.Percorso.substr(documento.Percorso.rfind('/') + 1));
    FDocumenti.SetCella(3, riga, "Disponibile");
  }
}

// Builds the summary from three separate queries, any of which may find nothing. The reset at the
// start keeps the previous relationship's values from showing through where a query has no row.
void TFascicoloLavoratoreLogica::MostraRiepilogo(int id) {
  FRiepilogo = {};
  const auto rapporto = ApriPerDocumento(TDatiRapporto::Riepilogo, id);
  if (!rapporto->Eof()) {
    std::string stato = Trim(ColonnaTesto(*rapporto, "STATO_RAPPORTO"));
    // A stored state wins. When it is blank the state follows from the termination date: no date
    // gives ATTIVO, any date, even one still to come, gives CESSATO.
    if (stato.empty())
      stato = rapporto->FieldByName("DATA_CESSAZIONE")->IsNull() ? "ATTIVO" : "CESSATO";
    FRiepilogo.Stato = stato;
    FRiepilogo.Assunzione = NonVuoto(Data(*rapporto, "DATA_ASSUNZIONE"));
    FRiepilogo.Cessazione = NonVuoto(Data(*rapporto, "DATA_CESSAZIONE"));
    FRiepilogo.Livello = NonVuoto(ColonnaTesto(*rapporto, "LIVELLO"));
    FRiepilogo.Mansione = NonVuoto(ColonnaTesto(*rapporto, "MANSIONE"));
  }
  const auto cedolino = ApriUltimoNetto(id);
  // Month 3 of 2026 reads "03/2026  -  netto" and the amount; without a payslip the field keeps
  // its reset value.
  if (!cedolino->Eof())
    FRiepilogo.UltimoCedolino =
        Format("%.2d/%d  -  netto %s",
               {cedolino->FieldByName("MESE")->AsInteger(), cedolino->FieldByName("ANNO")->AsInteger(),
                TestoEuro(Importo(*cedolino, "NETTO"))});
  const auto liquidazione = ApriTFRLiquidato(id);
  FRiepilogo.TFR = liquidazione->Eof()
                       ? "non liquidato"
                       : TestoEuro(Importo(*liquidazione, "TFR_DA_LIQUIDARE"));
}

// Writes one line for each change, in the order the query returns them. The level part appears
// only when the level differs, for instance "[B -> BS]", and the job only when the new one is not
// blank and differs from the old, so a change of another kind shows just its date and type.
void TFascicoloLavoratoreLogica::CaricaStorico(int id) {
  FStorico.clear();
  const auto storico = ApriPerDocumento(TDatiRapporto::Variazioni, id);
  for (; !storico->Eof(); storico->Next()) {
    std::string riga =
        Data(*storico, "DATA_DECORRENZA") + " - " + ColonnaTesto(*storico, "TIPO_VARIAZIONE");
    const std::string livelloPrima = ColonnaTesto(*storico, "LIVELLO_PRE");
    const std::string livelloDopo = ColonnaTesto(*storico, "LIVELLO_NEW");
    if (livelloPrima != livelloDopo) riga += "  [" + livelloPrima + " -> " + livelloDopo + "]";
    const std::string mansione = ColonnaTesto(*storico, "MANSIONE_NEW");
    if (!Trim(mansione).empty() && mansione != ColonnaTesto(*storico, "MANSIONE_PRE"))
      riga += "  " + mansione;
    FStorico.push_back(std::move(riga));
  }
}

// Rereads just the two yearly tables, for a change of year that leaves the document list and the
// summary as they are.
void TFascicoloLavoratoreLogica::CaricaProgressivi(int indice, const std::string& anno) {
  const int id = IDRapporto(indice);
  LeggiProgressivi(id, Anno(anno));
  LeggiContributi(id, Anno(anno));
}

// Fills one row per payslip month. Accrued and taken show the month's own figures, while the
// residues, the 13th month, the TFR and the contributions are running totals up to that month.
// With 2 days accrued in each of two months and 1 taken in the second, the residue column reads
// 2.00 and then 3.00.
void TFascicoloLavoratoreLogica::LeggiProgressivi(int id, int anno) {
  // Row 1 is blanked by hand because cutting the table to two rows keeps it; otherwise a year
  // without payslips would still show the old first month.
  FProgressivi.SvuotaRiga(1);
  FProgressivi.SetRighe(2);
  FTotaliProgressivi.clear();
  if (id == 0 || anno == 0) return;
  const auto mesi = ApriMesiAnno(TMesiAnno::Fascicolo, id, anno);
  TSomme somme;
  for (int riga = 1; !mesi->Eof(); mesi->Next(), ++riga) {
    // The month is added before its row is built, so the residues and running totals in the row
    // include it.
    somme.Aggiungi(*mesi);
    Riga(FProgressivi, riga);
    const std::string celle[] = {
        std::to_string(mesi->FieldByName("MESE")->AsInteger()),
        Giorni(Numero(*mesi, "FM")),
        Giorni(Numero(*mesi, "FG")),
        Giorni(somme.FerieResidue()),
        Giorni(Numero(*mesi, "PM")),
        Giorni(Numero(*mesi, "PG")),
        Giorni(somme.PermessiResidui()),
        Euro(somme.Tredicesima),
        Euro(somme.TFR),
        Euro(somme.ContributiLavoratore),
        Euro(somme.ContributiDatore)};
    // The loop runs to the table's width, so `celle` must hold one entry per title, in the same
    // order.
    for (int col = 0; col < FProgressivi.Colonne(); ++col) FProgressivi.SetCella(col, riga, celle[col]);
  }
  FTotaliProgressivi = "Anno " + std::to_string(anno) + "  |  Ferie residue " +
                       Giorni(somme.FerieResidue()) + " gg  |  Permessi residui " +
                       Giorni(somme.PermessiResidui()) + " ore  |  13a " +
                       TestoEuro(somme.Tredicesima) + "  |  TFR " + TestoEuro(somme.TFR) +
                       "  |  Contributi lav. " + TestoEuro(somme.ContributiLavoratore) +
                       "  |  datore " + TestoEuro(somme.ContributiDatore);
}

// Asks for the quarters one by one, so all four rows are filled even when nothing was worked out
// for them. It also leaves the year's due and paid totals in FDovutoAnno and FVersatoAnno, which
// PreparaRiepilogoINPS reads afterwards.
void TFascicoloLavoratoreLogica::LeggiContributi(int id, int anno) {
  for (int riga = 1; riga <= 4; ++riga) FContributi.SvuotaRiga(riga);
  FTotaliContributi.clear();
  FDovutoAnno = FVersatoAnno = Currency();
  if (id == 0 || anno == 0) return;
  for (int trimestre = 1; trimestre <= 4; ++trimestre) {
    Currency dovuto, versato;
    // These values stand for a quarter with no row; the block below replaces them where there is
    // data.
    std::string data = "-", stato = "DA ELABORARE", avviso = "-", ricevuta = "-";
    const auto riga = ApriRiepilogoTrimestre({id, anno, trimestre});
    if (!riga->Eof()) {
      dovuto = Importo(*riga, "TOTALE");
      versato = Importo(*riga, "IMPORTO_VERSATO");
      // The state comes from the PAGATO flag, not from comparing the amount paid with the amount
      // due.
      stato = riga->FieldByName("PAGATO")->AsBoolean() ? "PAGATO" : "DA PAGARE";
      if (!riga->FieldByName("DATA_PAGAMENTO")->IsNull()) data = Data(*riga, "DATA_PAGAMENTO");
      if (!Trim(ColonnaTesto(*riga, "FILE_AVVISO_PAGOPA")).empty()) avviso = "SI";
      if (!Trim(ColonnaTesto(*riga, "FILE_RICEVUTA_PAGOPA")).empty()) ricevuta = "SI";
    }
    const std::string celle[] = {std::to_string(trimestre) + "° trimestre", Euro(dovuto),
                                 Euro(versato), data, stato, avviso, ricevuta};
    for (int col = 0; col < FContributi.Colonne(); ++col) FContributi.SetCella(col, trimestre, celle[col]);
    FDovutoAnno += dovuto;
    FVersatoAnno += versato;
  }
  FTotaliContributi = "Anno " + std::to_string(anno) + "  |  Dovuto " + TestoEuro(FDovutoAnno) +
                      "  |  Versato " + TestoEuro(FVersatoAnno) + "  |  Residuo " +
                      TestoEuro(FDovutoAnno - FVersatoAnno);
}

// Returns the filled yearly sheet, or null when no relationship or year is given, the model is not
// available or the relationship has no row. Nothing is prepared or exported here; the preview and
// archive methods do that.
std::unique_ptr<TfrxReport> TFascicoloLavoratoreLogica::PreparaSchedaAnnuale(int indice, int anno) {
  const int id = IDRapporto(indice);
  if (id == 0) {
    DialogService().ShowMessage("Selezionare un rapporto di lavoro.");
    return nullptr;
  }
  if (anno == 0) {
    DialogService().ShowMessage("Indicare un anno valido.");
    return nullptr;
  }
  const std::string modello =
      ModelloDisponibile("SchedaAnnualeLavoratore.fr3", kModelloFastReportNonTrovato);
  if (modello.empty()) return nullptr;
  auto report = CaricaModello(modello);
  const auto parti = ApriPerDocumento(TDatiRapporto::SchedaAnnuale, id);
  if (parti->Eof()) return nullptr;
  const std::string cessazione = Data(*parti, "DATA_CESSAZIONE");
  ImpostaVariabili(*report, {{"ANNO", std::to_string(anno)},
                             {"DATORE", ColonnaPersona(*parti, "DC", "DN")},
                             {"LAVORATORE", ColonnaPersona(*parti, "LC", "LN")},
                             {"CF_DATORE", ColonnaTesto(*parti, "DCF")},
                             {"CF_LAVORATORE", ColonnaTesto(*parti, "LCF")},
                             {"TESTO_CF_DATORE", TestoCodiceFiscale(ColonnaTesto(*parti, "DCF"))},
                             {"TESTO_CF_LAVORATORE", TestoCodiceFiscale(ColonnaTesto(*parti, "LCF"))},
                             {"IND_DATORE", ColonnaIndirizzo(*parti, "DI", "DCAP", "DCOM", "DPROV")},
                             {"IND_LAVORATORE", ColonnaIndirizzo(*parti, "LI", "LCAP", "LCOM", "LPROV")},
                             {"ASSUNZIONE", Data(*parti, "DATA_ASSUNZIONE")},
                             {"CESSAZIONE", cessazione.empty() ? "-" : cessazione},
                             {"LIVELLO", ColonnaTesto(*parti, "LIVELLO")},
                             {"MANSIONE", ColonnaTesto(*parti, "MANSIONE")},
                             {"STATO", ColonnaTesto(*parti, "STATO_RAPPORTO")}});
  // Every monthly cell is blanked first, M1_LORDO to M12_CDAT, so that a month without a payslip
  // prints empty instead of leaving its variable unset.
  for (int mese = 1; mese <= 12; ++mese)
    for (const char* voce : {"LORDO", "NETTO", "CLAV", "CDAT"})
      ImpostaVariabileReport(*report, Format("M%d_%s", {mese, voce}), "");

  TSomme somme;
  Currency lordo, netto;
  // One pass fills the monthly cells and gathers the totals printed below, so this query must
  // supply the gross and net columns besides those TSomme adds up.
  for (const auto mesi = ApriMesiAnno(TMesiAnno::Scheda, id, anno); !mesi->Eof(); mesi->Next()) {
    const int mese = mesi->FieldByName("MESE")->AsInteger();
    for (const char* voce : {"LORDO", "NETTO", "CLAV", "CDAT"})
      ImpostaVariabileReport(*report, Format("M%d_%s", {mese, voce}), Euro(Importo(*mesi, voce)));
    somme.Aggiungi(*mesi);
    lordo += Importo(*mesi, "LORDO");
    netto += Importo(*mesi, "NETTO");
  }
  ImpostaVariabili(*report, {{"TOT_LORDO", Euro(lordo)},
                             {"TOT_NETTO", Euro(netto)},
                             {"TREDICESIMA", Euro(somme.Tredicesima)},
                             {"TFR", Euro(somme.TFR)},
                             {"CONTR_LAV", Euro(somme.ContributiLavoratore)},
                             {"CONTR_DAT", Euro(somme.ContributiDatore)},
                             {"FERIE_MAT", Giorni(somme.FerieMaturate)},
                             {"FERIE_GOD", Giorni(somme.FerieGodute)},
                             {"FERIE_RES", Giorni(somme.FerieResidue())},
                             {"PERM_MAT", Giorni(somme.PermessiMaturati)},
                             {"PERM_GOD", Giorni(somme.PermessiGoduti)},
                             {"PERM_RES", Giorni(somme.PermessiResidui())},
                             {"DATA_STAMPA", Oggi()}});
  return report;
}

// Takes its figures from the contributions table instead of querying them again, so the print
// shows what the table shows. As a side effect the table on display is reloaded for `anno`.
std::unique_ptr<TfrxReport> TFascicoloLavoratoreLogica::PreparaRiepilogoINPS(int indice, int anno) {
  const int id = IDRapporto(indice);
  if (id == 0) return nullptr;
  if (anno == 0) {
    DialogService().ShowMessage("Indicare un anno valido.");
    return nullptr;
  }
  // Must come before the cells and totals are copied into the report, as they may still belong to
  // another year or relationship.
  LeggiContributi(id, anno);
  std::string datore, cfDatore, lavoratore, cfLavoratore;
  if (const auto parti = ApriPerDocumento(TDatiRapporto::CodiciFiscali, id); !parti->Eof()) {
    datore = ColonnaPersona(*parti, "DC", "DN");
    cfDatore = ColonnaTesto(*parti, "DCF");
    lavoratore = ColonnaPersona(*parti, "LC", "LN");
    cfLavoratore = ColonnaTesto(*parti, "LCF");
  }
  const std::string modello = ModelloDisponibile("RiepilogoAnnualeINPS.fr3", kModelloDiStampaNonTrovato);
  if (modello.empty()) return nullptr;
  // Comes after the model check, so the notice about missing data is not raised for a report that
  // cannot be made.
  AvvisaDatiMancanti(id, TDatiRichiesti::CodiciFiscaliECodiceINPS);
  auto report = CaricaModello(modello);
  ImpostaVariabili(*report, {{"ANNO", std::to_string(anno)},
                             {"DATORE", datore},
                             {"CF_DATORE", cfDatore},
                             {"LAVORATORE", lavoratore},
                             {"CF_LAVORATORE", cfLavoratore},
                             {"TESTO_CF_DATORE", TestoCodiceFiscale(cfDatore)},
                             {"TESTO_CF_LAVORATORE", TestoCodiceFiscale(cfLavoratore)},
                             {"DATA_STAMPA", Oggi()}});
  // Column 0 of the table holds the quarter's name and has no variable, hence the shift by one:
  // T2_STATO is column 4 of row 2.
  const char* const colonne[] = {"DOVUTO", "PAGATO", "DATA", "STATO", "AVVISO", "RICEVUTA"};
  for (int trimestre = 1; trimestre <= 4; ++trimestre)
    for (int col = 1; col <= 6; ++col)
      ImpostaVariabileReport(*report, Format("T%d_%s", {trimestre, colonne[col - 1]}),
                             FContributi.Cella(col, trimestre));
  // The year's totals are the quarters' as shown, each quarter by its newest row: a quarter
  // worked out again is not counted twice.
  ImpostaVariabili(*report, {{"TOT_DOVUTO", Euro(FDovutoAnno)},
                             {"TOT_PAGATO", Euro(FVersatoAnno)},
                             {"RESIDUO", Euro(FDovutoAnno - FVersatoAnno)}});
  return report;
}

void TFascicoloLavoratoreLogica::AnteprimaScheda(int indice, const std::string& anno) {
  if (const auto report = PreparaSchedaAnnuale(indice, Anno(anno)); report && report->PrepareReport(true))
    report->ShowPreparedReport();
}

void TFascicoloLavoratoreLogica::AnteprimaINPS(int indice, const std::string& anno) {
  if (const auto report = PreparaRiepilogoINPS(indice, Anno(anno)); report && report->PrepareReport(true))
    report->ShowPreparedReport();
}

// Files the sheet under the first of the worker's folder names, the dossier's own, which is among
// the names the document search looks under. For Verdi Ada in 2026 the path ends in
// "SchedeAnnuali/2026/Verdi_Ada/Scheda_Annuale_2026_Verdi_Ada.pdf".
void TFascicoloLavoratoreLogica::ArchiviaScheda(int indice, const std::string& anno) {
  const int annoScheda = Anno(anno);
  const auto report = PreparaSchedaAnnuale(indice, annoScheda);
  // A report exists only for a nonzero relationship id, so this check also comes before the index
  // is used on FCartelle.
  if (!report) return;
  const std::string& lavoratore = FCartelle.at(static_cast<size_t>(indice)).Lavoratore.front();
  const std::string cartella =
      ProgramFolder() + "SchedeAnnuali/" + std::to_string(annoScheda) + "/" + lavoratore;
  FileSystem().ForceDirectories(cartella);
  const std::string percorso =
      cartella + "/" + Format("Scheda_Annuale_%d_%s.pdf", {annoScheda, lavoratore});
  if (!EsportaPDF(*report, percorso, IDRapporto(indice))) return;
  // Lists the documents again, so the sheet just written is looked for at once.
  Aggiorna(indice, anno);
  DialogService().ShowMessage("Scheda annuale archiviata in:\n" + percorso);
}

// Works as ArchiviaScheda does, but files under the INPS root, where the document's type is told
// by its file name: "Riepilogo_INPS_..." lists as "Contributi INPS".
void TFascicoloLavoratoreLogica::ArchiviaINPS(int indice, const std::string& anno) {
  const int annoRiepilogo = Anno(anno);
  const auto report = PreparaRiepilogoINPS(indice, annoRiepilogo);
  if (!report) return;
  const std::string& lavoratore = FCartelle.at(static_cast<size_t>(indice)).Lavoratore.front();
  const std::string cartella =
      ProgramFolder() + "ContributiINPS/" + std::to_string(annoRiepilogo) + "/" + lavoratore;
  FileSystem().ForceDirectories(cartella);
  const std::string percorso =
      cartella + "/" + Format("Riepilogo_INPS_%d_%s.pdf", {annoRiepilogo, lavoratore});
  if (!EsportaPDF(*report, percorso, IDRapporto(indice))) return;
  DialogService().ShowMessage("Riepilogo annuale INPS archiviato in:\n" + percorso);
  Aggiorna(indice, anno);
}

// `riga` is the table row, counted from 1 below the titles. The blank row of an empty list has no
// path behind it and gets the same message as no selection.
void TFascicoloLavoratoreLogica::ApriDocumento(int riga) const {
  if (riga < 1 || riga > static_cast<int>(FPercorsi.size())) {
    DialogService().ShowMessage("Selezionare un documento.");
    return;
  }
  const std::string& percorso = FPercorsi[static_cast<size_t>(riga - 1)];
  // The list dates from the last refresh, and the file may have been moved or deleted since.
  if (FileSystem().FileExists(percorso))
    ApriPDFSulDesktop(percorso);
  else
    DialogService().ShowMessage("File non trovato: " + percorso);
}

// Without a document on the row it falls back to the hiring archive. The folder is created when
// absent, so there is something to open even before anything has been filed.
void TFascicoloLavoratoreLogica::ApriCartella(int riga) const {
  const std::string cartella = riga >= 1 && riga <= static_cast<int>(FPercorsi.size())
                                   ? FolderOf(FPercorsi[static_cast<size_t>(riga - 1)])
                                   : ProgramFolder() + "DocumentiAssunzione";
  FileSystem().ForceDirectories(cartella);
  ApriCartellaSulDesktop(cartella);
}

}  // namespace orv
