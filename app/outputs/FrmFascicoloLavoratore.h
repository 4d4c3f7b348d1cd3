// TFrmFascicoloLavoratore: the worker dossier ("Fascicolo del lavoratore"). The relationship at
// the top; its summary and change history on the left; the year's progressives and INPS quarters
// on the right; every document filed for the worker below, opened by a double click or "Apri
// documento"; and the buttons that open a document's folder and print the yearly sheet and the
// yearly INPS summary. The work is TFascicoloLavoratoreLogica's.
#pragma once

#include <memory>

#include "app/outputs/FascicoloLavoratoreLogica.h"
#include "platform/ui/Form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace orv {

class TStringGrid;

class TFrmFascicoloLavoratore : public TForm {
public:
  // The grids shaped, the year at the clock's, the relationships listed and the first one shown.
  explicit TFrmFascicoloLavoratore(QWidget* owner = nullptr);

  QComboBox* cbRapporto;
  QPushButton* btnAggiorna;
  QLabel* lblInfo;
  QLabel* lblStato;
  QLabel* lblAssunzione;
  QLabel* lblCessazione;
  QLabel* lblUltimoCedolino;
  QLabel* lblTFR;
  QLabel* lblLivello;
  QLabel* lblMansione;
  QListWidget* lbStorico;
  QLineEdit* edAnno;
  QPushButton* btnProgressivi;
  TStringGrid* GridProgressivi;
  QLabel* lblTotaliProgressivi;
  TStringGrid* GridContributi;
  QLabel* lblTotaliContributi;
  TStringGrid* GridDocumenti;
  QPushButton* btnApri;
  QPushButton* btnCartella;
  QPushButton* btnSchedaAnnuale;
  QPushButton* btnSchedaPDF;
  QPushButton* btnINPSAnteprima;
  QPushButton* btnINPSPDF;
  QPushButton* btnChiudi;

  // The handlers, by their names.
  void cbRapportoChange();
  void btnAggiornaClick();
  void btnProgressiviClick();
  void btnApriClick();
  void GridDocumentiDblClick();
  void btnCartellaClick();
  void btnSchedaAnnualeClick();
  void btnSchedaPDFClick();
  void btnINPSAnteprimaClick();
  void btnINPSPDFClick();
  void btnChiudiClick();

  const TFascicoloLavoratoreLogica& Logica() const { return FLogica; }

private:
  void CreaControlli();
  void FormCreate();
  int Indice() const;
  std::string Anno() const;
  // Runs a step of the logic and shows everything it may have changed, also when it raised.
  template <class Passo>
  void Esegui(Passo passo);
  void Mostra();

  TFascicoloLavoratoreLogica FLogica;
};

std::unique_ptr<TForm> CreaFrmFascicoloLavoratore(QWidget* owner);

}  // namespace orv
