/*
 * Builds the form where a work relationship is picked and a letter or contract is composed into an
 * editor that the user may change. The constructor creates the controls, then connects the
 * handlers, creates FLogica and fills the combo from its list. A compose button sends the selected
 * ID to FLogica and, if paragraphs come back, MostraDocumento rewrites the editor with them line
 * by line. Saving as RTF writes the editor's current content, while the preview and the PDF pass
 * on only the ID, so changes typed in the editor do not reach them.
 */
#include "app/outputs/FrmDocumentiAssunzione.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/core/ControlliForm.h"
#include "app/core/PannelloCampi.h"
#include "app/core/SelettoreRapporto.h"
#include "platform/os/Abort.h"
#include "platform/ui/Application.h"
#include "platform/ui/Binders.h"
#include "platform/ui/RtfWriter.h"

namespace orv {

namespace {

constexpr const char* kFonteDocumento = "Times New Roman";
constexpr double kPuntiTesto = 11;
constexpr double kPuntiTitolo = 14;

}  // namespace

TFrmDocumentiAssunzione::TFrmDocumentiAssunzione(QWidget* owner) : TForm(owner) {
  setObjectName("FrmDocumentiAssunzione");
  SetCaption("Documenti di assunzione");
  SetClientSize(920, 680);
  QFont carattere = font();
  carattere.setPixelSize(13);
  setFont(carattere);
  CreaControlli();
  // The controls must exist by now, because FormCreate connects to them and fills the combo. If it
  // fails, the form still stands with FLogica null, which is the case L() handles.
  Guard([this] { FormCreate(); });
}

void TFrmDocumentiAssunzione::CreaControlli() {
  auto* principale = new QVBoxLayout(this);
  principale->setContentsMargins(0, 0, 0, 0);
  principale->setSpacing(0);

  pnlTop = new QWidget(this);
  pnlTop->setObjectName("pnlTop");
  pnlTop->setFixedHeight(58);
  CreaEtichetta(pnlTop, "Rapporto di lavoro", QRect(12, 6, 200, 16));
  cbRapporto = CreaControllo<QComboBox>(pnlTop, "cbRapporto", QRect(12, 24, 560, 26));
  btnLettera = CreaPulsante(pnlTop, "btnLettera", "Lettera assunzione", QRect(584, 22, 158, 30));
  btnContratto =
      CreaPulsante(pnlTop, "btnContratto", "Contratto assunzione", QRect(750, 22, 158, 30));
  principale->addWidget(pnlTop);

  reDocumento = new QTextEdit(this);
  reDocumento->setObjectName("reDocumento");
  reDocumento->setAcceptRichText(false);
  reDocumento->setTabChangesFocus(false);
  reDocumento->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  reDocumento->setFont(QFont(kFonteDocumento, int(kPuntiTesto)));
  // The editor takes the height the two fixed panels leave: 680 - 58 - 50 = 572 pixels at the
  // opening size.
  principale->addWidget(reDocumento, 1);

  pnlBottom = new QWidget(this);
  pnlBottom->setObjectName("pnlBottom");
  pnlBottom->setFixedHeight(50);
  auto* basso = new QHBoxLayout(pnlBottom);
  basso->setContentsMargins(12, 0, 12, 0);
  btnSalva = CreaPulsante(*basso, pnlBottom, "btnSalva", "Salva RTF");
  btnStampa = CreaPulsante(*basso, pnlBottom, "btnStampa", "Anteprima FastReport");
  btnPDF = CreaPulsante(*basso, pnlBottom, "btnPDF", "Salva PDF");
  basso->addStretch(1);
  btnChiudi = CreaPulsante(*basso, pnlBottom, "btnChiudi", "Chiudi");
  principale->addWidget(pnlBottom);
}

void TFrmDocumentiAssunzione::FormCreate() {
  OnClick(btnLettera, [this] { btnLetteraClick(); });
  OnClick(btnContratto, [this] { btnContrattoClick(); });
  OnClick(btnSalva, [this] { btnSalvaClick(); });
  OnClick(btnStampa, [this] { btnStampaClick(); });
  OnClick(btnPDF, [this] { btnPDFClick(); });
  OnClick(btnChiudi, [this] { btnChiudiClick(); });
  // Created after the connections, so that Chiudi, which does not use L(), still closes the form
  // when this fails.
  FLogica = std::make_unique<TDocumentiAssunzioneLogica>();
  MostraElenco(*cbRapporto, FLogica->Rapporti());
}

TDocumentiAssunzioneLogica& TFrmDocumentiAssunzione::L() const {
  // Without the logic its creation failed, which was shown: the buttons then do nothing.
  if (!FLogica) Abort();
  return *FLogica;
}

int TFrmDocumentiAssunzione::IDRapportoSelezionato() const {
  // The orv:: is needed: inside the class the bare name finds this member, which hides the free
  // function and takes no arguments.
  return orv::IDRapportoSelezionato(*cbRapporto, L().Rapporti());
}

void TFrmDocumentiAssunzione::MostraDocumento(const std::vector<TParagrafo>& testo) {
  reDocumento->clear();
  // Reset together with the clearing, since AggiungiRiga uses the count to recognise the first
  // line. A title and one paragraph bring it to 4, as each is followed by an empty line.
  FRigheComposte = 0;
  for (const TParagrafo& paragrafo : testo) {
    if (paragrafo.Titolo)
      AggiungiTitolo(paragrafo.Testo);
    else
      AggiungiParagrafo(paragrafo.Testo, paragrafo.Grassetto);
  }
  // The document is read from its title.
  reDocumento->moveCursor(QTextCursor::Start);
}

void TFrmDocumentiAssunzione::AggiungiTitolo(const std::string& testo) {
  AggiungiRiga(testo, true, kPuntiTitolo, Qt::AlignHCenter);
  AggiungiRiga("", false, kPuntiTesto, Qt::AlignLeft);
}

void TFrmDocumentiAssunzione::AggiungiParagrafo(const std::string& testo, bool grassetto) {
  AggiungiRiga(testo, grassetto, kPuntiTesto, Qt::AlignLeft);
  AggiungiRiga("", false, kPuntiTesto, Qt::AlignLeft);
}

void TFrmDocumentiAssunzione::AggiungiRiga(const std::string& testo, bool grassetto, double punti,
                                           Qt::Alignment allineamento) {
  QTextBlockFormat blocco;
  blocco.setAlignment(allineamento);
  QTextCharFormat carattere;
  carattere.setFontFamilies({kFonteDocumento});
  carattere.setFontPointSize(punti);
  carattere.setFontWeight(grassetto ? QFont::Bold : QFont::Normal);
  // This cursor is separate from the one the user sees, so adding at the end does not depend on
  // where the user last clicked.
  QTextCursor cursore(reDocumento->document());
  cursore.movePosition(QTextCursor::End);
  // The cleared editor keeps one empty paragraph: the first line goes there.
  if (FRigheComposte++ == 0) {
    cursore.setBlockFormat(blocco);
    // An empty line has no text to carry a font, so its size lives in the block's own character
    // format. insertBlock sets it for the later lines.
    cursore.setBlockCharFormat(carattere);
  } else {
    cursore.insertBlock(blocco, carattere);
  }
  cursore.insertText(QString::fromStdString(testo), carattere);
}

void TFrmDocumentiAssunzione::btnLetteraClick() {
  // When nothing comes back, the editor keeps the text it had.
  if (const auto testo = L().ComponiLettera(IDRapportoSelezionato())) MostraDocumento(*testo);
}

void TFrmDocumentiAssunzione::btnContrattoClick() {
  if (const auto testo = L().ComponiContratto(IDRapportoSelezionato())) MostraDocumento(*testo);
}

void TFrmDocumentiAssunzione::btnSalvaClick() {
  // FLogica decides whether and where to save. The form supplies only whether the editor is empty
  // and a callback that writes the document to the path it is given.
  L().SalvaRTF(IDRapportoSelezionato(), reDocumento->document()->isEmpty(),
               [this](const std::string& percorso) { SaveRtf(*reDocumento->document(), percorso); });
}

void TFrmDocumentiAssunzione::btnStampaClick() { L().Anteprima(IDRapportoSelezionato()); }

void TFrmDocumentiAssunzione::btnPDFClick() { L().SalvaPDF(IDRapportoSelezionato()); }

void TFrmDocumentiAssunzione::btnChiudiClick() { close(); }

std::unique_ptr<TForm> CreaFrmDocumentiAssunzione(QWidget* owner) {
  return std::make_unique<TFrmDocumentiAssunzione>(owner);
}

}  // namespace orv
