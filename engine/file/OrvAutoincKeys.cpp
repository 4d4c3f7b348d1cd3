#include "engine/file/OrvAutoincKeys.h"

#include <algorithm>
#include <cstdint>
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

// How far a counter may lie above every key before it is taken for damage: that many keys given
// out and every one of them deleted again is no honest history for a table, and a counter so far
// ahead (a flipped high bit, one below the field's largest value) would soon refuse every insert.
constexpr int64_t kNoHonestGap = int64_t{1} << 30;

// Sets the field's counter back to `value`, the other counters as they are: the field manager
// only raises a counter, so all of them start again from their initial values and are raised to
// what they were.
void RestartAutoincCounter(TOrvBaseFieldManager& fields, int32_t fieldNo, int64_t value) {
  const std::vector<int64_t> counters = fields.GetLastAutoIncValues();
  fields.InitLastAutoIncValues();
  for (int32_t i = 0; i < static_cast<int32_t>(counters.size()); ++i)
    fields.ContinueAutoincCounter(i, i == fieldNo ? value : counters[static_cast<size_t>(i)]);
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
    std::optional<int64_t> highestKey;
    if (highest.GetRecordResult == grrOK)
      highestKey = fields.GetAutoincValue(fieldNo, record.data());
    else if (highest.GetRecordResult == grrError)
      continue;
    fields.MendAutoincCounter(fieldNo, highestKey);
    const int64_t lowest = std::max(field.GetAutoincInitialValue(), highestKey.value_or(INT64_MIN));
    const int64_t counter = fields.GetAutoincCounter(fieldNo);
    if (counter > lowest && static_cast<uint64_t>(counter) - static_cast<uint64_t>(lowest) >
                                static_cast<uint64_t>(kNoHonestGap))
      RestartAutoincCounter(fields, fieldNo, lowest);
  }
}

}  // namespace orv
