// How every printed document of the program is produced: its template in "Reports" beside the
// program, the message when the template is missing, values handed to the template as quoted
// text, export to PDF, the archive folders beside the program and the three ways names of people
// are cleaned before they become folder and file names. The documents of the core and of the
// outputs all go through here. Paths are joined with "/". No Qt widget header.
#pragma once

#include <memory>
#include <string>

namespace orv {

class TfrxReport;

// The messages for a missing template; the template's full path follows each.
inline constexpr const char* kModelloNonTrovato = "Modello non trovato: ";
inline constexpr const char* kModelloFastReportNonTrovato = "Modello FastReport non trovato: ";
inline constexpr const char* kModelloFastReportNonTrovatoACapo = "Modello FastReport non trovato:\n";
inline constexpr const char* kModelloDiStampaNonTrovato = "Modello di stampa non trovato: ";

// ProgramFolder() + "Reports/" + `nome`.
std::string PercorsoModello(const std::string& nome);
// The path of template `nome` when the file is there; otherwise shows `messaggio` + the path and
// answers "".
std::string ModelloDisponibile(const std::string& nome, const std::string& messaggio);
// A new report with the template at `percorso` loaded.
std::unique_ptr<TfrxReport> CaricaModello(const std::string& percorso);

// Sets a report variable to `valore` as the single-quoted literal the report evaluates, every
// quote inside it doubled, so the template prints the text exactly ("" prints nothing).
void ImpostaVariabileReport(TfrxReport& report, const std::string& nome, const std::string& valore);

// The three cleanings of a person's name for a path. All three drop blanks and control characters
// at both ends, turn control characters inside into "_", and turn a result "." or ".." into "_"
// or "__", so that no name leaves its folder.
// The prints' (payslips, certifications, termination letters): the nine characters \ / : * ? " < >
// | become "_", runs of blanks one blank, blanks "_"; an empty result is "Senza_nome".
std::string PulisciNomeFile(const std::string& testo);
// The contributions': the same nine characters and every blank become "_"; no collapsing, and an
// empty result stays empty.
std::string PulisciNomeContributi(const std::string& testo);
// The dossier's and the relationship changes': every blank, "/" and "\" becomes "_".
std::string PulisciNomeFascicolo(const std::string& testo);

// What a print works on: the relationship, the year and the month (1 to 12) selected.
struct TSelezioneStampa {
  int IDRapporto = 0;
  int Anno = 0;
  int Mese = 0;
};

// A document's place in the archive; both parts empty when it cannot be determined.
struct TPostoArchivio {
  std::string Cartella;
  std::string File;
  bool Vuoto() const { return Cartella.empty(); }
  std::string Percorso() const { return Cartella + "/" + File; }
};

// CedoliniPDF/<year>/<employer>/<worker>, "Cedolino_<year>_<mm>_<worker>.pdf" (prints' cleaning
// of "surname name"); empty without the relationship's row. The folder is created.
TPostoArchivio PostoCedolinoPDF(const TSelezioneStampa& selezione);
// Whether the payslip of the selection is filed there; no folder is created.
bool CedolinoArchiviatoPDF(const TSelezioneStampa& selezione);
// CertificazioniAnnuali/<year>/<worker>, "Certificazione_<year>_<worker>.pdf"; the folder is created.
TPostoArchivio PostoCertificazionePDF(const TSelezioneStampa& selezione);
// DocumentiCessazione/<year of termination>/<worker>, "Lettera_Cessazione_<yyyymmdd>.pdf" from the
// relationship's newest settlement; empty without one. The folder is created.
TPostoArchivio PostoLetteraCessazione(int idRapporto);

// Prepares the report and, when that succeeds, exports it as PDF to `percorso` (the file is
// replaced whole or left as it was) and records it as filed for relationship `idRapporto`
// (app/core/DocumentiArchiviati.h). True once exported; a failure of the export raises.
bool EsportaPDF(TfrxReport& report, const std::string& percorso, int idRapporto);

// Exports a prepared document as PDF by its default name: "Cedolino_..." to the payslip's archive
// place and "Certificazione_Redditi_..." to the certification's (asking before replacing an
// archived copy), any other name through the save dialog, a "Liquidazione_..." statement opening in
// the folder of the termination letter; each route says where the file went.
void SalvaPDF(TfrxReport& report, const std::string& nomePredefinito,
              const TSelezioneStampa& selezione);
// Archives a filled termination letter at PostoLetteraCessazione, replacing an earlier copy
// unasked, and says where; nothing without a settlement.
void ArchiviaLetteraCessazione(TfrxReport& report, int idRapporto);

}  // namespace orv
