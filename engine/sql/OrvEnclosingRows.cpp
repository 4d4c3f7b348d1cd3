/*
 * Keeps a per-thread stack of rows that one guard pushes and pops and another swaps out and back,
 * so guards must end in reverse order of creation.
 */
#include "engine/sql/OrvEnclosingRows.h"

namespace orv {

namespace {
thread_local std::vector<TOrvEnclosingRow> Rows;
}  // namespace

TOrvEnclosingRows::TOrvEnclosingRows(TOrvEnclosingRow row) : FAdded(row.AO || row.Cursor) {
  if (FAdded) Rows.push_back(row);
}

TOrvEnclosingRows::~TOrvEnclosingRows() {
  if (FAdded) Rows.pop_back();
}

std::span<const TOrvEnclosingRow> TOrvEnclosingRows::Current() { return Rows; }

TOrvNoEnclosingRows::TOrvNoEnclosingRows() { FHidden.swap(Rows); }

TOrvNoEnclosingRows::~TOrvNoEnclosingRows() { FHidden.swap(Rows); }

}  // namespace orv
