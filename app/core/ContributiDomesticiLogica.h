// TContributiDomesticiLogica: the INPS contribution bands, a live (editable) result over the
// whole table, newest year first. The grid over it is read-only until "Modifica"; "Salva" posts
// the row being edited, "Annulla" cancels it, and both make the grid read-only again. Moving to
// another row while editing posts the row left, as the grid does over any editable result. The
// numbers typed (year, weekly hours, amounts) are read by the numbers' reader
// (app/core/LetturaNumeri.h): a refused one is shown naming its column and the cell keeps its value.
// A row inserted is the same band of the next year as the row the cursor stood on (every column
// copied, the year one later), its amounts to be changed; in an empty table a band of the current
// year, indefinite term, with CUAF. A row posted must be one the payslip's band lookup can find:
// year, band code, both weekly-hours bounds and both pay bounds (each upper bound not below its
// lower one), a contribution above zero, a worker's share not above it, both flags set; otherwise
// the post is refused with a message naming the column and the row stays in edit.
#pragma once

#include <memory>

#include "engine/components/OrvQuery.h"
#include "platform/data/DataSource.h"

namespace orv {

class TContributiDomesticiLogica {
public:
  // The query with its text, still closed.
  TContributiDomesticiLogica();

  TOrvQuery& Q() { return *FQ; }
  const TOrvQuery& Q() const { return *FQ; }
  TDataSource& Sorgente() { return FSorgente; }
  // Whether the grid takes edits now.
  bool Modificabile() const { return FModificabile; }

  // Asks for a live result and opens it.
  void Apri();
  // The grid takes edits.
  void Modifica() { FModificabile = true; }
  // Posts the row being edited or inserted (its errors pass, the row stays in edit and the grid
  // editable); the grid is then read-only.
  void Salva();
  // Cancels the row being edited or inserted; the grid is read-only.
  void Annulla();

private:
  static void ControllaFascia(TDataSet& dati);

  std::unique_ptr<TOrvQuery> FQ;
  TDataSource FSorgente;
  bool FModificabile = false;
};

}  // namespace orv
