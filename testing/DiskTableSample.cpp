/*
 * Builds a database file with the table Rows and reopens it for tests, computing each row from its
 * number so that a test can work out what to expect. CreateDatabaseWithTable defines the table
 * through a connected session and disconnects; TOpenSampleTable then opens it for InsertRow. In
 * both, the cursor is gone before its session disconnects.
 */
#include "testing/DiskTableSample.h"

#include "engine/storage/OrvConstraintDefs.h"
#include "testing/TableDefinitions.h"

namespace orv::testing {

void DefineTable(TOrvFieldDefs& fields, TOrvIndexDefs& indexes) {
  AddField(fields, "ID", aftAutoInc);
  AddField(fields, "NAME", aftString, 40);
  TOrvFieldDef& data = AddField(fields, "DATA", aftBlob);
  data.SetBLOBCompressionAlgorithm(acaZLIB);
  data.SetBLOBCompressionMode(1);
  AddPrimaryKey(indexes, "PK_ID", {"ID"});
  AddIndex(indexes, "IX_NAME", {"NAME"});
}

// 100003 is prime, so rows 0 to 100002 get distinct names. Row 1 gives N7919 and row 13 gives
// N2944, so name order differs from key order.
std::string NameOf(int32_t i) {
  std::string name = "N";
  name += std::to_string((i * 7919) % 100003);
  return name;
}

std::vector<uint8_t> BlobOf(int32_t i) {
  if (i % 5 == 0) return {};
  // Row 1 gets 32 bytes and row 97 gets 9097, more than two default pages; row 485 is also a
  // multiple of 5 and stays empty.
  const size_t size = i % 97 == 0 ? 9000 + i : 1 + (i * 31) % 300;
  std::vector<uint8_t> value(size);
  for (size_t k = 0; k < size; ++k) value[k] = static_cast<uint8_t>(i * 13 + k * (k % 7 + 1));
  return value;
}

bool InsertRow(TDiskTableCursor& cursor, int32_t i) {
  cursor.NewRecord();
  cursor.SetText("NAME", NameOf(i));
  const std::vector<uint8_t> blob = BlobOf(i);
  if (!blob.empty()) cursor.SetBlob("DATA", blob);
  return cursor.Insert();
}

std::unique_ptr<TOrvDiskDatabaseData> NewDatabase(const std::string& fileName,
                                                  const TOrvPassword& password, int32_t pageSize) {
  auto database = std::make_unique<TOrvDiskDatabaseData>();
  database->SetDatabaseName(fileName);
  database->SetMaxSessionCount(8);
  database->SetPassword(password);
  database->SetPageSize(pageSize);
  database->SetPageCountInExtent(8);
  return database;
}

void CreateDatabaseWithTable(const std::string& fileName, const TOrvPassword& password,
                             int32_t pageSize) {
  auto database = NewDatabase(fileName, password, pageSize);
  database->CreateDatabase();
  TTestSession session(-1, false);
  database->ConnectSession(session);
  TOrvFieldDefs fields;
  TOrvIndexDefs indexes;
  TOrvConstraintDefs constraints;
  DefineTable(fields, indexes);
  TDiskTableCursor(*database, session, "Rows").CreateTable(fields, indexes, constraints);
  database->DisconnectSession(session);
}

TOpenSampleTable::TOpenSampleTable(const std::string& fileName, bool multiUser,
                                   const TOrvPassword& password)
    : FDatabase(NewDatabase(fileName, password)), FSession(-1, multiUser) {
  FDatabase->ConnectSession(FSession);
  FCursor = std::make_unique<TDiskTableCursor>(*FDatabase, FSession, "Rows");
  try {
    FCursor->Open();
  } catch (...) {
    // The destructor does not run when a constructor throws, so the cursor and session are
    // released here.
    FCursor.reset();
    FDatabase->DisconnectSession(FSession);
    throw;
  }
}

TOpenSampleTable::~TOpenSampleTable() {
  FCursor.reset();
  try {
    FDatabase->DisconnectSession(FSession);
  } catch (...) {
  }
}

}  // namespace orv::testing
