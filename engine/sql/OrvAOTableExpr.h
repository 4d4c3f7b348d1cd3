// The operators over one child that carry its columns upward: TOrvAOTableExpr, the projection,
// which computes the select list's expressions and adds the ORDER BY columns the list lacks, and
// TOrvAOSQLTopRowCount, which keeps TOP n rows from a first row on. Both stream the child's rows
// into their result table when they are materialised.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/sql/OrvAO.h"

namespace orv {

// A node over one child whose columns are the child's visible columns in the child's visible
// order when the child set its result fields, else all the child's columns, named as the child
// shows them (a name shown twice takes the first free "_n"); it reads the child's rows.
class TOrvAOOverChild : public TOrvAO {
public:
  explicit TOrvAOOverChild(std::unique_ptr<TOrvAO> child);

protected:
  // The child keeps the rows this node's TOP chooses from: the first firstRowNo - 1 and
  // topRowCount more, from its first row, so no row is skipped twice.
  void LimitChild(int64_t firstRowNo, int64_t topRowCount);

  void InternalFirst() override { FLeftAO->First(); }
  void InternalNext() override { FLeftAO->Next(); }
  bool InternalGetEof() override { return FLeftAO->GetEof(); }
  int64_t InternalGetRecordCount() override { return FLeftAO->GetRecordCount(); }
};

class TOrvAOTableExpr : public TOrvAOOverChild {
public:
  using TOrvAOOverChild::TOrvAOOverChild;

  // The base operation; a limit this node took (no ORDER BY, no DISTINCT here) also goes to the
  // child.
  void SetTopRowCount(int64_t firstRowNo, int64_t topRowCount) override;
  // Takes over the result order of a table child that cannot serve it from an index of its own,
  // so this node's result is ordered instead; then the base operation.
  void Execute(bool isRootAO, TOrvAO* parentQueryAO, TOrvCursor* parentCursor) override;

private:
  // Index entries naming none of this node's columns but an aliased child column take the alias.
  void MapOrderByToDisplayNames();
  // An index entry naming none of this node's columns but a child column adds that column.
  void AddOrderByColumns();
};

class TOrvAOSQLTopRowCount : public TOrvAOOverChild {
public:
  using TOrvAOOverChild::TOrvAOOverChild;

  // The base operation, and always the child's.
  void SetTopRowCount(int64_t firstRowNo, int64_t topRowCount) override;
  // When the child is a table leaf whose order no index of the table serves (either way) and
  // every sort key is a number, date, time or logical, the order is taken from the leaf: its rows
  // are read once as they come and only the rows TOP keeps are sorted (OrvAOTopRows.cpp), instead
  // of an index made over the whole table. Then the base operation.
  void Execute(bool isRootAO, TOrvAO* parentQueryAO, TOrvCursor* parentCursor) override;

protected:
  // With the order taken from the leaf: the best first - 1 + n rows kept while reading, the
  // first n of them from the first row on posted in order. Else the base operation.
  void FillResultTable() override;

private:
  // Takes the leaf's order when the rows TOP keeps can be chosen while reading; True then.
  bool TakeOrderOfLeaf();

  std::vector<int32_t> FSortColumns;  // the leaf's columns of the order taken from it
  std::vector<bool> FSortDescending;
};

}  // namespace orv
