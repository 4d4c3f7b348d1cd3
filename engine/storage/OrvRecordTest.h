// TOrvRecordTest: a filter of a simple form tested straight on a record buffer's bytes: an AND of
// comparisons of a column with a constant, each column of whole numbers, dates or times and each
// constant of its column's own type. An expression of that form builds one (CompileRecordTest) to
// spare evaluating its tree for every record of a scan; the test answers as the expression does
// for every record in which the columns it reads hold values, and leaves the others undecided,
// for the expression to evaluate. The same test can read a record in its stored form
// (InStoredForm), so that a scan passes over the records it rejects before converting them.
#pragma once

#include <array>
#include <cstdint>

#include "engine/foundations/OrvTypes.h"

namespace orv {

struct TOrvRecordLayout;

class TOrvRecordTest {
public:
  enum class TVerdict : uint8_t { Rejected, Accepted, Undecided };
  enum class TOperator : uint8_t { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };

  // Adds "column op constant" for the column fieldNo (its null flag) whose value lies at offset in
  // the record buffer, of type; False, adding nothing, when the test is full or the type is not
  // one it compares.
  bool AddTerm(int32_t fieldNo, int32_t offset, TOrvBaseFieldType type, TOperator op,
               int64_t constant);
  bool IsEmpty() const { return FCount == 0; }
  void Clear() { FCount = 0; }

  TVerdict Test(const uint8_t* recordBuffer) const;

  // The same terms reading a stored record, whose bytes the layout's runs place: each value taken
  // where its run puts it in the stored form. Empty when a term's value or its null flag does not
  // lie within one run of the layout.
  TOrvRecordTest InStoredForm(const TOrvRecordLayout& layout) const;

private:
  struct TTerm {
    int32_t FieldNo;
    int32_t Offset;
    TOrvBaseFieldType Type;
    TOperator Op;
    int64_t Constant;
  };
  static constexpr int32_t kMaxTerms = 8;
  std::array<TTerm, kMaxTerms> FTerms{};
  int32_t FCount = 0;
};

}  // namespace orv
