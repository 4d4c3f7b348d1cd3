#include "app/outputs/CopiaFascicolo.h"

#include <memory>

#include "platform/os/Exception.h"
#include "platform/os/FileSystem.h"
#include "platform/os/ReplaceFile.h"

namespace orv {
namespace {

// The whole source, read at positions so a short read cannot loop for ever.
std::string LeggiDocumento(const std::string& sorgente) {
  const std::unique_ptr<TFile> file = FileSystem().OpenFile(sorgente, fmOpenRead | fmShareDenyNone);
  const int64_t dimensione = file->GetSize();
  if (dimensione > kMassimoDocumentoFascicolo) throw EReadError();
  std::string byte(static_cast<size_t>(dimensione), '\0');
  int64_t letti = 0;
  while (letti < dimensione) {
    const int32_t n = file->ReadAt(byte.data() + letti, static_cast<int32_t>(dimensione - letti), letti);
    if (n <= 0) throw EReadError();
    letti += n;
  }
  file->Close();
  return byte;
}

}  // namespace

bool CopiaNelFascicolo(const std::string& sorgente, const std::string& destinazione) {
  try {
    TFileSystem& files = FileSystem();
    if (files.CanonicalFileName(sorgente) == files.CanonicalFileName(destinazione)) return true;
    ReplaceFileContents(destinazione, LeggiDocumento(sorgente));
    return true;
  } catch (const Exception&) {
    // The file system and the replacement report every failure of theirs as an Exception.
    return false;
  }
}

}  // namespace orv
