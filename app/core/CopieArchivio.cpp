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
constexpr std::string_view kEstensione = ".orv";
constexpr size_t kCopieTenute = 3;

std::string Marca(TDateTime quando) { return FormatDateTime("yyyymmdd-hhnnss", quando); }

// The copies made before upgrades that the folder holds, oldest first (their names sort by time).
std::vector<std::string> CopieAggiornamento(const std::string& cartella) {
  std::vector<std::string> copie;
  for (const TFolderEntry& voce : FileSystem().ListFolder(cartella)) {
    const std::string_view nome = voce.Name;
    if (nome.starts_with(kPrefissoAggiornamento) && nome.ends_with(kEstensione))
      copie.push_back(voce.Name);
  }
  std::sort(copie.begin(), copie.end());
  return copie;
}

}  // namespace

std::string CopiaPrimaDiAggiornare(const std::string& percorso, TDateTime quando) {
  const std::string cartella = FolderOf(percorso) + "/Copie";
  if (!FileSystem().DirectoryExists(cartella)) FileSystem().ForceDirectories(cartella);
  const std::string copia = cartella + "/" + std::string(kPrefissoAggiornamento) + Marca(quando) +
                            std::string(kEstensione);
  FileSystem().CopyFile(percorso, copia, false);
  const std::vector<std::string> copie = CopieAggiornamento(cartella);
  for (size_t i = 0; i + kCopieTenute < copie.size(); ++i)
    FileSystem().DeleteFile(cartella + "/" + copie[i]);
  return copia;
}

std::string CopiaDanneggiata(const std::string& percorso, TDateTime quando) {
  const std::string copia = FolderOf(percorso) + "/Cedolini-danneggiato-" + Marca(quando) +
                            std::string(kEstensione);
  FileSystem().CopyFile(percorso, copia, true);
  const std::string giornale = percorso + OrvJournalFileSuffix;
  if (FileSystem().FileExists(giornale)) {
    // A copy without the journal it needs is no copy: it goes when the journal cannot follow it.
    TScopeGuard togliCopia([&] { FileSystem().DeleteFile(copia); });
    FileSystem().CopyFile(giornale, copia + OrvJournalFileSuffix, true);
    togliCopia.Dismiss();
  }
  return copia;
}

}  // namespace orv
