// Tests of the query component on the database file "DB" of TDataSetTablesTest: queries made as
// the program makes them (no owner, a database name, a text).
#pragma once

#include <memory>
#include <string>

#include "engine/components/OrvQuery.h"
#include "testing/DataSetTables.h"

namespace orv::testing {

class TQueryComponentTest : public TDataSetTablesTest {
protected:
  static std::unique_ptr<TOrvQuery> NewQuery(const std::string& sql,
                                             const std::string& databaseName = "DB") {
    auto query = std::make_unique<TOrvQuery>();
    query->SetDatabaseName(databaseName);
    query->SetSQL(sql);
    return query;
  }
  static void Exec(const std::string& sql) { NewQuery(sql)->ExecSQL(); }
};

}  // namespace orv::testing
