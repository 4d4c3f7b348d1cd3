// TFrmVociPaga: the editor of the pay-item types. A read-only grid lists the catalogue; clicking
// a row shows it in the edit panel beside it, where "Nuovo" and "Modifica" start editing and
// "Salva" or "Annulla" end it. While editing, the panel's controls, "Salva" and "Annulla" are
// enabled and the grid, "Nuovo", "Modifica" and "Elimina" are not. A panel changed since editing
// began holds unsaved changes, asked about when the form closes.
#pragma once

#include <memory>

#include "app/core/VociPagaLogica.h"
#include "platform/ui/DataSetTableModel.h"
#include "platform/ui/Form.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace orv {

class TDBGrid;

class TFrmVociPaga : public TForm {
public:
  explicit TFrmVociPaga(QWidget* owner = nullptr);

  TVociPagaLogica& Logica() { return FLogica; }

  TDBGrid* Grid;
  QWidget* pnlEdit;
  QLineEdit* edCodice;
  QLineEdit* edDescrizione;
  QComboBox* cbTipo;
  QComboBox* cbUnita;
  QLineEdit* edAliquota;
  QLineEdit* edOrdine;
  QCheckBox* chkAutomatica;
  QCheckBox* chkINPS;
  QCheckBox* chkFerie;
  QCheckBox* chk13;
  QCheckBox* chkTFR;
  QCheckBox* chkAttiva;
  QLineEdit* edNote;
  QPushButton* btnNuovo;
  QPushButton* btnModifica;
  QPushButton* btnSalva;
  QPushButton* btnAnnulla;
  QPushButton* btnElimina;
  QPushButton* btnChiudi;

protected:
  bool HasUnsavedChanges() const override;
  bool SaveChanges() override;
  void DiscardChanges() override { Annulla(); }

private:
  void FormCreate();
  void GridCellClick(const TColumn&) { MostraVoce(); }
  void MostraVoce();
  void ImpostaModifica(bool on);
  void MostraDati(const TVocePagaDati& dati);
  TVocePagaDati LeggiDati() const;

  void Nuovo();
  void Modifica();
  void Salva();
  void Annulla();
  void Elimina();
  void Chiudi() { close(); }

  TVociPagaLogica FLogica;
  TVocePagaDati FDatiIniziali;  // the panel when editing began
};

std::unique_ptr<TForm> CreaFrmVociPaga(QWidget* owner);

}  // namespace orv
