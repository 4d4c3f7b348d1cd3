// A reference evaluator of joins, groups and set operations over plain rows, and a generator of
// random queries of those shapes, for differential tests of the query engine. The fixture has
// three tables of the same shape: ID (INTEGER, distinct across the tables), K (INTEGER 0 to 3),
// F (DOUBLE in halves from 0 to 3) and S (VARCHAR: "a", "A", "b", "B", texts differing only in
// case); any value but ID is NULL a quarter of the time.
//
// The rules: joins are nested loops (each pair whose condition is TRUE, and each row of a kept
// side without such a pair once, padded with NULLs); a comparison with NULL is not TRUE; texts
// compare with case; WHERE and HAVING keep TRUE rows; groups gather equal keys, NULLs in one
// group; COUNT(*) counts rows, COUNT, SUM, MIN and MAX skip NULLs (NULL over none); set
// operations judge rows by whole values (two NULLs equal), INTERSECT and EXCEPT keep each left
// row as often as it occurs on the left, without ALL once. IN and quantified comparisons over a
// sub-query compare two-valued (NULL equals NULL and is below every value) and are never NULL;
// ALL over no rows holds, ANY and SOME over no rows do not.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace orv::testing {

struct TJoinRow {
  int32_t ID = 0;
  std::optional<int32_t> K;
  std::optional<double> F;
  std::optional<std::string> S;
};

// The three tables, each of 0 to maxRows rows.
struct TJoinFixture {
  std::vector<TJoinRow> Tables[3];
};

TJoinFixture RandomJoinFixture(std::mt19937& random, int maxRows);

// A query over the tables named tableNames (aliases A, B and C), and its rows as the result
// shows them: values joined by "|", "NULL" for NULL, numbers as the Italian locale writes them;
// sorted, since no query fixes an order.
struct TJoinQuery {
  std::string Sql;
  std::vector<std::string> Rows;
};

TJoinQuery RandomJoinQuery(std::mt19937& random, const TJoinFixture& fixture,
                           const std::string (&tableNames)[3]);

}  // namespace orv::testing
