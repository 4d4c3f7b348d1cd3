// The recovery, at open, of a restructure that a crash or a kill cut short. A restructure renames
// the table N to "OLD_" + N + "_" + a GUID, builds N anew and deletes the old table only once the
// new one is complete; an "OLD_" table found at open therefore holds the table's last complete
// rows. It takes back the name N, replacing whatever part of a new N was built.
#include <memory>
#include <string>
#include <vector>

#include "engine/components/OrvDatabase.h"
#include "engine/components/OrvLocalCursor.h"
#include "engine/components/OrvLocalSession.h"

namespace orv {

namespace {

constexpr size_t GuidTextLength = 38;  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"

bool IsGuidText(const std::string& text) {
  if (text.size() != GuidTextLength || text.front() != '{' || text.back() != '}') return false;
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    const char c = text[i];
    const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

// N for a table "OLD_" + N + "_" + GUID; empty for any other name.
std::string RestructuredTableName(const std::string& name) {
  const std::string prefix = "OLD_";
  if (name.size() <= prefix.size() + 1 + GuidTextLength || name.compare(0, 4, prefix) != 0)
    return {};
  const size_t guidAt = name.size() - GuidTextLength;
  if (name[guidAt - 1] != '_' || !IsGuidText(name.substr(guidAt))) return {};
  return name.substr(prefix.size(), guidAt - 1 - prefix.size());
}

std::unique_ptr<TOrvLocalCursor> TableCursor(TOrvBaseSession& session, const std::string& name) {
  auto cursor = std::make_unique<TOrvLocalCursor>();
  cursor->SetSession(&session);
  cursor->SetTableName(name);
  cursor->SetExclusive(true);
  return cursor;
}

}  // namespace

void TOrvDatabase::RecoverCutRestructures() {
  auto* local = dynamic_cast<TOrvLocalSession*>(FHandle);
  // Only the file's one connection may: another could be restructuring right now. A single-user
  // connection holds the file alone (it takes every connection slot); a multi-user one must be
  // the only one counted.
  if (!local || FReadOnly || FTemporary) return;
  if (FMultiUser && local->GetDBFileConnectionsCount() != 1) return;
  std::vector<std::string> names;
  FHandle->GetTablesList(names);
  for (const std::string& name : names) {
    const std::string table = RestructuredTableName(name);
    if (table.empty()) continue;
    if (FHandle->TableExists(table)) TableCursor(*FHandle, table)->DeleteTable();
    TableCursor(*FHandle, name)->RenameTable(table);
  }
}

}  // namespace orv
