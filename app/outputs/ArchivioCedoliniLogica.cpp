/*
 * Walks the folders of archived payslips level by level and passes a chosen PDF or folder to the
 * desktop. The object holds just the root path; the user's choice comes in with each call as a
 * TSceltaArchivio, from which the paths are built. The lists of every level come from Elenco, and
 * File then keeps the PDFs. Visualizza, Ristampa and ApriCartella all start from FileSelezionato,
 * whose empty answer means that no file is chosen.
 */
#include "app/outputs/ArchivioCedoliniLogica.h"

#include <algorithm>
#include <string_view>

#include "app/outputs/Scrivania.h"
#include "platform/os/AnsiString.h"
#include "platform/os/AsciiCase.h"
#include "platform/os/Collation.h"
#include "platform/os/FileSystem.h"
#include "platform/os/ProgramFolder.h"
#include "platform/ui/DialogService.h"

namespace orv {
namespace {

constexpr const char* kSelezionareCedolino = "Selezionare un cedolino.";

// By the locale's order ignoring case; names that differ only in case by their bytes, so the
// order never depends on the order the system listed them in.
bool PrimaPerNome(const std::string& a, const std::string& b) {
  const int confronto = LocaleCompare(Utf8ToWide(a), Utf8ToWide(b), true);
  // "Rossi" and "rossi" compare equal by locale, so their bytes decide and "Rossi" comes first,
  // since "R" is 82 and "r" 114.
  return confronto != 0 ? confronto < 0 : a < b;
}

bool FilePDF(const std::string& nome) {
  constexpr std::string_view kEstensione = ".pdf";
  // The length test comes first because the subtraction would wrap round on a shorter name; it
  // also refuses a file called just ".pdf". For "marzo.PDF" the last four of nine characters are
  // compared.
  return nome.size() > kEstensione.size() &&
         SameAsciiText(std::string_view(nome).substr(nome.size() - kEstensione.size()), kEstensione);
}

}  // namespace

TArchivioCedoliniLogica::TArchivioCedoliniLogica() : FRoot(ProgramFolder() + "CedoliniPDF") {
  FileSystem().ForceDirectories(FRoot);
}

std::vector<std::string> TArchivioCedoliniLogica::Elenco(const std::string& cartella,
                                                         bool cartelle) {
  std::vector<std::string> nomi;
  if (!FileSystem().DirectoryExists(cartella)) return nomi;
  const TFolderEntry::TKind tipo = cartelle ? TFolderEntry::fekFolder : TFolderEntry::fekFile;
  for (const TFolderEntry& voce : FileSystem().ListFolder(cartella))
    if (voce.Kind == tipo) nomi.push_back(voce.Name);
  std::sort(nomi.begin(), nomi.end(), PrimaPerNome);
  return nomi;
}

std::vector<std::string> TArchivioCedoliniLogica::Anni() const { return Elenco(FRoot, true); }

std::vector<std::string> TArchivioCedoliniLogica::Datori(const TSceltaArchivio& scelta) const {
  // Without this test the path would be the root itself, and the years would be listed as
  // employers.
  if (scelta.Anno.empty()) return {};
  return Elenco(FRoot + "/" + scelta.Anno, true);
}

std::vector<std::string> TArchivioCedoliniLogica::Lavoratori(const TSceltaArchivio& scelta) const {
  // An empty employer would likewise list the year's employers as workers.
  if (scelta.Anno.empty() || scelta.Datore.empty()) return {};
  return Elenco(FRoot + "/" + scelta.Anno + "/" + scelta.Datore, true);
}

std::vector<std::string> TArchivioCedoliniLogica::File(const TSceltaArchivio& scelta) const {
  const std::string cartella = CartellaLavoratore(scelta);
  if (cartella.empty()) return {};
  std::vector<std::string> file = Elenco(cartella, false);
  // Removing names keeps the order Elenco gave them.
  std::erase_if(file, [](const std::string& nome) { return !FilePDF(nome); });
  return file;
}

std::string TArchivioCedoliniLogica::CartellaLavoratore(const TSceltaArchivio& scelta) const {
  if (scelta.Anno.empty() || scelta.Datore.empty() || scelta.Lavoratore.empty()) return "";
  return FRoot + "/" + scelta.Anno + "/" + scelta.Datore + "/" + scelta.Lavoratore;
}

std::string TArchivioCedoliniLogica::FileSelezionato(const TSceltaArchivio& scelta) const {
  // Only File is tested: a caller that gives one must give the three levels above it too.
  if (scelta.File.empty()) return "";
  return FRoot + "/" + scelta.Anno + "/" + scelta.Datore + "/" + scelta.Lavoratore + "/" +
         scelta.File;
}

void TArchivioCedoliniLogica::Visualizza(const TSceltaArchivio& scelta) const {
  const std::string file = FileSelezionato(scelta);
  if (file.empty()) {
    DialogService().ShowMessage(kSelezionareCedolino);
    return;
  }
  ApriPDFSulDesktop(file);
}

void TArchivioCedoliniLogica::Ristampa(const TSceltaArchivio& scelta) const {
  const std::string file = FileSelezionato(scelta);
  if (file.empty()) {
    DialogService().ShowMessage(kSelezionareCedolino);
    return;
  }
  // Any answer other than Yes leaves the printer alone.
  if (DialogService().MessageDlg("Inviare alla stampante predefinita il PDF selezionato?",
                                 mtConfirmation, {mbYes, mbNo}) != mrYes)
    return;
  StampaPDFSulDesktop(file);
}

void TArchivioCedoliniLogica::ApriCartella(const TSceltaArchivio& scelta) const {
  const std::string file = FileSelezionato(scelta);
  std::string cartella = file.empty() ? CartellaLavoratore(scelta) : FolderOf(file);
  if (cartella.empty()) cartella = FRoot;
  // A folder listed earlier may have been removed since, so it is made again before the desktop is
  // asked to open it.
  FileSystem().ForceDirectories(cartella);
  ApriCartellaSulDesktop(cartella);
}

}  // namespace orv
