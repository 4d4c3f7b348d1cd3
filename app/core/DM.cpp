#include "app/core/DM.h"

#include <atomic>
#include <stdexcept>

#include "engine/components/OrvTable.h"
#include "engine/sql/OrvSQLProcessor.h"
#include "platform/data/DatabaseError.h"
#include "platform/data/Field.h"
#include "platform/os/AsciiCase.h"
#include "platform/os/FileSystem.h"
#include "platform/os/ProgramFolder.h"

namespace orv {

namespace {

std::atomic<TDM*> installedDM{nullptr};

// The code as the reference tables store it: without surrounding blanks or control characters,
// upper-case.
std::string CodiceNormalizzato(std::string_view codice) {
  while (!codice.empty() && static_cast<unsigned char>(codice.front()) <= ' ')
    codice.remove_prefix(1);
  while (!codice.empty() && static_cast<unsigned char>(codice.back()) <= ' ')
    codice.remove_suffix(1);
  return AsciiUpperCase(codice);
}

void Imposta(TOrvSQLParam& parametro, const TVariant& valore) {
  // A date parameter is a date, not a timestamp, so it compares equal with a DATE column.
  if (valore.VarType() == varDate)
    parametro.SetAsTDate(valore.AsDouble());
  else
    parametro.SetAsVariant(valore);
}

// One statement run as the query component runs it: a closed table bound to the database by its
// alias is the processor's dataset, and the result lives as long as the statement.
class TIstruzione {
public:
  TIstruzione(const std::string& database, const std::string& sql,
              const TParametriSQL& parametri) {
    FQuery.SetDatabaseName(database);
    for (const auto& [nome, valore] : parametri) {
      TOrvSQLParam& parametro = FProcessor.GetSQLParams().AddCreated();
      parametro.Name = nome;
      Imposta(parametro, valore);
    }
    FProcessor.PrepareStatement(sql);
  }

  void Esegui() { FProcessor.ExecuteQuery(); }
  // Runs the query and answers its result, standing on the first row.
  TDataSet& Apri() {
    FProcessor.OpenQuery();
    TDataSet* risultato = FProcessor.GetResultDataset();
    if (!risultato) throw EDatabaseError("The statement gives no rows");
    return *risultato;
  }

private:
  TOrvTable FQuery{nullptr};
  TOrvSQLProcessor FProcessor{&FQuery};
};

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

TDM::TDM() {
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
}

void TDM::EseguiSQL(const std::string& sql, const TParametriSQL& parametri) {
  TIstruzione(OrvDatabase1.GetDatabaseName(), sql, parametri).Esegui();
}

int64_t TDM::LeggiIntero(const std::string& sql, std::string_view colonna,
                         const TParametriSQL& parametri) {
  TIstruzione istruzione(OrvDatabase1.GetDatabaseName(), sql, parametri);
  TDataSet& risultato = istruzione.Apri();
  if (risultato.Eof()) return 0;
  const TField* campo = risultato.FieldByName(std::string(colonna));
  return campo->IsNull() ? 0 : campo->AsLargeInt();
}

bool TDM::HaRighe(const std::string& sql, const TParametriSQL& parametri) {
  TIstruzione istruzione(OrvDatabase1.GetDatabaseName(), sql, parametri);
  return !istruzione.Apri().Eof();
}

bool TDM::EsisteTabella(const std::string& tabella) {
  return ApreTabella(OrvDatabase1.GetDatabaseName(), tabella, nullptr);
}

bool TDM::EsisteCampo(const std::string& tabella, const std::string& colonna) {
  return ApreTabella(OrvDatabase1.GetDatabaseName(), tabella, &colonna);
}

bool TDM::EsisteCausale(std::string_view codice) {
  if (!EsisteTabella("CAUSALI_PRESENZA")) return false;
  return HaRighe("SELECT ID FROM CAUSALI_PRESENZA WHERE CODICE=:C",
                 {{"C", TVariant::FromString(AnsiString(CodiceNormalizzato(codice)))}});
}

bool TDM::EsisteParametro(std::string_view codice) {
  if (!EsisteTabella("PARAMETRI_CEDOLINO")) return false;
  return HaRighe("SELECT ID FROM PARAMETRI_CEDOLINO WHERE CODICE=:C",
                 {{"C", TVariant::FromString(AnsiString(CodiceNormalizzato(codice)))}});
}

TDM& DM() {
  TDM* dm = installedDM.load(std::memory_order_acquire);
  if (!dm) throw std::logic_error("The data module does not exist");
  return *dm;
}

TDM* SetDM(TDM* dm) { return installedDM.exchange(dm, std::memory_order_acq_rel); }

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
