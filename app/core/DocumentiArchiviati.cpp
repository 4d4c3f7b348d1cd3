/*
 * Keeps document paths relative to the program folder and rebuilds full paths when they are read.
 * Readers join the current folder and the stored rest without adding a separator, so the cut made
 * on recording must match that join.
 */
#include "app/core/DocumentiArchiviati.h"

#include <filesystem>

#include "app/core/SqlRapporti.h"
#include "platform/os/FileSystem.h"
#include "platform/os/ProgramFolder.h"

namespace orv {

void RegistraDocumentoArchiviato(int id, const std::string& percorso) {
  // Compared as written, with "." and ".." taken out: "<program>/../x" is not under it.
  const std::string programma = std::filesystem::path(ProgramFolder()).lexically_normal().string();
  const std::string file = std::filesystem::path(percorso).lexically_normal().string();
  // With program folder "/p/", "/p/a/../b.pdf" is first reduced to "/p/b.pdf" and stored as
  // "b.pdf".
  if (file.size() <= programma.size() || file.compare(0, programma.size(), programma) != 0) return;
  RegistraPercorsoArchiviato(id, file.substr(programma.size()));
}

std::vector<std::string> DocumentiArchiviati(int id) {
  const std::string programma = ProgramFolder();
  std::vector<std::string> documenti;
  // A missing file is skipped here, but its record stays.
  for (const std::string& percorso : PercorsiArchiviati(id))
    if (FileSystem().FileExists(programma + percorso)) documenti.push_back(programma + percorso);
  return documenti;
}

std::set<std::string> DocumentiRegistrati() {
  const std::string programma = ProgramFolder();
  std::set<std::string> documenti;
  for (const std::string& percorso : PercorsiArchiviati()) documenti.insert(programma + percorso);
  return documenti;
}

}  // namespace orv
