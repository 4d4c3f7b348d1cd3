// TFrmVariazioniRapporto: the changes to a relationship's terms ("Variazioni del rapporto di
// lavoro"). The relationship, the date and the kind of change at the top; the terms, always
// editable and holding the relationship's current ones until changed; the history of its changes
// below; and the buttons that record the change, preview the letter and file it as PDF. The work
// is TVariazioniRapportoLogica's.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/core/VariazioniRapportoLogica.h"
#include "platform/ui/Form.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace orv {

class TDBGrid;

class TFrmVariazioniRapporto : public TForm {
public:
  explicit TFrmVariazioniRapporto(QWidget* owner = nullptr);
  ~TFrmVariazioniRapporto() override;

  QWidget* pnlTop;
  QComboBox* cbRapporto;
  QLineEdit* edDecorrenza;
  QComboBox* cbTipo;
  QWidget* pnlDati;
  QLineEdit* edLivello;
  QLineEdit* edMansione;
  QLineEdit* edOre;
  QLineEdit* edGiorni;
  QLineEdit* edPagaOra;
  QLineEdit* edPagaMese;
  QLineEdit* edSuper;
  QLineEdit* edInd;
  QCheckBox* chkConvivente;
  QLineEdit* edTermine;
  QCheckBox* chkTempoDet;
  QPlainTextEdit* memNote;
  TDBGrid* grdStorico;
  QPushButton* btnRegistra;
  QPushButton* btnAnteprima;
  QPushButton* btnPDF;
  QPushButton* btnChiudi;

  // The handlers, by their names.
  void cbRapportoChange();
  void btnRegistraClick();
  void btnAnteprimaClick();
  void btnPDFClick();
  void btnChiudiClick();

protected:
  // Terms typed over those shown for the relationship and not recorded: closing the
  // form or choosing another relationship asks whether to record them first.
  bool HasUnsavedChanges() const override;
  bool SaveChanges() override;

private:
  void FormCreate();
  void CreaControlli();
  int IDRapportoSelezionato() const;
  // The selected relationship's terms into the fields, and its history into the grid.
  void MostraRapporto();
  TVariazioneDati LeggiDati() const;
  // The edits of the terms and the text each holds.
  std::vector<std::pair<QLineEdit*, std::string TVariazioneDati::*>> Termini() const;
  TVariazioniRapportoLogica& L() const;
  // Records the change typed; true when it was recorded, and what is shown is then its base.
  bool Registra();

  std::unique_ptr<TVariazioniRapportoLogica> FLogica;
  TVariazioneDati FMostrati;  // the terms as shown for the relationship or last recorded
  int FIndiceMostrato = -1;   // the relationship they belong to, as the list's index
};

std::unique_ptr<TForm> CreaFrmVariazioniRapporto(QWidget* owner);

}  // namespace orv
