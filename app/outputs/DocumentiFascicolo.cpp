#include "app/outputs/DocumentiFascicolo.h"

#include <algorithm>
#include <set>

#include "app/core/ColonneRiga.h"
#include "app/core/ConvenzioniStampa.h"
#include "app/core/DocumentiArchiviati.h"
#include "app/core/SqlRapporti.h"
#include "engine/components/OrvQuery.h"
#include "platform/os/AnsiString.h"
#include "platform/os/AsciiCase.h"
#include "platform/os/Collation.h"
#include "platform/os/Exception.h"
#include "platform/os/FileSystem.h"
#include "platform/os/Trim.h"

namespace orv {
namespace {

// How a root lays out a worker's documents below its year folders.
enum class TLivelli { Lavoratore, DatoreLavoratore };

struct TRadice {
  const char* Nome;
  TLivelli Livelli;
  bool AncheRtf;     // RTF documents too, after the PDF ones of each folder
  const char* Tipo;  // nullptr: chosen by the file name
};

// The roots in the order the dossier lists them.
constexpr TRadice kRadici[] = {
    {"DocumentiAssunzione", TLivelli::Lavoratore, true, "Assunzione"},
    {"CedoliniPDF", TLivelli::DatoreLavoratore, false, "Cedolino"},
    {"DocumentiVariazioni", TLivelli::Lavoratore, true, "Variazione"},
    {"DocumentiCessazione", TLivelli::Lavoratore, true, "Cessazione"},
    {"SchedeAnnuali", TLivelli::Lavoratore, false, "Scheda annuale"},
    {"CertificazioniAnnuali", TLivelli::Lavoratore, true, "Certificazione annuale"},
    {"ContributiINPS", TLivelli::Lavoratore, false, nullptr},
    {"PagoPA_INPS", TLivelli::Lavoratore, false, nullptr},
};

// An empty name would stand for the whole year folder, every worker's documents: it is left out.
void AggiungiDistinto(std::vector<std::string>& nomi, const std::string& nome) {
  if (!nome.empty() && std::find(nomi.begin(), nomi.end(), nome) == nomi.end()) nomi.push_back(nome);
}

// Name order ignoring case; names that differ only in case keep a fixed order between them.
bool PrimaDi(const TFolderEntry& a, const TFolderEntry& b) {
  const int confronto = LocaleCompare(Utf8ToWide(a.Name), Utf8ToWide(b.Name), true);
  return confronto != 0 ? confronto < 0 : a.Name < b.Name;
}

std::vector<TFolderEntry> Contenuto(const std::string& cartella) {
  std::vector<TFolderEntry> voci = FileSystem().ListFolder(cartella);
  std::sort(voci.begin(), voci.end(), PrimaDi);
  return voci;
}

// The subfolders of `cartella` in name order (links left out).
std::vector<std::string> Sottocartelle(const std::string& cartella) {
  std::vector<std::string> nomi;
  for (const TFolderEntry& voce : Contenuto(cartella))
    if (voce.Kind == TFolderEntry::fekFolder) nomi.push_back(voce.Name);
  return nomi;
}

bool HaEstensione(const std::string& nome, std::string_view estensione) {
  return nome.size() > estensione.size() &&
         SameAsciiText(std::string_view(nome).substr(nome.size() - estensione.size()), estensione);
}

class TRaccolta {
public:
  explicit TRaccolta(std::vector<TDocumentoFascicolo>& documenti) : FDocumenti(documenti) {}

  // The files of `cartella` and of its subfolders with the extension, the folder's own first.
  void AggiungiFile(const std::string& cartella, std::string_view estensione, const char* tipo) {
    const std::vector<TFolderEntry> voci = Contenuto(cartella);
    for (const TFolderEntry& voce : voci)
      if (voce.Kind == TFolderEntry::fekFile && HaEstensione(voce.Name, estensione))
        Aggiungi(cartella + "/" + voce.Name, tipo ? tipo : TipoDocumentoINPS(voce.Name));
    for (const TFolderEntry& voce : voci)
      if (voce.Kind == TFolderEntry::fekFolder) AggiungiFile(cartella + "/" + voce.Name, estensione, tipo);
  }

private:
  void Aggiungi(const std::string& percorso, const std::string& tipo) {
    if (!FVisti.insert(FileSystem().CanonicalFileName(percorso)).second) return;
    FDocumenti.push_back({percorso, tipo, FileSystem().FileAge(percorso)});
  }

  std::vector<TDocumentoFascicolo>& FDocumenti;
  std::set<std::string> FVisti;
};

// The folders of `nomi` that `cartella` holds as folders, in the order of `nomi`.
std::vector<std::string> Presenti(const std::string& cartella, const std::vector<std::string>& nomi) {
  const std::vector<std::string> esistenti = Sottocartelle(cartella);
  std::vector<std::string> presenti;
  for (const std::string& nome : nomi)
    if (std::find(esistenti.begin(), esistenti.end(), nome) != esistenti.end())
      presenti.push_back(cartella + "/" + nome);
  return presenti;
}

}  // namespace

TCartelleFascicolo CartelleFascicolo(const std::string& cognomeLavoratore,
                                     const std::string& nomeLavoratore,
                                     const std::string& cognomeDatore,
                                     const std::string& nomeDatore) {
  auto nomi = [](const std::string& cognome, const std::string& nome) {
    std::vector<std::string> cartelle;
    AggiungiDistinto(cartelle, PulisciNomeFascicolo(cognome + "_" + nome));
    const std::string persona = Trim(cognome + " " + nome);
    AggiungiDistinto(cartelle, PulisciNomeFile(persona));
    AggiungiDistinto(cartelle, PulisciNomeContributi(persona));
    return cartelle;
  };
  return {nomi(cognomeLavoratore, nomeLavoratore), nomi(cognomeDatore, nomeDatore)};
}

std::vector<TDocumentoFascicolo> ElencaDocumentiFascicolo(const std::string& programma,
                                                          const TCartelleFascicolo& cartelle) {
  std::vector<TDocumentoFascicolo> documenti;
  TRaccolta raccolta(documenti);
  for (const TRadice& radice : kRadici) {
    const std::string cartellaRadice = programma + radice.Nome;
    if (!FileSystem().DirectoryExists(cartellaRadice)) continue;
    for (const std::string& anno : Sottocartelle(cartellaRadice)) {
      std::vector<std::string> lavoratori;
      const std::string cartellaAnno = cartellaRadice + "/" + anno;
      if (radice.Livelli == TLivelli::Lavoratore) {
        lavoratori = Presenti(cartellaAnno, cartelle.Lavoratore);
      } else {
        for (const std::string& datore : Presenti(cartellaAnno, cartelle.Datore))
          for (const std::string& lavoratore : Presenti(datore, cartelle.Lavoratore))
            lavoratori.push_back(lavoratore);
      }
      for (const std::string& cartella : lavoratori) {
        raccolta.AggiungiFile(cartella, ".pdf", radice.Tipo);
        if (radice.AncheRtf) raccolta.AggiungiFile(cartella, ".rtf", radice.Tipo);
      }
    }
  }
  return documenti;
}

std::vector<TDocumentoFascicolo> DocumentiFascicoloRapporto(const std::string& programma, int id,
                                                            const TCartelleFascicolo& cartelle) {
  std::vector<TDocumentoFascicolo> documenti = ElencaDocumentiFascicolo(programma, cartelle);
  std::set<std::string> visti;
  for (const TDocumentoFascicolo& documento : documenti)
    visti.insert(FileSystem().CanonicalFileName(documento.Percorso));
  for (const std::string& percorso : DocumentiArchiviati(id)) {
    if (!visti.insert(FileSystem().CanonicalFileName(percorso)).second) continue;
    const std::string nome = percorso.substr(percorso.rfind('/') + 1);
    std::string tipo = "Documento";
    if (percorso.compare(0, programma.size(), programma) == 0) {
      const size_t fine = percorso.find('/', programma.size());
      const std::string radice = percorso.substr(programma.size(), fine - programma.size());
      for (const TRadice& r : kRadici)
        if (radice == r.Nome) tipo = r.Tipo ? r.Tipo : TipoDocumentoINPS(nome);
    }
    documenti.push_back({percorso, tipo, FileSystem().FileAge(percorso)});
  }
  return documenti;
}

void RegistraDocumentiPrecedenti(const std::string& programma) {
  // An archive with no year folder yet holds nothing filed before the record: the relationships
  // are not read at all, so a start reads no more of the file than it needs.
  if (std::none_of(std::begin(kRadici), std::end(kRadici), [&programma](const TRadice& r) {
        const std::string radice = programma + r.Nome;
        return FileSystem().DirectoryExists(radice) && !Sottocartelle(radice).empty();
      }))
    return;
  const std::set<std::string> registrati = DocumentiRegistrati();
  const auto rapporti = CreaQuery(IstruzioneScelta(TSceltaRapporti::Tutti));
  for (rapporti->Open(); !rapporti->Eof(); rapporti->Next()) {
    const TCartelleFascicolo cartelle =
        CartelleFascicolo(ColonnaTesto(*rapporti, "LC"), ColonnaTesto(*rapporti, "LN"),
                          ColonnaTesto(*rapporti, "DC"), ColonnaTesto(*rapporti, "DN"));
    try {
      for (const TDocumentoFascicolo& documento : ElencaDocumentiFascicolo(programma, cartelle))
        if (!registrati.count(documento.Percorso))
          RegistraDocumentoArchiviato(ColonnaIntero(*rapporti, "ID"), documento.Percorso);
    } catch (const EOSError&) {
      // A folder that cannot be read, or a file gone while it was listed: the relationship's
      // earlier documents are taken at the next start, and the program starts all the same.
    }
  }
}

std::string TipoDocumentoINPS(const std::string& nomeFile) {
  const std::string nome = AsciiUpperCase(nomeFile);
  if (nome.find("RICEVUTA") != std::string::npos) return "Ricevuta PagoPA INPS";
  if (nome.find("AVVISO") != std::string::npos || nome.find("PAGOPA") != std::string::npos)
    return "Avviso PagoPA INPS";
  return "Contributi INPS";
}

}  // namespace orv
