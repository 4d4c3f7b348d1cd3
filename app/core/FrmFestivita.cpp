/*
 * Describes the holidays to the shared list form and adds a navigator on the same data source, so
 * the grid and the navigator follow one current record.
 */
#include "app/core/FrmFestivita.h"

#include "app/core/ControlliForm.h"
#include "platform/ui/DBNavigator.h"

namespace orv {

TFrmFestivita::TFrmFestivita(QWidget* owner)
    : TFrmElencoRiferimento(
          owner, std::make_unique<TFestivitaLogica>(),
          {"FrmFestivita",
           "Tabella festività",
           980,
           520,
           "Festività nazionali e personalizzate. Per il Santo Patrono restano disponibili anche "
           "giorno e mese nell'anagrafica del datore di lavoro.",
           {{"ID", "ID", 45, true},
            {"DESCRIZIONE", "Descrizione", 220},
            {"GIORNO", "Giorno", 55},
            {"MESE", "Mese", 55},
            {"ANNO_DAL", "Dal", 60},
            {"ANNO_AL", "Al", 60},
            {"MOBILE", "Mobile", 60},
            {"NAZIONALE", "Nazionale", 70},
            {"PATRONO", "Patrono", 65},
            {"ATTIVA", "Attiva", 55}}}) {
  // Shares the strip below the grid with the buttons: the grid ends at 34 + 438 = 472, and 480 is
  // the buttons' own top, 520 - 40.
  Navigator = CreaControllo<TDBNavigator>(this, "Navigator", QRect(8, 480, 320, 30));
  Navigator->SetVisibleButtons(
      {nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost});
  // The base constructor has run by now, so the logic and its source exist.
  Navigator->SetDataSource(&Logica().Sorgente());
}

std::unique_ptr<TForm> CreaFrmFestivita(QWidget* owner) {
  return std::make_unique<TFrmFestivita>(owner);
}

}  // namespace orv
