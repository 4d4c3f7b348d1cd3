// TRetribuzioniCCNLLogica: the CCNL minimum-pay table (RETRIBUZIONI_CCNL) opened as a table, so
// the grid and the navigator over it edit the stored rows directly: a change is stored when its
// row is posted, a new decorrenza is a new row, and a delete asks the navigator's or the grid's
// confirmation. The amounts typed are read by the numbers' reader (app/core/LetturaNumeri.h): a
// refused one is shown naming its column and the cell keeps its value; otherwise the database's
// own errors are shown.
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
  TOrvTable FTbl;
  TDataSource FSorgente;
};

}  // namespace orv
