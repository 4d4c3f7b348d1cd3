// Tests that run SQL statements through the processor, for a query bound to the database file
// "DB" of the dataset fixture (testing/DataSetTables.h), with parameters, and what a program
// started afresh on the file finds there.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/components/OrvTable.h"
#include "engine/sql/OrvSQLParams.h"
#include "engine/sql/OrvSQLProcessor.h"
#include "testing/ChildProcess.h"
#include "testing/DataSetTables.h"
#include "testing/RaisedErrors.h"

namespace orv::testing {

class TSQLStatementsTest : public TDataSetTablesTest {
protected:
  TSQLStatementsTest() { Query.SetDatabaseName("DB"); }

  // Runs the text and answers the rows its commands changed.
  int64_t Run(const std::string& sql) {
    TOrvSQLProcessor processor(&Query);
    for (int32_t i = 0; i < Params.Count(); ++i) {
      TOrvSQLParam& param = processor.GetSQLParams().AddCreated();
      param.Name = Params.GetValue(i).Name;
      param.Assign(Params.GetValue(i), true);
    }
    processor.PrepareStatement(sql);
    processor.ExecuteQuery();
    return processor.GetRowsAffected();
  }
  // The engine error the text raises (a test failure when none).
  EOrvException Refused(const std::string& sql) { return Raised([&] { Run(sql); }); }
  // The message of whatever error the text raises (a test failure when none).
  std::string FailureOf(const std::string& sql) {
    try {
      Run(sql);
    } catch (const Exception& e) {
      return e.Message;
    }
    ADD_FAILURE() << "no error from " << sql;
    return "";
  }

  // The rows of a table in its physical order, each as its fields' texts joined by "|" (NULL
  // for a null field).
  std::vector<std::string> Rows(const std::string& tableName,
                                const std::string& databaseName = "DB") {
    std::unique_ptr<TOrvTable> table = NewTable(databaseName, tableName);
    table->Open();
    std::vector<std::string> rows;
    for (table->First(); !table->Eof(); table->Next()) {
      std::string row;
      for (int i = 0; i < table->FieldCount(); ++i) {
        const TField& field = *table->Fields()[i];
        row += (i ? "|" : "") + (field.IsNull() ? std::string("NULL") : field.AsString());
      }
      rows.push_back(row);
    }
    return rows;
  }

  // What a program started afresh on the file finds: the lines read gives, run in a child
  // process that opens "DB" anew. The test's own connection is closed for it and opened again
  // after; an empty list and a test failure when the child fails.
  std::vector<std::string> InAFreshProgram(const std::function<std::vector<std::string>()>& read) {
    FDatabase->Close();
    const std::string found = File("found-by-a-fresh-program.txt");
    TChildProcess program([&](TChildProcess&) {
      FDatabase->Open();
      std::ofstream out(found);
      for (const std::string& line : read()) out << line << "\n";
      out.close();
      FDatabase->Close();
      if (!out) throw std::runtime_error("cannot write " + found);
    });
    const int status = program.Wait();
    FDatabase->Open();
    std::vector<std::string> lines;
    if (status != 0) {
      ADD_FAILURE() << "the fresh program ended with " << status;
      return lines;
    }
    std::ifstream in(found);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  TOrvTable Query;
  // Handed to every run.
  TOrvSQLParams Params;
};

}  // namespace orv::testing
