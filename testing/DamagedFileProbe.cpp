#include "testing/DamagedFileProbe.h"

#include <algorithm>
#include <functional>
#include <sstream>
#include <typeinfo>

#include "engine/components/OrvDatabase.h"
#include "engine/components/OrvLocalSession.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvTypes.h"
#include "engine/foundations/OrvVariant.h"
#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvIndexDefs.h"
#include "testing/MemoryTableCursor.h"
#include "testing/ScopedEngineDatabases.h"

namespace orv::testing {

namespace {

// Rows one scan may give before the probe calls it a walk that does not end.
constexpr int64_t kMaxRows = 100000;

// FNV-1a, continued from h.
uint64_t Hash(uint64_t h, const std::string& bytes) {
  for (unsigned char c : bytes) h = (h ^ c) * 0x100000001B3ull;
  return (h ^ 0xFF) * 0x100000001B3ull;
}

// A refusal the engine answered without raising: a record operation's error code, or a read
// that answered an error.
struct TNoCode {
  std::string What;
};

// A refusal the engine answered with a record operation's error code and the text of the engine
// error behind it (a constraint check that met a damaged index answers -8 so).
struct TEngineRefusal {
  int32_t Code;
  std::string Message;
};

// The text on one line, fit for a field of the report.
std::string OneLine(std::string text) {
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
  return text;
}

// A key that a unique index holds twice (the engine gave out a key already taken).
struct TKeyTwice {
  std::string What;
};

// The engine code at the end of an engine error's text (" - Native error: <code>"), or 0.
int32_t EngineCodeOf(const std::string& message) {
  static const std::string kMarker = " - Native error: ";
  const size_t at = message.rfind(kMarker);
  if (at == std::string::npos) return 0;
  try {
    return std::stoi(message.substr(at + kMarker.size()));
  } catch (const std::exception&) {
    return 0;
  }
}

// Runs one step and records how it ended.
void Run(TProbeReport& report, const std::string& name,
         const std::function<void(TProbeStep&)>& body) {
  TProbeStep step;
  step.Name = name;
  try {
    body(step);
    step.Outcome = "ok";
  } catch (const EOrvException& e) {
    if (e.NativeError == 0 || e.Message.empty())
      step.Outcome = "nocode EOrvException without a code or message: " + e.Message;
    else
      step.Outcome = "engine " + std::to_string(e.NativeError);
    step.Message = OneLine(e.Message);
  } catch (const TNoCode& e) {
    step.Outcome = "nocode " + e.What;
  } catch (const TEngineRefusal& e) {
    step.Outcome = "engine " + std::to_string(e.Code);
    step.Message = OneLine(e.Message);
  } catch (const TKeyTwice& e) {
    step.Outcome = "twice " + e.What;
  } catch (const std::exception& e) {
    step.Outcome = std::string("foreign ") + typeid(e).name() + ": " + e.what();
  } catch (...) {
    step.Outcome = "foreign unknown exception";
  }
  report.Steps.push_back(step);
}

// The session as the database component prepares it for the file.
void Prepare(TOrvLocalSession& session, const std::string& fileName, const std::string& password) {
  session.SetDatabaseName("DB");
  session.SetDatabaseFileName(fileName);
  session.SetMultiUser(false);
  session.SetPageSize(1024);
  session.SetPageCountInExtent(8);
  session.SetMaxSessionCount(8);
  session.GetPassword().Password = AnsiString(password);
}

// The fields of a unique index's key, by visible number; none for other orders.
std::vector<int32_t> UniqueKeyFields(TMemoryTableCursor& table, const std::string& indexName) {
  std::vector<int32_t> key;
  if (indexName.empty()) return key;
  const TOrvIndexDef* index = table->GetIndexDefs().GetIndexDefByName(indexName);
  if (!index || !(index->GetUnique() || index->GetPrimary())) return key;
  for (int32_t i = 0; i < index->GetColumnCount(); ++i)
    key.push_back(table.FieldNo(index->GetIndexColumn(i)->FieldName));
  return key;
}

// Every row in the order of the index ("" for storage order): each value as text, BLOBs whole.
// A unique index gives each key once.
void Scan(TMemoryTableCursor& table, const std::string& indexName, TProbeStep& step) {
  TOrvFieldDefs& fields = table->GetVisibleFieldDefs();
  const std::vector<int32_t> uniqueKey = UniqueKeyFields(table, indexName);
  std::string lastKey;
  std::vector<uint64_t> rows;
  table.First(indexName);
  for (;;) {
    const TOrvGetRecordResult result = table->GetRecordBuffer(grmNext);
    if (result == grrEOF) break;
    if (result != grrOK)
      throw TNoCode{"read answered " + std::to_string(int(result)) + " without raising"};
    if (static_cast<int64_t>(rows.size()) == kMaxRows) throw TNoCode{"scan does not end"};
    table->CurrentRecordID.Store(table.Current() + table->GetBookmarkOffset());
    if (!uniqueKey.empty()) {
      std::string key;
      for (const int32_t fieldNo : uniqueKey) {
        TOrvVariant value;
        table->GetFieldValue(value, fieldNo, false);
        key += (value.IsNull() ? std::string("NULL") : value.GetAsAnsiString().c_str()) + ";";
      }
      if (!rows.empty() && key == lastKey) throw TKeyTwice{indexName + " " + key};
      lastKey = key;
    }
    uint64_t h = 0xCBF29CE484222325ull;
    for (int32_t fieldNo = 0; fieldNo < fields.GetCount(); ++fieldNo) {
      if (IsBLOBBaseType(fields.GetDef(fieldNo)->GetBaseFieldType())) {
        h = Hash(h, table.ReadBlob(fieldNo));
        continue;
      }
      TOrvVariant value;
      table->GetFieldValue(value, fieldNo, false);
      h = Hash(h, value.IsNull() ? std::string("\x01NULL") : value.GetAsAnsiString().c_str());
    }
    rows.push_back(h);
  }
  std::sort(rows.begin(), rows.end());
  uint64_t digest = 0xCBF29CE484222325ull;
  for (uint64_t row : rows) digest = Hash(digest, std::to_string(row));
  step.Rows = static_cast<int64_t>(rows.size());
  step.Digest = digest;
}

// Every table of the file read in every order; with insert, a row added to each and committed.
void ReadAndWrite(TProbeReport& report, const std::string& fileName, const std::string& password,
                  const std::string& pass, bool insert) {
  TOrvLocalSession session;
  Prepare(session, fileName, password);
  bool open = false;
  Run(report, pass + "open", [&](TProbeStep&) {
    session.SetConnected(true);
    open = true;
  });
  if (!open) return;
  std::vector<std::string> tables;
  Run(report, pass + "tables", [&](TProbeStep&) { session.GetTablesList(tables); });
  std::sort(tables.begin(), tables.end());
  for (const std::string& name : tables) {
    TMemoryTableCursor table(session, name);
    bool opened = false;
    Run(report, pass + "open " + name, [&](TProbeStep&) {
      table.Open();
      opened = true;
    });
    if (!opened) continue;
    std::vector<std::string> orders = {""};
    TOrvIndexDefs& indexes = table->GetIndexDefs();
    for (int32_t i = 0; i < indexes.GetCount(); ++i)
      orders.push_back(indexes.GetIndexDef(i)->GetName());
    for (const std::string& order : orders)
      Run(report, pass + "scan " + name + " " + (order.empty() ? "-" : order),
          [&](TProbeStep& step) { Scan(table, order, step); });
  }
  if (!insert) return;
  Run(report, pass + "start", [&](TProbeStep&) { session.StartTransaction(); });
  bool refused = false;
  for (const std::string& name : tables) {
    bool inserted = false;
    Run(report, pass + "insert " + name, [&](TProbeStep&) {
      TMemoryTableCursor table(session, name);
      table.Open();
      table.NewRecord();
      table.SetText("NAME", "probe");
      if (table.Insert() != 0) {
        const int32_t code = EngineCodeOf(table->GetErrorMessage());
        if (table->GetErrorCode() == -8 && code != 0)
          throw TEngineRefusal{code, table->GetErrorMessage()};
        throw TNoCode{"insert answered " + std::to_string(table->GetErrorCode()) + " \"" +
                      table->GetErrorMessage() + "\""};
      }
      inserted = true;
    });
    refused |= !inserted;
  }
  // As the program does, a transaction in which a write failed is rolled back.
  if (refused)
    Run(report, pass + "rollback", [&](TProbeStep&) { session.Rollback(); });
  else
    Run(report, pass + "commit", [&](TProbeStep&) { session.Commit(true); });
  // The file cut after its last used page, as the maintenance does.
  Run(report, pass + "truncate", [&](TProbeStep&) { session.TruncateDatabase(); });
  Run(report, pass + "close", [&](TProbeStep&) { session.SetConnected(false); });
}

}  // namespace

std::string TProbeReport::ToText() const {
  std::ostringstream out;
  for (const TProbeStep& step : Steps)
    out << step.Name << '\t' << step.Outcome << '\t' << step.Rows << '\t' << step.Digest << '\t'
        << step.Message << '\n';
  return out.str();
}

TProbeReport TProbeReport::FromText(const std::string& text) {
  TProbeReport report;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    TProbeStep step;
    std::string rows, digest;
    if (!std::getline(fields, step.Name, '\t') || !std::getline(fields, step.Outcome, '\t') ||
        !std::getline(fields, rows, '\t') || !std::getline(fields, digest, '\t'))
      continue;
    std::getline(fields, step.Message);
    step.Rows = std::stoll(rows);
    step.Digest = std::stoull(digest);
    report.Steps.push_back(step);
  }
  return report;
}

TProbeReport ProbeDatabaseFile(const std::string& fileName, const std::string& password) {
  TProbeReport report;
  TScopedEngineDatabases databases;
  ReadAndWrite(report, fileName, password, "", true);
  // Whatever the commit did must leave a file that opens and reads as the first pass read it,
  // with the rows inserted.
  ReadAndWrite(report, fileName, password, "again ", false);
  return report;
}

std::string RepairDatabaseFile(const std::string& fileName, const std::string& password,
                               const std::string& repairedName) {
  try {
    TOrvDatabase database(nullptr);
    database.SetDatabaseName("REPAIRED");
    database.SetDatabaseFileName(fileName);
    database.SetPassword(password);
    database.SetSilentMode(true);
    database.SetNoRequestAutoRepair(true);
    std::string log;
    if (database.RepairDatabase(repairedName, log)) return "";
    return log.empty() ? "the repair answered false with no log" : log;
  } catch (const std::exception& e) {
    return std::string("the repair raised: ") + e.what();
  }
}

}  // namespace orv::testing
