/*
 * Saves one month's computed figures as a single payslip row and rewrites the settlement items
 * that hang on it. The key's newest payslip is updated if there is one; otherwise a row is
 * inserted and looked up again, and the ID found this way feeds each later step. The old
 * settlement items go before the new ones are written, and the commit comes last, so the save
 * stands or falls as a whole.
 */
#include "app/core/SalvataggioCedolino.h"

#include <memory>
#include <optional>
#include <string>

#include "app/core/DM.h"
#include "app/core/SqlCedolini.h"
#include "platform/data/Field.h"
#include "platform/os/Exception.h"
#include "platform/os/NumberText.h"

namespace orv {

namespace {

// The newest payslip of the key's month, none when the month has none.
std::optional<int> UltimoCedolino(const TChiaveCedolino& chiave) {
  const auto q = ApriUltimoCedolino(chiave.IDRapporto, chiave.Anno, chiave.Mese);
  if (q->Eof()) return std::nullopt;
  return q->FieldByName("ID")->AsInteger();
}

void InserisciVociLiquidazione(const TChiaveCedolino& chiave, int id, const TFigureCedolino& f) {
  // A total of exactly 0 ends the settlement here, whatever the single figures below hold.
  if (f.FLiquidazioneTotale == Currency{}) return;
  const std::string preavviso =
      "Indennita sostitutiva preavviso (" + IntToStr(f.FGiorniPreavviso) + " gg)";
  // Only the deduction's amount is negated: a FLiqTrattenute of 50.00 gives base 50.00 and amount
  // -50.00.
  const struct {
    int ordine;
    const char* codice;
    std::string descrizione;
    Currency base;
    Currency importo;
    const char* tipo;
  } voci[] = {
      {300, "LIQ_FER", "Liquidazione ferie residue", f.FLiqFerie, f.FLiqFerie, "COMP"},
      {305, "LIQ_PER", "Liquidazione permessi residui", f.FLiqPermessi, f.FLiqPermessi, "COMP"},
      {310, "LIQ_13", "Tredicesima residua cessazione", f.FLiq13, f.FLiq13, "COMP"},
      {320, "LIQ_PRE", preavviso, f.FLiqPreavviso, f.FLiqPreavviso, "COMP"},
      {330, "LIQ_TFR", "TFR da liquidare", f.FLiqTFR, f.FLiqTFR, "COMP"},
      {340, "LIQ_ALT", "Altre competenze cessazione", f.FLiqAltre, f.FLiqAltre, "COMP"},
      {350, "LIQ_TRA", "Trattenute cessazione", f.FLiqTrattenute,
       Currency{} - f.FLiqTrattenute, "TRATTENUTA"},
  };
  for (const auto& v : voci) {
    if (v.base == Currency{}) continue;
    InserisciVoceLiquidazione(id, chiave.IDRapporto, chiave.Anno, chiave.Mese, v.ordine, v.codice,
                              v.descrizione, v.base, v.importo, v.tipo);
  }
}

}  // namespace

int SalvaCedolino(const TChiaveCedolino& chiave, const TFigureCedolino& figure) {
  TTransazione transazione(DM().OrvDatabase1);
  std::optional<int> id = UltimoCedolino(chiave);
  if (id) {
    AggiornaCedolino(*id, figure);
    EliminaAltriCedolini(chiave.IDRapporto, chiave.Anno, chiave.Mese, *id);
  } else {
    InserisciCedolino(chiave.IDRapporto, chiave.Anno, chiave.Mese, figure);
    // No ID is taken from the insert, so the new row is found with the query that looks for the
    // newest one.
    id = UltimoCedolino(chiave);
    if (!id) throw Exception("Cedolino inserito non trovato.");
  }
  ImpostaCCNLCedolino(*id, figure.FMinimoCCNL, figure.FIndennitaCCNL, figure.FDecorrenzaCCNL,
                      figure.FTipoTabellaCCNL);
  ImpostaTerminiCedolino(*id, figure);
  CollegaVociManuali(*id, chiave.IDRapporto, chiave.Anno, chiave.Mese);
  // Clearing first keeps a second save from doubling the items, and removes them when the new
  // total is 0.
  EliminaVociLiquidazione(*id);
  InserisciVociLiquidazione(chiave, *id, figure);
  transazione.Commit();
  return *id;
}

}  // namespace orv
