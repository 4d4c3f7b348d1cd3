// TFrmRapporto: the registry of employment relationships ("Rapporti di lavoro"). A read-only
// grid of every relationship on the left, the edit panel on the right, the six buttons below.
// The panel follows the grid's current row while viewing; "Nuovo" and "Modifica" enable it and
// disable the grid. The level, the cohabitation, the pay type (chosen by the user), leaving the
// hiring date and the automatic-table box all run the CCNL lookup. The work is TRapportoLogica's.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/core/RapportoLogica.h"
#include "platform/ui/Form.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace orv {

class TDBGrid;
class TDBLookupComboBox;

class TFrmRapporto : public TForm {
public:
  explicit TFrmRapporto(QWidget* owner = nullptr);
  ~TFrmRapporto() override;

  TDBGrid* grd;
  QWidget* pnlEdit;
  TDBLookupComboBox* cbDatore;
  TDBLookupComboBox* cbDomestico;
  TDBLookupComboBox* cbLivello;
  QLineEdit* edAssunzione;
  QComboBox* cbConv;
  QComboBox* cbTipoOrario;
  QComboBox* cbTipoRetr;
  QComboBox* cbModalita13;
  QLineEdit* edOre;
  QLineEdit* edGiorni;
  QLineEdit* edPagaOra;
  QLineEdit* edPagaMese;
  QCheckBox* chkUsaCCNL;
  QLabel* lblCCNL;
  QLineEdit* edSuper;
  QLineEdit* edInd;
  QLineEdit* edCessazione;
  QLineEdit* edMotivoCessazione;
  QComboBox* cbModalitaPagamento;
  QCheckBox* chkAttivo;
  QCheckBox* chkTempoDet;
  QCheckBox* chkCUAF;
  QLineEdit* edMansione;
  QLineEdit* edCodiceRapportoINPS;
  QLineEdit* edGiorniProva;
  QLineEdit* edDataTermine;
  QPlainTextEdit* memCondizioni;
  QPushButton* btnNuovo;
  QPushButton* btnModifica;
  QPushButton* btnSalva;
  QPushButton* btnAnnulla;
  QPushButton* btnElimina;
  QPushButton* btnChiudi;

  TRapportoLogica& Logica() { return *FLogica; }

  // The handlers of the buttons and the lookup, by their names.
  void Nuovo();
  void Modifica();
  void Salva();
  void Annulla();
  void Elimina();
  void Chiudi();
  void ApplicaTabellaCCNL();
  // The list's current row into the panel (nothing when the list is empty).
  void Seleziona();

protected:
  // The panel changed since "Nuovo" or "Modifica".
  bool HasUnsavedChanges() const override;
  bool SaveChanges() override;
  void DiscardChanges() override { Annulla(); }

private:
  void FormCreate();
  void CreaControlli();
  void ImpostaModifica(bool attiva);
  // The panel's edits, lists and boxes with what each holds of TRapportoDati, the boxes in the
  // order they are ticked.
  struct TCampi {
    std::vector<std::pair<QLineEdit*, std::string TRapportoDati::*>> Edits;
    std::vector<std::pair<QComboBox*, std::string TRapportoDati::*>> Liste;
    std::vector<std::pair<QCheckBox*, bool TRapportoDati::*>> Caselle;
  };
  TCampi Campi() const;
  void MostraDati(const TRapportoDati& dati);
  TRapportoDati LeggiDati() const;
  TRapportoLogica& L();

  std::unique_ptr<TRapportoLogica> FLogica;
  TRapportoDati FDatiIniziali;  // the panel when editing began
};

std::unique_ptr<TForm> CreaFrmRapporto(QWidget* owner);

}  // namespace orv
