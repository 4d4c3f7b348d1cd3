/*
 * Adds up the INPS contributions of one relationship over a quarter and turns them into grid rows,
 * a printed statement, a payment state and filed pagoPA documents. Elabora reads the three months'
 * payslips and leaves hours, shares, total, deadline and texts in the object's fields; Aggiorna
 * runs it when those fields belong to another quarter. Recording, printing and filing work from
 * these fields, so their entry points call Aggiorna first, while RegistraPagamento relies on its
 * caller for that. After a write the Mostra methods read the quarter's row again, so the texts
 * shown follow the database.
 */
#include "app/outputs/ContributiTrimestraliLogica.h"

#include "app/core/CalcoloCedolinoLogica.h"
#include "app/core/ColonneRiga.h"
#include "app/core/DocumentiArchiviati.h"
#include "app/core/LetturaTesti.h"
#include "app/core/SqlRapporti.h"
#include "app/core/StrutturaDatabase.h"
#include "app/core/TestoEuro.h"
#include "app/outputs/CopiaFascicolo.h"
#include "app/outputs/DatiMancanti.h"
#include "app/outputs/Scrivania.h"
#include "engine/components/OrvQuery.h"
#include "platform/data/Field.h"
#include "platform/os/AnsiString.h"
#include "platform/os/Exception.h"
#include "platform/os/FileSystem.h"
#include "platform/os/FormatFloat.h"
#include "platform/os/ProgramFolder.h"
#include "platform/report/Report.h"
#include "platform/ui/DialogService.h"

namespace orv {
namespace {

constexpr const char* kModello = "ContributiTrimestrali.fr3";
constexpr const char* kFiltroPDF = "Documento PDF (*.pdf)|*.pdf";

std::string Importo(Currency valore) { return FormatFloat("#,##0.00", valore); }
std::string OreTesto(double valore) { return FormatFloat("0.00", valore); }
std::string Data(TDateTime data) { return FormatDateTime("dd/mm/yyyy", data); }
// The day without its time, so that a recorded payment date carries no hours.
TDateTime Oggi() { return DateOf(Now()); }

// The worker's folder under `radice` for the year, created: a worker whose cleaned name is empty
// files directly in the year's folder. Empty without the relationship's worker.
std::string CartellaLavoratore(const std::string& radice, const TTrimestre& trimestre) {
  const auto riga = ApriLavoratoreDelRapporto(trimestre.IDRapporto);
  if (riga->Eof()) return "";
  const std::string nome = PulisciNomeContributi(ColonnaPersona(*riga, "LC", "LN"));
  // The root's name is joined straight to ProgramFolder(), which must therefore end with a
  // separator. For "ContributiINPS" and 2026 the path below the program is "ContributiINPS/2026/"
  // and the cleaned name.
  const std::string cartella = ProgramFolder() + radice + "/" + std::to_string(trimestre.Anno) +
                               (nome.empty() ? "" : "/" + nome);
  FileSystem().ForceDirectories(cartella);
  return cartella;
}

// "<documento>T<q>_<year>.pdf".
std::string NomeDocumento(const std::string& documento, const TTrimestre& trimestre) {
  // "Contributi_INPS_" for the second quarter of 2026 gives "Contributi_INPS_T2_2026.pdf". The
  // same quarter gives the same name each time, so a document filed again in the same folder goes
  // to the same path.
  return documento + "T" + std::to_string(trimestre.Trimestre) + "_" +
         std::to_string(trimestre.Anno) + ".pdf";
}

// How a filed pagoPA document shows: the reading of its columns, the column of its code (or
// reference) for the edit, the column of its path and of its amount, and its line without and
// with a filed copy.
struct TDocumentoPagoPA {
  std::unique_ptr<TOrvQuery> (*Apri)(const TTrimestre&);
  const char* Codice;
  const char* File;
  const char* Importo;
  const char* NonAcquisito;
  // Ends with a separator, because MostraDocumento puts the amount right after it.
  const char* Acquisito;
};
// The values follow the order of the struct's fields. Most are plain strings, so two of them
// exchanged would still compile and read the wrong column.
const TDocumentoPagoPA kDocumentoAvviso{ApriAvvisoPagoPA, "CODICE_AVVISO_PAGOPA", "FILE_AVVISO_PAGOPA",
                                        "IMPORTO_PAGOPA", "Avviso pagoPA: non acquisito",
                                        "Avviso pagoPA acquisito - "};
const TDocumentoPagoPA kDocumentoRicevuta{
    ApriRicevutaPagoPA, "RIF_PAGAMENTO_PAGOPA", "FILE_RICEVUTA_PAGOPA", "IMPORTO_VERSATO",
    "Ricevuta pagamento: non acquisita", "Ricevuta acquisita - "};

// The code and the line of the quarter's newest row for `documento`.
void MostraDocumento(const TTrimestre& trimestre, const TDocumentoPagoPA& documento,
                     std::string& codice, std::string& testo) {
  // Both results are set before the first return, so a quarter without a relationship or a row
  // does not keep the code and line of the one shown before.
  codice.clear();
  testo = documento.NonAcquisito;
  if (trimestre.IDRapporto == 0) return;
  const auto riga = documento.Apri(trimestre);
  if (riga->Eof()) return;
  codice = ColonnaTesto(*riga, documento.Codice);
  // The path column decides whether the document counts as filed; the code above is shown even
  // when there is no path.
  if (!ColonnaTesto(*riga, documento.File).empty())
    testo = documento.Acquisito + TestoEuro(riga->FieldByName(documento.Importo)->AsFloat());
}

}  // namespace

const std::array<std::string, 4>& TContributiTrimestraliLogica::NomiTrimestri() {
  // Built once and kept until the program ends, so the reference handed out stays valid. Quarter q
  // is at index q - 1.
  static const std::array<std::string, 4> nomi{"1 - Gennaio / Marzo", "2 - Aprile / Giugno",
                                               "3 - Luglio / Settembre", "4 - Ottobre / Dicembre"};
  return nomi;
}

TDateTime TContributiTrimestraliLogica::ScadenzaTrimestre(int anno, int trimestre) {
  switch (trimestre) {
    case 1: return EncodeDate(anno, 4, 10);
    case 2: return EncodeDate(anno, 7, 10);
    case 3: return EncodeDate(anno, 10, 10);
    // The fourth quarter falls due in the following year: for 2026 it is 10 January 2027. Any
    // number outside 1 to 3 is treated the same way.
    default: return EncodeDate(anno + 1, 1, 10);
  }
}

void TContributiTrimestraliLogica::CaricaRapporti() {
  CaricaElenco(FRapporti, TSceltaRapporti::Tutti);
}

bool TContributiTrimestraliLogica::Elabora(const TTrimestre& trimestre) {
  if (trimestre.IDRapporto == 0) {
    DialogService().ShowMessage(kSelezionareRapporto);
    return false;
  }
  // Forgotten before anything is read: if a query raises halfway, Aggiorna will not take the
  // partial totals for a finished quarter.
  FCalcolato.reset();
  FOre = 0;
  FQuotaLav = FQuotaDat = FTotale = Currency{};
  FRighe = {};
  // A quarter outside 1 to 4 is computed as the fourth, which keeps the month below within 1 to
  // 12.
  const int q = trimestre.Trimestre >= 1 && trimestre.Trimestre <= 4 ? trimestre.Trimestre : 4;
  for (int i = 0; i < 3; ++i) {
    // The first month of quarter q is 3q - 2: for q = 2 the loop reads 4, 5 and 6, for q = 4 it
    // reads 10, 11 and 12.
    const int mese = 3 * q - 2 + i;
    double ore = 0;
    Currency lavoratore, datore, lordo;
    // A month without a payslip keeps this text and zeros, and still gets its row, so the quarter
    // always shows three months.
    std::string cedolino = "Non elaborato";
    const auto riga = ApriCedolinoContributi(trimestre.IDRapporto, trimestre.Anno, mese);
    if (!riga->Eof()) {
      ore = riga->FieldByName("ORE_CONTRIBUTIVE")->AsFloat();
      // Each share to the cent as the month's payslip shows it: the rows, the totals and the
      // amount to pay then add up as printed.
      lavoratore = RoundToCents(ColonnaDenaro(*riga, "CONTRIBUTI_LAVORATORE"));
      datore = RoundToCents(ColonnaDenaro(*riga, "CONTRIBUTI_DATORE"));
      // The gross is shown for the month only: it is neither rounded to cents here nor added to a
      // total.
      lordo = ColonnaDenaro(*riga, "LORDO");
      cedolino = ColonnaTesto(*riga, "STATO");
    }
    FOre += ore;
    FQuotaLav += lavoratore;
    FQuotaDat += datore;
    FTotale += lavoratore + datore;
    // PreparaReport picks the first five of these columns by index (month, hours, worker's share,
    // employer's share, sum), so moving one here changes the printed statement.
    FRighe[static_cast<size_t>(i)] = {NomiMesi()[static_cast<size_t>(mese - 1)],
                                      OreTesto(ore),
                                      Importo(lavoratore),
                                      Importo(datore),
                                      Importo(lavoratore + datore),
                                      Importo(lordo),
                                      cedolino};
  }
  // The last of the four rows; its gross and payslip state stay empty.
  FRighe[3] = {"TOTALE", OreTesto(FOre), Importo(FQuotaLav), Importo(FQuotaDat), Importo(FTotale),
               "",       ""};
  FScadenza = ScadenzaTrimestre(trimestre.Anno, q);
  FTestoTotali = "Totale contributi trimestre: " + TestoEuro(FTotale) + "   (lavoratore " +
                 TestoEuro(FQuotaLav) + " - datore " + TestoEuro(FQuotaDat) + ")";
  FTestoScadenza = "Scadenza ordinaria: " + Data(FScadenza);
  MostraStatoPagamento(trimestre);
  MostraAvviso(trimestre);
  MostraRicevuta(trimestre);
  // Set last, when totals, deadline and all the texts belong to this quarter; from here on
  // Aggiorna can reuse them.
  FCalcolato = trimestre;
  return true;
}

bool TContributiTrimestraliLogica::Aggiorna(const TTrimestre& trimestre) {
  // Figures already worked out for this quarter are kept without reading the payslips again; a
  // caller that wants a fresh reading calls Elabora. Without a relationship the call goes on to
  // Elabora, which tells the user and answers false.
  if (trimestre.IDRapporto != 0 && FCalcolato == trimestre) return true;
  return Elabora(trimestre);
}

std::string TContributiTrimestraliLogica::StatoPagamento() const {
  if (!FPagato) return "DA PAGARE";
  // A row marked paid without a date (written elsewhere) shows no invented date.
  return FDataPagamento == 0 ? "PAGATO" : "PAGATO il " + Data(FDataPagamento);
}

void TContributiTrimestraliLogica::MostraStatoPagamento(const TTrimestre& trimestre) {
  // No row for the quarter means nothing was recorded, which shows as still to pay; resetting both
  // fields also drops the previous quarter's state.
  FPagato = false;
  FDataPagamento = 0;
  const auto riga = ApriStatoTrimestre(trimestre);
  if (!riga->Eof()) {
    FPagato = riga->FieldByName("PAGATO")->AsBoolean();
    const TField* data = riga->FieldByName("DATA_PAGAMENTO");
    if (!data->IsNull()) FDataPagamento = data->AsDateTime();
  }
  FTestoPagamento = "Stato pagamento: " + StatoPagamento();
}

void TContributiTrimestraliLogica::MostraAvviso(const TTrimestre& trimestre) {
  MostraDocumento(trimestre, kDocumentoAvviso, FCodiceAvviso, FTestoAvviso);
}

void TContributiTrimestraliLogica::MostraRicevuta(const TTrimestre& trimestre) {
  MostraDocumento(trimestre, kDocumentoRicevuta, FRifPagamento, FTestoRicevuta);
}

void TContributiTrimestraliLogica::RegistraPagamento(const TTrimestre& trimestre, bool pagato,
                                                     TDateTime data) {
  if (trimestre.IDRapporto == 0) return;
  // Stores the totals and the deadline as they stand in the fields, so they must already belong to
  // `trimestre`. A quarter not paid is stored with date 0, whatever date was passed.
  RegistraTrimestre(trimestre, {FOre, FQuotaLav, FQuotaDat, FTotale, FScadenza, pagato,
                                pagato ? data : 0});
  // The amount paid follows the state: marking as paid sets it from the total due, marking as
  // unpaid cancels it.
  if (pagato)
    ImpostaVersatoDovuto(trimestre, FTotale);
  else
    AnnullaVersato(trimestre);
  // Read back from the row, so that FPagato, FDataPagamento and the text show what was stored.
  MostraStatoPagamento(trimestre);
}

void TContributiTrimestraliLogica::SegnaPagato(const TTrimestre& trimestre) {
  if (!Aggiorna(trimestre)) return;
  // A total of zero can simply mean that no payslip has been worked out yet, so the user must
  // confirm before the quarter is marked as paid.
  if (FTotale == Currency{} &&
      DialogService().MessageDlg(kZeroContributi, mtConfirmation, {mbYes, mbNo}) != mrYes)
    return;
  RegistraPagamento(trimestre, true, Oggi());
}

void TContributiTrimestraliLogica::SegnaDaPagare(const TTrimestre& trimestre) {
  // Needed even to undo a payment, because RegistraPagamento writes the totals together with the
  // state.
  if (!Aggiorna(trimestre)) return;
  RegistraPagamento(trimestre, false, 0);
}

std::unique_ptr<TfrxReport> TContributiTrimestraliLogica::PreparaReport(
    const TTrimestre& trimestre) {
  // The relationship is tested before Aggiorna, so a missing one ends here without the message
  // Elabora would show. Callers must expect a null report from this and from the two checks that
  // follow.
  if (trimestre.IDRapporto == 0 || !Aggiorna(trimestre)) return nullptr;
  const std::string modello = ModelloDisponibile(kModello, kModelloFastReportNonTrovato);
  if (modello.empty()) return nullptr;
  const auto parti = ApriPerDocumento(TDatiRapporto::PartiContributi, trimestre.IDRapporto);
  if (parti->Eof()) return nullptr;
  // The answer is not used: the statement is prepared after the warning too.
  AvvisaDatiMancanti(trimestre.IDRapporto, TDatiRichiesti::CodiciFiscaliECodiceINPS);

  auto report = CaricaModello(modello);
  const auto imposta = [&](const std::string& nome, const std::string& valore) {
    ImpostaVariabileReport(*report, nome, valore);
  };
  imposta("ANNO", std::to_string(trimestre.Anno));
  imposta("TRIMESTRE", std::to_string(trimestre.Trimestre));
  imposta("DATORE", ColonnaPersona(*parti, "DC", "DN"));
  imposta("LAVORATORE", ColonnaPersona(*parti, "LC", "LN"));
  imposta("CF_DATORE", ColonnaTesto(*parti, "DCF"));
  imposta("CF_LAVORATORE", ColonnaTesto(*parti, "LCF"));
  imposta("TESTO_CF_DATORE", TestoCodiceFiscale(ColonnaTesto(*parti, "DCF")));
  imposta("TESTO_CF_LAVORATORE", TestoCodiceFiscale(ColonnaTesto(*parti, "LCF")));
  imposta("IND_DATORE", ColonnaIndirizzo(*parti, "DI", "DCAP", "DCOM", "DPROV"));
  imposta("IND_LAVORATORE", ColonnaIndirizzo(*parti, "LI", "LCAP", "LCOM", "LPROV"));
  imposta("LIVELLO", ColonnaTesto(*parti, "LIVELLO"));
  imposta("TESTO_LIVELLO", TestoCampo("Livello ", ColonnaTesto(*parti, "LIVELLO")));
  // Report variables are numbered from 1 and the rows from 0, so FRighe[0] fills MESE1, ORE1, QL1,
  // QD1 and TOT1. The totals come from the fields, not from the fourth row.
  for (size_t i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i + 1);
    const auto& riga = FRighe[i];
    imposta("MESE" + n, riga[0]);
    imposta("ORE" + n, riga[1]);
    imposta("QL" + n, riga[2]);
    imposta("QD" + n, riga[3]);
    imposta("TOT" + n, riga[4]);
  }
  imposta("ORE_TOT", OreTesto(FOre));
  imposta("QL_TOT", Importo(FQuotaLav));
  imposta("QD_TOT", Importo(FQuotaDat));
  imposta("TOTALE", Importo(FTotale));
  imposta("SCADENZA", Data(FScadenza));
  imposta("STATO_PAGAMENTO", StatoPagamento());
  imposta("DATA_STAMPA", Data(Oggi()));
  return report;
}

void TContributiTrimestraliLogica::Anteprima(const TTrimestre& trimestre) {
  if (const auto report = PreparaReport(trimestre)) report->ShowReport(true);
}

void TContributiTrimestraliLogica::ArchiviaPDF(const TTrimestre& trimestre) {
  const auto report = PreparaReport(trimestre);
  if (!report) return;
  const std::string cartella = CartellaLavoratore("ContributiINPS", trimestre);
  if (cartella.empty()) return;
  const std::string file = cartella + "/" + NomeDocumento("Contributi_INPS_", trimestre);
  // The message appears only when the export reports success.
  if (EsportaPDF(*report, file, trimestre.IDRapporto)) DialogService().ShowMessage("Prospetto archiviato in:\n" + file);
}

void TContributiTrimestraliLogica::PreparaPagoPA(const TTrimestre& trimestre) {
  // Hours, amount and deadline in the message come from the fields this call brings up to date.
  // The method only shows the data to be used on the portal; it records no payment.
  if (!Aggiorna(trimestre)) return;
  const auto riga = ApriPerDocumento(TDatiRapporto::DatiAvviso, trimestre.IDRapporto);
  if (riga->Eof()) return;
  AvvisaDatiMancanti(trimestre.IDRapporto, TDatiRichiesti::CodiciFiscaliECodiceINPS);
  DialogService().ShowMessage(
      "DATI PER AVVISO pagoPA INPS\n"
      "\n"
      "Datore: " + ColonnaPersona(*riga, "DC", "DN") + "\n" +
      "Codice fiscale datore: " + ColonnaTesto(*riga, "DCF") + "\n" +
      "Codice rapporto INPS: " + ColonnaTesto(*riga, "CODICE_RAPPORTO_INPS") + "\n" +
      "Lavoratore: " + ColonnaPersona(*riga, "LC", "LN") + "\n" +
      "Anno / trimestre: " + std::to_string(trimestre.Anno) + " / " +
      std::to_string(trimestre.Trimestre) + "\n" +
      "Ore contributive: " + OreTesto(FOre) + "\n" +
      "Importo atteso: " + TestoEuro(FTotale) + "\n" +
      "Scadenza: " + Data(FScadenza) + "\n" +
      "\n"
      "Verificare i dati nel Portale INPS prima di generare l'avviso ufficiale.");
}

void TContributiTrimestraliLogica::ApriPortaleINPS() { ApriPaginaSulDesktop(kPortaleINPS); }

TPostoArchivio TContributiTrimestraliLogica::PercorsoPagoPA(const TTrimestre& trimestre,
                                                            const std::string& documento) {
  const std::string cartella = CartellaLavoratore("PagoPA_INPS", trimestre);
  // An empty place tells ArchiviaScelto that the relationship has no worker to file under.
  if (cartella.empty()) return {};
  return {cartella, NomeDocumento(documento, trimestre)};
}

std::string TContributiTrimestraliLogica::ArchiviaScelto(const TTrimestre& trimestre,
                                                         const char* titolo,
                                                         const std::string& documento,
                                                         const char* fallita) {
  // The dialog opens where the quarter's pagoPA documents are filed.
  const TPostoArchivio posto = PercorsoPagoPA(trimestre, documento);
  const std::string scelto = DialogService().OpenFileName(titolo, kFiltroPDF, posto.Cartella);
  // An empty answer means that nothing was filed, either because the user cancelled or because
  // there is no folder; the callers then stop without saving a document.
  if (scelto.empty() || posto.Vuoto()) return "";
  const std::string percorso = posto.Percorso();
  // The row keeps the path whole or the document could not be found again: a longer path is a
  // copy that failed.
  const auto larghezza = static_cast<size_t>(
      LarghezzaColonna("CONTRIBUTI_TRIMESTRALI", "FILE_AVVISO_PAGOPA"));
  // The length is measured after conversion to ANSI, where an accented letter takes one byte
  // instead of the two it has in UTF-8. The test stands before the copy, so a path too long leaves
  // no file behind.
  if (Utf8ToAnsi(percorso).size() > larghezza || !CopiaNelFascicolo(scelto, percorso))
    throw Exception(fallita);
  // Recorded after the copy has succeeded, so the entry refers to a file that was written.
  RegistraDocumentoArchiviato(trimestre.IDRapporto, percorso);
  return percorso;
}

void TContributiTrimestraliLogica::AcquisisciAvviso(const TTrimestre& trimestre) {
  // The code typed before the quarter is computed: computing shows the stored one.
  const std::string codice = LeggiTesto(FCodiceAvviso, "Codice avviso", "edCodiceAvviso");
  if (!Aggiorna(trimestre)) return;
  // Passes on the state just read, so the totals and the deadline are stored while a paid quarter
  // stays paid and an unpaid one unpaid.
  RegistraPagamento(trimestre, FPagato, FDataPagamento);
  const std::string percorso =
      ArchiviaScelto(trimestre, "Seleziona l'avviso pagoPA INPS scaricato dal Portale",
                     "Avviso_pagoPA_INPS_", kCopiaAvvisoFallita);
  if (percorso.empty()) return;
  // The code saved is the local one read at the start; MostraAvviso then loads it back into
  // FCodiceAvviso from the row.
  SalvaAvvisoPagoPA(trimestre, codice, percorso, FTotale);
  MostraAvviso(trimestre);
  DialogService().ShowMessage("Avviso pagoPA archiviato in:\n" + percorso);
}

void TContributiTrimestraliLogica::AcquisisciRicevuta(const TTrimestre& trimestre) {
  // Taken before Aggiorna for the same reason as the notice's code: a new computation runs
  // MostraRicevuta, which replaces FRifPagamento with the stored reference.
  const std::string riferimento = LeggiTesto(FRifPagamento, "Rif. pagamento", "edRifPagamento");
  if (!Aggiorna(trimestre)) return;
  RegistraPagamento(trimestre, true, Oggi());
  const std::string percorso =
      ArchiviaScelto(trimestre, "Seleziona la ricevuta del pagamento contributi INPS",
                     "Ricevuta_pagoPA_INPS_", kCopiaRicevutaFallita);
  if (percorso.empty()) return;
  SalvaRicevutaPagoPA(trimestre, percorso, riferimento, FTotale, Oggi());
  // Saving the receipt comes after RegistraPagamento's own reading of the row, so the payment
  // state is read once more along with the receipt's line.
  MostraStatoPagamento(trimestre);
  MostraRicevuta(trimestre);
  DialogService().ShowMessage("Ricevuta pagamento archiviata in:\n" + percorso);
}

void TContributiTrimestraliLogica::Apri(const TTrimestre& trimestre, TFilePagoPA documento,
                                        const char* mancante) {
  const auto riga = ApriFilePagoPA(trimestre, documento);
  if (riga->Eof()) return;
  const std::string file = ColonnaTesto(
      *riga, documento == TFilePagoPA::Avviso ? "FILE_AVVISO_PAGOPA" : "FILE_RICEVUTA_PAGOPA");
  // The path in the row outlives the file, which may have been moved or deleted since, so the disk
  // is checked before the desktop is called.
  if (!file.empty() && FileSystem().FileExists(file))
    ApriPDFSulDesktop(file);
  else
    DialogService().ShowMessage(mancante);
}

void TContributiTrimestraliLogica::ApriAvviso(const TTrimestre& trimestre) const {
  Apri(trimestre, TFilePagoPA::Avviso, "Avviso pagoPA non ancora acquisito o file non disponibile.");
}

void TContributiTrimestraliLogica::ApriRicevuta(const TTrimestre& trimestre) const {
  Apri(trimestre, TFilePagoPA::Ricevuta,
       "Ricevuta di pagamento non ancora acquisita o file non disponibile.");
}

}  // namespace orv
