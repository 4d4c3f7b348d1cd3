// TFrmVociCedolino: the manual items of one relationship's payslip of one month. The user picks
// an item type, types quantity, base, rate and amount and adds the item, or deletes the item of
// the grid's current row after a confirmation. The payslip form opens it modally for its period
// and calculates again when it closes. Values typed and not added (the rate other than the
// type's) are unsaved changes, asked about when the form closes; saving them adds the item.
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

protected:
  bool HasUnsavedChanges() const override { return !(LeggiDati() == FDatiIniziali); }
  bool SaveChanges() override { return Aggiungi(); }

private:
  TFrmVociCedolino(QWidget* owner, int mese, int anno, int idRapporto);

  TVoceManualeDati LeggiDati() const;
  // Adds the item typed; false when it was refused.
  bool Aggiungi();

  void CaricaTipiVoce();
  void CaricaVoci();
  void cbVoceChange();
  void btnAggiungiClick();
  void btnEliminaClick();
  void btnChiudiClick();

  TVociCedolinoLogica FLogica;
  TVoceManualeDati FDatiIniziali;  // the edits as the form or the last add left them
};

// The manual items form of one period, as the payslip form opens it.
std::unique_ptr<TForm> CreaFrmVociCedolino(QWidget* owner, int mese, int anno, int idRapporto);

}  // namespace orv
