#include "app/core/ContributiDomesticiLogica.h"

#include "app/core/SqlContributi.h"
#include "app/core/LetturaNumeriCampi.h"
#include "app/core/ModificaInSospeso.h"

namespace orv {

TContributiDomesticiLogica::TContributiDomesticiLogica() : FQ(CreaElencoFasce()) {
  FSorgente.SetDataSet(FQ.get());
}

void TContributiDomesticiLogica::Apri() {
  FQ->Close();
  FQ->SetRequestLive(true);
  FQ->Open();
  // The bands' upper bound of hours is 999 where a band has none.
  LeggiCampiConLettore(*FQ, {{"ANNO", CampoAnno()},
                             {"ORE_SETTIMANALI_DA", CampoQuantita("Ore sett. da", 0, 999)},
                             {"ORE_SETTIMANALI_A", CampoQuantita("Ore sett. a", 0, 999)},
                             {"RETRIBUZIONE_CONVENZIONALE", CampoImporto("Retrib. conv.")},
                             {"RETRIBUZIONE_DA", CampoImporto("Retribuzione da")},
                             {"RETRIBUZIONE_A", CampoImporto("Retribuzione a")},
                             {"CONTRIBUTO_ORARIO", CampoImporto("Contributo orario")},
                             {"QUOTA_LAVORATORE", CampoImporto("Quota lavoratore")}});
}

void TContributiDomesticiLogica::Salva() {
  PostaModificaInSospeso(*FQ);
  FModificabile = false;
}

void TContributiDomesticiLogica::Annulla() {
  AnnullaModificaInSospeso(*FQ);
  FModificabile = false;
}

}  // namespace orv
