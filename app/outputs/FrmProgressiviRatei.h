// TFrmProgressiviRatei: the yearly accruals form. The user picks a relationship and a year and
// "Carica" lists the year's months with their accruals, what was taken or paid and the running
// residuals, the year's totals on one line below. Nothing is loaded before "Carica".
#pragma once

#include <memory>

#include "app/outputs/ProgressiviRateiLogica.h"
#include "platform/ui/Form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orv {

class TStringGrid;

class TFrmProgressiviRatei : public TForm {
public:
  // The year at the clock's, the grid built with one empty row, the relationships listed.
  explicit TFrmProgressiviRatei(QWidget* owner);

  QComboBox* cbRapporto;
  QLineEdit* edAnno;
  QPushButton* btnCarica;
  QPushButton* btnChiudi;
  TStringGrid* Grid;
  QLabel* lblTotali;

  const TProgressiviRateiLogica& Logica() const { return FLogica; }

private:
  void CostruisciGriglia();
  // The grid back to its titles and one empty data row.
  void SvuotaGriglia();
  // "Carica": the logic's months in the grid (the first in the empty data row), its totals in
  // lblTotali; a load that does not happen changes nothing.
  void Carica();

  TProgressiviRateiLogica FLogica;
};

std::unique_ptr<TForm> CreaFrmProgressiviRatei(QWidget* owner);

}  // namespace orv
