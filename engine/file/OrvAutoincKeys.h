// A table's autoinc counters set against the keys its records already hold.
//
// A counter is the last value given out, so no record can hold a key above it; a counter read
// below the highest key (a damaged most-updated file) would give that key out again, and a
// primary key would then refuse every later insert while a table without one took the key
// twice. A counter that cannot be right at all (below the field's initial value, or at the
// largest value the field can give out: a flipped top bit) would refuse every insert with 20160
// for ever. The highest value of an autoinc field is read from a stored index that leads with it
// (its last entry, or its first when that column is descending: one descent of the tree and one
// record read); the counter in memory is raised to it, and one that cannot be right starts again
// from it (AutoincCounterCanBeRight, MendAutoincCounter), and so does one that lies more than 2^30
// above every key (a counter one below the field's largest value over a few hundred rows would
// give out one key and then refuse every insert); nothing is written. The counter then goes to
// the file with the table's next write, as every counter does.
//
// Left as they are: a cycled counter (it starts again from its minimum below its keys by
// design), one that counts down, and a field that no stored index leads with (finding its
// highest value would read the whole table).
#pragma once

#include <cstdint>

namespace orv {

class TOrvTableData;

// For every autoinc field of the table, reading as the session sees the table. Raises what the
// index read raises (a damaged index: 20554).
void SetAutoincCountersByKeys(TOrvTableData& table, int32_t sessionID);

}  // namespace orv
