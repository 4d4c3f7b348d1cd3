/*
 * Lays out a reference list from its description and binds the grid to the logic's data source.
 * The first load and the later refreshes go through the same Aggiorna of the logic; closing shuts
 * the logic first, then the window.
 */
#include "app/core/FrmElencoRiferimento.h"

#include "app/core/ControlliForm.h"
#include "platform/ui/Application.h"
#include "platform/ui/Binders.h"
#include "platform/ui/DBGrid.h"

namespace orv {

TFrmElencoRiferimento::TFrmElencoRiferimento(QWidget* owner,
                                             std::unique_ptr<TElencoRiferimentoLogica> logica,
                                             const TDescrizioneElenco& descrizione)
    : TForm(owner), FLogica(std::move(logica)) {
  const int w = descrizione.Larghezza;
  const int h = descrizione.Altezza;
  setObjectName(descrizione.NomeOggetto);
  SetCaption(descrizione.Titolo);
  SetClientSize(w, h);

  lblInfo = CreaEtichetta(this, descrizione.Informazione, QRect(8, 8, w - 16, 20));
  lblInfo->setObjectName("lblInfo");
  // The grid takes what 34 pixels above and 48 below leave: a 980 by 520 form gives 964 by 438.
  Grid = CreaControllo<TDBGrid>(this, "Grid", QRect(8, 34, w - 16, h - 34 - 48));
  Grid->SetReadOnly(true);
  Grid->SetColumns(descrizione.Colonne);
  Grid->SetDataSource(&FLogica->Sorgente());
  btnAggiorna = CreaPulsante(this, "btnAggiorna", "Aggiorna", QRect(w - 196, h - 40, 90, 30));
  btnChiudi = CreaPulsante(this, "btnChiudi", "Chiudi", QRect(w - 98, h - 40, 90, 30));
  OnClick(btnAggiorna, [this] { btnAggiornaClick(); });
  OnClick(btnChiudi, [this] { btnChiudiClick(); });

  // Runs last, so a load that fails still leaves the controls above built and connected.
  Guard([this] { FLogica->Aggiorna(); });
}

void TFrmElencoRiferimento::btnAggiornaClick() { FLogica->Aggiorna(); }

void TFrmElencoRiferimento::btnChiudiClick() {
  FLogica->Chiudi();
  close();
}

}  // namespace orv
