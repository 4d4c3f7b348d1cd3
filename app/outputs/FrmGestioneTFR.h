// TFrmGestioneTFR: the severance-fund form. The user picks a relationship, a year and the ISTAT
// index; "Calcola" shows the fund carried into the year, its revaluation, the substitute tax, the
// year's accruals and the final fund; "Registra rivalutazione" files the year's revaluation and
// "Registra anticipo" an advance on the fund. Nothing is worked out before "Calcola".
#pragma once

#include <memory>

#include "app/outputs/GestioneTFRLogica.h"
#include "platform/ui/Form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orv {

class TStringGrid;

class TFrmGestioneTFR : public TForm {
public:
  // Last year and index "0" in the edits, the grid built, the relationships listed.
  explicit TFrmGestioneTFR(QWidget* owner);

  QComboBox* cbRapporto;
  QLineEdit* edAnno;
  QLineEdit* edIndice;
  QPushButton* btnCalcola;
  QPushButton* btnRegistraRivalutazione;
  QPushButton* btnRegistraAnticipo;
  QPushButton* btnChiudi;
  TStringGrid* Grid;
  QLabel* lblFondo;

  const TGestioneTFRLogica& Logica() const { return FLogica; }

private:
  void CostruisciGriglia();
  // The last calculation in the grid and lblFondo; nothing before one.
  void MostraFondo();
  int IDRapportoSelezionato() const;
  int AnnoSelezionato() const;
  void Calcola();
  void RegistraRivalutazione();
  void RegistraAnticipo();

  TGestioneTFRLogica FLogica;
};

std::unique_ptr<TForm> CreaFrmGestioneTFR(QWidget* owner);

}  // namespace orv
