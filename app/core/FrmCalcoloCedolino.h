// TFrmCalcoloCedolino: the payslip form. The user picks a relationship, a month and a year,
// calculates the payslip (its lines in the grid, the totals under it), opens the month's manual
// items and saves the calculation as the month's draft payslip. "Salva bozza" is enabled only
// while the figures of a completed calculation match the picker.
#pragma once

#include <memory>

#include "app/core/CalcoloCedolinoLogica.h"
#include "platform/ui/Form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orv {

class TStringGrid;

class TFrmCalcoloCedolino : public TForm {
public:
  // Month and year at the clock's, the grid built, the relationships listed, saving disabled.
  explicit TFrmCalcoloCedolino(QWidget* owner);

  QLabel* lblRapporto;
  QLabel* lblMese;
  QLabel* lblAnno;
  QComboBox* cbRapporto;
  QComboBox* cbMese;
  QLineEdit* edAnno;
  QPushButton* btnCalcola;
  QPushButton* btnVoci;
  QLabel* lblInfo;
  TStringGrid* Grid;
  QLabel* lblLordo;
  QLabel* lblContributi;
  QLabel* lblNetto;
  QPushButton* btnSalva;
  QPushButton* btnChiudi;

  const TCalcoloCedolinoLogica& Logica() const { return FLogica; }

private:
  void CaricaRapporti();
  void CostruisciGriglia();
  // Shows the logic's payslip: its lines (one empty row without any), the totals and the INPS
  // text; "Salva bozza" follows whether a calculation is kept.
  void MostraCedolino();
  void PickerChange();
  void Calcola();
  void ApriVociManuali();
  void SalvaBozza();

  TCalcoloCedolinoLogica FLogica;
};

std::unique_ptr<TForm> CreaFrmCalcoloCedolino(QWidget* owner);

}  // namespace orv
