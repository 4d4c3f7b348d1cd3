/*
 * Builds the window in which the CCNL pay rows are viewed and edited. Grid and navigator share the
 * one data source of FLogica, so a row moved to, inserted or posted through either is the same row
 * in both. The constructor lays out the controls and then opens the table through FormCreate. On
 * closing, the three overrides at the end tell whether an edit is pending and then post or cancel
 * it.
 */
#include "app/core/FrmRetribuzioniCCNL.h"

#include "app/core/ControlliForm.h"
#include "app/core/ModificaInSospeso.h"
#include "platform/ui/Application.h"
#include "platform/ui/Binders.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"

namespace orv {

namespace {

// Wide enough for every column over the seeded rows, the source named in "Note" included.
constexpr int kLarghezza = 1340;

}  // namespace

TFrmRetribuzioniCCNL::TFrmRetribuzioniCCNL(QWidget* owner) : TForm(owner) {
  setObjectName("FrmRetribuzioniCCNL");
  SetCaption("Retribuzioni contrattuali CCNL lavoro domestico");
  SetClientSize(kLarghezza, 560);

  lblInfo = CreaEtichetta(this,
                          "Storico retribuzioni CCNL - i valori 2026 sono precaricati; aggiungere "
                          "nuove decorrenze senza cancellare lo storico.",
                          QRect(8, 8, kLarghezza - 16, 20));
  lblInfo->setObjectName("lblInfo");
  lblInfo->setAlignment(Qt::AlignCenter);
  grd = CreaControllo<TDBGrid>(this, "grd", QRect(8, 34, kLarghezza - 16, 478));
  // Each pair holds the stored code, then the text for the user: NON_CONVIVENTE reads "Non
  // convivente".
  grd->SetColumns({{"DECORRENZA", "Decorrenza", 85},
                   {"DATA_FINE", "Fine", 85},
                   {"LIVELLO", "Liv.", 45},
                   {"TIPO", "Tipo rapporto", 120, false,
                    {{"CONVIVENTE", "Convivente"}, {"NON_CONVIVENTE", "Non convivente"}}},
                   {"TIPO_RETRIBUZIONE", "Retribuzione", 90, false,
                    {{"ORARIA", "Oraria"}, {"MENSILE", "Mensile"}}},
                   {"MINIMO", "Minimo CCNL", 90},
                   {"INDENNITA", "Indennita CCNL", 95},
                   {"VITTO_PRANZO", "Pranzo", 65},
                   {"VITTO_CENA", "Cena", 65},
                   {"ALLOGGIO", "Alloggio", 65},
                   {"ATTIVA", "Attiva", 55},
                   {"NOTE", "Note", 250}});
  grd->SetDataSource(&FLogica.Sorgente());
  Navigator = CreaControllo<TDBNavigator>(this, "Navigator", QRect(8, 520, 400, 30));
  Navigator->SetDataSource(&FLogica.Sorgente());
  // Ends at 1242 + 90 = 1332, level with the grid's right edge (8 + 1324).
  btnChiudi = CreaPulsante(this, "btnChiudi", "Chiudi", QRect(kLarghezza - 98, 520, 90, 30));

  // Kept last, since FormCreate needs btnChiudi to exist and opens the table that grid and
  // navigator are already attached to.
  Guard([this] { FormCreate(); });
}

void TFrmRetribuzioniCCNL::FormCreate() {
  // "Chiudi" is bound before the table opens, so a table that fails to open still lets the
  // form close.
  OnClick(btnChiudi, [this] { Chiudi(); });
  FLogica.Apri();
}

// The grid's editor counts too, so a cell still being typed in makes closing ask.
bool TFrmRetribuzioniCCNL::HasUnsavedChanges() const {
  return ModificaInSospeso(FLogica.Tbl(), grd->EditorMode());
}

// An exception thrown by the post leaves before the return, so true is given only once the post
// has returned.
bool TFrmRetribuzioniCCNL::SaveChanges() {
  PostaModificaInSospeso(FLogica.Tbl());
  return true;
}

void TFrmRetribuzioniCCNL::DiscardChanges() { AnnullaModificaInSospeso(FLogica.Tbl()); }

std::unique_ptr<TForm> CreaFrmRetribuzioniCCNL(QWidget* owner) {
  return std::make_unique<TFrmRetribuzioniCCNL>(owner);
}

}  // namespace orv
