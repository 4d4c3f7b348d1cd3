/*
 * Looks up column widths in the DATORI table: the number inside a VARCHAR type comes back as the
 * width, the ID column gives 0, and an unlisted table or column throws instead of giving 0.
 */
#include "app/core/StrutturaDatabase.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace orv {
namespace {

TEST(StrutturaDatabase, ATextColumnsWidthIsItsLongestTextAndOtherTypesHaveNone) {
  const struct {
    const char* Tabella;
    const char* Colonna;
    int Larghezza;
  } casi[] = {{"DATORI", "COGNOME", 50}, {"DATORI", "CODICEFISCALE", 16},
              {"DATORI", "PROVINCIA", 2}, {"DATORI", "ID", 0}};
  for (const auto& caso : casi)
    EXPECT_EQ(LarghezzaColonna(caso.Tabella, caso.Colonna), caso.Larghezza) << caso.Colonna;
  EXPECT_THROW(LarghezzaColonna("DATORI", "NESSUNA"), std::out_of_range);
  EXPECT_THROW(LarghezzaColonna("NESSUNA", "ID"), std::out_of_range);
}

}  // namespace
}  // namespace orv
