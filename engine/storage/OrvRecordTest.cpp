#include "engine/storage/OrvRecordTest.h"

#include "engine/foundations/OrvContainers.h"
#include "engine/foundations/OrvConverts.h"
#include "engine/storage/OrvFieldDefs.h"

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

namespace {

// Where size bytes at a memory-form offset lie in the stored form; -1 when no one run holds them.
int32_t StoredOffset(const TOrvRecordLayout& layout, int32_t memoryOffset, int32_t size) {
  for (const TOrvRecordLayout::TRun& run : layout.Runs) {
    if (memoryOffset >= run.MemoryOffset &&
        int64_t{memoryOffset} + size <= int64_t{run.MemoryOffset} + run.Size)
      return run.DiskOffset + (memoryOffset - run.MemoryOffset);
  }
  return -1;
}

}  // namespace

TOrvRecordTest TOrvRecordTest::InStoredForm(const TOrvRecordLayout& layout) const {
  TOrvRecordTest stored;
  for (int32_t i = 0; i < FCount; ++i) {
    const TTerm& term = FTerms[i];
    // The null flag is read at the same byte in both forms: the bitmap must lie where it does.
    const int32_t flagByte = term.FieldNo / 8;
    const int32_t offset = StoredOffset(layout, term.Offset, OrdinalSize(term.Type));
    if (offset < 0 || StoredOffset(layout, flagByte, 1) != flagByte) return TOrvRecordTest();
    stored.FTerms[stored.FCount++] = TTerm{term.FieldNo, offset, term.Type, term.Op, term.Constant};
  }
  return stored;
}

}  // namespace orv
