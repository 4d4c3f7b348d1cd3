// TRetribuzioniCCNLLogica: the CCNL minimum-pay table (RETRIBUZIONI_CCNL) opened as a table, so
// the grid and the navigator over it edit the stored rows directly: a change is stored when its
// row is posted, a new decorrenza is a new row, and a delete asks the navigator's or the grid's
// confirmation. The amounts typed are read by the numbers' reader (app/core/LetturaNumeri.h): a
// refused one is shown naming its column and the cell keeps its value; otherwise the database's
// own errors are shown.
// A row inserted repeats the level, type, pay and amounts of the row the cursor stood on, from
// the 1st of January after that row's decorrenza, open-ended and active (with an empty table:
// active, allowances and board 0). A row posted must be one the payslip can use: a decorrenza
// (and an end not before it), a level of LIVELLI, a type and a pay of the table's codes (stored
// trimmed and upper-case), a minimum above zero and the active flag set; otherwise the post is
// refused with a message naming the column and the row stays in edit.
#pragma once

#include "engine/components/OrvTable.h"
#include "platform/data/DataSource.h"

namespace orv {

class TRetribuzioniCCNLLogica {
public:
  static constexpr const char* NomeTabella = "RETRIBUZIONI_CCNL";

  // The table on the program's database, still closed.
  TRetribuzioniCCNLLogica();

  TOrvTable& Tbl() { return FTbl; }
  const TOrvTable& Tbl() const { return FTbl; }
  TDataSource& Sorgente() { return FSorgente; }

  // Names the table and opens it.
  void Apri();

private:
  static void ControllaRiga(TDataSet& dati);

  TOrvTable FTbl;
  TDataSource FSorgente;
};

}  // namespace orv
