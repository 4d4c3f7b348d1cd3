#include "app/core/CopieArchivio.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/file/OrvRollbackJournal.h"
#include "platform/os/FileSystem.h"
#include "platform/os/ScopeGuard.h"

namespace orv {

namespace {

constexpr std::string_view kPrefissoAggiornamento = "Cedolini-prima-aggiornamento-";
constexpr std::string_view kPrefissoDanneggiata = "Cedolini-danneggiato-";
constexpr std::string_view kEstensione = ".orv";
constexpr size_t kCopieTenute = 3;

std::string Marca(TDateTime quando) { return FormatDateTime("yyyymmdd-hhnnss", quando); }

// Removes the oldest copies "<prefix><time>.orv" of the folder beyond the last three (their names
// sort by time), each with its journal's copy when it has one; other files are left.
void TieniUltimeCopie(const std::string& cartella, std::string_view prefisso) {
  std::vector<std::string> copie;
  for (const TFolderEntry& voce : FileSystem().ListFolder(cartella)) {
    const std::string_view nome = voce.Name;
    if (nome.starts_with(prefisso) && nome.ends_with(kEstensione)) copie.push_back(voce.Name);
  }
  std::sort(copie.begin(), copie.end());
  for (size_t i = 0; i + kCopieTenute < copie.size(); ++i) {
    const std::string copia = cartella + "/" + copie[i];
    FileSystem().DeleteFile(copia);
    const std::string giornale = copia + OrvJournalFileSuffix;
    if (FileSystem().FileExists(giornale)) FileSystem().DeleteFile(giornale);
  }
}

}  // namespace

std::string CopiaPrimaDiAggiornare(const std::string& percorso, TDateTime quando) {
  const std::string cartella = FolderOf(percorso) + "/Copie";
  if (!FileSystem().DirectoryExists(cartella)) FileSystem().ForceDirectories(cartella);
  const std::string copia = cartella + "/" + std::string(kPrefissoAggiornamento) + Marca(quando) +
                            std::string(kEstensione);
  FileSystem().CopyFile(percorso, copia, false);
  TieniUltimeCopie(cartella, kPrefissoAggiornamento);
  return copia;
}

std::string CopiaDanneggiata(const std::string& percorso, TDateTime quando) {
  const std::string cartella = FolderOf(percorso);
  const std::string copia =
      cartella + "/" + std::string(kPrefissoDanneggiata) + Marca(quando) + std::string(kEstensione);
  FileSystem().CopyFile(percorso, copia, true);
  const std::string giornale = percorso + OrvJournalFileSuffix;
  if (FileSystem().FileExists(giornale)) {
    // A copy without the journal it needs is no copy: it goes when the journal cannot follow it.
    TScopeGuard togliCopia([&] { FileSystem().DeleteFile(copia); });
    FileSystem().CopyFile(giornale, copia + OrvJournalFileSuffix, true);
    togliCopia.Dismiss();
  }
  TieniUltimeCopie(cartella, kPrefissoDanneggiata);
  return copia;
}

}  // namespace orv
