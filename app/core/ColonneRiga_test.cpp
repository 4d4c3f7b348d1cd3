#include "app/core/ColonneRiga.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// A part not filled in (empty or blanks) takes its label, brackets and separator with it.
TEST(ColonneRiga, AFieldNotFilledInLeavesNoPunctuation) {
  EXPECT_EQ(TestoCampo("C.F. ", " RSSMRA80 "), "C.F. RSSMRA80");
  EXPECT_EQ(TestoCampo("C.F. ", "  "), "");
  EXPECT_EQ(TestoCampo("(", "TO", ")"), "(TO)");
  EXPECT_EQ(UnisciCampi({"", "Tel. 011", " ", "E-mail: a@b.it"}, "  "), "Tel. 011  E-mail: a@b.it");
  EXPECT_EQ(UnisciCampi({" ", ""}, ", "), "");

  struct Caso {
    const char *via, *cap, *comune, *provincia, *atteso;
  };
  const Caso casi[] = {
      {"Via Po 1", "10100", "Torino", "TO", "Via Po 1 - 10100 Torino (TO)"},
      {"Via Po 1", "", "Torino", "", "Via Po 1 - Torino"},
      {"", "10100", "", "TO", "10100 (TO)"},
      {"Via Po 1", " ", "", "", "Via Po 1"},
      {"", "", "", "", ""},
  };
  for (const Caso& c : casi)
    EXPECT_EQ(TestoIndirizzo(c.via, c.cap, c.comune, c.provincia), c.atteso) << c.atteso;
}

}  // namespace
}  // namespace orv
