#include "app/core/RetribuzioniCCNLLogica.h"

#include "app/core/DM.h"

namespace orv {

TRetribuzioniCCNLLogica::TRetribuzioniCCNLLogica() {
  FTbl.SetDatabaseName(DM().OrvDatabase1.GetDatabaseName());
  FSorgente.SetDataSet(&FTbl);
}

void TRetribuzioniCCNLLogica::Apri() {
  FTbl.Close();
  FTbl.SetTableName(NomeTabella);
  FTbl.Open();
}

}  // namespace orv
