#include "platform/report/ReportPreviewForm.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/os/Exception.h"
#include "platform/report/ReportPrinter.h"
#include "platform/report/ReportRenderer.h"
#include "platform/report/ReportUiSeam.h"

namespace orv {

namespace {

// The resolution the page is laid out at before it is scaled to the screen: the PDF's, so text
// is placed as finely as on paper and a line fits its box at every zoom.
constexpr double LayoutDpi = 1200;

// What a window manager adds around a window not yet shown: title bar and borders.
constexpr int FrameWidth = 8, FrameHeight = 32;

// The size the preview takes where no screen tells its room.
const QSize DefaultSize(900, 1000);

// The zooms offered as items after the two that fit the page, in percent, and the ladder that
// Ctrl+wheel and Ctrl++ / Ctrl+- step along.
constexpr int FixedZooms[] = {50, 75, 100, 150};
constexpr int ZoomLadder[] = {25, 33, 50, 67, 75, 90, 100, 110, 125, 150, 175, 200, 250, 300, 400};

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QLatin1String(name));
  button->setAutoDefault(false);
  return button;
}

}  // namespace

TReportPreviewForm::TReportPreviewForm(const TPreparedReport& report, QWidget* parent)
    : QDialog(parent), FReport(report) {
  setObjectName(QStringLiteral("TReportPreviewForm"));
  setWindowTitle(QString::fromStdString(report.Title));
  setModal(true);
  if (const QScreen* screen = this->screen())
    resize(screen->availableGeometry().size() - QSize(FrameWidth, FrameHeight));
  else
    resize(DefaultSize);

  btnPrima = Button(this, "btnPrima", QStringLiteral("|<"));
  btnPrecedente = Button(this, "btnPrecedente", QStringLiteral("<"));
  btnSuccessiva = Button(this, "btnSuccessiva", QStringLiteral(">"));
  btnUltima = Button(this, "btnUltima", QStringLiteral(">|"));
  lblPagina = new QLabel(this);
  lblPagina->setObjectName(QStringLiteral("lblPagina"));
  cbZoom = new QComboBox(this);
  cbZoom->setObjectName(QStringLiteral("cbZoom"));
  cbZoom->addItems({QStringLiteral("Pagina intera"), QStringLiteral("Larghezza pagina")});
  for (const int percent : FixedZooms) cbZoom->addItem(QStringLiteral("%1 %").arg(percent));
  cbZoom->setCurrentIndex(zmLarghezza);
  btnStampa = Button(this, "btnStampa", QStringLiteral("Stampa"));
  btnChiudi = Button(this, "btnChiudi", QStringLiteral("Chiudi"));
  sbPagina = new QScrollArea(this);
  sbPagina->setObjectName(QStringLiteral("sbPagina"));
  sbPagina->setAlignment(Qt::AlignCenter);
  imgPagina = new QLabel;
  imgPagina->setObjectName(QStringLiteral("imgPagina"));
  sbPagina->setWidget(imgPagina);
  sbPagina->viewport()->installEventFilter(this);

  auto* tools = new QHBoxLayout;
  for (QWidget* widget : std::initializer_list<QWidget*>{btnPrima, btnPrecedente, lblPagina,
                                                         btnSuccessiva, btnUltima, cbZoom})
    tools->addWidget(widget);
  tools->addStretch();
  tools->addWidget(btnStampa);
  tools->addWidget(btnChiudi);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(tools);
  layout->addWidget(sbPagina);

  connect(btnPrima, &QPushButton::clicked, this, [this] { ShowPage(0); });
  connect(btnPrecedente, &QPushButton::clicked, this, [this] { ShowPage(FPage - 1); });
  connect(btnSuccessiva, &QPushButton::clicked, this, [this] { ShowPage(FPage + 1); });
  connect(btnUltima, &QPushButton::clicked, this,
          [this] { ShowPage(int(FReport.Pages.size()) - 1); });
  connect(cbZoom, &QComboBox::currentIndexChanged, this, [this] { Redraw(); });
  connect(btnStampa, &QPushButton::clicked, this, [this] { btnStampaClick(); });
  connect(btnChiudi, &QPushButton::clicked, this, &QDialog::accept);
  for (const QKeySequence& keys :
       {QKeySequence(QKeySequence::ZoomIn), QKeySequence(Qt::CTRL | Qt::Key_Equal)})
    connect(new QShortcut(keys, this), &QShortcut::activated, this, [this] { ZoomIn(); });
  connect(new QShortcut(QKeySequence::ZoomOut, this), &QShortcut::activated, this,
          [this] { ZoomOut(); });
  ShowPage(0);
}

void TReportPreviewForm::ShowPage(int page) {
  FPage = std::clamp(page, 0, std::max(0, int(FReport.Pages.size()) - 1));
  lblPagina->setText(QStringLiteral("Pagina %1 di %2").arg(FPage + 1).arg(FReport.Pages.size()));
  btnPrima->setEnabled(FPage > 0);
  btnPrecedente->setEnabled(FPage > 0);
  btnSuccessiva->setEnabled(FPage + 1 < int(FReport.Pages.size()));
  btnUltima->setEnabled(FPage + 1 < int(FReport.Pages.size()));
  Redraw();
}

bool TReportPreviewForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == sbPagina->viewport()) {
    if (event->type() == QEvent::Resize) Redraw();
    if (event->type() == QEvent::Wheel) {
      const auto* wheel = static_cast<QWheelEvent*>(event);
      if (wheel->modifiers() & Qt::ControlModifier) {
        if (wheel->angleDelta().y() != 0) StepZoom(wheel->angleDelta().y() > 0 ? +1 : -1);
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TReportPreviewForm::StepZoom(int direction) {
  // The next step strictly beyond the zoom in force, so a step from a fitted zoom that falls
  // between two steps lands on the nearer one in the direction asked.
  const double now = ZoomPercent();
  int target = 0;
  if (direction > 0) {
    for (const int step : ZoomLadder)
      if (step > now + 0.5) { target = step; break; }
  } else {
    for (const int step : ZoomLadder)
      if (step < now - 0.5) target = step;
  }
  if (target == 0) return;  // already at the ladder's end
  for (size_t i = 0; i < std::size(FixedZooms); ++i)
    if (FixedZooms[i] == target) {
      cbZoom->setCurrentIndex(zm50 + int(i));
      return;
    }
  FFreeScale = target / 100.0;
  const QString text = QStringLiteral("%1 %").arg(target);
  if (cbZoom->count() <= zmLibero) cbZoom->addItem(text);
  else cbZoom->setItemText(zmLibero, text);
  if (cbZoom->currentIndex() == zmLibero) Redraw();
  else cbZoom->setCurrentIndex(zmLibero);
}

double TReportPreviewForm::Scale() const {
  if (FReport.Pages.empty()) return 1;
  const TPreparedPage& page = FReport.Pages[size_t(FPage)];
  const QSize room = sbPagina->viewport()->size() - QSize(8, 8);
  switch (cbZoom->currentIndex()) {
    case zmPagina:
      return std::max(0.1, std::min(room.width() / page.Width, room.height() / page.Height));
    case zmLarghezza: return std::max(0.1, room.width() / page.Width);
    case zmLibero: return FFreeScale;
    default: return FixedZooms[cbZoom->currentIndex() - zm50] / 100.0;
  }
}

void TReportPreviewForm::Redraw() {
  if (FReport.Pages.empty()) return;
  const TPreparedPage& page = FReport.Pages[size_t(FPage)];
  const double scale = Scale();
  const double dpi = 96 * scale;
  FImage = QImage(int(std::ceil(page.Width * scale)), int(std::ceil(page.Height * scale)),
                  QImage::Format_RGB32);
  // The image's resolution sizes the fonts in points: they are sized at the layout resolution
  // and the painter scales the page down to the screen's, so glyph advances are never rounded to
  // whole screen pixels (which would make a line longer than its box and cut its end).
  FImage.setDotsPerMeterX(int(std::lround(LayoutDpi / 0.0254)));
  FImage.setDotsPerMeterY(int(std::lround(LayoutDpi / 0.0254)));
  FImage.fill(Qt::white);
  QPainter painter(&FImage);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.scale(dpi / FImage.logicalDpiX(), dpi / FImage.logicalDpiY());
  RenderPage(painter, page, FImage.logicalDpiX(), FImage.logicalDpiY());
  painter.end();
  imgPagina->setPixmap(QPixmap::fromImage(FImage));
  imgPagina->resize(FImage.size());
}

void TReportPreviewForm::btnStampaClick() {
  try {
    PrintReport(FReport, this);
  } catch (const Exception& error) {
    ReportUiSeam().ShowError(this, error.Message);
  } catch (const std::exception& error) {
    ReportUiSeam().ShowError(this, error.what());
  }
}

}  // namespace orv
