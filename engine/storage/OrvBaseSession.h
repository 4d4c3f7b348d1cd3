// The engine-side session behind one database connection: the settings and state that the
// storage engine reads (database, session id, transaction, read-only, multi-user) and the named
// objects the session holds, among them the last value it drew or saw for each sequence and
// autoinc column. Connecting, transactions and the database operations belong to the session of
// the database components, which implements the abstract operations.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// An object a session holds by its id, or by its name when the id is -1.
class TOrvSessionNamedObject {
public:
  // By name (id -1); a name longer than 255 bytes raises 20322.
  explicit TOrvSessionNamedObject(std::string_view name);
  // By id (empty name).
  explicit TOrvSessionNamedObject(int32_t objectID) : FObjectID(objectID) {}
  virtual ~TOrvSessionNamedObject() = default;

  int32_t GetObjectID() const { return FObjectID; }
  const std::string& GetName() const { return FName; }

private:
  int32_t FObjectID = -1;
  std::string FName;
};

// The last value a session drew or saw for a sequence or autoinc column; for a column the id is
// its field definition's object id.
class TOrvSessionNamedObjectSequenceValue : public TOrvSessionNamedObject {
public:
  TOrvSessionNamedObjectSequenceValue(int32_t objectID, int64_t value)
      : TOrvSessionNamedObject(objectID), FValue(value) {}

  int64_t GetValue() const { return FValue; }
  void SetValue(int64_t value) { FValue = value; }

private:
  int64_t FValue;
};

// A holder kept for the database components; the storage engine does not use it.
class TOrvSessionComponentManager {
public:
  virtual ~TOrvSessionComponentManager() = default;
};

class TOrvBaseSession {
public:
  TOrvBaseSession() = default;
  virtual ~TOrvBaseSession() = default;
  TOrvBaseSession(const TOrvBaseSession&) = delete;
  TOrvBaseSession& operator=(const TOrvBaseSession&) = delete;

  virtual bool GetConnected() = 0;
  virtual void SetConnected(bool value) = 0;
  virtual bool GetSuppressDBHeaderErrors() = 0;
  virtual void SetSuppressDBHeaderErrors(bool value) = 0;
  virtual void CreateDatabase() = 0;
  virtual void DeleteDatabase() = 0;
  virtual void RenameDatabase(const std::string& newDatabaseFileName) = 0;
  virtual void GetTablesList(std::vector<std::string>& list) = 0;
  virtual bool TableExists(const std::string& tableName) = 0;

  // Takes the object. One already held with the same identity (the id, or the name when the id
  // is -1) is freed and removed first, so a session keeps one object per identity.
  virtual void SetObject(std::unique_ptr<TOrvSessionNamedObject> value);
  // The first object whose name equals objectName in the locale's upper case; nil when none.
  virtual TOrvSessionNamedObject* GetObjectByName(std::string_view objectName) const;
  // The first object with the id; nil when none.
  virtual TOrvSessionNamedObject* GetObjectByID(int32_t id) const;
  // Frees and removes the object with the id, if there is one.
  virtual void DeleteObject(int32_t id);

  virtual void StartTransaction() = 0;
  virtual void Commit(bool doFlushBuffers) = 0;
  virtual void Rollback() = 0;
  virtual void FlushBuffers() = 0;

  const std::string& GetDatabaseName() const { return FDatabaseName; }
  void SetDatabaseName(std::string_view value) { FDatabaseName = value; }
  const std::string& GetDatabaseFileName() const { return FDatabaseFileName; }
  void SetDatabaseFileName(std::string_view value) { FDatabaseFileName = value; }
  // The session's number in its database, the key of all per-session state; -1 until connected.
  int32_t GetSessionID() const { return FSessionID; }
  void SetSessionID(int32_t value) { FSessionID = value; }
  bool GetInTransaction() const { return FInTransaction; }
  void SetInTransaction(bool value) { FInTransaction = value; }
  bool GetReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value) { FReadOnly = value; }
  bool GetExclusive() const { return FExclusive; }
  void SetExclusive(bool value) { FExclusive = value; }
  bool GetInMemory() const { return FInMemory; }
  void SetInMemory(bool value) { FInMemory = value; }
  const std::string& GetLogin() const { return FLogin; }
  void SetLogin(std::string_view value) { FLogin = value; }
  TOrvSessionComponentManager* GetSessionComponentManager() const { return FSessionHandle; }
  void SetSessionComponentManager(TOrvSessionComponentManager* value) { FSessionHandle = value; }
  int32_t GetMaxSessionCount() const { return FMaxSessionCount; }
  void SetMaxSessionCount(int32_t value) { FMaxSessionCount = value; }
  bool GetRepairNeeded() const { return FRepairNeeded; }
  void SetRepairNeeded(bool value) { FRepairNeeded = value; }
  // The database is shared with other processes.
  bool GetMultiUser() const { return FMultiUser; }
  void SetMultiUser(bool value) { FMultiUser = value; }
  const std::string& GetSessionName() const { return FSessionName; }
  void SetSessionName(std::string_view value) { FSessionName = value; }

private:
  std::string FDatabaseName;
  std::string FDatabaseFileName;
  int32_t FSessionID = -1;
  bool FInTransaction = false;
  bool FReadOnly = false;
  bool FExclusive = false;
  bool FInMemory = false;
  std::string FLogin;
  TOrvSessionComponentManager* FSessionHandle = nullptr;  // owned by the components
  std::vector<std::unique_ptr<TOrvSessionNamedObject>> FSessionNamedObjectList;
  int32_t FMaxSessionCount = 0;
  bool FRepairNeeded = false;
  bool FMultiUser = false;
  std::string FSessionName;
};

}  // namespace orv
