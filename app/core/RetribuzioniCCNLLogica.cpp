#include "app/core/RetribuzioniCCNLLogica.h"

#include "app/core/DM.h"
#include "app/core/LetturaNumeriCampi.h"

namespace orv {

TRetribuzioniCCNLLogica::TRetribuzioniCCNLLogica() {
  FTbl.SetDatabaseName(DM().OrvDatabase1.GetDatabaseName());
  FSorgente.SetDataSet(&FTbl);
}

void TRetribuzioniCCNLLogica::Apri() {
  FTbl.Close();
  FTbl.SetTableName(NomeTabella);
  FTbl.Open();
  LeggiCampiConLettore(FTbl, {{"MINIMO", CampoImporto("Minimo CCNL")},
                              {"INDENNITA", CampoImporto("Indennita CCNL")},
                              {"VITTO_PRANZO", CampoImporto("Pranzo")},
                              {"VITTO_CENA", CampoImporto("Cena")},
                              {"ALLOGGIO", CampoImporto("Alloggio")}});
  LeggiDateConLettore(FTbl, {{"DECORRENZA", "Decorrenza"}, {"DATA_FINE", "Data fine"}});
}

}  // namespace orv
