// TFrmLiquidazioneRapporto: ending a relationship and settling it ("Cessazione e liquidazione
// rapporto"). The relationship, the termination date and the reason at the top; the daily value,
// the notice, the other items and the no-notice box below them; "Calcola" fills the two-column
// grid of the settlement and allows "Salva cessazione" until the relationship, the date, the
// reason or the box changes; three buttons print the stored settlement and the letter. The work
// is TLiquidazioneRapportoLogica's. A termination typed and not saved (date, reason, box, other
// items and deductions that differ from those shown for the relationship or last saved) belongs
// to the relationship it was typed for: closing the window or choosing another relationship asks,
// with that relationship shown, "Salvare le modifiche alla cessazione di <its name>?", and Sì
// works it out and saves it there.
#pragma once

#include <memory>
#include <string>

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
  // Each false when nothing was worked out or saved (its message shown).
  bool Calcola();
  bool Salva();
  void btnStampaClick();
  void btnLetteraClick();
  void btnLetteraPDFClick();
  void btnChiudiClick();

protected:
  bool HasUnsavedChanges() const override;
  bool SaveChanges() override;
  std::string SaveChangesQuestion() const override;

private:
  void CreaControlli();
  void FormCreate(TPreparazioniStampa preparazioni);
  // The relationship shown, whose termination the edits hold.
  int IDRapportoSelezionato() const;
  // The chosen relationship's stored termination into the edits.
  void MostraCessazione();
  TInputLiquidazione Input() const;
  // The figures are stale: "Salva cessazione" waits for the next calculation.
  void Invalida();
  void MostraRighe();
  TLiquidazioneRapportoLogica& L() const;

  std::unique_ptr<TLiquidazioneRapportoLogica> FLogica;
  TInputLiquidazione FMostrati;  // what the edits held as shown for the relationship or saved
  int FIndiceMostrato = -1;      // the relationship shown, as the list's index
};

std::unique_ptr<TForm> CreaFrmLiquidazioneRapporto(QWidget* owner);

}  // namespace orv
