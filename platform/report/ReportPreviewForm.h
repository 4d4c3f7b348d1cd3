// The preview of a prepared report: a modal dialog showing one page at a time, with page
// navigation, "Pagina n di m", zoom (whole page, page width, 100 %), "Stampa" and "Chiudi". Its
// caption is the report's title. It opens at 900x1000, or at the room its screen has when that is
// smaller. The page is drawn again whenever the page's area changes size, from the first time it
// has one, so the whole-page and page-width zooms always fit the area the user sees. A failure
// while printing is reported through the report seam, never thrown into the event loop.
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
  // The page's area (the scroll area's viewport) resized: the zooms that fit it follow.
  bool eventFilter(QObject* watched, QEvent* event) override;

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
