// TOrvKeptTables: the FROM tables a query statement keeps open from one run to the next, so that
// a temporary index made over one of them (a join input's key order, a grouping's, a DISTINCT's,
// an ORDER BY no index serves) is found by the next run instead of being built again. The storage
// keeps a table's temporary indexes while the table is open, changes them with every record
// changed through it, and brings them up to date with what another program changed before they
// are read, so a kept index orders the rows of the next run as a new one would.
//
// A kept table is open as any open table is (it holds the share of the table every reader holds)
// and reads nothing. The tables of a run are released once the next run has opened its own, and
// all of them when the statement goes.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace orv {

class TOrvSQLTable;

class TOrvKeptTables {
public:
  TOrvKeptTables();
  TOrvKeptTables(const TOrvKeptTables&) = delete;
  TOrvKeptTables& operator=(const TOrvKeptTables&) = delete;
  ~TOrvKeptTables();

  // Whether a leaf's open table is worth keeping: it is read through a temporary index.
  static bool HoldsTemporaryIndex(const TOrvSQLTable& table);
  // Takes the open table over until the next Release.
  void Keep(std::unique_ptr<TOrvSQLTable> table);
  // Closes and frees every table kept; a failure to close is not reported (a table closes its
  // cursor when it is freed anyway).
  void Release() noexcept;
  bool IsEmpty() const { return FTables.empty(); }

private:
  std::vector<std::unique_ptr<TOrvSQLTable>> FTables;
};

}  // namespace orv
