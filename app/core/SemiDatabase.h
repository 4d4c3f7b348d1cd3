// The reference rows a new database starts with: attendance reasons, holidays, payroll parameters,
// pay-item types, CCNL levels, the INPS contribution bands of 2026 and the CCNL minimum pay of
// 2026. The first four are SQL text run as it stands; the other three are rows that the data
// module inserts through parameters, each under its own condition (DM.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orv {

// A seed row that is inserted only when its code is missing.
struct TSemeConCodice {
  std::string_view Codice;
  std::string Istruzione;
};

// The ten base attendance reasons, inserted when their table has just been created.
const std::vector<std::string>& IstruzioniCausaliBase();
// LFES, LDOM and RPC, each inserted when no reason has its code.
const std::vector<TSemeConCodice>& IstruzioniCausaliAggiunte();
// The eleven national holidays, inserted when their table has just been created.
const std::vector<std::string>& IstruzioniFestivita();
// MAGG_FESTIVO and MAGG_DOMENICALE, each inserted when no parameter has its code.
const std::vector<TSemeConCodice>& IstruzioniParametri();
// The ten pay-item types, inserted when their table has just been created.
const std::vector<std::string>& IstruzioniTipiVocePaga();

// One CCNL level: its code (the key of LIVELLI), its description and its place in the lists.
struct TLivelloSeme {
  std::string_view Codice;
  std::string_view Descrizione;
  int Ordine;
};
// The eight levels, inserted when the levels table is empty.
const std::vector<TLivelloSeme>& LivelliSeme();

// One INPS band of 2026. Hours are floats; the amounts are money of four decimals.
struct TFasciaSeme {
  std::string_view TipoFascia;
  bool TempoDeterminato;
  bool Cuaf;
  double OreDa, OreA;
  double RetribuzioneDa, RetribuzioneA, RetribuzioneConvenzionale;
  double ContributoOrario, QuotaLavoratore;
};
// The sixteen bands of 2026: the eight with the family-allowance contribution (CUAF), then the
// same eight without it. All are inserted when the table holds no row of 2026.
const std::vector<TFasciaSeme>& FasceContributive2026();

// One CCNL minimum of 2026: the level, the table (cohabiting or not) and the pay type it holds
// for, the minimum pay and the allowance.
struct TMinimoSeme {
  std::string_view Livello;
  std::string_view Tipo;              // "CONVIVENTE" or "NON_CONVIVENTE"
  std::string_view TipoRetribuzione;  // "MENSILE" or "ORARIA"
  double Minimo, Indennita;
};
// The sixteen CCNL minimums valid from 1 January 2026; each is inserted when no row has its
// date, level, type and pay type.
const std::vector<TMinimoSeme>& MinimiCCNL2026();

}  // namespace orv
