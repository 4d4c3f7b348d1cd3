// Moving records in batches from another dataset into this table: append, update, append and
// update, delete, copy (the table made anew from the source) and synchronize (then also the rows
// the source lacks are deleted). Equal records are found through an index of this table.
#include <cmath>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/components/OrvTable.h"
#include "engine/foundations/OrvFieldValue.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/data/FieldList.h"
#include "platform/os/AsciiCase.h"

namespace orv {

namespace {

bool InNameList(const std::string& name, const std::string& list) {
  for (const std::string& item : SplitFieldList(list))
    if (SameAsciiText(item, name)) return true;
  return false;
}

std::string JoinNames(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ";") + name;
  return joined;
}

// What a batch move changes and puts back at its end, whatever the end: the index settings and
// master source of the destination, the index settings of a table source, the indexes made for
// the move, the controls of both datasets and their positions.
class TBatchMoveState {
public:
  TBatchMoveState(TOrvTable& dest, TOrvDataSet& source)
      : FDest(dest), FSource(source), FDestFieldNames(dest.GetIndexFieldNames()),
        FDestIndexName(dest.GetIndexName()), FMasterSource(dest.GetMasterSource()) {
    FSource.DisableControls();
    FDest.DisableControls();
    if (FSource.Active()) FSourceBookmark = FSource.GetBookmark();
    if (FDest.Active()) FDestBookmark = FDest.GetBookmark();
    if (auto* table = dynamic_cast<TOrvTable*>(&source)) {
      FSourceTable = table;
      FSourceFieldNames = table->GetIndexFieldNames();
      FSourceIndexName = table->GetIndexName();
    }
  }

  // An index made on the destination, or on a table source, for the move.
  void MadeIndex(TOrvTable& table, const std::string& name) { FMade.push_back({&table, name}); }

  // Puts a table source back on its own index.
  void RestoreSourceIndex() {
    if (!FSourceTable) return;
    if (!FSourceFieldNames.empty()) {
      FSourceTable->SetIndexFieldNames(FSourceFieldNames);
    } else {
      FSourceTable->SetIndexName(FSourceIndexName);
    }
  }

  // Every step is tried; the first failure is raised once all have run.
  void Restore() {
    std::exception_ptr failure;
    auto step = [&](auto&& work) {
      try {
        work();
      } catch (...) {
        if (!failure) failure = std::current_exception();
      }
    };
    step([&] { RestoreSourceIndex(); });
    step([&] {
      if (!FDestFieldNames.empty()) {
        FDest.SetIndexFieldNames(FDestFieldNames);
      } else {
        FDest.SetIndexName(FDestIndexName);
      }
    });
    step([&] { FDest.SetMasterSource(FMasterSource); });
    for (const auto& made : FMade) step([&] { made.first->DeleteIndex(made.second); });
    step([&] { FSource.EnableControls(); });
    step([&] { FDest.EnableControls(); });
    step([&] {
      if (!FSourceBookmark.empty() && FSource.Active() && FSource.BookmarkValid(FSourceBookmark))
        FSource.GotoBookmark(FSourceBookmark);
    });
    step([&] {
      if (!FDestBookmark.empty() && FDest.Active() && FDest.BookmarkValid(FDestBookmark))
        FDest.GotoBookmark(FDestBookmark);
    });
    if (failure) std::rethrow_exception(failure);
  }

private:
  TOrvTable& FDest;
  TOrvDataSet& FSource;
  std::string FDestFieldNames;
  std::string FDestIndexName;
  TDataSource* FMasterSource;
  TBookmark FSourceBookmark;
  TBookmark FDestBookmark;
  TOrvTable* FSourceTable = nullptr;
  std::string FSourceFieldNames;
  std::string FSourceIndexName;
  std::vector<std::pair<TOrvTable*, std::string>> FMade;
};

// Copies every field of `from` that `to` has by name.
void CopyFieldsByName(TDataSet& from, TDataSet& to) {
  for (int i = 0; i < to.FieldCount(); ++i) {
    TField& field = *to.Fields()[i];
    if (const TField* value = from.FindField(field.FieldName())) AssignFieldValue(*value, field);
  }
}

// The index of dest that finds a source record's equal: the one named, else the primary index,
// else one over the fields both have, made when missing (and dropped again at the end).
std::string IdentifyingIndex(TOrvTable& dest, TOrvDataSet& source, const std::string& given,
                             TBatchMoveState& state) {
  if (!given.empty()) return given;
  dest.IndexDefs().Update();
  for (int i = 0; i < dest.IndexDefs().Count(); ++i) {
    if (dest.IndexDefs().Items(i).Options() & ixPrimary) return dest.IndexDefs().Items(i).Name();
  }
  // An index over the source's fields that this table has too (BLOBs cannot be keys).
  std::vector<std::string> names;
  for (int i = 0; i < source.FieldCount(); ++i) {
    const TField& field = *source.Fields()[i];
    const TField* own = dest.FindField(field.FieldName());
    if (own && !own->IsBlob() && !field.IsBlob()) names.push_back(own->FieldName());
  }
  bool isCreated = false;
  const std::string name =
      dest.FindOrCreateIndex(names, std::vector<std::string>(names.size(), "ASC"),
                             std::vector<std::string>(names.size(), "CASE"), isCreated);
  if (isCreated) state.MadeIndex(dest, name);
  return name;
}

// Deletes the records of dest that source lacks, looked up through dest's current index.
template <typename Progress>
void DeleteRowsMissingFrom(TOrvTable& dest, TOrvDataSet& source, TBatchMoveState& state,
                           int64_t& counter, Progress&& progress) {
  dest.IndexDefs().Update();
  const TIndexDef& index = dest.IndexDefs().Find(dest.GetIndexName());
  const std::vector<std::string> names = SplitFieldList(index.Fields());
  std::vector<std::string> ascDesc;
  std::vector<std::string> caseSensitivity;
  for (const std::string& name : names) {
    ascDesc.push_back((index.Options() & ixDescending) || InNameList(name, index.DescFields())
                          ? "DESC"
                          : "ASC");
    caseSensitivity.push_back(
        (index.Options() & ixCaseInsensitive) || InNameList(name, index.CaseInsFields())
            ? "NO_CASE"
            : "CASE");
  }
  auto* sourceTable = dynamic_cast<TOrvTable*>(&source);
  if (sourceTable) {
    bool isCreated = false;
    const std::string sourceIndex =
        sourceTable->FindOrCreateIndex(names, ascDesc, caseSensitivity, isCreated);
    if (isCreated) state.MadeIndex(*sourceTable, sourceIndex);
    sourceTable->SetIndexName(sourceIndex);
  }
  dest.First();
  while (!dest.Eof() && progress()) {
    bool found;
    if (sourceTable) {
      sourceTable->SetKey();
      for (int i = 0; i < sourceTable->IndexFieldCount(); ++i) {
        TField& key = *sourceTable->IndexFields(i);
        if (const TField* value = dest.FindField(key.FieldName())) AssignFieldValue(*value, key);
      }
      found = sourceTable->GotoKey();
    } else {
      std::vector<TVariant> values;
      for (const std::string& name : names) values.push_back(dest.FieldByName(name)->AsVariant());
      found = source.Locate(JoinNames(names),
                            values.size() == 1 ? values.front() : TVariant::FromArray(values), 0);
    }
    if (found) {
      dest.Next();
    } else {
      dest.Delete();
    }
    ++counter;
  }
  state.RestoreSourceIndex();
}

}  // namespace

void TOrvTable::BatchMove(TOrvDataSet& source, TOrvBatchMoveType moveType,
                          const std::string& dstTableIndexNameToIdentifyEqualRecords) {
  TBatchMoveState state(*this, source);
  // Made once the table is open, as its database decides whether the default handlers are quiet.
  std::unique_ptr<TOrvProgressReport> report;
  try {
    SetMasterSource(nullptr);
    SetIndexFieldNames("");
    source.Open();
    if (moveType == bmtCopy || !Exists()) {
      Close();
      AdvFieldDefs().Clear();
      AdvIndexDefs().Clear();
      FieldDefs().Assign(source.FieldDefs());
      source.IndexDefs().Update();
      IndexDefs().Assign(source.IndexDefs());
      CreateTable();
    }
    Open();
    source.First();
    if (moveType != bmtCopy) {
      SetIndexName(IdentifyingIndex(*this, source, dstTableIndexNameToIdentifyEqualRecords, state));
    }

    int64_t total = source.RecordCount() + (moveType == bmtSynchronize ? RecordCount() : 0);
    int64_t counter = 1;
    bool Continue = true;
    report = std::make_unique<TOrvProgressReport>("Batch Moving...", QuietProgress(),
                                                  FBeforeBatchMove, FOnBatchMoveProgress,
                                                  FAfterBatchMove);
    report->Before(source);
    auto progress = [&] {
      const double percent =
          total > 0 ? static_cast<double>(counter) / static_cast<double>(total) * 100 : 100;
      report->Progress(source, static_cast<int32_t>(std::nearbyint(percent)), Continue);
      return Continue;
    };

    while (!source.Eof() && progress()) {
      bool found = false;
      if (moveType != bmtCopy) {
        SetKey();
        for (int i = 0; i < IndexFieldCount(); ++i) {
          TField& key = *IndexFields(i);
          if (const TField* value = source.FindField(key.FieldName())) AssignFieldValue(*value, key);
        }
        found = GotoKey();
      }
      if (found) {
        if (moveType == bmtDelete) {
          Delete();
        } else if (moveType != bmtAppend) {
          Edit();
          CopyFieldsByName(source, *this);
          Post();
        }
      } else if (moveType != bmtDelete && moveType != bmtUpdate) {
        Insert();
        try {
          CopyFieldsByName(source, *this);
          Post();
        } catch (const std::exception&) {
          // A record that cannot go in is left out and the move goes on.
          try {
            Cancel();
          } catch (const std::exception&) {
            // The insert is dropped with the next move.
          }
        }
      }
      source.Next();
      ++counter;
    }

    if (moveType == bmtSynchronize && Continue) {
      total = source.RecordCount() + RecordCount();
      DeleteRowsMissingFrom(*this, source, state, counter, progress);
    }
  } catch (...) {
    if (report) report->After(source);
    try {
      state.Restore();
    } catch (const std::exception&) {
      // The move's own error is the one to report.
    }
    throw;
  }
  report->After(source);
  state.Restore();
}

}  // namespace orv
