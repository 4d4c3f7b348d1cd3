// TFrmContributiDomestici: the INPS contribution bands in one grid showing every column of a
// band. The grid is read-only until "Modifica"; then cells are edited in place and rows inserted
// (Insert, or Down on the last row) or deleted (Ctrl+Del) with the grid's keys, until "Salva"
// posts or "Annulla" cancels the row being edited. A row changed and not posted is asked about
// when the form closes.
#pragma once

#include <memory>

#include "app/core/ContributiDomesticiLogica.h"
#include "platform/ui/Form.h"

class QPushButton;

namespace orv {

class TDBGrid;

class TFrmContributiDomestici : public TForm {
public:
  explicit TFrmContributiDomestici(QWidget* owner = nullptr);

  TContributiDomesticiLogica& Logica() { return FLogica; }

  TDBGrid* Grid;
  QPushButton* BtnModifica;
  QPushButton* BtnSalva;
  QPushButton* BtnAnnulla;
  QPushButton* BtnChiudi;

protected:
  bool HasUnsavedChanges() const override;
  bool SaveChanges() override;
  void DiscardChanges() override { Annulla(); }

private:
  void Modifica();
  void Salva();
  void Annulla();
  void Chiudi() { close(); }
  // The grid and the buttons as the logic's editing state says.
  void AggiornaStato();

  TContributiDomesticiLogica FLogica;
};

std::unique_ptr<TForm> CreaFrmContributiDomestici(QWidget* owner);

}  // namespace orv
