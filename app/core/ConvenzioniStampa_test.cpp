/*
 * Runs a table of names through the three cleanings and compares each result with the exact text
 * expected. Each row carries the function to call, so a single loop serves all variants, and no
 * report, query or folder is involved.
 */
#include "app/core/ConvenzioniStampa.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv {
namespace {

struct TCasoPulizia {
  std::string (*Pulisci)(const std::string&);
  // Only labels a failure, since a function pointer would not tell which cleaning was called.
  const char* Variante;
  std::string Nome;
  std::string Pulito;
};

TEST(ConvenzioniStampa, EachCleaningKeepsANameInsideItsFolder) {
  // The literal holding \x7f is split in two because a hex escape takes every hex digit that
  // follows, and the "c" would be read as part of it.
  const std::vector<TCasoPulizia> casi{
      {PulisciNomeFile, "prints", "  Rossi   Mario ", "Rossi_Mario"},
      {PulisciNomeFile, "prints", "Rossi / Bianchi", "Rossi___Bianchi"},
      {PulisciNomeFile, "prints", "   ", "Senza_nome"},
      {PulisciNomeFile, "prints", "a:b*c?", "a_b_c_"},
      {PulisciNomeFile, "prints", "x\"<y>|z\\", "x__y__z_"},
      {PulisciNomeFile, "prints", "..", "__"},
      {PulisciNomeFile, "prints", ".", "_"},
      {PulisciNomeFile, "prints", "Ro\x01ssi", "Ro_ssi"},
      {PulisciNomeFile, "prints", "D'Amico Anna Maria", "D'Amico_Anna_Maria"},
      {PulisciNomeContributi, "contributions", "  Rossi   Mario ", "Rossi___Mario"},
      {PulisciNomeContributi, "contributions", "", ""},
      {PulisciNomeContributi, "contributions", "a/b:c", "a_b_c"},
      {PulisciNomeContributi, "contributions", "..", "__"},
      {PulisciNomeFascicolo, "dossier", "D'Amico_Anna Maria", "D'Amico_Anna_Maria"},
      {PulisciNomeFascicolo, "dossier", "Rossi/Bianchi\\Verdi", "Rossi_Bianchi_Verdi"},
      {PulisciNomeFascicolo, "dossier", ".", "_"},
      {PulisciNomeFascicolo, "dossier", " De Luca_Maria Rosa \t", "De_Luca_Maria_Rosa"},
      {PulisciNomeFascicolo, "dossier", "Ng__Li", "Ng__Li"},
      {PulisciNomeFascicolo, "dossier", "a:b\x7f" "c", "a:b_c"},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every failing row.
  for (const auto& caso : casi)
    EXPECT_EQ(caso.Pulisci(caso.Nome), caso.Pulito) << caso.Variante << " \"" << caso.Nome << "\"";
}

}  // namespace
}  // namespace orv
