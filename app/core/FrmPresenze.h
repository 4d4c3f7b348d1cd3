// TFrmPresenze: the form "Presenze mensili" over TPresenzeLogica. The picker chooses the
// relationship, month and year; "Genera mese" and "Carica" fill the grid for that choice, and any
// change of the choice empties it again. A day's reason is chosen from a list that floats over its
// reason cell, or typed; holiday rows and Sundays stand out by colour. Days changed and not saved
// are asked about ("Salvare le modifiche?") before the form closes, before a change of the choice
// empties the grid and before "Carica" reads the month again; "Annulla" keeps the days and puts
// the choice back.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "app/core/PresenzeLogica.h"
#include "platform/ui/Form.h"
#include "platform/ui/StringGrid.h"

namespace orv {

class TFrmPresenze : public TForm {
public:
  explicit TFrmPresenze(QWidget* owner = nullptr);

  QLabel* lblRapporto;
  QComboBox* cbRapporto;
  QLabel* lblMese;
  QComboBox* cbMese;
  QLabel* lblAnno;
  QLineEdit* edAnno;
  QPushButton* btnCarica;
  QPushButton* btnGenera;
  QPushButton* btnSalva;
  QPushButton* btnChiudi;
  TStringGrid* Grid;
  QComboBox* cbCausale;
  QLabel* lblTotali;

  const TPresenzeLogica& Logica() const { return FLogica; }
  // The grid row the reason list edits; 0 while it is hidden.
  int ComboRow() const { return FComboRow; }

protected:
  bool HasUnsavedChanges() const override { return FLogica.Modificato(); }
  bool SaveChanges() override;

private:
  void FormCreate();
  void PreparaGriglia();
  // The relationship, month or year changed: the grid no longer holds the chosen month.
  void SceltaCambiata();
  void CaricaPresenze();
  void GeneraMese();
  void SalvaPresenze();
  void GridSelectCell(int col, int row);
  void GridSetEditText(int col, int row, const std::string& text);
  void MostraComboCausale(int row);
  void NascondiComboCausale();
  void cbCausaleChange(int index);
  // Shows the logic's grid with each row's colours, and the totals.
  void Aggiorna();
  void GridDrawCell(int row);
  TMesePresenze MeseScelto() const;

  // The picker as it was when the grid last followed it; "Annulla" over a change puts it back.
  struct TScelta {
    int Rapporto = -1;
    int Mese = -1;
    QString Anno;
  };
  void RicordaScelta();
  void RipristinaScelta();

  TPresenzeLogica FLogica;
  TScelta FScelta;
  int FComboRow = 0;
};

std::unique_ptr<TForm> CreaFrmPresenze(QWidget* owner);

}  // namespace orv
