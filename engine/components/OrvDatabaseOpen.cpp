// Opening and closing a database: the engine session behind the connection, the password retry,
// and the repair of a file that was not closed cleanly.
#include <exception>
#include <memory>

#include "engine/components/OrvDatabase.h"
#include "engine/components/OrvEngineUi.h"
#include "engine/components/OrvLocalSession.h"
#include "engine/components/OrvSession.h"
#include "engine/file/OrvDiskDatabaseData.h"
#include "engine/file/OrvDiskPageManager.h"
#include "engine/foundations/OrvExcept.h"
#include "platform/data/DatabaseError.h"
#include "platform/os/AnsiString.h"
#include "platform/os/FileSystem.h"
#include "platform/os/ScopeGuard.h"

namespace orv {

namespace {

// Files of an older format are converted; newer ones that were not closed cleanly repaired.
constexpr double CurrentFormatVersion = 2.99;

constexpr const char* RepairQuestion =
    "Database file was not correctly closed last time. Do you want to repair it?";
constexpr const char* OldFormatNotice =
    "Database file you are opening is of old format. It will be converted to the current Orvantis "
    "Database format now. It is recommended to make a backup of the database before continuing.";

// The one place where a password becomes the engine's 8-bit text. A character that Windows-1252
// lacks would be best-fitted to another (so two passwords would be one key) and is refused;
// every other keeps its byte, so files made by other programs open.
AnsiString DatabasePassword(const std::string& password) {
  AnsiString ansi = Utf8ToAnsi(password);
  if (AnsiToUtf8(ansi) != password) {
    throw EOrvException(20500, "The password holds a character that a database password cannot "
                               "hold");
  }
  return ansi;
}

std::string MessageOf(const std::exception& error) { return error.what(); }

// The version in the header of the file the engine session opened; the current format for the
// built-in databases.
double OpenedFileVersion(TOrvLocalSession& handle) {
  auto* diskDatabaseData = dynamic_cast<TOrvDiskDatabaseData*>(handle.GetDatabaseData());
  if (!diskDatabaseData || !diskDatabaseData->GetDiskPageManager()) return CurrentFormatVersion;
  return diskDatabaseData->GetDiskPageManager()->GetDBHeader().Version;
}

}  // namespace

std::unique_ptr<TOrvLocalSession> TOrvDatabase::MakeSessionHandle() {
  auto handle = std::make_unique<TOrvLocalSession>();
  handle->SetDatabaseName(FDatabaseName);
  handle->SetDatabaseFileName(FDatabaseFileName);
  handle->GetPassword().Password = DatabasePassword(FPassword);
  handle->GetPassword().CryptoAlgorithm = FCryptoAlgorithm;
  handle->SetPageSize(FPageSize);
  handle->SetPageCountInExtent(FPageCountInExtent);
  handle->SetMaxSessionCount(FMaxConnections);
  handle->SetReadOnly(FReadOnly);
  handle->SetExclusive(FExclusive);
  handle->SetMultiUser(FMultiUser);
  // In multi-user mode each session component has its own database data object for the file.
  if (FMultiUser) handle->SetSessionName(FSessionName);
  // The session the engine session belongs to, which the Handle setter checks.
  handle->SetSessionComponentManager(FSession->GetHandle());
  return handle;
}

void TOrvDatabase::CreateSessionHandle() {
  FOwnedHandle = MakeSessionHandle();
  FHandle = FOwnedHandle.get();
  FAcquiredHandle = false;
}

void TOrvDatabase::FreeSessionHandle() {
  std::unique_ptr<TOrvLocalSession> handle = std::move(FOwnedHandle);
  FHandle = nullptr;
  FAcquiredHandle = false;
  if (handle && handle->GetConnected()) handle->SetConnected(false);
}

void TOrvDatabase::DropSessionHandle() noexcept {
  try {
    FreeSessionHandle();
  } catch (...) {
    // The failure that brought the caller here is the one to report.
  }
}

bool TOrvDatabase::AcquireSharedHandle() {
  TOrvBaseSession* shared = FSession->FindDatabaseHandle(FDatabaseName);
  if (!shared) return false;
  FHandle = shared;
  FAcquiredHandle = true;
  return true;
}

void TOrvDatabase::Open() {
  if (FHandle) return;
  CheckDatabaseName();
  CheckSessionName(true);
  if (FHandleShared && AcquireSharedHandle()) return;
  TOrvSessionLock lock(*FSession);
  if (!FTemporary && !FileSystem().FileExists(FDatabaseFileName))
    DatabaseErrorFmt("Database file '%s' does not exist", {FDatabaseFileName}, this);
  // A wrong password asks for another as long as one is given.
  for (;;) {
    try {
      ConnectAttempt();
      break;
    } catch (const EOrvException& error) {
      if (error.NativeError != 30445 || !RequestPassword()) throw;
    }
  }
  FReadOnly = FOwnedHandle->GetReadOnly();
  TScopeGuard dropHandle([this] { DropSessionHandle(); });
  RecoverCutRestructures();
  dropHandle.Dismiss();
  FCryptoAlgorithm = FOwnedHandle->GetPassword().CryptoAlgorithm;
  FPageSize = FOwnedHandle->GetPageSize();
  FPageCountInExtent = FOwnedHandle->GetPageCountInExtent();
  FMaxConnections = FOwnedHandle->GetMaxSessionCount();
  FSession->DBNotification(dbOpen, this);
}

void TOrvDatabase::ConnectAttempt() {
  CreateSessionHandle();
  TScopeGuard dropHandle([this] { DropSessionHandle(); });
  FOwnedHandle->SetConnected(true);
  if (FOwnedHandle->GetRepairNeeded() && !FSilentMode && ShouldRepair(OpenedFileVersion(*FOwnedHandle))) {
    FreeSessionHandle();
    RunRepair();
    // The repaired file is opened without a second question.
    CreateSessionHandle();
    FOwnedHandle->SetConnected(true);
  }
  dropHandle.Dismiss();
}

bool TOrvDatabase::ShouldRepair(double version) {
  if (FNoRequestAutoRepair) return false;
  if (version < CurrentFormatVersion) {
    EngineUi().ShowMessage(omtInformation, OldFormatNotice);
    return true;
  }
  if (FOnNeedRepair) {
    bool doRepair = false;
    FOnNeedRepair(*this, doRepair);
    return doRepair;
  }
  return EngineUi().Confirm(RepairQuestion);
}

void TOrvDatabase::RunRepair() {
  // The opens the repair makes must not ask again.
  const bool savedNoRequestAutoRepair = FNoRequestAutoRepair;
  FNoRequestAutoRepair = true;
  std::string log;
  try {
    log = RepairDatabase();
  } catch (const std::exception& error) {
    FNoRequestAutoRepair = savedNoRequestAutoRepair;
    throw EOrvException(20238, "Cannot convert database to the new format. %s",
                        {MessageOf(error)});
  }
  FNoRequestAutoRepair = savedNoRequestAutoRepair;
  if (!log.empty()) EngineUi().ShowMessage(omtWarning, log);
}

bool TOrvDatabase::RequestPassword() {
  if (FOnPassword) {
    bool continueOpen = false;
    FOnPassword(*this, continueOpen);
    return continueOpen;
  }
  if (FSilentMode) return false;
  std::string typed;
  if (!EngineUi().AskPassword("", typed)) return false;
  FPassword = typed;
  return true;
}

void TOrvDatabase::Close() {
  if (!FHandle || FClosing) return;
  if (FSession) FSession->DBNotification(dbClose, this);
  {
    FClosing = true;
    struct TClosingGuard {
      bool& Flag;
      ~TClosingGuard() { Flag = false; }
    } guard{FClosing};
    CloseDataSets();
  }
  if (FAcquiredHandle) {
    FHandle = nullptr;
    FAcquiredHandle = false;
  } else {
    CloseAcquirers();
    FreeSessionHandle();
  }
  FRefCount = 0;
}

void TOrvDatabase::CloseAcquirers() {
  if (!FSession) return;
  for (int i = FSession->GetDatabaseCount() - 1; i >= 0; --i) {
    TOrvDatabase* other = FSession->GetDatabases(i);
    if (other != this && other->FAcquiredHandle && other->FHandle == FHandle) other->Close();
  }
}

}  // namespace orv
