// The preview of a prepared report: a modal dialog showing one page at a time, with page
// navigation, "Pagina n di m", zoom (whole page, page width, 100 %), "Stampa" and "Chiudi". Its
// caption is the report's title. A failure while printing is reported through the report seam,
// never thrown into the event loop.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include "platform/report/PreparedReport.h"

namespace orv {

class TReportPreviewForm : public QDialog {
public:
  // The form shows the report, which must outlive it.
  explicit TReportPreviewForm(const TPreparedReport& report, QWidget* parent = nullptr);

  // Zoom choices, in the order of cbZoom's items.
  enum TZoom { zmPagina, zmLarghezza, zm100 };

  // The page shown, from 0.
  int CurrentPage() const { return FPage; }
  void ShowPage(int page);
  // The page as drawn on the screen at the zoom in force.
  const QImage& PageImage() const { return FImage; }

  QPushButton* btnPrima;
  QPushButton* btnPrecedente;
  QPushButton* btnSuccessiva;
  QPushButton* btnUltima;
  QLabel* lblPagina;
  QComboBox* cbZoom;
  QPushButton* btnStampa;
  QPushButton* btnChiudi;
  QScrollArea* sbPagina;
  QLabel* imgPagina;

protected:
  // The whole-page and page-width zooms follow the window's size.
  void resizeEvent(QResizeEvent* event) override;

private:
  void Redraw();
  // Screen pixels per layout unit at the zoom in force.
  double Scale() const;
  void btnStampaClick();

  const TPreparedReport& FReport;
  int FPage = 0;
  QImage FImage;
};

}  // namespace orv
