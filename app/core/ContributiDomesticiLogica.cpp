#include "app/core/ContributiDomesticiLogica.h"

#include "app/core/DM.h"
#include "app/core/ModificaInSospeso.h"

namespace orv {

TContributiDomesticiLogica::TContributiDomesticiLogica() : FQ(CreaQuery(SQLElenco)) {
  FSorgente.SetDataSet(FQ.get());
}

void TContributiDomesticiLogica::Apri() {
  FQ->Close();
  FQ->SetSQL(SQLElenco);
  FQ->SetRequestLive(true);
  FQ->Open();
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
