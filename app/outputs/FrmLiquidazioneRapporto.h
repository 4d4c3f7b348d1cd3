// TFrmLiquidazioneRapporto: ending a relationship and settling it ("Cessazione e liquidazione
// rapporto"). The relationship, the termination date and the reason at the top; the daily value,
// the notice, the other items and the no-notice box below them; "Calcola" fills the two-column
// grid of the settlement and allows "Salva cessazione" until the relationship, the date, the
// reason or the box changes; three buttons print the stored settlement and the letter. The work
// is TLiquidazioneRapportoLogica's.
#pragma once

#include <memory>

#include "app/outputs/LiquidazioneRapportoLogica.h"
#include "platform/ui/Form.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace orv {

class TStringGrid;

class TFrmLiquidazioneRapporto : public TForm {
public:
  // `preparazioni`: how the prints are filled (the program's own documents by default).
  explicit TFrmLiquidazioneRapporto(QWidget* owner = nullptr,
                                    TPreparazioniStampa preparazioni = PreparazioniDocumenti());
  ~TFrmLiquidazioneRapporto() override;

  QComboBox* cbRapporto;
  QLineEdit* edData;
  QComboBox* cbMotivo;
  QLineEdit* edValoreGiorno;
  QLineEdit* edGiorniPreavviso;
  QLineEdit* edPreavviso;
  QLineEdit* edAltre;
  QLineEdit* edTrattenute;
  QCheckBox* chkNoPreavviso;
  QPushButton* btnCalcola;
  QPushButton* btnSalva;
  QPushButton* btnStampa;
  QPushButton* btnLettera;
  QPushButton* btnLetteraPDF;
  QPushButton* btnChiudi;
  TStringGrid* Grid;

  // The handlers, by their names.
  void cbRapportoChange();
  void cbMotivoChange();
  void chkNoPreavvisoClick();
  void Calcola();
  void Salva();
  void btnStampaClick();
  void btnLetteraClick();
  void btnLetteraPDFClick();
  void btnChiudiClick();

private:
  void CreaControlli();
  void FormCreate(TPreparazioniStampa preparazioni);
  int IDRapportoSelezionato() const;
  TInputLiquidazione Input() const;
  // The figures are stale: "Salva cessazione" waits for the next calculation.
  void Invalida();
  void MostraRighe();
  TLiquidazioneRapportoLogica& L() const;

  std::unique_ptr<TLiquidazioneRapportoLogica> FLogica;
};

std::unique_ptr<TForm> CreaFrmLiquidazioneRapporto(QWidget* owner);

}  // namespace orv
