/*
 * Keeps the list of conditions from which an index scan is planned. Expressions append index
 * conditions to the list, the unused ones are dropped, and the chosen ones lend their nodes to the
 * scan and return them afterwards. Chosen conditions are known only by their position in the list,
 * so each deletion has to shift the caller's two numbers, and extraction and return must be given
 * the same numbers over an unchanged list. Each entry frees its own key bytes unless they are
 * external, while expressions and nodes are only pointed to.
 */
#include "engine/storage/OrvScanConditions.h"

#include <algorithm>
#include <cstring>

#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvMemory.h"
#include "engine/storage/OrvExpression.h"
#include "engine/storage/OrvIndexDefs.h"

namespace orv {

// The scan condition comes first in the result. With a count of 7, the pair (2, 2) gives {2}, (2,
// 5) gives {2, 5}, and (-1, 300) gives an empty list.
std::vector<int32_t> ChosenConditions(int32_t scanConditionNo, int32_t scanEndConditionNo,
                                      int32_t count) {
  std::vector<int32_t> chosen;
  for (const int32_t no : {scanConditionNo, scanEndConditionNo}) {
    if (no >= 0 && no <= 255 && no < count && (chosen.empty() || chosen[0] != no)) {
      chosen.push_back(no);
    }
  }
  return chosen;
}

bool IsConditionSatisfied(TOrvSearchCondition condition, int32_t comparison) {
  switch (condition) {
    case scEqual: return comparison == 0;
    case scLower: return comparison < 0;
    case scGreater: return comparison > 0;
    case scLowerEqual: return comparison <= 0;
    case scGreaterEqual: return comparison >= 0;
    default: return false;
  }
}

TOrvScanSearchCondition::~TOrvScanSearchCondition() {
  // The owner frees quietly: a damaged block is reported where buffers are freed explicitly.
  if (!FExternalKeyRecordBuffer) TOrvMemoryBlock quiet = TOrvMemoryBlock::Adopt(KeyRecordBuffer);
}

// The field is emptied before the block is freed, so if FreeMem raises, the destructor does not
// meet the same block again. KeyRecordBufferSize keeps its old value; Assign and
// AllocateKeyRecordBuffer set it afterwards.
void TOrvScanSearchCondition::ClearKeyRecordBuffer() {
  uint8_t* buffer = KeyRecordBuffer;
  KeyRecordBuffer = nullptr;
  if (!FExternalKeyRecordBuffer && buffer) MemoryManager().FreeMem(buffer);
}

void TOrvScanSearchCondition::AllocateKeyRecordBuffer(int32_t size) {
  // Must run while the flag still describes the old buffer: with the flag reset first, an external
  // buffer would be freed here.
  ClearKeyRecordBuffer();
  FExternalKeyRecordBuffer = false;
  KeyRecordBuffer = static_cast<uint8_t*>(MemoryManager().AllocMem(size));
  KeyRecordBufferSize = size;
}

void TOrvScanSearchCondition::Assign(const TOrvScanSearchCondition& source) {
  // Without this test, assigning a condition to itself would free the key bytes before they are
  // copied.
  if (&source == this) return;
  Condition = source.Condition;
  ClearKeyRecordBuffer();
  FExternalKeyRecordBuffer = false;
  if (source.KeyRecordBuffer && source.KeyRecordBufferSize > 0) {
    KeyRecordBuffer = static_cast<uint8_t*>(MemoryManager().GetMem(source.KeyRecordBufferSize));
    std::memcpy(KeyRecordBuffer, source.KeyRecordBuffer, source.KeyRecordBufferSize);
  }
  KeyRecordBufferSize = source.KeyRecordBufferSize;
  KeyFieldCount = source.KeyFieldCount;
  IndexID = source.IndexID;
  Expression = source.Expression;
  CreatedFromExpression = source.CreatedFromExpression;
  PartialCompare = source.PartialCompare;
  WidenedAtCut = source.WidenedAtCut;
  ParentExpressions = source.ParentExpressions;
  ParentExpressionNodes = source.ParentExpressionNodes;
}

// IndexID stays -1 and CreatedFromExpression stays false, so dropping unused conditions passes
// over this entry.
void TOrvScanSearchConditionArray::AddExpression(TOrvBaseExpression* expression) {
  auto entry = std::make_unique<TOrvScanSearchCondition>();
  entry->Expression = expression;
  Items.push_back(std::move(entry));
}

void TOrvScanSearchConditionArray::AddCondition(const TOrvScanSearchCondition& scanSearchCondition) {
  if (!scanSearchCondition.Expression && scanSearchCondition.IndexID == -1) {
    throw EOrvException(10388, "Invalid scan condition - indexID = %d, count = %d",
                        {scanSearchCondition.IndexID, GetCount()});
  }
  // The copy is finished before it is appended, so a failed allocation leaves the array as it was.
  auto entry = std::make_unique<TOrvScanSearchCondition>();
  entry->Assign(scanSearchCondition);
  Items.push_back(std::move(entry));
}

void TOrvScanSearchConditionArray::Delete(int32_t itemNo) {
  if (itemNo < 0 || itemNo >= GetCount()) {
    throw EOrvException(10413, "Invalid item number - ItemNo = %d, ItemCount = %d",
                        {itemNo, GetCount()});
  }
  if (!Items[itemNo]) throw EOrvException(10414, "Nil pointer occured");
  Items.erase(Items.begin() + itemNo);
}

void TOrvScanSearchConditionArray::CreateIndexScanConditionsFromExpressions(
    const TOrvIndexDefs& indexDefs, int32_t sessionID) {
  // The count is taken first because expressions append their conditions to this same array. Going
  // by number also survives the growth of Items, which would invalidate an iterator.
  const int32_t entries = GetCount();
  for (int32_t i = 0; i < entries; ++i) {
    if (TOrvBaseExpression* expression = Items[i]->Expression) {
      expression->CreateIndexScanConditions(indexDefs, *this, sessionID);
    }
  }

  std::vector<TOrvBaseExpression*> expressions;
  for (const auto& item : Items) {
    if (item->Expression) expressions.push_back(item->Expression);
  }
  if (expressions.empty()) return;
  // Conditions that were added ready-made are extended too, not only those made from expressions.
  // N = 5 over an index on (N, NAME) becomes a two-column key once an expression supplies NAME =
  // 'abc'.
  for (const auto& item : Items) {
    if (item->Expression) continue;
    const auto* index = static_cast<const TOrvIndexDef*>(indexDefs.GetDefByObjectId(item->IndexID));
    if (!index || index->GetColumnCount() < 2) continue;
    // Every success starts the asking again from the first expression; a full pass that extends
    // nothing ends it. Each success covers one more column, so the walk is bounded.
    for (bool extended = true; extended;) {
      extended = false;
      for (TOrvBaseExpression* expression : expressions) {
        if (expression->ExtendMultiFieldIndexCondition(*item, *index)) {
          extended = true;
          break;
        }
      }
    }
  }
}

void TOrvScanSearchConditionArray::RemoveUnusedConditionsCreatedFromExpressions(
    int32_t& scanConditionNo, int32_t& scanEndConditionNo) {
  // Works from the current numbers on each call, since every deletion may have shifted them.
  auto kept = [&](int32_t i) {
    const std::vector<int32_t> chosen =
        ChosenConditions(scanConditionNo, scanEndConditionNo, GetCount());
    return std::find(chosen.begin(), chosen.end(), i) != chosen.end();
  };
  for (int32_t i = 0; i < GetCount();) {
    if (!Items[i]->CreatedFromExpression || kept(i)) {
      ++i;
      continue;
    }
    Delete(i);
    // The chosen entries are kept, so an in-range number is never equal to i here. With 2 and 5
    // chosen, deleting entry 0 gives 1 and 4, and deleting entry 2 then gives 1 and 3. A number of
    // -1 is never above i and stays as it is.
    if (scanConditionNo > i) --scanConditionNo;
    if (scanEndConditionNo > i) --scanEndConditionNo;
    i = 0;
  }
}

void TOrvScanSearchConditionArray::ExtractChosenConditionsFromExpressions(
    int32_t scanConditionNo, int32_t scanEndConditionNo) {
  for (const auto& item : Items) {
    if (item->Expression) {
      item->Expression->RemoveExtractedNodes(*this, scanConditionNo, scanEndConditionNo);
    }
  }
}

void TOrvScanSearchConditionArray::ReturnExtractedConditionsToExpressions(
    int32_t scanConditionNo, int32_t scanEndConditionNo) {
  // A condition that serves as both scan and scan-end is listed once, so its nodes are not added
  // to their expressions twice.
  for (const int32_t chosen : ChosenConditions(scanConditionNo, scanEndConditionNo, GetCount())) {
    const TOrvScanSearchCondition& condition = *Items[chosen];
    for (size_t k = 0; k < condition.ParentExpressions.size(); ++k) {
      condition.ParentExpressions[k]->AddNode(condition.ParentExpressionNodes[k]);
    }
  }
}

}  // namespace orv
