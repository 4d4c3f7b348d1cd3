#include "app/core/DM.h"

#include <atomic>
#include <stdexcept>

#include "engine/components/OrvTable.h"
#include "platform/data/DatabaseError.h"
#include "platform/data/Field.h"
#include "platform/os/AsciiCase.h"
#include "platform/os/FileSystem.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/Trim.h"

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

TDM::TDM(TAvanzamentoPreparazione avanzamento) : FAvanzamento(std::move(avanzamento)) {
  OrvDatabase1.SetDatabaseName(NomeDatabase);
  try {
    DataModuleCreate();
  } catch (...) {
    HandleException(nullptr);
  }
}

TDM::~TDM() { DataModuleDestroy(); }

void TDM::DataModuleCreate() {
  FDatabasePath = ProgramFolder() + "Database/Cedolini.orv";
  VerificaCartellaDatabase();
  ApriDatabase();
  AggiornaStruttura();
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

TTransazione::TTransazione(TOrvDatabase& database) : FDatabase(database) {
  FDatabase.StartTransaction();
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
  FDatabase.Commit(true);
  FAperta = false;
}

}  // namespace orv
