// The program's queries with their expected results (testing/ApplicationQueries.h), one list per
// table family as the program's data-access units group them, each in a file of its own so that
// no one function holds the whole list.
#pragma once

#include <vector>

#include "testing/ApplicationQueries.h"

namespace orv::testing {

std::vector<TApplicationQuery> AnagraficheQueries();
std::vector<TApplicationQuery> RapportiQueries();
std::vector<TApplicationQuery> PresenzeQueries();
std::vector<TApplicationQuery> RiferimentiQueries();
std::vector<TApplicationQuery> CedoliniQueries();
std::vector<TApplicationQuery> ContributiQueries();
std::vector<TApplicationQuery> ScadenzeQueries();
// The statements written outside the program's list (the data module's structural checks, the
// documents' own not yet moved), given by their text.
std::vector<TApplicationQuery> StampeQueries();

}  // namespace orv::testing
