// A session for tests of the storage engine, standing in for the local session of the database
// components: it keeps the named objects of the session base and a connected flag, and refuses
// the database operations that only the components can carry out (30035 "Not implemented yet").
#pragma once

#include <string>
#include <vector>

#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvBaseSession.h"

namespace orv::testing {

class TTestSession : public TOrvBaseSession {
public:
  explicit TTestSession(int32_t sessionID = 0, bool multiUser = false) {
    SetSessionID(sessionID);
    SetMultiUser(multiUser);
  }

  bool GetConnected() override { return FConnected; }
  void SetConnected(bool value) override { FConnected = value; }
  bool GetSuppressDBHeaderErrors() override { return FSuppressDBHeaderErrors; }
  void SetSuppressDBHeaderErrors(bool value) override { FSuppressDBHeaderErrors = value; }
  void CreateDatabase() override { Refuse(); }
  void DeleteDatabase() override { Refuse(); }
  void RenameDatabase(const std::string&) override { Refuse(); }
  void GetTablesList(std::vector<std::string>&) override { Refuse(); }
  bool TableExists(const std::string&) override { Refuse(); }
  void StartTransaction() override { SetInTransaction(true); }
  void Commit(bool) override { SetInTransaction(false); }
  void Rollback() override { SetInTransaction(false); }
  void FlushBuffers() override {}

private:
  [[noreturn]] static void Refuse() { throw EOrvException(30035, "Not implemented yet"); }

  bool FConnected = false;
  bool FSuppressDBHeaderErrors = false;
};

}  // namespace orv::testing
