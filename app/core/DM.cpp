#include "app/core/DM.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <vector>

#include "app/core/CopieArchivio.h"
#include "app/core/StrutturaDatabase.h"
#include "engine/components/OrvTable.h"
#include "engine/foundations/OrvExcept.h"
#include "platform/data/DatabaseError.h"
#include "platform/data/Field.h"
#include "platform/os/AsciiCase.h"
#include "platform/os/DateTime.h"
#include "platform/os/Exception.h"
#include "platform/os/FileSystem.h"
#include "platform/os/FolderAccess.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/Trim.h"
#include "platform/ui/DialogService.h"

namespace orv {

namespace {

std::atomic<TDM*> installedDM{nullptr};

// The code as the reference tables store it: without surrounding blanks or control characters,
// upper-case.
std::string CodiceNormalizzato(std::string_view codice) {
  return AsciiUpperCase(TrimView(codice));
}

// Whether the table opens (and has the column, when one is given). Any failure counts as a
// missing table and is shown nowhere.
bool ApreTabella(const std::string& database, const std::string& tabella,
                 const std::string* colonna) noexcept {
  try {
    TOrvTable tabellaDB(nullptr);
    tabellaDB.SetDatabaseName(database);
    tabellaDB.SetTableName(tabella);
    tabellaDB.Open();
    const bool trovata = !colonna || tabellaDB.FindField(*colonna) != nullptr;
    tabellaDB.Close();
    return trovata;
  } catch (...) {
    return false;
  }
}

}  // namespace

void Avvisa(const std::string& testo, TMsgDlgType tipo) {
  DialogService().MessageDlg(testo, tipo, {mbOK});
}

TDM::TDM(TAvanzamentoPreparazione avanzamento) : FAvanzamento(std::move(avanzamento)) {
  OrvDatabase1.SetDatabaseName(NomeDatabase);
  // The program never encrypts its file: one that asks for a password has a damaged header, and
  // the open fails at once instead of asking.
  OrvDatabase1.SetOnPassword([](TOrvDatabase&, bool& riprova) { riprova = false; });
  OrvDatabase1.SetOnNeedRepair([this](TOrvDatabase&, bool& ripara) {
    ChiediRiparazioneAllApertura(ripara);
  });
  try {
    DataModuleCreate();
  } catch (...) {
    HandleException(nullptr);
  }
}

TDM::~TDM() { DataModuleDestroy(); }

void TDM::DataModuleCreate() {
  FDatabasePath = ProgramFolder() + "Database/Cedolini.orv";
  FStato = saAperto;
  bool fileNuovo = false;
  try {
    VerificaCartellaDatabase();
    fileNuovo = !FileSystem().FileExists(FDatabasePath);
  } catch (const std::exception& errore) {
    SegnaNonDisponibile(errore);
    return;
  }
  try {
    ApriDatabase();
  } catch (const std::exception& errore) {
    SegnaNonDisponibile(GuastoAllApertura(ClassificaGuasto(errore)), errore.what());
    return;
  }
  try {
    VerificaTabelle();
  } catch (const std::exception& errore) {
    SegnaNonDisponibile(errore);
    return;
  }
  VerificaSolaLettura();
  // A file open for reading only is shown as it is: the engine would refuse every change.
  if (FStato == saAperto) AggiornaConCopia(fileNuovo);
}

void TDM::VerificaTabelle() {
  std::vector<std::string> tabelle;
  OrvDatabase1.GetTablesList(tabelle);
  for (const std::string& nome : tabelle) {
    TOrvTable tabella(nullptr);
    tabella.SetDatabaseName(OrvDatabase1.GetDatabaseName());
    tabella.SetTableName(nome);
    tabella.Open();
    tabella.Close();
  }
}

void TDM::SegnaNonDisponibile(const std::exception& errore) {
  SegnaNonDisponibile(ClassificaGuasto(errore), errore.what());
}

void TDM::SegnaNonDisponibile(TGuastoArchivio guasto, const std::string& dettagli) {
  FStato = saNonDisponibile;
  FGuasto = guasto;
  FDettagli = dettagli;
  try {
    OrvDatabase1.Close();
  } catch (...) {
    // The file failed already; what closing it says adds nothing.
  }
  // A query that opens the database by its name, despite CreaQuery, reads only.
  OrvDatabase1.SetReadOnly(true);
  Avvisa(MessaggioNonDisponibile(FGuasto, FDatabasePath, FDettagli), mtError);
}

bool TDM::SegnaGuastoInLavoro(const std::exception& errore) {
  // Only the engine speaks of its file: a system error may be of another file (a document).
  if (FStato == saNonDisponibile || !dynamic_cast<const EOrvException*>(&errore)) return false;
  TGuastoArchivio guasto = ClassificaGuasto(errore);
  if (ContatoreEsaurito(errore) && ContatoriFuoriPosto()) guasto = gaDanneggiato;
  if (!GuastoDelFile(guasto)) return false;
  SegnaNonDisponibile(guasto, errore.what());
  return true;
}

bool TDM::ContatoriFuoriPosto() {
  try {
    for (const TTabellaDB& tabella : TabelleDatabase()) {
      const auto chiave = std::find_if(
          tabella.Colonne.begin(), tabella.Colonne.end(),
          [&tabella](const TColonnaDB& colonna) { return colonna.Nome == tabella.Chiave; });
      if (chiave == tabella.Colonne.end() || chiave->Tipo != "AUTOINC") continue;
      const auto massimo = CreaQuery("SELECT MAX(" + std::string(tabella.Chiave) + ") AS M FROM " +
                                     std::string(tabella.Nome));
      massimo->Open();
      const TField* valore = massimo->FieldByName("M");
      if (!valore->IsNull() && !ContatoreFuoriPosto(valore->AsInteger())) return false;
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void TDM::ChiediRiparazioneAllApertura(bool& ripara) {
  ripara = DialogService().MessageDlg(DomandaRiparazione(FDatabasePath, true), mtConfirmation,
                                      {mbYes, mbNo}) == mrYes;
  if (ripara) CopiaDanneggiata(FDatabasePath, Now());
}

void TDM::VerificaSolaLettura() {
  if (!OrvDatabase1.GetReadOnly()) return;
  FStato = saSolaLettura;
  if (DirectoryIsReadOnly(FolderOf(FDatabasePath)))
    FCausa = slCartella;
  else if (FileSystem().FileIsReadOnly(FDatabasePath))
    FCausa = slFile;
  else
    FCausa = slAltraCopia;
  Avvisa(MessaggioSolaLettura(FCausa, FDatabasePath), mtWarning);
}

void TDM::AggiornaConCopia(bool fileNuovo) {
  bool serveCopia = false;
  try {
    serveCopia = !fileNuovo && StrutturaIncompleta();
    // A new file has nothing to keep; one up to date gets only the steps that run at every start.
    if (!serveCopia) AggiornaStruttura();
  } catch (const std::exception& errore) {
    SegnaNonDisponibile(errore);
    return;
  }
  if (!serveCopia) return;
  std::string copia;
  try {
    copia = CopiaPrimaDiAggiornare(FDatabasePath, Now());
  } catch (const std::exception& errore) {
    FStato = saNonDisponibile;
    FGuasto = gaAltro;
    FDettagli = errore.what();
    OrvDatabase1.Close();
    OrvDatabase1.SetReadOnly(true);
    Avvisa("Non è stato possibile copiare l'archivio " + FDatabasePath +
               " prima di aggiornarlo: l'archivio non è stato aggiornato né modificato. Liberare "
               "spazio sul disco o controllare la cartella Copie accanto all'archivio, poi "
               "riavviare il programma.\n\nDettagli:\n" + FDettagli,
           mtError);
    return;
  }
  try {
    AggiornaStruttura();
  } catch (const std::exception& errore) {
    FStato = saNonDisponibile;
    FGuasto = ClassificaGuasto(errore);
    FDettagli = errore.what();
    std::string esito;
    try {
      // A close that fails too (the disk is still full) must not keep the copy from going back.
      try {
        OrvDatabase1.Close();
      } catch (...) {
      }
      FileSystem().CopyFile(copia, FDatabasePath, false);
      esito = "l'archivio è stato riportato com'era prima dell'aggiornamento.";
    } catch (const std::exception& ripristino) {
      esito = "non è stato possibile riportarlo com'era (" + std::string(ripristino.what()) +
              "): la copia fatta prima dell'aggiornamento è " + copia + ".";
    }
    OrvDatabase1.SetReadOnly(true);
    Avvisa("L'aggiornamento dell'archivio " + FDatabasePath + " non è riuscito: " + esito +
               " Chiudere il programma e controllare il disco.\n\nDettagli:\n" + FDettagli,
           mtError);
  }
}

void TDM::DataModuleDestroy() noexcept {
  try {
    OrvDatabase1.Close();
  } catch (...) {
    HandleException(nullptr);
  }
}

void TDM::VerificaCartellaDatabase() {
  const std::string cartella = FolderOf(FDatabasePath);
  if (!FileSystem().DirectoryExists(cartella)) FileSystem().ForceDirectories(cartella);
}

void TDM::ApriDatabase() {
  OrvDatabase1.Close();
  OrvDatabase1.SetDatabaseFileName(FDatabasePath);
  if (!FileSystem().FileExists(FDatabasePath)) CreaDatabase();
  // A folder where the journal cannot be made cannot take a commit either.
  OrvDatabase1.SetReadOnly(DirectoryIsReadOnly(FolderOf(FDatabasePath)));
  OrvDatabase1.Open();
}

void TDM::CreaDatabase() {
  OrvDatabase1.Close();
  OrvDatabase1.SetDatabaseFileName(FDatabasePath);
  OrvDatabase1.CreateDatabase();
  FPassiFatti = 0;
  if (FAvanzamento) FAvanzamento(0, PassiPreparazione);
}

void TDM::Avanza() {
  if (FPassiFatti < 0 || FPassiFatti >= PassiPreparazione) return;
  ++FPassiFatti;
  if (FAvanzamento) FAvanzamento(FPassiFatti, PassiPreparazione);
}

std::unique_ptr<TOrvQuery> TDM::CreaQuery(const std::string& sql) const {
  if (FStato == saNonDisponibile)
    throw Exception("L'archivio " + FDatabasePath +
                    " non è disponibile: nessun dato può essere letto o scritto.");
  auto query = std::make_unique<TOrvQuery>(nullptr);
  query->SetDatabaseName(OrvDatabase1.GetDatabaseName());
  query->SetSQL(sql);
  return query;
}

void TDM::EseguiSQL(const std::string& sql) { CreaQuery(sql)->ExecSQL(); }

// Whether the query on the reference table finds the code, trimmed and upper-cased.
bool TDM::TrovaCodice(const std::string& tabella, std::string_view codice) {
  if (!EsisteTabella(tabella)) return false;
  const auto query = CreaQuery("SELECT ID FROM " + tabella + " WHERE CODICE=:C");
  query->ParamByName("C").SetAsString(CodiceNormalizzato(codice));
  query->Open();
  return !query->Eof();
}

bool TDM::EsisteTabella(const std::string& tabella) {
  return ApreTabella(OrvDatabase1.GetDatabaseName(), tabella, nullptr);
}

bool TDM::EsisteCampo(const std::string& tabella, const std::string& colonna) {
  return ApreTabella(OrvDatabase1.GetDatabaseName(), tabella, &colonna);
}

bool TDM::EsisteCausale(std::string_view codice) {
  return TrovaCodice("CAUSALI_PRESENZA", codice);
}

bool TDM::EsisteParametro(std::string_view codice) {
  return TrovaCodice("PARAMETRI_CEDOLINO", codice);
}

TDM& DM() {
  TDM* dm = installedDM.load(std::memory_order_acquire);
  if (!dm) throw std::logic_error("The data module does not exist");
  return *dm;
}

TDM* SetDM(TDM* dm) { return installedDM.exchange(dm, std::memory_order_acq_rel); }

std::unique_ptr<TOrvQuery> CreaQuery(const std::string& sql) { return DM().CreaQuery(sql); }

TTransazione::TTransazione(TOrvDatabase& database)
    : FDatabase(database), FAperta(!database.InTransaction()) {
  if (FAperta) FDatabase.StartTransaction();
}

TTransazione::~TTransazione() {
  if (!FAperta) return;
  try {
    FDatabase.Rollback();
  } catch (...) {
    // The error that stopped the save is the one that passes on.
  }
}

void TTransazione::Commit() {
  if (!FAperta) return;
  FDatabase.Commit(true);
  FAperta = false;
}

}  // namespace orv
