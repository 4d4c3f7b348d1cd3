#include "app/core/StatoArchivio.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <string_view>

#include "engine/file/OrvKnownDamage.h"
#include "engine/foundations/OrvExcept.h"
#include "platform/data/DataTexts.h"
#include "platform/data/DatabaseError.h"
#include "platform/os/Exception.h"
#include "platform/os/FileSystem.h"

namespace orv {

namespace {

// Codes of a lock that did not come in time or of a file another program holds.
constexpr int32_t kCodiciInUso[] = {10461, 10462, 20205, 20209, 20210, 20213,
                                    20230, 20233, 20236, 20410};
// Codes of the rollback journal that cannot be written or rolled back: the disk refused.
constexpr int32_t kCodiciGiornale[] = {20440, 20441};
// The engine's free-space check before a rebuild.
constexpr int32_t kCodiceSpazio = 20303;
constexpr int32_t kCodiceSolaLettura = 20557;
// A file of a later format than the engine's.
constexpr int32_t kCodiceVersioneRecente = 20561;
// A file the open refuses before any table is read: its header cannot be read whole (an empty or
// short file, 10464), no signature is found in it (random bytes, 10470), its header chain holds
// values that cannot be right (20237), or its pages lie past its end (cut short, 20553). The
// repair opens the file as every open does, so it cannot help any of these.
constexpr int32_t kCodiciIrreparabili[] = {10464, 10470, 20237, 20553};
// A table's autoinc counter at the end of its range.
constexpr int32_t kCodiceContatoreEsaurito = 20160;

// The engine's texts of a call of the file that the system refused.
constexpr std::string_view kTestiFile[] = {"Cannot Read from file", "Cannot Write to file",
                                           "Cannot open file", "Cannot Set File Position",
                                           "Cannot close file"};
// A read that found the file shorter than its structures say: it was cut short.
constexpr std::string_view kTestoFineFile = "Reached end of file";
constexpr std::string_view kTestoCondivisione = "being used by another process";
constexpr std::string_view kTestoDiscoPieno = "No space left on device";

bool Contiene(std::string_view testo, std::string_view parte) {
  return testo.find(parte) != std::string_view::npos;
}

template <typename Elenco, typename Valore>
bool InElenco(const Elenco& elenco, const Valore& valore) {
  return std::find(std::begin(elenco), std::end(elenco), valore) != std::end(elenco);
}

TGuastoArchivio ClassificaMotore(const EOrvException& errore) {
  const std::string_view testo = errore.Message;
  if (errore.NativeError == kCodiceSolaLettura) return gaSolaLettura;
  if (errore.NativeError == kCodiceVersioneRecente) return gaVersioneRecente;
  if (InElenco(kCodiciInUso, errore.NativeError) || Contiene(testo, kTestoCondivisione))
    return gaInUso;
  if (errore.NativeError == kCodiceSpazio || Contiene(testo, kTestoDiscoPieno)) return gaDiscoPieno;
  // Before the texts of the file calls: an empty file fails its header's read with such a text.
  if (InElenco(kCodiciIrreparabili, errore.NativeError)) return gaIrreparabile;
  if (InElenco(kCodiciGiornale, errore.NativeError)) return gaIlleggibile;
  if (Contiene(testo, kTestoFineFile)) return gaDanneggiato;
  for (const std::string_view inizio : kTestiFile)
    if (testo.starts_with(inizio)) return gaIlleggibile;
  // Any other error met on the file is damage, unless its code says something else (a lock of a
  // table or of the session file, the memory limit, an SQL text, ...): then nothing says the file
  // is damaged, and a repair would not help.
  return TOrvKnownDamage::IsDamage(errore) ? gaDanneggiato : gaAltro;
}

TGuastoArchivio ClassificaSistema(const EOSError& errore) {
  switch (errore.ErrorCode) {
    case ENOSPC:
    case EDQUOT:
      return gaDiscoPieno;
    case EIO:
      return gaIlleggibile;
    case EROFS:
      return gaSolaLettura;
    default:
      return gaAltro;
  }
}

std::string ConDettagli(std::string testo, const std::string& dettagli) {
  if (!dettagli.empty()) testo += "\n\nDettagli:\n" + dettagli;
  return testo;
}

}  // namespace

TGuastoArchivio ClassificaGuasto(const std::exception& errore) {
  if (const auto* motore = dynamic_cast<const EOrvException*>(&errore))
    return ClassificaMotore(*motore);
  if (const auto* sistema = dynamic_cast<const EOSError*>(&errore))
    return ClassificaSistema(*sistema);
  if (dynamic_cast<const EDatabaseError*>(&errore) &&
      Contiene(errore.what(), DataTexts::SDataSetReadOnly))
    return gaSolaLettura;
  return gaAltro;
}

std::string MessaggioNonDisponibile(TGuastoArchivio guasto, const std::string& percorso,
                                    const std::string& dettagli) {
  const std::string ripristino =
      " I dati non sono stati modificati. Chiudere il programma e ripristinare una copia, oppure "
      "usare Ripara archivio.";
  std::string testo;
  switch (guasto) {
    case gaDanneggiato:
      testo = "L'archivio " + percorso + " è danneggiato." + ripristino;
      break;
    case gaIrreparabile:
      testo = "L'archivio " + percorso +
              " è danneggiato e non si può riparare: il file è vuoto, incompleto o non è un "
              "archivio del programma. I dati non sono stati modificati. Chiudere il programma e "
              "ripristinare una copia: quelle fatte prima di ogni aggiornamento sono nella "
              "cartella " + FolderOf(percorso) + "/Copie.";
      break;
    case gaIlleggibile:
      testo = "Non è possibile leggere l'archivio " + percorso +
              ": il file è incompleto, non è permesso leggerlo o il disco non risponde." +
              ripristino;
      break;
    case gaDiscoPieno:
      testo = "Il disco dell'archivio " + percorso +
              " è pieno. I dati non sono stati modificati. Liberare spazio sul disco e riavviare "
              "il programma.";
      break;
    case gaInUso:
      testo = "L'archivio " + percorso +
              " è in uso da un'altra copia del programma, che non ne permette nemmeno la lettura. "
              "I dati non sono stati modificati. Chiudere l'altra copia e riavviare il programma.";
      break;
    case gaVersioneRecente:
      testo = "L'archivio " + percorso +
              " è stato creato da una versione più recente del programma e questa versione non "
              "può leggerlo. I dati non sono stati modificati. Aprire l'archivio con la versione "
              "che lo ha creato, o con una più recente.";
      break;
    case gaSolaLettura:
    case gaAltro:
      testo = "Non è stato possibile aprire l'archivio " + percorso +
              ". I dati non sono stati modificati. Chiudere il programma e controllare la "
              "cartella dell'archivio.";
      break;
  }
  return ConDettagli(testo, dettagli);
}

std::string MessaggioSolaLettura(TCausaSolaLettura causa, const std::string& percorso) {
  std::string motivo;
  switch (causa) {
    case slFile:
      motivo = "il file " + percorso + " non può essere scritto";
      break;
    case slCartella:
      motivo = "la cartella dell'archivio " + percorso + " non può essere scritta";
      break;
    case slAltraCopia:
      motivo = "il file " + percorso +
               " è in uso da un'altra copia del programma; i dati si possono consultare";
      break;
  }
  return "L'archivio è aperto in sola lettura: " + motivo +
         ". Le modifiche non potranno essere salvate.";
}

std::string MessaggioErroreLavoro(const std::exception& errore) {
  std::string motivo;
  switch (ClassificaGuasto(errore)) {
    case gaDanneggiato:
    case gaIrreparabile:
      motivo = "l'archivio risulta danneggiato";
      break;
    case gaIlleggibile:
      motivo = "il disco non ha permesso di leggere o scrivere l'archivio";
      break;
    case gaDiscoPieno:
      motivo = "il disco è pieno";
      break;
    case gaInUso:
      motivo = "l'archivio è occupato da un'altra copia del programma";
      break;
    case gaSolaLettura:
      motivo = "l'archivio è aperto in sola lettura";
      break;
    case gaVersioneRecente:
      motivo = "l'archivio è stato creato da una versione più recente del programma";
      break;
    case gaAltro:
      motivo = "l'operazione non è riuscita";
      break;
  }
  return ConDettagli("Nulla è stato salvato: " + motivo +
                         ". I dati inseriti restano nella finestra, così che si possa riprovare.",
                     errore.what());
}

std::string DomandaRiparazione(const std::string& percorso, bool nonChiusoBene) {
  const std::string domanda =
      nonChiusoBene ? "L'archivio " + percorso +
                          " non è stato chiuso correttamente l'ultima volta. Ripararlo ora?"
                    : "Riparare l'archivio " + percorso + "?";
  return domanda +
         " Prima di scrivere, il programma ne fa una copia accanto al file; le righe che non si "
         "possono leggere andranno perse.";
}

bool ContatoreEsaurito(const std::exception& errore) {
  const auto* motore = dynamic_cast<const EOrvException*>(&errore);
  return motore && motore->NativeError == kCodiceContatoreEsaurito;
}

bool ContatoreFuoriPosto(int64_t chiaveMassima) {
  return chiaveMassima < std::numeric_limits<int32_t>::max() / 2;
}

bool ArchivioRiparabile(TGuastoArchivio guasto) {
  return guasto == gaDanneggiato || guasto == gaIlleggibile;
}

TGuastoArchivio GuastoAllApertura(TGuastoArchivio guasto) {
  return guasto == gaDanneggiato ? gaIrreparabile : guasto;
}

bool GuastoDelFile(TGuastoArchivio guasto) {
  return ArchivioRiparabile(guasto) || guasto == gaIrreparabile;
}

std::string TestoStatoArchivio(TStatoArchivio stato) {
  switch (stato) {
    case saAperto:
      return "";
    case saSolaLettura:
      return "Archivio in sola lettura: le modifiche non potranno essere salvate";
    case saNonDisponibile:
      return "Archivio non disponibile";
  }
  return "";
}

}  // namespace orv
