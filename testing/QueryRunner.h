// Tests of queries run by the SQL processor on real tables: the database file "DB" of
// TDataSetTablesTest, a query set up as the query component sets one up (a closed table of "DB"
// handed to the processor), and verbs to run a text and read the result's columns and rows.
#pragma once

#include <string>
#include <vector>

#include "engine/components/OrvTable.h"
#include "engine/sql/OrvSQLProcessor.h"
#include "testing/DataSetTables.h"

namespace orv::testing {

class TQueryTest : public TDataSetTablesTest {
protected:
  TQueryTest();

  // Runs the text (live when asked) and answers the result cursor.
  TOrvCursor* Open(const std::string& sql, bool requestLive = false);
  // Sets (adding it when missing) the parameter of that name to an integer.
  void SetIntegerParam(const std::string& name, int32_t value);
  // The last result's dataset; raises when there is none.
  TDataSet& Result();
  // The names of the result's fields.
  std::vector<std::string> Columns();
  // The result's rows from the first, each as its values' texts joined by "|" ("NULL" for NULL).
  std::vector<std::string> Rows();
  // Appends a row to a table of "DB": one text per column in order ("NULL" leaves it NULL;
  // an auto-increment column is left to the table).
  void AddRow(const std::string& tableName, const std::vector<std::string>& values);

  TOrvTable Query{nullptr};
  TOrvSQLProcessor Processor{&Query};
};

}  // namespace orv::testing
