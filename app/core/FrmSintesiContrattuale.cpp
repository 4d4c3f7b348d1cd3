#include "app/core/FrmSintesiContrattuale.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/Binders.h"

namespace orv {

TFrmSintesiContrattuale::TFrmSintesiContrattuale(QWidget* owner) : TForm(owner) {
  setObjectName("FrmSintesiContrattuale");
  SetClientSize(1050, 680);

  pnlTop = new QWidget(this);
  pnlTop->setObjectName("pnlTop");
  pnlTop->setFixedHeight(54);
  lblTitolo = new QLabel("CCNL LAVORO DOMESTICO 2025-2028 - GUIDA OPERATIVA 2026", pnlTop);
  lblTitolo->setObjectName("lblTitolo");
  QFont titolo = lblTitolo->font();
  titolo.setPixelSize(16);
  titolo.setBold(true);
  lblTitolo->setFont(titolo);
  lblAnno = new QLabel("Anno:", pnlTop);
  lblAnno->setObjectName("lblAnno");
  cmbAnno = new QComboBox(pnlTop);
  cmbAnno->setObjectName("cmbAnno");
  cmbAnno->setMinimumWidth(80);
  btnRicarica = new QPushButton("Ricarica", pnlTop);
  btnRicarica->setObjectName("btnRicarica");
  btnChiudi = new QPushButton("Chiudi", pnlTop);
  btnChiudi->setObjectName("btnChiudi");
  // The controls keep their places from the left; only "Chiudi" follows the right edge.
  auto* riga = new QHBoxLayout(pnlTop);
  riga->setContentsMargins(12, 0, 12, 0);
  riga->setSpacing(10);
  riga->addWidget(lblTitolo);
  riga->addSpacing(30);
  riga->addWidget(lblAnno);
  riga->addWidget(cmbAnno);
  riga->addWidget(btnRicarica);
  riga->addStretch(1);
  riga->addWidget(btnChiudi);

  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName("ScrollBox1");
  ScrollBox1->setFrameShape(QFrame::NoFrame);
  ScrollBox1->setWidgetResizable(false);
  FPagine = new QWidget;
  FPagine->setObjectName("Pagine");
  FPagine->resize(0, 0);
  ScrollBox1->setWidget(FPagine);

  auto* colonna = new QVBoxLayout(this);
  // The form may be made as small as the user likes; the top row's controls then overlap.
  colonna->setSizeConstraint(QLayout::SetNoConstraint);
  colonna->setContentsMargins(0, 0, 0, 0);
  colonna->setSpacing(0);
  colonna->addWidget(pnlTop);
  colonna->addWidget(ScrollBox1, 1);

  OnUserChange(cmbAnno, [this] { cmbAnnoChange(); });
  OnClick(btnRicarica, [this] { btnRicaricaClick(); });
  OnClick(btnChiudi, [this] { btnChiudiClick(); });
  Guard([this] { FormCreate(); });
}

void TFrmSintesiContrattuale::FormCreate() {
  SetCaption("CCNL Lavoro Domestico 2025-2028 - Guida operativa");
  for (const std::string& anno : TSintesiContrattualeLogica::Anni())
    cmbAnno->addItem(QString::fromStdString(anno));
  cmbAnno->setCurrentIndex(0);
  // Qt paints every widget double-buffered; the page area only needs the button-face colour.
  ScrollBox1->viewport()->setBackgroundRole(QPalette::Button);
  ScrollBox1->viewport()->setAutoFillBackground(true);
}

void TFrmSintesiContrattuale::showEvent(QShowEvent* event) {
  TForm::showEvent(event);
  // A window restored by the window system is shown again without being opened again.
  if (!event->spontaneous()) Guard([this] { FormShow(); });
}

void TFrmSintesiContrattuale::FormShow() { CaricaPagine(); }
void TFrmSintesiContrattuale::cmbAnnoChange() { CaricaPagine(); }
void TFrmSintesiContrattuale::btnRicaricaClick() { CaricaPagine(); }
void TFrmSintesiContrattuale::btnChiudiClick() { close(); }

std::string TFrmSintesiContrattuale::CartellaPagine() const {
  return TSintesiContrattualeLogica::CartellaPagine(cmbAnno->currentText().toStdString());
}

void TFrmSintesiContrattuale::SvuotaPagine() {
  const QList<QWidget*> pagine = FPagine->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (auto pagina = pagine.rbegin(); pagina != pagine.rend(); ++pagina) delete *pagina;
  FPagine->resize(0, 0);
}

void TFrmSintesiContrattuale::CaricaPagine() {
  SvuotaPagine();
  // The width inside the area's frame, whether or not a scroll bar shows at the moment, so the
  // same pages always land in the same places.
  FLogica.CaricaPagine(cmbAnno->currentText().toStdString(), ScrollBox1->contentsRect().width(),
                       *this);
  ScrollBox1->verticalScrollBar()->setValue(0);
}

std::optional<TDimensioniPagina> TFrmSintesiContrattuale::LeggiPagina(const std::string& percorso) {
  // Only a PNG picture is a page, whatever the file holds.
  QImageReader lettore(QString::fromStdString(percorso), "png");
  lettore.setAutoDetectImageFormat(false);
  FPaginaLetta = lettore.read();
  if (FPaginaLetta.isNull()) return std::nullopt;
  return TDimensioniPagina{FPaginaLetta.width(), FPaginaLetta.height()};
}

void TFrmSintesiContrattuale::MostraPagina(const TPosizionePagina& posizione) {
  auto* pagina = new QLabel(FPagine);
  pagina->setObjectName(QString("Pagina%1").arg(FPagine->children().size()));
  pagina->setGeometry(posizione.Left, posizione.Top, posizione.Width, posizione.Height);
  pagina->setAlignment(Qt::AlignCenter);
  pagina->setPixmap(QPixmap::fromImage(FPaginaLetta.scaled(
      posizione.Width, posizione.Height, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  FPaginaLetta = QImage();
  pagina->show();
  FPagine->resize(std::max(FPagine->width(), posizione.Left + posizione.Width),
                  posizione.Top + posizione.Height);
}

std::unique_ptr<TForm> CreaFrmSintesiContrattuale(QWidget* owner) {
  return std::make_unique<TFrmSintesiContrattuale>(owner);
}

}  // namespace orv
