/*
 * Turns a relationship's stored data into a hiring letter or contract, as paragraphs for an
 * editor, a rich text file, a preview or a PDF. Composing remembers the document's kind and
 * relationship, and the later steps depend on that: saving rich text uses both, while the preview
 * and the PDF take only the kind and work on the relationship passed to them. Every path loads the
 * data afresh through CaricaDati, which stops it when none is selected or its rows are missing.
 * Both kinds of file share one folder scheme, by hire year and worker.
 */
#include "app/outputs/DocumentiAssunzioneLogica.h"

#include "app/core/ColonneRiga.h"
#include "app/core/ConvenzioniStampa.h"
#include "app/core/DocumentiArchiviati.h"
#include "app/core/SqlRapporti.h"
#include "engine/components/OrvQuery.h"
#include "platform/data/Field.h"
#include "platform/os/AsciiCase.h"
#include "platform/os/Exception.h"
#include "platform/os/FileSystem.h"
#include "platform/os/Format.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/Trim.h"
#include "platform/report/Report.h"
#include "platform/ui/DialogService.h"

namespace orv {

namespace {

// "DocumentiAssunzione/<year>/<surname_first name>" under the program folder, made with every
// missing level. The worker's level is cleaned as the dossier cleans it.
std::string CartellaDocumenti(const TDatiDocumento& dati, TDateTime assunzione) {
  // Nothing is put between the program folder and the first name, so ProgramFolder must end with
  // its separator. A hire on 13/01/2026 gives the level "2026".
  const std::string cartella =
      ProgramFolder() + "DocumentiAssunzione/" + FormatDateTime("yyyy", assunzione) + "/" +
      PulisciNomeFascicolo(dati.Valore("LAV_COG") + "_" + dati.Valore("LAV_NOM"));
  FileSystem().ForceDirectories(cartella);
  return cartella;
}

// The file of a document of kind `tipo` saved now: a new name every second.
std::string NomeFile(const std::string& tipo, const char* estensione) {
  // In this format "nn" stands for the minutes, since "mm" is the month. A letter saved on 2
  // January 2026 at 09:30:00 gets "Lettera_Assunzione_20260102_093000" before its extension.
  return tipo + "_" + FormatDateTime("yyyymmdd_hhnnss", Now()) + estensione;
}

}  // namespace

TDocumentiAssunzioneLogica::TDocumentiAssunzioneLogica() {
  CaricaElenco(FRapporti, TSceltaRapporti::UltimeAssunzioni);
}

bool TDocumentiAssunzioneLogica::CaricaDati(int idRapporto, TDatiDocumento& dati) const {
  if (idRapporto == 0) {
    DialogService().ShowMessage("Selezionare un rapporto di lavoro.");
    return false;
  }
  return LeggiDatiAssunzione(idRapporto, dati);
}

std::optional<std::vector<TParagrafo>> TDocumentiAssunzioneLogica::Componi(
    int idRapporto, const char* tipo, std::vector<TParagrafo> (*testo)(const TDatiDocumento&)) {
  TDatiDocumento dati;
  if (!CaricaDati(idRapporto, dati)) return std::nullopt;
  // The kind and the relationship are set together, and only once the data have loaded. A failed
  // request therefore leaves both describing the text composed before it.
  FTipoDocumento = tipo;
  FRapportoComposto = idRapporto;
  return testo(dati);
}

std::optional<std::vector<TParagrafo>> TDocumentiAssunzioneLogica::ComponiLettera(int idRapporto) {
  return Componi(idRapporto, kLettera, TestoLettera);
}

std::optional<std::vector<TParagrafo>> TDocumentiAssunzioneLogica::ComponiContratto(
    int idRapporto) {
  return Componi(idRapporto, kContratto, TestoContratto);
}

void TDocumentiAssunzioneLogica::SalvaRTF(int idSelezionato, bool editorVuoto,
                                          const TScriviDocumento& scrivi) const {
  if (editorVuoto) {
    DialogService().ShowMessage("Generare prima il documento.");
    return;
  }
  // The text belongs to the relationship it was composed for, whatever is selected now.
  TDatiDocumento dati;
  // An empty kind means that nothing was composed here, so FRapportoComposto is still 0 and would
  // only bring up the request to select a relationship.
  const int idRapporto = FTipoDocumento.empty() ? idSelezionato : FRapportoComposto;
  if (!CaricaDati(idRapporto, dati)) return;
  // The date is read before CartellaDocumenti is called, because that call creates folders: a text
  // that is no date must raise while the disk is still untouched.
  const TDateTime assunzione = LeggiData(dati.Valore("DATA_ASSUNZIONE_FMT"));
  const std::string percorso =
      CartellaDocumenti(dati, assunzione) + "/" + NomeFile(FTipoDocumento, ".rtf");
  // The file is written first, then recorded, then announced. If the writer throws, no record
  // points to a file that was not made. The record ties the path to the relationship, so the
  // dossier can list it even when the worker's name no longer matches the folder.
  scrivi(percorso);
  RegistraDocumentoArchiviato(idRapporto, percorso);
  DialogService().ShowMessage("Documento salvato in:\n" + percorso);
}

std::unique_ptr<TfrxReport> TDocumentiAssunzioneLogica::PreparaReport(int idRapporto,
                                                                      const std::string& tipo,
                                                                      TDatiDocumento& dati) const {
  // The data come before the template, so `dati` is already filled when a missing template makes
  // the result null.
  if (!CaricaDati(idRapporto, dati)) return nullptr;
  // The comparison ignores case, and any kind other than the letter takes the contract's template.
  const std::string modello =
      ModelloDisponibile(SameAsciiText(tipo, kLettera) ? "LetteraAssunzione.fr3"
                                                       : "ContrattoAssunzione.fr3",
                         kModelloFastReportNonTrovatoACapo);
  if (modello.empty()) return nullptr;

  auto v = [&](const char* voce) { return dati.Valore(voce); };
  // The prefix selects the party: "DAT" reads DAT_IND, DAT_CAP, DAT_COM and DAT_PROV, and "LAV"
  // the worker's four.
  auto indirizzo = [&](const std::string& p) {
    return TestoIndirizzo(dati.Valore(p + "_IND"), dati.Valore(p + "_CAP"),
                          dati.Valore(p + "_COM"), dati.Valore(p + "_PROV"));
  };
  // One list serves both templates; a name the loaded one does not declare is skipped. An entry
  // absent from the data is passed as an empty text, so its variable is still set.
  auto report = CaricaModello(modello);
  // Each document takes the values its template declares: the contract says the term in its own
  // sentence and has no short "DURATA".
  for (const auto& [nome, valore] : std::initializer_list<std::pair<const char*, std::string>>{
           {"DATORE", v("DATORE")},
           {"LAVORATORE", v("LAVORATORE")},
           {"CF_DATORE", v("DAT_CF")},
           {"CF_LAVORATORE", v("LAV_CF")},
           {"IND_DATORE", indirizzo("DAT")},
           {"IND_LAVORATORE", indirizzo("LAV")},
           {"COMUNE", v("DAT_COM")},
           {"DATA_ASSUNZIONE", v("DATA_ASSUNZIONE_FMT")},
           {"DURATA", v("DURATA")},
           {"DURATA_DETTAGLIO", v("DURATA_DETTAGLIO")},
           {"LIVELLO", v("LIVELLO")},
           {"LIV_DESC", v("LIV_DESC")},
           {"CONVIVENZA", v("CONVIVENZA")},
           {"ORE_SETT", v("ORE_SETTIMANALI")},
           {"GIORNI_SETT", v("GIORNI_SETTIMANALI")},
           {"RETRIBUZIONE", Retribuzione(dati)},
           {"SUPERMINIMO", v("SUPERMINIMO_FMT")},
           {"ALTRE_INDENNITA", v("ALTRE_INDENNITA_FMT")},
           {"MANSIONE", v("MANSIONE_TESTO")},
           {"PERIODO_PROVA", v("PROVA_TESTO")},
           {"FRASE_TERMINE", v("FRASE_TERMINE")},
           {"CONDIZIONI_PARTICOLARI", v("CONDIZIONI_TESTO")},
           {"ORARIO_DETTAGLIO", v("ORARIO_DETTAGLIO")},
           {"DATA_STAMPA", FormattaData(Now())},
           // The lines the documents print from the fields above, as the composed text says
           // them: without the words and punctuation of a field not filled in.
           {"PARTE_DATORE", Parte(dati, "DAT", "DATORE")},
           {"PARTE_LAVORATORE", Parte(dati, "LAV", "LAVORATORE")},
           {"LUOGO_DATA", LuogoEData(dati)},
           {"INQUADRAMENTO", Inquadramento(dati)},
       })
    if (report->Variables().IsDeclared(nome)) ImpostaVariabileReport(*report, nome, valore);
  return report;
}

// Shows the message itself, so callers have only to return on false.
bool TDocumentiAssunzioneLogica::DocumentoComposto() const {
  if (!FTipoDocumento.empty()) return true;
  DialogService().ShowMessage("Generare prima la lettera o il contratto.");
  return false;
}

void TDocumentiAssunzioneLogica::Anteprima(int idRapporto) const {
  if (!DocumentoComposto()) return;
  TDatiDocumento dati;
  // A null report needs no word here: whatever stopped it was dealt with while it was being
  // prepared.
  if (const auto report = PreparaReport(idRapporto, FTipoDocumento, dati)) report->ShowReport(true);
}

void TDocumentiAssunzioneLogica::SalvaPDF(int idRapporto) const {
  if (!DocumentoComposto()) return;
  TDatiDocumento dati;
  const auto report = PreparaReport(idRapporto, FTipoDocumento, dati);
  if (!report) return;
  // Today's date is set before the attempt and stays if LeggiData throws, as it does for an empty
  // text. Saving rich text has no such fallback and lets the error out.
  TDateTime assunzione = Now();
  try {
    assunzione = LeggiData(dati.Valore("DATA_ASSUNZIONE_FMT"));
  } catch (const EConvertError&) {
    // Without a hire date the document is filed under the current year.
  }
  const std::string percorso =
      CartellaDocumenti(dati, assunzione) + "/" + NomeFile(FTipoDocumento, ".pdf");
  // The path is announced only when the export reports success.
  if (EsportaPDF(*report, percorso, idRapporto)) DialogService().ShowMessage("PDF salvato in:\n" + percorso);
}

}  // namespace orv
