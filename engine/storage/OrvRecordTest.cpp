#include "engine/storage/OrvRecordTest.h"

#include "engine/foundations/OrvContainers.h"
#include "engine/foundations/OrvConverts.h"

namespace orv {

bool TOrvRecordTest::AddTerm(int32_t fieldNo, int32_t offset, TOrvBaseFieldType type,
                             TOperator op, int64_t constant) {
  if (FCount == kMaxTerms || OrdinalSize(type) == 0 || fieldNo < 0 || offset < 0) return false;
  FTerms[FCount++] = TTerm{fieldNo, offset, type, op, constant};
  return true;
}

TOrvRecordTest::TVerdict TOrvRecordTest::Test(const uint8_t* recordBuffer) const {
  bool undecided = false;
  for (int32_t i = 0; i < FCount; ++i) {
    const TTerm& term = FTerms[i];
    // A NULL column leaves its comparison to the expression; a term that fails still rejects,
    // as an AND with one false operand is false whatever the others give.
    if (GetNullFlag(term.FieldNo, recordBuffer)) {
      undecided = true;
      continue;
    }
    const int64_t value = LoadOrdinal(recordBuffer + term.Offset, term.Type);
    bool met = false;
    switch (term.Op) {
      case TOperator::Equal: met = value == term.Constant; break;
      case TOperator::NotEqual: met = value != term.Constant; break;
      case TOperator::Less: met = value < term.Constant; break;
      case TOperator::LessOrEqual: met = value <= term.Constant; break;
      case TOperator::Greater: met = value > term.Constant; break;
      case TOperator::GreaterOrEqual: met = value >= term.Constant; break;
    }
    if (!met) return TVerdict::Rejected;
  }
  return undecided ? TVerdict::Undecided : TVerdict::Accepted;
}

}  // namespace orv
