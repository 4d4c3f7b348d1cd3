// SQLite's side of the benchmarks: a prepared statement and a text run as it stands, each raising
// std::runtime_error with SQLite's message when SQLite refuses.
#pragma once

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace orv {

class TStatement {
public:
  TStatement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &FStatement, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db));
  }
  ~TStatement() { sqlite3_finalize(FStatement); }
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;
  sqlite3_stmt* operator*() const { return FStatement; }
  // Steps to the end, then resets for the next binding.
  void Run() {
    while (sqlite3_step(FStatement) == SQLITE_ROW) {
    }
    sqlite3_reset(FStatement);
  }

private:
  sqlite3_stmt* FStatement = nullptr;
};

inline void ExecSQLite(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string text = message ? message : "?";
    sqlite3_free(message);
    throw std::runtime_error(text);
  }
}

}  // namespace orv
