/*
 * Tracks whether a form is viewing or editing a list row, and passes row changes from the data
 * source to the form's display callback only while viewing.
 */
#include "app/core/ModificaAnagrafica.h"

#include "engine/components/OrvQuery.h"
#include "platform/data/DataSource.h"

namespace orv {

TModificaAnagrafica::TModificaAnagrafica(TOrvQuery& lista, TDataSource& sorgente)
    : FLista(lista), FSorgente(sorgente) {
  FSorgente.SetOnDataChange([this](TDataSource&, TField* campo) {
    // A field's change is an edit of the row, not another row.
    if (campo == nullptr) RigaCambiata();
  });
}

// The handler captures this object and the source outlives it, so it must be removed here.
TModificaAnagrafica::~TModificaAnagrafica() { FSorgente.SetOnDataChange(nullptr); }

bool TModificaAnagrafica::HaRigaCorrente() const { return FLista.Active() && !FLista.IsEmpty(); }

void TModificaAnagrafica::IniziaNuovo() {
  FNuovo = true;
  FChiave = 0;
  FInModifica = true;
}

bool TModificaAnagrafica::IniziaModifica() {
  // Checked before any member is set, so a refusal leaves the state as it was.
  if (!HaRigaCorrente()) return false;
  FChiave = FLista.FieldByName("ID")->AsInteger();
  FNuovo = false;
  FInModifica = true;
  return true;
}

void TModificaAnagrafica::Termina() { FInModifica = false; }

bool TModificaAnagrafica::AggiornaRiga(TOrvQuery& aggiorna) {
  aggiorna.ExecSQL();
  return aggiorna.GetRowsAffected() == 1;
}

void TModificaAnagrafica::RigaCambiata() {
  if (!FInModifica && FMostra && HaRigaCorrente()) FMostra();
}

}  // namespace orv
