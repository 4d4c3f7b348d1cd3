// TFrmStampeFastReport: the form "Stampe FastReport - modelli FR3" over TStampeFastReportLogica.
// The user picks a relationship, a month and a year, then previews or files as PDF the month's
// payslip, the relationship's settlement or the year's certification. In certification mode only
// the relationship, the year and the two certification buttons are left.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <string>

#include "app/outputs/StampeFastReportLogica.h"
#include "platform/ui/Form.h"

namespace orv {

class TFrmStampeFastReport : public TForm {
public:
  // The form printing `preparazioni` (the program's own documents unless a test gives others).
  explicit TFrmStampeFastReport(QWidget* owner = nullptr,
                                TPreparazioniStampa preparazioni = PreparazioniDocumenti());

  QLabel* lblRapporto;
  QComboBox* cbRapporto;
  QLabel* lblMese;
  QComboBox* cbMese;
  QLabel* lblAnno;
  QLineEdit* edAnno;
  QPushButton* btnCedolino;
  QPushButton* btnCedolinoPDF;
  QPushButton* btnLiquidazione;
  QPushButton* btnLiquidazionePDF;
  QPushButton* btnCertificazione;
  QPushButton* btnCertificazionePDF;
  QPushButton* btnChiudi;

  // The relationship chosen in the combo; 0 when none is.
  int IDRapportoSelezionato() const;
  // The year typed, or the current year when the text is no integer.
  int AnnoSelezionato() const;
  // The month chosen, 1 to 12.
  int MeseSelezionato() const;
  // What the documents are printed for: the three values above as they stand now.
  TSelezioneStampa Selezione() const;
  // Chooses the first item of relationship `idRapporto`; nothing changes when the list lacks it.
  void SelezionaRapporto(int idRapporto);
  // Switches to the yearly certification for good: its caption, no month and no payslip or
  // settlement buttons (the label "Mese" stays).
  void ModalitaCertificazione();

  const TStampeFastReportLogica& Logica() const { return FLogica; }

private:
  void FormCreate();
  void btnCedolinoClick();
  void btnCedolinoPDFClick();
  void btnLiquidazioneClick();
  void btnLiquidazionePDFClick();
  void btnCertificazioneClick();
  void btnCertificazionePDFClick();
  void btnChiudiClick();

  TStampeFastReportLogica FLogica;
};

// The form as the command "&Stampe FastReport" opens it.
std::unique_ptr<TForm> CreaFrmStampeFastReport(QWidget* owner);
// The form switched to `modalita`: "" for the full form, "ModalitaCertificazione" for the yearly
// certification; any other mode raises std::logic_error.
std::unique_ptr<TForm> CreaFrmStampeFastReportModalita(QWidget* owner, const std::string& modalita);

}  // namespace orv
