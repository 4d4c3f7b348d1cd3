// TFrmVociCedolino: the manual items of one relationship's payslip of one month. The user picks
// an item type, types quantity, base, rate and amount and adds the item, or deletes the item of
// the grid's current row after a confirmation. The payslip form opens it modally for its period
// and calculates again when it closes.
#pragma once

#include <memory>

#include "app/core/VociCedolinoLogica.h"
#include "platform/ui/Form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orv {

class TStringGrid;

class TFrmVociCedolino : public TForm {
public:
  // The form of the month `AMese` (1 to 12) of `AAnno` for relationship `AIDRapporto`, with the
  // type list and the grid filled.
  static std::unique_ptr<TFrmVociCedolino> CreatePeriodo(QWidget* AOwner, int AMese, int AAnno,
                                                         int AIDRapporto);

  QLabel* lblVoce;
  QLabel* lblQta;
  QLabel* lblBase;
  QLabel* lblAliq;
  QLabel* lblImporto;
  QComboBox* cbVoce;
  QLineEdit* edQta;
  QLineEdit* edBase;
  QLineEdit* edAliq;
  QLineEdit* edImporto;
  QPushButton* btnAggiungi;
  QPushButton* btnElimina;
  QPushButton* btnChiudi;
  TStringGrid* Grid;

private:
  TFrmVociCedolino(QWidget* owner, int mese, int anno, int idRapporto);

  void CaricaTipiVoce();
  void CaricaVoci();
  void cbVoceChange();
  void btnAggiungiClick();
  void btnEliminaClick();
  void btnChiudiClick();

  TVociCedolinoLogica FLogica;
};

// The manual items form of one period, as the payslip form opens it.
std::unique_ptr<TForm> CreaFrmVociCedolino(QWidget* owner, int mese, int anno, int idRapporto);

}  // namespace orv
