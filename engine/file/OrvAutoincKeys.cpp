#include "engine/file/OrvAutoincKeys.h"

#include <optional>
#include <vector>

#include "engine/foundations/OrvTypes.h"
#include "engine/storage/OrvFieldManager.h"
#include "engine/storage/OrvIndexManager.h"
#include "engine/storage/OrvRecordManager.h"
#include "engine/storage/OrvTableData.h"
#include "platform/data/SameName.h"

namespace orv {

namespace {

// The first stored index whose first column is the field, the primary one before the others.
const TOrvIndexDef* IndexLeadingWith(const TOrvIndexDefs& indexes, const std::string& fieldName) {
  const TOrvIndexDef* found = nullptr;
  for (int32_t i = 0; i < indexes.GetCount(); ++i) {
    const TOrvIndexDef* index = indexes.GetIndexDef(i);
    if (index->GetTemporary() || index->GetColumnCount() == 0 ||
        !SameName(index->GetIndexColumn(0)->FieldName, fieldName))
      continue;
    if (index->GetPrimary()) return index;
    if (!found) found = index;
  }
  return found;
}

}  // namespace

void SetAutoincCountersByKeys(TOrvTableData& table, int32_t sessionID) {
  TOrvBaseFieldManager& fields = *table.GetFieldManager();
  TOrvBaseIndexManager& indexes = *table.GetIndexManager();
  const TOrvFieldDefs& defs = fields.GetFieldDefs();
  std::vector<uint8_t> record;
  for (int32_t fieldNo = 0; fieldNo < defs.GetCount(); ++fieldNo) {
    const TOrvFieldDef& field = *defs.GetDef(fieldNo);
    if (!IsAutoincType(field.GetAdvancedFieldType()) || field.GetAutoincCycled() ||
        field.GetAutoincIncrement() < 0)
      continue;
    const TOrvIndexDef* index = IndexLeadingWith(indexes.GetIndexDefs(), field.GetName());
    if (!index) continue;
    record.assign(static_cast<size_t>(defs.GetMemoryRecordBufferSize()), 0);
    TOrvNavigationInfo highest;
    highest.IndexID = index->GetObjectID();
    highest.RecordBuffer = record.data();
    const bool descending = index->GetIndexColumn(0)->Descending;
    highest.GetRecordMode = descending ? grmNext : grmPrior;
    highest.FirstPosition = descending;
    highest.LastPosition = !descending;
    indexes.GetRecordBuffer(sessionID, highest, nullptr, table.GetRecordManager()->GetTableState());
    if (highest.GetRecordResult == grrOK)
      fields.MendAutoincCounter(fieldNo, fields.GetAutoincValue(fieldNo, record.data()));
    else if (highest.GetRecordResult != grrError)
      fields.MendAutoincCounter(fieldNo, std::nullopt);  // no record
  }
}

}  // namespace orv
