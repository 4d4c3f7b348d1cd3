#include "engine/components/OrvCopyRecords.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/components/OrvTable.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvFieldValue.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/os/Format.h"

namespace orv {

namespace {

std::string TableNameOf(TDataSet* dataSet) {
  auto* table = dynamic_cast<TOrvTable*>(dataSet);
  return table ? table->GetTableName() : "unknown";
}

// The destination field of a source field: through the column's object id in the source's
// restructure definitions when asked and both are tables, else by name; nullptr when none.
TField* DestinationField(TDataSet& source, TDataSet& dest, const TField& sourceField,
                         bool matchByObjectID) {
  auto* sourceTable = dynamic_cast<TOrvTable*>(&source);
  if (matchByObjectID && sourceTable && dynamic_cast<TOrvTable*>(&dest)) {
    const TOrvAdvFieldDef* column = sourceTable->AdvFieldDefs().Find(sourceField.FieldName());
    TOrvAdvFieldDefs& wanted = sourceTable->RestructureFieldDefs();
    for (int32_t i = 0; column && i < wanted.GetCount(); ++i) {
      if (wanted.GetDef(i)->GetObjectID() != column->GetObjectID()) continue;
      if (TField* field = dest.FindField(wanted.GetDef(i)->GetName())) return field;
    }
  }
  return dest.FindField(sourceField.FieldName());
}

// One run of the copy, with its counters.
class TRecordCopy {
public:
  TRecordCopy(TDataSet* ownerTable, TDataSet& source, TDataSet& dest, std::string& log,
              bool ignoreErrors, bool matchByObjectID)
      : FTable(TableNameOf(ownerTable)), FSource(source), FDest(dest), FLog(log),
        FIgnoreErrors(ignoreErrors), FMatchByObjectID(matchByObjectID) {}

  bool Run(bool& Continue, const TOrvProgressEvent& onProgress, int32_t minProgress,
           int32_t maxProgress) {
    const int64_t count = FSource.RecordCount();
    const int64_t step =
        maxProgress == minProgress ? 1 : std::max<int64_t>(count, 0) / (maxProgress - minProgress) + 1;
    const int64_t every = std::min<int64_t>(step, 30);
    for (FSource.First(); !FSource.Eof();) {
      CopyRecord();
      ++FCounter;
      if (!MoveOn()) break;
      if ((FCounter - 2) % every == 0 && onProgress) {
        const int64_t records = FSource.RecordCount();
        const int32_t percent =
            records <= 0 ? minProgress
                         : minProgress + static_cast<int32_t>(std::nearbyint(
                                             static_cast<double>(FCounter - 1) *
                                             (maxProgress - minProgress) / records));
        onProgress(FSource, percent, Continue);
        if (!Continue) {
          FLog += "Terminated by User.\n";
          FResult = false;
          break;
        }
      }
    }
    return FResult;
  }

private:
  void CopyRecord() {
    FDest.Insert();
    TFieldDefs& defs = FSource.FieldDefs();
    const bool byPosition = FSource.FieldCount() == defs.Count();
    for (int i = 0; i < defs.Count(); ++i) {
      TField* field = byPosition ? FSource.Fields()[i] : FSource.FindField(defs.Items(i).Name());
      if (!field) {
        const std::string text = Format(
            "Table \"%s\": data type of field \"%s\" is not supported, change the field's data "
            "type",
            {TableNameOf(&FSource), defs.Items(i).Name()});
        FLog += text;
        if (!FIgnoreErrors) throw EOrvException(10499, text);
        FResult = false;
        continue;
      }
      TField* destField = DestinationField(FSource, FDest, *field, FMatchByObjectID);
      if (!destField) continue;
      try {
        AssignFieldValue(*field, *destField);
      } catch (const std::exception& error) {
        FLog += Format("Error copying table \"%s\". Record #%d, field '%s' was copied with Null "
                       "value due to error: %s\n",
                       {FTable, FCounter, field->FieldName(), std::string(error.what())});
        try {
          destField->Clear();
        } catch (const std::exception&) {
          // The value stays as the failed assignment left it.
        }
        if (!FIgnoreErrors) throw;
        FResult = false;
      }
    }
    try {
      FDest.Post();
    } catch (const std::exception& error) {
      FLog += Format("Error copying table \"%s\". Record #%d was not imported due to error: %s\n\n",
                     {FTable, FCounter, std::string(error.what())});
      try {
        FDest.Cancel();
      } catch (const std::exception&) {
        // The failed insert is dropped with the destination's next move.
      }
      if (!FIgnoreErrors) throw;
      FResult = false;
    }
  }

  // Moves the source to the next record to copy. After a failed Next each following record is
  // tried by number, those that cannot be reached logged as skipped; False when none can be.
  bool MoveOn() {
    try {
      FSource.Next();
      return true;
    } catch (const std::exception& error) {
      const int64_t copied = FCounter - 1;  // the record the source stands on
      while (FCounter <= FSource.RecordCount()) {
        try {
          FSource.SetRecNo(static_cast<int>(FCounter));
          return true;
        } catch (const std::exception&) {
          // A record left out is a record not copied.
          FLog += "Record #" + std::to_string(FCounter) + " corrupted and skipped.\n";
          FResult = false;
          ++FCounter;
        }
      }
      FLog += Format("Error copying table \"%s\". Cannot move past record #%d due to error: %s\n",
                     {FTable, copied, std::string(error.what())});
      FResult = false;
      return false;
    }
  }

  std::string FTable;
  TDataSet& FSource;
  TDataSet& FDest;
  std::string& FLog;
  bool FIgnoreErrors;
  bool FMatchByObjectID;
  bool FResult = true;
  int64_t FCounter = 1;  // the number of the record being copied
};

}  // namespace

bool CopyDataSetRecords(TDataSet* ownerTable, TDataSet& source, TDataSet& dest, std::string& log,
                        bool& Continue, bool ignoreErrors, bool matchByObjectID,
                        const TOrvProgressEvent& onProgress, int32_t minProgress,
                        int32_t maxProgress) {
  source.CheckBrowseMode();
  try {
    source.Refresh();
  } catch (const std::exception&) {
    // A source that cannot refresh is copied as it stands.
  }
  const TBookmark start = source.GetBookmark();
  TRecordCopy copy(ownerTable, source, dest, log, ignoreErrors, matchByObjectID);
  try {
    const bool result = copy.Run(Continue, onProgress, minProgress, maxProgress);
    source.GotoBookmark(start);
    return result;
  } catch (...) {
    try {
      source.GotoBookmark(start);
    } catch (const std::exception&) {
      // The copy's own error is the one to report.
    }
    throw;
  }
}

}  // namespace orv
