// The rows of the queries around a sub-query, beyond the one directly around it. A column of a
// sub-query is looked up in the sub-query's operators, then in the enclosing query's operator or
// cursor (its parents); a column of a query further out is found here. A sub-query node adds the
// row around it while it runs or plans its query, so every query nested inside, at any depth,
// sees all the rows outside it, innermost first.
//
// The list belongs to the thread (the engine starts no threads, and nested queries run on one
// stack); an entry lives exactly as long as the run or trial that added it.
#pragma once

#include <span>
#include <vector>

namespace orv {

class TOrvAO;
class TOrvCursor;

struct TOrvEnclosingRow {
  TOrvAO* AO = nullptr;          // its columns read the operator's current row
  TOrvCursor* Cursor = nullptr;  // its columns read the cursor's current record buffer
};

class TOrvEnclosingRows {
public:
  // Adds the row for the guard's life; a row with neither operator nor cursor adds nothing.
  explicit TOrvEnclosingRows(TOrvEnclosingRow row);
  ~TOrvEnclosingRows();
  TOrvEnclosingRows(const TOrvEnclosingRows&) = delete;
  TOrvEnclosingRows& operator=(const TOrvEnclosingRows&) = delete;

  // The rows added on this thread, outermost first.
  static std::span<const TOrvEnclosingRow> Current();

private:
  bool FAdded;
};

// Hides the rows for the guard's life: a query planned inside sees only what it is offered.
class TOrvNoEnclosingRows {
public:
  TOrvNoEnclosingRows();
  ~TOrvNoEnclosingRows();
  TOrvNoEnclosingRows(const TOrvNoEnclosingRows&) = delete;
  TOrvNoEnclosingRows& operator=(const TOrvNoEnclosingRows&) = delete;

private:
  std::vector<TOrvEnclosingRow> FHidden;
};

}  // namespace orv
