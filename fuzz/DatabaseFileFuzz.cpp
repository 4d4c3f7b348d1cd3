/*
 * Turns a block of bytes into a database file and drives the engine's read path over it.
 * FuzzDatabaseFile writes the file and calls ReadEveryTable, which connects a stub session, lists
 * the tables and gives each one its own TReader. A reader must be opened before it is read, and
 * one cursor and record buffer then serve all its walks. Errors are sorted on the way out: an
 * EOrvException costs one table, another Exception ends the run quietly, and other standard
 * exceptions make the result false.
 */
#include "fuzz/DatabaseFileFuzz.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/file/OrvDiskDatabaseData.h"
#include "engine/file/OrvDiskTableData.h"
#include "engine/foundations/OrvContainers.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvStreams.h"
#include "engine/foundations/OrvTypes.h"
#include "engine/storage/OrvBaseSession.h"
#include "engine/storage/OrvCursor.h"
#include "engine/storage/OrvFieldManager.h"
#include "engine/storage/OrvIndexManager.h"

namespace orv {

namespace {

// Steps of one walk over a table; a damaged file cannot make a reader go on for ever.
constexpr int32_t kMaxSteps = 100000;

// Answers each query with false and ignores each command; it exists so that the database and the
// cursors have a session to be tied to.
class TFuzzSession : public TOrvBaseSession {
public:
  bool GetConnected() override { return false; }
  void SetConnected(bool) override {}
  bool GetSuppressDBHeaderErrors() override { return false; }
  void SetSuppressDBHeaderErrors(bool) override {}
  void CreateDatabase() override {}
  void DeleteDatabase() override {}
  void RenameDatabase(const std::string&) override {}
  void GetTablesList(std::vector<std::string>&) override {}
  bool TableExists(const std::string&) override { return false; }
  void StartTransaction() override {}
  void Commit(bool) override {}
  void Rollback() override {}
  void FlushBuffers() override {}
};

// A cursor that opens one table and reads it; it closes the table and frees its buffers whatever
// happens.
class TReader : public TOrvCursor {
public:
  TReader(TOrvDatabaseData& database, TOrvBaseSession& session, const std::string& tableName)
      : FDatabase(database) {
    SetSession(&session);
    SetTableName(tableName);
  }
  // FTable is null unless OpenTable succeeded, so a reader that failed there has nothing to
  // release. The buffer goes before the table is closed, and the Exception is swallowed because
  // one leaving a destructor would end the process.
  ~TReader() override {
    if (FTable) {
      FTable->ClearModifiedBLOBFieldsInRecordBuffer(FCurrentRecordBuffer);
      FreeRecordBuffer(FCurrentRecordBuffer);
      try {
        FTable->CloseTable(*this);
      } catch (const Exception&) {
      }
      FTable->FreeIfNoCursorsConnected();
    }
  }

  void InternalInitRecord(void* recordBuffer, bool) override {
    std::memset(recordBuffer, 0, FRecordBufferSize);
  }

  void Open() {
    auto* table = static_cast<TOrvDiskTableData*>(FDatabase.FindOrCreateTableData(*this));
    try {
      table->OpenTable(*this);
    } catch (...) {
      // FTable is still unset here, so the destructor would not let go of this table.
      table->FreeIfNoCursorsConnected();
      throw;
    }
    FTable = table;
    FFieldDefs.Assign(FTable->GetFieldManager()->GetFieldDefs());
    FIndexDefs.Assign(FTable->GetIndexManager()->GetIndexDefs());
    // InternalInitRecord clears this many bytes, so the size has to be set before a buffer is
    // allocated.
    FRecordBufferSize = FTable->GetCheckedRecordBufferSize();
    FTable->InitCursorRecordSizes(*this);
    FCurrentRecordBuffer = AllocateRecordBuffer();
  }

  // Every record in the order of the index (-1: physical), with its BLOB values.
  void ReadAll(int32_t indexID) {
    SetIndexID(indexID);
    // Earlier walks leave the cursor at their end; resetting both flags makes each walk start from
    // the first record.
    FirstPosition = true;
    LastPosition = false;
    for (int32_t step = 0; step < kMaxSteps; ++step) {
      // Drops the BLOB state of the previous record before the buffer is filled again.
      FTable->ClearBLOBFieldsInRecordBuffer(FCurrentRecordBuffer);
      if (FTable->GetRecordBuffer(*this, grmNext) != grrOK) return;
      ReadBlobs();
    }
  }

  std::vector<int32_t> IndexIDs() const {
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < FIndexDefs.GetCount(); ++i)
      ids.push_back(FIndexDefs.GetIndexDef(i)->GetObjectID());
    return ids;
  }

private:
  void ReadBlobs() {
    for (int32_t fieldNo = 0; fieldNo < FFieldDefs.GetCount(); ++fieldNo) {
      if (!IsBLOBBaseType(FFieldDefs.GetDef(fieldNo)->GetBaseFieldType())) continue;
      if (GetNullFlag(fieldNo, FCurrentRecordBuffer)) continue;
      std::unique_ptr<TOrvStream> stream =
          FTable->InternalCreateBlobStream(*this, false, fieldNo, bomRead);
      uint8_t chunk[4096];
      // The content is discarded; only the reading matters. With full chunks, a value of 5000
      // bytes takes reads of 4096 and 904, then one that returns 0.
      while (stream->Read(chunk, sizeof chunk) > 0) {
      }
    }
  }

  TOrvDatabaseData& FDatabase;
  TOrvDiskTableData* FTable = nullptr;
};

void ReadEveryTable(const std::string& fileName) {
  TOrvDiskDatabaseData database;
  database.SetDatabaseName(fileName);
  TFuzzSession session;
  database.ConnectSession(session);
  // Declared last, so it is destroyed first, while database and session still exist, even when
  // listing the tables throws.
  struct TDisconnect {
    TOrvDiskDatabaseData& Database;
    TOrvBaseSession& Session;
    ~TDisconnect() {
      try {
        Database.DisconnectSession(Session);
      } catch (const Exception&) {
      }
    }
  } disconnect{database, session};
  std::vector<std::string> tables;
  database.GetTablesList(tables);
  for (const std::string& tableName : tables) {
    try {
      // The reader lives inside the try block, so its table is closed before the handler runs and
      // the next table is opened.
      TReader reader(database, session, tableName);
      reader.Open();
      reader.ReadAll(-1);
      for (int32_t indexID : reader.IndexIDs()) reader.ReadAll(indexID);
    } catch (const EOrvException&) {
      // A damaged table; the others are read still.
    }
  }
}

}  // namespace

bool FuzzDatabaseFile(const uint8_t* data, size_t size, std::string& failure) {
  // The process id keeps parallel processes apart; calls within one process share the path and
  // must not overlap.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("orvfuzz-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string fileName = (folder / "fuzz.orv").string();
  {
    // The inner scope closes the stream, so the bytes are written out before the engine opens the
    // file. Size 0 gives an empty file.
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  bool kept = true;
  try {
    ReadEveryTable(fileName);
  } catch (const Exception&) {
    // The engine's (and the platform's) own errors are the answer to a damaged file.
  } catch (const std::exception& e) {
    // A std::length_error that is not an Exception would end up here, for example; failure is left
    // untouched in the other cases.
    failure = std::string("not an engine error: ") + e.what();
    kept = false;
  }
  // With an error code, remove_all reports a failed deletion without throwing, so cleanup cannot
  // change the result.
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return kept;
}

}  // namespace orv
