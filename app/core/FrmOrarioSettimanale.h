// TFrmOrarioSettimanale: the form "Orario settimanale" over TOrarioSettimanaleLogica. The
// relationship combo loads the chosen relationship's schedule; each time typed in the grid updates
// the day's hours and the totals; "Salva orario" saves the week. A week changed and not saved is
// asked about ("Salvare le modifiche?") before the form closes, before another relationship's week
// takes its place and before "Carica" reads it again; "Annulla" keeps the week and its choice.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <memory>

#include "app/core/OrarioSettimanaleLogica.h"
#include "platform/ui/Form.h"
#include "platform/ui/StringGrid.h"

namespace orv {

class TFrmOrarioSettimanale : public TForm {
public:
  explicit TFrmOrarioSettimanale(QWidget* owner = nullptr);

  QLabel* lblRapporto;
  QComboBox* cbRapporto;
  QLabel* lblContratto;
  QPushButton* btnCarica;
  TStringGrid* Grid;
  QLabel* lblTotale;
  QPushButton* btnSalva;
  QPushButton* btnChiudi;

  const TOrarioSettimanaleLogica& Logica() const { return FLogica; }

protected:
  bool HasUnsavedChanges() const override { return FLogica.Modificato(); }
  bool SaveChanges() override;

private:
  void FormCreate();
  // Loads the chosen relationship's week, once the week in the grid may go.
  void CaricaOrario();
  void GridSetEditText(int col, int row, const std::string& text);
  void SalvaOrario();
  void AggiornaTotale();
  int IDRapportoSelezionato() const;

  TOrarioSettimanaleLogica FLogica;
  // The relationship the grid's week was loaded for, and its index in the combo: the save writes
  // under it, and "Annulla" over a change of choice selects it again.
  int FIDCaricato = 0;
  int FIndiceCaricato = -1;
};

std::unique_ptr<TForm> CreaFrmOrarioSettimanale(QWidget* owner);

}  // namespace orv
