// TFrmDocumentiAssunzione: the hiring documents ("Documenti di assunzione"). The relationship and
// the two buttons that compose the letter or the contract at the top; the editor holding the
// composed text, which the user may amend; and the buttons that save it as rich text, preview the
// document's template and file it as PDF. Built in code; the work is TDocumentiAssunzioneLogica's.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/outputs/DocumentiAssunzioneLogica.h"
#include "platform/ui/Form.h"

class QComboBox;
class QPushButton;
class QTextEdit;
class QWidget;

namespace orv {

class TFrmDocumentiAssunzione : public TForm {
public:
  explicit TFrmDocumentiAssunzione(QWidget* owner = nullptr);

  QWidget* pnlTop;
  QComboBox* cbRapporto;
  QPushButton* btnLettera;
  QPushButton* btnContratto;
  // The editor: plain text pasted, tabs typed, "Times New Roman" 11 pt.
  QTextEdit* reDocumento;
  QWidget* pnlBottom;
  QPushButton* btnSalva;
  QPushButton* btnStampa;
  QPushButton* btnPDF;
  QPushButton* btnChiudi;

  // The handlers, by their names.
  void btnLetteraClick();
  void btnContrattoClick();
  void btnSalvaClick();
  void btnStampaClick();
  void btnPDFClick();
  void btnChiudiClick();

private:
  void CreaControlli();
  void FormCreate();
  int IDRapportoSelezionato() const;
  // Replaces the editor's content with the composed paragraphs.
  void MostraDocumento(const std::vector<TParagrafo>& testo);
  // The text in bold 14 pt centred, then an empty line at the regular 11 pt left-aligned.
  void AggiungiTitolo(const std::string& testo);
  // The text in 11 pt, bold or regular, left-aligned, then an empty line.
  void AggiungiParagrafo(const std::string& testo, bool grassetto);
  void AggiungiRiga(const std::string& testo, bool grassetto, double punti, Qt::Alignment allineamento);
  TDocumentiAssunzioneLogica& L() const;

  std::unique_ptr<TDocumentiAssunzioneLogica> FLogica;
  int FRigheComposte = 0;  // the lines added since the editor was last cleared
};

std::unique_ptr<TForm> CreaFrmDocumentiAssunzione(QWidget* owner);

}  // namespace orv
