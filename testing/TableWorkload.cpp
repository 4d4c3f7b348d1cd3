/*
 * Drives a table with random commits and keeps a model of what the file must hold after them.
 * NextStep draws a step from the random generator and the model, Run carries it out on the
 * database, and Apply then makes the same change to the model. Models repeats the draws and Apply
 * without a database, so the order of the draws and the rules in Apply must stay the same for
 * both. Row values are computed from ID and version, so the model stores no values and CheckTables
 * computes them again to compare.
 */
#include "testing/TableWorkload.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>

#include "engine/storage/OrvConstraintDefs.h"
#include "testing/DiskTableSample.h"

namespace orv::testing {

namespace {

constexpr int32_t kBurstInserts = 40;

// Stands the cursor on the row of that ID.
void Seek(TDiskTableCursor& rows, int32_t id) {
  // First has to leave the cursor before the first row, because a row is read only after a Next.
  rows.First();
  while (rows.Next() == grrOK)
    if (rows.GetInt("ID") == id) return;
  throw std::runtime_error("row " + std::to_string(id) + " is not in the table");
}

void SetValues(TDiskTableCursor& rows, int32_t id, int32_t version) {
  rows.SetText("NAME", RowName(id, version));
  const std::vector<uint8_t> blob = RowBlob(id, version);
  // RowBlob answers an empty value for NULL, and CheckTables expects GetBlob to give the empty
  // value back for it.
  if (blob.empty())
    rows.SetNull("DATA");
  else
    rows.SetBlob("DATA", blob);
}

void Expect(bool done, const char* what, int32_t id) {
  if (!done) throw std::runtime_error(std::string(what) + " of row " + std::to_string(id) + " refused");
}

// Distinct members of ids, count of them at most, chosen by random.
std::vector<int32_t> Pick(std::vector<int32_t>& ids, size_t count, std::mt19937_64& random) {
  std::vector<int32_t> picked;
  // Picked IDs leave ids itself, so a second call on the same list cannot choose them again.
  while (picked.size() < count && !ids.empty()) {
    const size_t at = random() % ids.size();
    picked.push_back(ids[at]);
    ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return picked;
}

}  // namespace

std::string RowName(int32_t id, int32_t version) {
  // Scatters the names so they do not follow the ID order: 1 gives 7919, 13 gives 102947 % 100003
  // = 2944, so row 13 sorts before row 1 by name.
  return "N" + std::to_string((id * 7919) % 100003) + "-" + std::to_string(version);
}

std::vector<uint8_t> RowBlob(int32_t id, int32_t version) {
  // Kind 0 is NULL, kind 1 a long value of 5000 to 8999 bytes, the others 1 to 400 bytes. At
  // version 1, row 18 has 575 % 23 = 0, row 21 has 668 % 23 = 1 and 5000 + 273 bytes, and row 1
  // has 48 % 23 = 2 and 1 + 75 = 76 bytes.
  const int32_t kind = (id * 31 + version * 17) % 23;
  if (kind == 0) return {};
  const size_t size = kind == 1 ? 5000 + (id * 13) % 4000 : 1 + (kind * 37 + id) % 400;
  std::vector<uint8_t> value(size);
  for (size_t k = 0; k < size; ++k) value[k] = static_cast<uint8_t>(id * 13 + version + k * (k % 7 + 1));
  return value;
}

TTableStream::TTableStream(uint64_t seed, const TTableModel& start) : FRandom(seed), FModel(start) {}

std::vector<TTableModel> TTableStream::Models(uint64_t seed, int32_t count) {
  TTableStream stream(seed);
  std::vector<TTableModel> models{stream.FModel};
  for (int32_t c = 0; c < count; ++c) {
    Apply(stream.FModel, stream.NextStep());
    models.push_back(stream.FModel);
  }
  return models;
}

TTableStream::TStep TTableStream::NextStep() {
  TStep step;
  const uint64_t kind = FRandom() % 16;
  if (kind <= 1) {
    // With no table both kinds create, with one table kind 0 creates and kind 1 drops, with two
    // both drop, so a step never raises the count above two.
    if (FModel.Tables.empty() || (kind == 0 && FModel.Tables.size() < 2)) {
      step.CreateTable = "EXTRA" + std::to_string(FModel.NextTable);
    } else {
      auto table = FModel.Tables.begin();
      std::advance(table, static_cast<std::ptrdiff_t>(FRandom() % FModel.Tables.size()));
      step.DropTable = *table;
    }
    return step;
  }
  std::vector<int32_t> ids;
  for (const auto& row : FModel.Rows) ids.push_back(row.first);
  step.Inserts = kind == 2 ? kBurstInserts : static_cast<int32_t>(FRandom() % 5);
  // A burst of deletes empties most of the table's pages, so that index pages merge.
  const size_t deletes = kind == 3 && ids.size() > 20 ? ids.size() * 2 / 3 : FRandom() % 3;
  // Deletes are picked first and leave ids, so no row is both deleted and updated; Apply would
  // otherwise bring the erased row back with ++Rows[id].
  step.Deleted = Pick(ids, deletes, FRandom);
  step.Updated = Pick(ids, FRandom() % 4, FRandom);
  return step;
}

void TTableStream::Apply(TTableModel& model, const TStep& step) {
  if (!step.CreateTable.empty()) {
    model.Tables.insert(step.CreateTable);
    ++model.NextTable;
  }
  if (!step.DropTable.empty()) model.Tables.erase(step.DropTable);
  for (const int32_t id : step.Deleted) model.Rows.erase(id);
  for (const int32_t id : step.Updated) ++model.Rows[id];
  for (int32_t k = 0; k < step.Inserts; ++k) model.Rows[++model.LastID] = 1;
  ++model.Commits;
}

void TTableStream::Commit(TOrvDiskDatabaseData& database, TTestSession& session,
                          TDiskTableCursor& rows) {
  Run(NextStep(), database, session, rows);
}

// Draws nothing from the generator but changes the model, so Models does not foresee these
// commits.
void TTableStream::CommitInserts(TOrvDiskDatabaseData& database, TTestSession& session,
                                 TDiskTableCursor& rows, int32_t count) {
  TStep step;
  step.Inserts = count;
  Run(step, database, session, rows);
}

void TTableStream::Run(const TStep& step, TOrvDiskDatabaseData& database, TTestSession& session,
                       TDiskTableCursor& rows) {
  if (!step.CreateTable.empty()) {
    TOrvFieldDefs fields;
    TOrvIndexDefs indexes;
    TOrvConstraintDefs constraints;
    DefineTable(fields, indexes);
    TDiskTableCursor(database, session, step.CreateTable).CreateTable(fields, indexes, constraints);
  } else if (!step.DropTable.empty()) {
    TDiskTableCursor(database, session, step.DropTable).DeleteTable();
  } else {
    // The table's state as the other programs committed it, read as a program starting a
    // transaction reads it.
    rows.DiskTable().LoadMostUpdated(session.GetSessionID());
    session.StartTransaction();
    for (const int32_t id : step.Updated) {
      Seek(rows, id);
      rows.Edit();
      SetValues(rows, id, FModel.Rows.at(id) + 1);
      Expect(rows.Update(), "the update", id);
    }
    for (const int32_t id : step.Deleted) {
      Seek(rows, id);
      Expect(rows.Delete(), "the delete", id);
    }
    for (int32_t k = 1; k <= step.Inserts; ++k) {
      rows.NewRecord();
      // The ID is not set here: the table's autoinc must give LastID + k, the ID these values are
      // computed for.
      SetValues(rows, FModel.LastID + k, 1);
      Expect(rows.Insert(), "the insert", FModel.LastID + k);
    }
    database.Commit(session.GetSessionID(), true);
    session.Commit(true);
  }
  Apply(FModel, step);
}

int CheckTables(TOrvDiskDatabaseData& database, TDiskTableCursor& rows,
                const std::vector<const TTableModel*>& candidates, int64_t& rowsChecked,
                std::string& reason) {
  std::vector<std::string> list;
  database.GetTablesList(list);
  std::set<std::string> tables(list.begin(), list.end());
  tables.erase("Rows");
  using TRow = std::tuple<int32_t, std::string, std::vector<uint8_t>>;
  // ReadAll must deliver the rows in ID order, because they are compared in step with the map,
  // which is sorted by ID.
  rows.UseIndex("PK_ID");
  const std::vector<TRow> found = rows.ReadAll(
      [&] { return TRow{rows.GetInt("ID"), rows.GetText("NAME"), rows.GetBlob("DATA")}; });
  rowsChecked += static_cast<int64_t>(found.size());
  for (size_t c = 0; c < candidates.size(); ++c) {
    const TTableModel& model = *candidates[c];
    if (tables != model.Tables || found.size() != model.Rows.size()) continue;
    auto row = found.begin();
    bool same = true;
    for (const auto& [id, version] : model.Rows) {
      same = same && *row == TRow{id, RowName(id, version), RowBlob(id, version)};
      ++row;
    }
    if (same) return static_cast<int>(c);
  }
  // candidates must not be empty, as the message reads the first one.
  reason = "the file holds " + std::to_string(found.size()) + " rows and " +
           std::to_string(tables.size()) + " tables of the stream, matching none of " +
           std::to_string(candidates.size()) + " states (the first has " +
           std::to_string(candidates[0]->Rows.size()) + " rows and " +
           std::to_string(candidates[0]->Tables.size()) + " tables)";
  return -1;
}

}  // namespace orv::testing
