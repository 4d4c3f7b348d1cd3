// TFrmScadenzario: the form "Scadenzario" over TScadenzarioLogica. Opening it generates the
// current year's automatic deadlines and lists them; "Aggiorna" and "Genera automatiche" generate
// for the year typed and list again. The year, the relationship and "Solo da fare" have no change
// handlers: the list follows them at the next refresh. Each data row is filled with the colour of
// its state.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "app/outputs/ScadenzarioLogica.h"
#include "platform/ui/Form.h"
#include "platform/ui/StringGrid.h"

namespace orv {

class TFrmScadenzario : public TForm {
public:
  explicit TFrmScadenzario(QWidget* owner = nullptr);

  // The fill of a data row whose "Stato" reads `stato`: overdue light red, to do light yellow,
  // done light green, anything else the window's own colour.
  static QColor ColoreStato(const std::string& stato, const QColor& finestra);

  QLabel* lblAnno;
  QLineEdit* edAnno;
  QLabel* lblRapporto;
  QComboBox* cbRapporto;
  QCheckBox* chkSoloDaFare;
  QPushButton* btnAggiorna;
  QPushButton* btnGenera;
  TStringGrid* Grid;
  QLabel* lblInfo;
  QPushButton* btnEseguito;
  QPushButton* btnRiapri;
  QPushButton* btnNuova;
  QPushButton* btnStampa;
  QPushButton* btnChiudi;

  const TScadenzarioLogica& Logica() const { return FLogica; }
  // The deadline of the grid's current row; 0 for none.
  int IDScadenzaSelezionata() const;

private:
  void FormCreate();
  TSceltaScadenze Scelta() const;
  // Generation for the year typed, then the list.
  void GeneraEMostra();
  void CaricaScadenze();
  void btnAggiornaClick() { GeneraEMostra(); }
  void btnGeneraClick() { GeneraEMostra(); }
  void btnEseguitoClick();
  void btnRiapriClick();
  void btnNuovaClick();
  void btnStampaClick();
  void btnChiudiClick() { close(); }
  void GridDrawCell(int row);

  TScadenzarioLogica FLogica;
};

std::unique_ptr<TForm> CreaFrmScadenzario(QWidget* owner);

}  // namespace orv
