#include "fuzz/StatementFuzz.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "engine/components/OrvMain.h"
#include "engine/components/OrvSession.h"
#include "engine/components/OrvTable.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/sql/OrvSQLProcessor.h"
#include "fuzz/FuzzParams.h"
#include "platform/data/Field.h"

namespace orv {
namespace {

constexpr uint8_t RunOption = 1;

// The outcome of one parse: empty when it succeeded, else the error's message.
std::string ParseOutcome(const std::string& text) {
  TOrvSQLProcessor processor(nullptr);
  FillFuzzParams(processor.GetSQLParams());
  processor.PrepareStatement(text);
  try {
    processor.ParseStatements();
  } catch (const Exception& e) {
    return e.Message.empty() ? std::string("(an error without message)") : e.Message;
  }
  return std::string();
}

bool CheckParse(const std::string& text, std::string& failure) {
  const std::string first = ParseOutcome(text);
  const std::string second = ParseOutcome(text);
  if (first == second) return true;
  failure = "two parses of one text ended apart: '" + first + "' and '" + second + "'";
  return false;
}

std::vector<std::string> TablesOf(const std::string& database) {
  std::vector<std::string> names;
  GetDefaultSession()->GetTableNames(database, names);
  return names;
}

// Deletes the MEMORY tables a run made (an INTO MEMORY IMMEDIATE table).
void DeleteNewMemoryTables(const std::vector<std::string>& before) {
  for (const std::string& name : TablesOf("MEMORY")) {
    if (std::find(before.begin(), before.end(), name) != before.end()) continue;
    TOrvTable table(nullptr);
    table.SetInMemory(true);
    table.SetTableName(name);
    table.DeleteTable();
  }
}

// The MEMORY table T of the run, made afresh and deleted when the run ends.
class TFixtureTable {
public:
  TFixtureTable() {
    FTable.SetInMemory(true);
    FTable.SetTableName("T");
    FTable.FieldDefs().Add("A", ftInteger, 0, false);
    FTable.FieldDefs().Add("S", ftString, 20, false);
    FTable.FieldDefs().Add("M", ftMemo, 0, false);
    FTable.CreateTable();
    FTable.Open();
    const char* const texts[] = {"uno", "due", "Uno", "", "uno"};
    for (int32_t i = 0; i < 5; ++i) {
      FTable.Append();
      if (i != 3) FTable.FieldByName("A")->SetAsInteger(i % 3);
      FTable.FieldByName("S")->SetAsString(texts[i]);
      FTable.FieldByName("M")->SetAsString(texts[4 - i]);
      FTable.Post();
    }
    FTable.Close();
  }
  ~TFixtureTable() {
    try {
      FTable.DeleteTable();
    } catch (...) {
      // A run may have dropped or locked it; the next run makes it again.
    }
  }
  TFixtureTable(const TFixtureTable&) = delete;
  TFixtureTable& operator=(const TFixtureTable&) = delete;

private:
  TOrvTable FTable{nullptr};
};

// A run may start a transaction of the query's database and fail before ending it; the
// transaction is rolled back, so the fixture and the tables the run made can be deleted.
void EndTransactionLeftOpen(TOrvTable& query) {
  TOrvSQLProcessor processor(&query);
  processor.PrepareStatement("ROLLBACK");
  try {
    processor.ExecuteQuery();
  } catch (const Exception&) {
    // No transaction was running.
  }
}

bool CheckRun(const std::string& text, std::string& failure) {
  const std::vector<std::string> before = TablesOf("TEMP");
  const std::vector<std::string> memoryBefore = TablesOf("MEMORY");
  {
    TFixtureTable fixture;
    TOrvTable query(nullptr);
    query.SetInMemory(true);
    TOrvSQLProcessor processor(&query);
    FillFuzzParams(processor.GetSQLParams());
    processor.PrepareStatement(text);
    try {
      processor.OpenQuery();
    } catch (const Exception&) {
      // A bad text or a failing run: an expected answer.
    }
    EndTransactionLeftOpen(query);
  }
  DeleteNewMemoryTables(memoryBefore);
  if (TablesOf("TEMP") == before) return true;
  failure = "the run left a table in TEMP";
  return false;
}

}  // namespace

bool FuzzStatementParse(const uint8_t* data, size_t size, std::string& failure) {
  if (size == 0) return true;
  const bool run = (data[0] & RunOption) != 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    return run ? CheckRun(text, failure) : CheckParse(text, failure);
  } catch (const std::exception& e) {
    failure = std::string("unexpected exception: ") + e.what();
    return false;
  }
}

}  // namespace orv
