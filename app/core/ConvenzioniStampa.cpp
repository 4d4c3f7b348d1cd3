/*
 * Works out where a printed document is archived and takes a loaded report through PDF export. The
 * place functions read names from a query, clean them and build folder and file name; an empty
 * place means the query found no row. SalvaPDF picks its route by the prefix of the default name,
 * and both it and ArchiviaLetteraCessazione end in EsportaPDF, which writes the file and then
 * registers it. The three cleanings share one first pass and differ in the characters they
 * replace.
 */
#include "app/core/ConvenzioniStampa.h"

#include "app/core/DocumentiArchiviati.h"

#include <string_view>

#include "app/core/ColonneRiga.h"
#include "app/core/DocumentiArchiviati.h"
#include "app/core/SqlLiquidazione.h"
#include "app/core/SqlRapporti.h"
#include "engine/components/OrvQuery.h"
#include "platform/data/Field.h"
#include "platform/os/AsciiCase.h"
#include "platform/os/DateTime.h"
#include "platform/os/FileSystem.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/Trim.h"
#include "platform/report/Report.h"
#include "platform/ui/DialogService.h"

namespace orv {
namespace {

// The blank is not in this set: PulisciNomeFile collapses runs of blanks after the set is applied,
// and with the blank here three blanks would become three underscores instead of one.
constexpr std::string_view kRiservati = "\\/:*?\"<>|";

bool Controllo(char c) {
  // Where char is signed, bytes from 0x80 up are negative and would compare below 0x20, so the
  // letters of a UTF-8 accented name would turn into underscores without this cast.
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7F;
}

// The steps every cleaning shares: ends trimmed, each character for which `sostituisci` holds and
// every control character turned into "_".
template <class Sostituisci>
std::string Sostituito(const std::string& testo, Sostituisci sostituisci) {
  // Trimming comes before the replacement: a tab at the end must disappear, and after the loop it
  // would already be a "_" that stays.
  std::string nome = Trim(testo);
  for (char& c : nome)
    if (Controllo(c) || sostituisci(c)) c = '_';
  return nome;
}

// A name made only of one or two dots would name the folder itself or its parent.
std::string SenzaPunti(std::string nome) {
  // Comparing the whole text is enough because the separators are already replaced: "../x" arrives
  // here as ".._x", a single harmless path part.
  if (nome == ".") return "_";
  if (nome == "..") return "__";
  return nome;
}

bool Riservato(char c) { return kRiservati.find(c) != std::string_view::npos; }

// The cleaned "surname name" of a row's `cognome` and `nome` columns.
std::string NomePersona(const TOrvQuery& query, const char* cognome, const char* nome) {
  return PulisciNomeFile(ColonnaPersona(query, cognome, nome));
}

// 3 gives "03" and 12 gives "12", so a worker's payslips of one year sort by month. Expects a
// number that is not negative.
std::string DueCifre(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

TPostoArchivio Crea(std::string cartella, std::string file) {
  // Must come before the return, which moves `cartella` away.
  FileSystem().ForceDirectories(cartella);
  return {std::move(cartella), std::move(file)};
}

bool IniziaCon(const std::string& testo, std::string_view prefisso) {
  return testo.size() >= prefisso.size() &&
         SameAsciiText(std::string_view(testo).substr(0, prefisso.size()), prefisso);
}

// The archive route of SalvaPDF: the place, the question before replacing, the export, the report.
void Archivia(TfrxReport& report, int idRapporto, const TPostoArchivio& posto,
              const char* senzaCartella, const char* domanda, const char* sostituire,
              const char* archiviato) {
  // Going on with an empty place would give the path "/", made of two empty parts and the
  // separator.
  if (posto.Vuoto()) {
    DialogService().ShowMessage(senzaCartella);
    return;
  }
  const std::string percorso = posto.Percorso();
  // The question is reached only when a file is already there; any answer other than mrYes keeps
  // the archived copy.
  if (FileSystem().FileExists(percorso) &&
      DialogService().MessageDlg(std::string(domanda) + "\n" + percorso + "\n\n" + sostituire,
                                 mtConfirmation, {mbYes, mbNo}) != mrYes)
    return;
  // The inner parentheses build a std::string first; without them two character pointers would be
  // added, which does not compile.
  if (EsportaPDF(report, percorso, idRapporto))
    DialogService().ShowMessage(archiviato + ("\n" + percorso));
}

}  // namespace

std::string PercorsoModello(const std::string& nome) { return ProgramFolder() + "Reports/" + nome; }

// An empty answer means the user has already been told, so a caller only has to stop.
std::string ModelloDisponibile(const std::string& nome, const std::string& messaggio) {
  const std::string percorso = PercorsoModello(nome);
  if (FileSystem().FileExists(percorso)) return percorso;
  DialogService().ShowMessage(messaggio + percorso);
  return "";
}

std::unique_ptr<TfrxReport> CaricaModello(const std::string& percorso) {
  // Owned from the start, so a load that raises still frees the report.
  auto report = std::make_unique<TfrxReport>();
  report->LoadFromFile(percorso);
  return report;
}

// D'Amico is set as 'D''Amico': a quote left single would close the literal early, and the rest of
// the name would be evaluated as part of the expression.
void ImpostaVariabileReport(TfrxReport& report, const std::string& nome, const std::string& valore) {
  std::string letterale = "'";
  for (const char c : valore) {
    letterale += c;
    if (c == '\'') letterale += '\'';
  }
  report.SetVariable(nome, letterale + "'");
}

std::string PulisciNomeFile(const std::string& testo) {
  std::string nome;
  // A blank is kept only when the last character kept is not one, so "Rossi   Mario" becomes
  // "Rossi Mario".
  for (const char c : Sostituito(testo, Riservato))
    if (c != ' ' || nome.empty() || nome.back() != ' ') nome += c;
  // Done after the collapsing, so underscores that stand for reserved characters are not merged:
  // "Rossi / Bianchi" ends as "Rossi___Bianchi".
  for (char& c : nome)
    if (c == ' ') c = '_';
  return nome.empty() ? "Senza_nome" : SenzaPunti(nome);
}

std::string PulisciNomeContributi(const std::string& testo) {
  return SenzaPunti(Sostituito(testo, [](char c) { return c == ' ' || Riservato(c); }));
}

std::string PulisciNomeFascicolo(const std::string& testo) {
  return SenzaPunti(Sostituito(testo, [](char c) { return c == ' ' || c == '/' || c == '\\'; }));
}

namespace {

// The payslip's place in the archive, its folder left as it is.
TPostoArchivio PostoCedolino(const TSelezioneStampa& selezione) {
  const auto riga = ApriNomiPersone(selezione.IDRapporto);
  if (riga->Eof()) return {};
  const std::string anno = std::to_string(selezione.Anno);
  const std::string lavoratore = NomePersona(*riga, "LC", "LN");
  // Year 2024, month 3, employer Verdi Anna and worker Rossi Mario give the folder
  // CedoliniPDF/2024/Verdi_Anna/Rossi_Mario and the file Cedolino_2024_03_Rossi_Mario.pdf.
  return {ProgramFolder() + "CedoliniPDF/" + anno + "/" + NomePersona(*riga, "DC", "DN") + "/" +
              lavoratore,
          "Cedolino_" + anno + "_" + DueCifre(selezione.Mese) + "_" + lavoratore + ".pdf"};
}

}  // namespace

TPostoArchivio PostoCedolinoPDF(const TSelezioneStampa& selezione) {
  TPostoArchivio posto = PostoCedolino(selezione);
  // Crea must not be asked to make a folder without a name.
  if (posto.Vuoto()) return posto;
  return Crea(std::move(posto.Cartella), std::move(posto.File));
}

bool CedolinoArchiviatoPDF(const TSelezioneStampa& selezione) {
  // Built by the same function as the export's place, so the check and the export cannot disagree
  // on the path.
  const TPostoArchivio posto = PostoCedolino(selezione);
  return !posto.Vuoto() && FileSystem().FileExists(posto.Percorso());
}

TPostoArchivio PostoCertificazionePDF(const TSelezioneStampa& selezione) {
  const auto riga = ApriLavoratoreDelRapporto(selezione.IDRapporto);
  if (riga->Eof()) return {};
  const std::string anno = std::to_string(selezione.Anno);
  const std::string lavoratore = NomePersona(*riga, "LC", "LN");
  return Crea(ProgramFolder() + "CertificazioniAnnuali/" + anno + "/" + lavoratore,
              "Certificazione_" + anno + "_" + lavoratore + ".pdf");
}

TPostoArchivio PostoLetteraCessazione(int idRapporto) {
  const auto riga = ApriPostoLettera(idRapporto);
  if (riga->Eof()) return {};
  const TDateTime cessazione = riga->FieldByName("DATA_CESSAZIONE")->AsDateTime();
  // The year folder follows the termination date, not the year of printing: a December termination
  // printed in January goes under the earlier year.
  return Crea(ProgramFolder() + "DocumentiCessazione/" + FormatDateTime("yyyy", cessazione) + "/" +
                  NomePersona(*riga, "LC", "LN"),
              "Lettera_Cessazione_" + FormatDateTime("yyyymmdd", cessazione) + ".pdf");
}

bool EsportaPDF(TfrxReport& report, const std::string& percorso, int idRapporto) {
  TfrxPDFExport esporta;
  esporta.SetFileName(percorso);
  esporta.SetShowDialog(false);
  esporta.SetOpenAfterExport(false);
  // Export runs only on a report that was prepared; a false from either step leaves nothing
  // registered.
  if (!report.PrepareReport(true) || !report.Export(esporta)) return false;
  // Registered last, so a failed export leaves no record of a file that was not written.
  RegistraDocumentoArchiviato(idRapporto, percorso);
  return true;
}

void SalvaPDF(TfrxReport& report, const std::string& nomePredefinito,
              const TSelezioneStampa& selezione) {
  // The default name only chooses the route; in the two archive routes the path comes from the
  // selection instead.
  if (IniziaCon(nomePredefinito, "Cedolino_")) {
    Archivia(report, selezione.IDRapporto, PostoCedolinoPDF(selezione),
             "Impossibile determinare la cartella del cedolino.",
             "Esiste gia' un cedolino definitivo per questo lavoratore e mese.", "Sostituirlo?",
             "Cedolino PDF archiviato in:");
  } else if (IniziaCon(nomePredefinito, "Certificazione_Redditi_")) {
    Archivia(report, selezione.IDRapporto, PostoCertificazionePDF(selezione),
             "Impossibile determinare la cartella della certificazione.",
             "Esiste gia' la certificazione annuale per questo lavoratore e anno.", "Sostituirla?",
             "Certificazione PDF archiviata in:");
  } else {
    // A settlement statement is offered beside the relationship's termination letter.
    const std::string cartella = IniziaCon(nomePredefinito, "Liquidazione_")
                                     ? PostoLetteraCessazione(selezione.IDRapporto).Cartella
                                     : std::string();
    const std::string file =
        DialogService().SaveFileName("File PDF (*.pdf)|*.pdf", "pdf", nomePredefinito, cartella);
    // An empty name means no file was chosen: nothing is exported and nothing is shown.
    if (!file.empty() && EsportaPDF(report, file, selezione.IDRapporto))
      DialogService().ShowMessage("PDF creato: " + file);
  }
}

void ArchiviaLetteraCessazione(TfrxReport& report, int idRapporto) {
  const TPostoArchivio posto = PostoLetteraCessazione(idRapporto);
  // Returns without a message, unlike Archivia, which tells the user when the place is empty.
  if (posto.Vuoto()) return;
  const std::string percorso = posto.Percorso();
  if (EsportaPDF(report, percorso, idRapporto))
    DialogService().ShowMessage("Lettera di cessazione archiviata in:\n" + percorso);
}

}  // namespace orv
