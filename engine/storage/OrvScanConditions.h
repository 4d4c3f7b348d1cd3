// Scan conditions: how a WHERE clause or a filter reaches an index. A condition is either an
// expression entry (one condition expression of the WHERE clause or filter, Expression set) or an
// index condition (a comparison over the leading columns of one index, its key values held in a
// record buffer in memory form). The record search plans with an array of them:
//   1. it adds an expression entry per condition expression, and maybe ready index conditions;
//   2. CreateIndexScanConditionsFromExpressions lets each expression add the index conditions it
//      can serve and extend them over further index columns;
//   3. it chooses a scan condition and a scan-end condition by number and drops the other
//      conditions made from expressions (RemoveUnusedConditionsCreatedFromExpressions);
//   4. ExtractChosenConditionsFromExpressions takes the chosen conditions' nodes out of their
//      expressions, so that what remains filters only what the index scan does not guarantee;
//   5. ReturnExtractedConditionsToExpressions gives the nodes back after the scan.
// Numbers of chosen conditions outside 0..255 (-1: none chosen) choose nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundations/OrvEnums.h"
#include "engine/storage/OrvKeyPath.h"
#include "engine/storage/OrvPageItemID.h"

namespace orv {

class TOrvBaseExpression;
class TOrvExprNode;
class TOrvIndexDefs;

class TOrvScanSearchCondition {
public:
  // A condition without key buffer, index or expression. An external key buffer belongs to
  // somebody else and is never freed here.
  explicit TOrvScanSearchCondition(bool externalKeyRecordBuffer = false)
      : FExternalKeyRecordBuffer(externalKeyRecordBuffer) {}
  // Frees the key buffer quietly.
  ~TOrvScanSearchCondition();
  TOrvScanSearchCondition(const TOrvScanSearchCondition&) = delete;
  TOrvScanSearchCondition& operator=(const TOrvScanSearchCondition&) = delete;

  // Frees the key buffer unless it is external or nil.
  void ClearKeyRecordBuffer();
  // Copies every setting; the key bytes go into a buffer of this condition's own (taken from the
  // memory manager), so the copy is never external. The expressions and nodes of the parent
  // lists are shared.
  void Assign(const TOrvScanSearchCondition& source);
  // Takes a key buffer of size bytes, zero-filled, of this condition's own.
  void AllocateKeyRecordBuffer(int32_t size);

  TOrvBaseExpression* Expression = nullptr;  // set only in an expression entry; not owned
  TOrvSearchCondition Condition = scNone;
  uint8_t* KeyRecordBuffer = nullptr;
  int32_t KeyRecordBufferSize = 0;
  int32_t KeyFieldCount = 0;  // leading index columns the key covers
  int32_t IndexID = -1;       // object id of the index; -1 none
  bool CreatedFromExpression = false;
  // Parallel lists: node k was, or will be, taken out of expression k when the condition is
  // chosen.
  std::vector<TOrvBaseExpression*> ParentExpressions;
  std::vector<TOrvExprNode*> ParentExpressionNodes;
  bool FExternalKeyRecordBuffer;
  bool PartialCompare = false;
  // The condition's key holds a text the index keeps in part: the index only narrows the scan to
  // the keys that may satisfy it (strict bounds taken as non-strict, a searched text that runs to
  // the cut taken as its kept letters), and each record is tested against the condition itself.
  bool WidenedAtCut = false;
};

class TOrvScanSearchConditionArray {
public:
  int32_t GetCount() const { return static_cast<int32_t>(Items.size()); }
  TOrvScanSearchCondition& GetItem(int32_t itemNo) const { return *Items.at(itemNo); }

  // Appends an expression entry holding only the expression.
  void AddExpression(TOrvBaseExpression* expression);
  // Appends a copy of a condition that has an expression or an index; otherwise raises 10388
  // "Invalid scan condition - indexID = %d, count = %d" and changes nothing.
  void AddCondition(const TOrvScanSearchCondition& scanSearchCondition);
  // Frees the entry; those after it move down. 10413 "Invalid item number - ItemNo = %d,
  // ItemCount = %d" outside 0..Count-1.
  void Delete(int32_t itemNo);

  void CreateIndexScanConditionsFromExpressions(const TOrvIndexDefs& indexDefs, int32_t sessionID);
  // Renumbers the two chosen conditions as entries before them go.
  void RemoveUnusedConditionsCreatedFromExpressions(int32_t& scanConditionNo,
                                                    int32_t& scanEndConditionNo);
  void ExtractChosenConditionsFromExpressions(int32_t scanConditionNo,
                                              int32_t scanEndConditionNo);
  void ReturnExtractedConditionsToExpressions(int32_t scanConditionNo,
                                              int32_t scanEndConditionNo);

  // Owned entries, numbered 0..Count-1.
  std::vector<std::unique_ptr<TOrvScanSearchCondition>> Items;
};

// A remembered position in an index: the position of record RecordID in index IndexID, found when
// the table was in state TableState. It serves only while all three still match (the cursor's
// current record, its index and the table's state), and saves the index search for the current
// record on the next move.
class TOrvIndexPositionCache {
public:
  TOrvKeyPath Position;  // empty until a position is remembered
  int32_t IndexID = -1;
  TOrvPageItemID RecordID;
  int32_t TableState = -1;
};

// Whether a record whose key compares with a condition's key as comparison says (-1, 0 or 1)
// satisfies the condition's operator; scNone is satisfied by nothing.
bool IsConditionSatisfied(TOrvSearchCondition condition, int32_t comparison);

// The chosen condition numbers that name a condition (0..255 and below count), each once.
std::vector<int32_t> ChosenConditions(int32_t scanConditionNo, int32_t scanEndConditionNo,
                                      int32_t count);

}  // namespace orv
