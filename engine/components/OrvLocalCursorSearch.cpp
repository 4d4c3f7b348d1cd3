// The local cursor's restricted views and searches: DISTINCT, filters, Locate, matching and
// FindKey, all answered by the table data's search; and batch updates.
#include "engine/components/OrvLocalCursor.h"
#include "engine/sql/OrvExpressions.h"
#include "engine/storage/OrvBaseSession.h"
#include "engine/storage/OrvMemoryDatabase.h"
#include "engine/storage/OrvTableData.h"

namespace orv {

// Ordering by this index puts records with equal keys side by side, so one record can stand for
// each key. A found index and a newly made one are used alike, so isCreated is not looked at
// afterwards.
void TOrvLocalCursor::ApplyDistinct(const TNames& fieldNamesList, const TNames& ascDescList,
                                    const TNames& caseSensitivityList) {
  TOrvTableDataLock lock(Table());
  bool isCreated = false;
  SetIndexName(FindOrCreateIndex(fieldNamesList, ascDescList, caseSensitivityList, isCreated));
  FDistinctFieldCount = static_cast<int32_t>(fieldNamesList.size());
  DisableRecordBitmap();
}

// The old filter goes before the new text is parsed, so a parse error leaves the cursor
// unfiltered. The members are set only once parsing has succeeded.
void TOrvLocalCursor::ActivateFilters(const std::string& filterText, bool caseInsensitive,
                                      bool partialKey) {
  DeactivateFilters();
  auto filter = std::make_unique<TOrvExpression>();
  filter->ParseForFilter(FFieldDefs, filterText, caseInsensitive, partialKey);
  // This plain pointer stays valid after the move below, which transfers ownership without moving
  // the expression itself.
  FFilterExpression = filter.get();
  FOwnedFilterExpression = std::move(filter);
}

void TOrvLocalCursor::DeactivateFilters() {
  FFilterExpression = nullptr;
  FOwnedFilterExpression.reset();
  DisableRecordBitmap();
}

// The search expression lives for this call only and is kept apart from FFilterExpression.
bool TOrvLocalCursor::Locate(const std::string& keyFields, const std::vector<TVariant>& keyValues,
                             bool keyValuesIsArray, bool caseInsensitive, bool partialKey) {
  TOrvExpression search;
  search.ParseForLocate(FFieldDefs, keyFields, keyValues, keyValuesIsArray, caseInsensitive,
                        partialKey);
  return Table().Locate(*this, &search);
}

bool TOrvLocalCursor::IsAnyRecordMatchCondition(const std::string& fieldName, TOrvDataOperator op,
                                                const TOrvVariant& value) {
  TOrvExpression search;
  search.ParseForIsAnyRecordMatchCondition(FFieldDefs, fieldName, op, value);
  return Table().Locate(*this, &search);
}

bool TOrvLocalCursor::FindKey(TOrvSearchCondition searchCondition) {
  return Table().FindKey(*this, searchCondition);
}

bool TOrvLocalCursor::InTransaction() const { return FSession && FSession->GetInTransaction(); }

void TOrvLocalCursor::BeginBatchUpdate() {
  if (!InTransaction()) FBatchUpdate = true;
}

void TOrvLocalCursor::EndBatchUpdate() { EndBatch(true); }

void TOrvLocalCursor::CancelBatchUpdate() { EndBatch(false); }

// Inside a transaction this does nothing, so a batch begun earlier stays open until it is ended
// outside one. For MEMORY and TEMP tables only the flag changes; for other tables the session's
// changes are applied or cancelled first.
void TOrvLocalCursor::EndBatch(bool apply) {
  if (InTransaction() || !FBatchUpdate) return;
  TOrvTableData& tableData = Table();
  if (!dynamic_cast<TOrvMemoryTableData*>(&tableData) && !IsTempTable()) {
    apply ? tableData.ApplyChanges(GetSessionID(), false)
          : tableData.CancelChanges(GetSessionID(), false);
  }
  // Cleared last, so if applying or cancelling raises, the batch still counts as open.
  FBatchUpdate = false;
}

}  // namespace orv
