// The preview of a prepared report: a modal dialog showing one page at a time, with page
// navigation, "Pagina n di m", zoom, "Stampa" and "Chiudi". Its caption is the report's title. It
// opens as large as its screen's free room and at the page's width, so the text reads at its
// printed size or larger. The zoom offers the whole page, the page width and the fixed steps 50,
// 75, 100 and 150 %; Ctrl+wheel and Ctrl++ / Ctrl+- step the zoom up and down a ladder of
// percentages, showing a step that is not offered as one more item of the zoom list. The page is
// drawn again whenever the page's area changes size, from the first time it has one, so the
// whole-page and page-width zooms always fit the area the user sees. A failure while printing is
// reported through the report seam, never thrown into the event loop.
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

  // Zoom choices, in the order of cbZoom's items. zmLibero is there only once the user has
  // stepped to a zoom that no other item offers.
  enum TZoom { zmPagina, zmLarghezza, zm50, zm75, zm100, zm150, zmLibero };

  // One step up or down the zoom ladder from the zoom in force.
  void ZoomIn() { StepZoom(+1); }
  void ZoomOut() { StepZoom(-1); }
  // The zoom in force as a percentage of the printed size (100 = one layout unit a pixel).
  double ZoomPercent() const { return Scale() * 100; }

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
  // The page's area (the scroll area's viewport) resized: the zooms that fit it follow; a
  // Ctrl+wheel over it steps the zoom.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Redraw();
  // Screen pixels per layout unit at the zoom in force.
  double Scale() const;
  void StepZoom(int direction);
  void btnStampaClick();

  const TPreparedReport& FReport;
  int FPage = 0;
  // The zoom of the zmLibero item, as a scale.
  double FFreeScale = 1;
  QImage FImage;
};

}  // namespace orv
