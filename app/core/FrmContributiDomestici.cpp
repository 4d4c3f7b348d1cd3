/*
 * Edits the contribution bands in a grid bound to the logic's data source. A button handler passes
 * its command to the logic, then AggiornaStato copies the logic's editing state to the grid, Salva
 * and Annulla. Closing goes through the form's unsaved-changes hooks, which end in the same Salva
 * and Annulla as the buttons.
 */
#include "app/core/FrmContributiDomestici.h"

#include "app/core/ControlliForm.h"
#include "app/core/ModificaInSospeso.h"
#include "platform/ui/Application.h"
#include "platform/ui/Binders.h"
#include "platform/ui/DBGrid.h"

namespace orv {

TFrmContributiDomestici::TFrmContributiDomestici(QWidget* owner) : TForm(owner) {
  setObjectName("FrmContributiDomestici");
  SetCaption("Contributi INPS lavoratori domestici");
  SetClientSize(1164, 521);

  Grid = CreaControllo<TDBGrid>(this, "Grid", QRect(8, 8, 1148, 465));
  Grid->SetColumns({{"ANNO", "Anno", 55},
                    {"TIPO_FASCIA", "Fascia", 80},
                    {"ORE_SETTIMANALI_DA", "Ore sett. da", 80},
                    {"ORE_SETTIMANALI_A", "Ore sett. a", 80},
                    {"RETRIBUZIONE_CONVENZIONALE", "Retrib. conv.", 95},
                    {"RETRIBUZIONE_DA", "Retribuzione da", 95},
                    {"RETRIBUZIONE_A", "Retribuzione a", 95},
                    {"CONTRIBUTO_ORARIO", "Contributo orario", 105},
                    {"QUOTA_LAVORATORE", "Quota lavoratore", 105},
                    {"TEMPO_DETERMINATO", "T. determinato", 85},
                    {"CUAF", "CUAF", 55}});
  Grid->SetDataSource(&FLogica.Sorgente());
  BtnModifica = CreaPulsante(this, "BtnModifica", "Modifica", QRect(8, 481, 90, 30));
  BtnSalva = CreaPulsante(this, "BtnSalva", "Salva", QRect(104, 481, 90, 30));
  BtnAnnulla = CreaPulsante(this, "BtnAnnulla", "Annulla", QRect(200, 481, 90, 30));
  BtnChiudi = CreaPulsante(this, "BtnChiudi", "Chiudi", QRect(1066, 481, 90, 30));
  OnClick(BtnModifica, [this] { Modifica(); });
  OnClick(BtnSalva, [this] { Salva(); });
  OnClick(BtnAnnulla, [this] { Annulla(); });
  OnClick(BtnChiudi, [this] { Chiudi(); });
  // Uses Grid, BtnSalva and BtnAnnulla, which hold no value until the lines above create them, so
  // this call cannot move up.
  AggiornaStato();

  Guard([this] { FLogica.Apri(); });
}

void TFrmContributiDomestici::Modifica() {
  FLogica.Modifica();
  AggiornaStato();
}

void TFrmContributiDomestici::Salva() {
  // If this throws, the refresh below is skipped and the controls stay as they were during
  // editing.
  FLogica.Salva();
  AggiornaStato();
}

void TFrmContributiDomestici::Annulla() {
  FLogica.Annulla();
  AggiornaStato();
}

bool TFrmContributiDomestici::HasUnsavedChanges() const {
  return ModificaInSospeso(FLogica.Q(), Grid->EditorMode());
}

bool TFrmContributiDomestici::SaveChanges() {
  // Returns true whenever Salva returns, so a failed save can hold the form open only by leaving
  // here as an exception.
  Salva();
  return true;
}

void TFrmContributiDomestici::AggiornaStato() {
  const bool modificabile = FLogica.Modificabile();
  Grid->SetReadOnly(!modificabile);
  BtnSalva->setEnabled(modificabile);
  BtnAnnulla->setEnabled(modificabile);
}

std::unique_ptr<TForm> CreaFrmContributiDomestici(QWidget* owner) {
  return std::make_unique<TFrmContributiDomestici>(owner);
}

}  // namespace orv
