#include "engine/storage/OrvCountedWalk.h"

#include <gtest/gtest.h>

#include <vector>

namespace orv {
namespace {

// One read as the table data reports it: the cursor before it (at an end or on a record), the
// result and the record after it.
struct TRead {
  TOrvGetRecordMode Mode;
  bool First;  // the cursor stood before the first record
  bool Last;   // after the last one
  int32_t From;  // else on this record (page number)
  int32_t TableState;
  TOrvGetRecordResult Result;
  int32_t To;
  int32_t IndexID = -1;  // the cursor's order
};

constexpr TRead Next(int32_t from, int32_t to, int32_t state = 0) {
  return {grmNext, false, false, from, state, grrOK, to};
}

// Whether any read of the sequence gets a verdict against a table of three records.
bool Contradicts(const std::vector<TRead>& reads) {
  TOrvCountedWalk walk;
  bool verdict = false;
  for (const TRead& read : reads) {
    walk.BeforeRead(read.Mode, read.IndexID, read.First, read.Last, {read.From, 0}, read.TableState);
    verdict |= walk.AfterRead(read.Result, {read.To, 0}, 3);
  }
  return verdict;
}

constexpr TRead kFromFirst = {grmNext, true, false, 0, 0, grrOK, 1};
constexpr TRead kFromLast = {grmPrior, false, true, 0, 0, grrOK, 3};
constexpr TRead kEnd(int32_t from, int32_t state = 0) {
  return {grmNext, false, false, from, state, grrEOF, from};
}

TEST(CountedWalk, AWholeWalkIsJudgedAndAnyOtherWalkIsNot) {
  struct TCase {
    const char* Name;
    std::vector<TRead> Reads;
    bool Contradicts;
  };
  const TCase cases[] = {
      {"every record once", {kFromFirst, Next(1, 2), Next(2, 3), kEnd(3)}, false},
      {"a record missing", {kFromFirst, Next(1, 3), kEnd(3)}, true},
      {"a record more", {kFromFirst, Next(1, 2), Next(2, 3), Next(3, 4)}, true},
      {"back, every record once",
       {kFromLast, {grmPrior, false, false, 3, 0, grrOK, 2}, {grmPrior, false, false, 2, 0, grrOK, 1},
        {grmPrior, false, false, 1, 0, grrBOF, 1}},
       false},
      {"back, a record missing",
       {kFromLast, {grmPrior, false, false, 3, 0, grrOK, 1}, {grmPrior, false, false, 1, 0, grrBOF, 1}},
       true},
      {"reads of the current record between steps",
       {kFromFirst, {grmCurrent, false, false, 1, 0, grrOK, 1}, Next(1, 2), Next(2, 3), kEnd(3)},
       false},
      // Not whole walks: nothing can be told.
      {"started from a record", {Next(1, 3), kEnd(3)}, false},
      {"moved on from another record", {kFromFirst, Next(2, 3), kEnd(3)}, false},
      {"the table changed", {kFromFirst, Next(1, 3, 1), kEnd(3, 1)}, false},
      {"turned back", {kFromFirst, {grmPrior, false, false, 1, 0, grrBOF, 1}, Next(1, 3), kEnd(3)},
       false},
      {"a read failed", {kFromFirst, {grmNext, false, false, 1, 0, grrError, 1}, Next(1, 3), kEnd(3)},
       false},
      {"went on in another order",
       {kFromFirst, {grmNext, false, false, 1, 0, grrOK, 3, 7}, {grmNext, false, false, 3, 0, grrEOF, 3, 7}},
       false},
  };
  for (const TCase& c : cases) EXPECT_EQ(Contradicts(c.Reads), c.Contradicts) << c.Name;
}

}  // namespace
}  // namespace orv
