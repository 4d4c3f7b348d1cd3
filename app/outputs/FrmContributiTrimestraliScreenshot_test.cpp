// Draws the quarterly contributions form on a real X server in both of its modes: in the ordinary
// one with a computed quarter, whose amounts must stand in the right half of their cells and whose
// totals line must be drawn; in the pagoPA one, whose caption changes while every block stays on
// show. The pictures are kept as <build>/artifacts/FrmContributiTrimestrali*.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/outputs/FrmContributiTrimestrali.h"
#include "platform/ui/StringGrid.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/Screenshot.h"

namespace orv {
namespace {

// All three channels must be below 100, so black text counts while a strong colour such as pure
// blue, with 255 in one channel, does not.
bool Scuro(QColor c) { return c.red() < 100 && c.green() < 100 && c.blue() < 100; }

// One form goes through both modes in turn, so the pagoPA picture is taken with the quarter
// already computed.
TEST(FrmContributiTrimestraliScreenshot, BothModesShowTheQuarterAndThePagoPABlocks) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with QT_QPA_PLATFORM=xcb";
  // With the clock on 6 July the form proposes the third quarter, so the test has to choose the
  // second one itself.
  testing::TProgramFixture programma(EncodeDate(2026, 7, 6));
  programma.Execute("INSERT INTO DATORI (COGNOME,NOME) VALUES ('Bianchi','Paolo')");
  programma.Execute("INSERT INTO DOMESTICI (COGNOME,NOME) VALUES ('D''Amico','Anna Maria')");
  programma.Execute("INSERT INTO RAPPORTI_LAVORO (IDDATORE,IDDOMESTICO,LIVELLO) VALUES (" +
                    programma.Value("SELECT MAX(ID) FROM DATORI") + "," +
                    programma.Value("SELECT MAX(ID) FROM DOMESTICI") + ",'B')");
  const std::string id = programma.Value("SELECT MAX(ID) FROM RAPPORTI_LAVORO");
  // Each string supplies month, hours, worker's share, employer's share and gross pay, in the
  // order of the INSERT columns after the year.
  for (const char* valori : {"4,88,37.84,111.76,616.88", "5,84,36.12,106.68,588.84",
                             "6,88,37.84,111.76,651.93"})
    programma.Execute(
        "INSERT INTO CEDOLINI (IDRAPPORTO,ANNO,MESE,ORE_CONTRIBUTIVE,CONTRIBUTI_LAVORATORE,"
        "CONTRIBUTI_DATORE,LORDO,STATO) VALUES (" + id + ",2026," + valori + ",'BOZZA')");

  TFrmContributiTrimestrali form(nullptr);
  // Position 1 is the second quarter, April to June, and must be set before the click, which reads
  // it.
  form.cbTrimestre->setCurrentIndex(1);
  form.btnElabora->click();
  // The shares add up to 149.60 for April, 142.80 for May and 149.60 for June, 442.00 in the total
  // row. Stopping here keeps the pixel checks from running on an empty grid.
  ASSERT_EQ(form.Grid->Cells(4, 4), "442,00");

  const QImage ordinaria = testing::GrabWindow(form, "FrmContributiTrimestrali");
  ASSERT_FALSE(ordinaria.isNull());
  const QPoint griglia = testing::RectInWindow(*form.Grid).topLeft();
  // Gives one half of a cell in window coordinates, one pixel in from its edges to leave out the
  // grid lines. A cell 128 pixels wide starting at 0 splits into 0 to 63 and 64 to 127, with no
  // shared column.
  const auto meta = [&](int colonna, int riga, bool destra) {
    const QRect c = form.Grid->CellRect(colonna, riga).adjusted(1, 1, -1, -1).translated(griglia);
    const int centro = c.left() + c.width() / 2;
    return destra ? QRect(QPoint(centro, c.top()), c.bottomRight())
                  : QRect(c.topLeft(), QPoint(centro - 1, c.bottom()));
  };
  for (int riga = 1; riga <= 4; ++riga) {
    SCOPED_TRACE(riga);
    for (int colonna = 1; colonna <= 4; ++colonna) {
      EXPECT_GT(testing::CountPixels(ordinaria, meta(colonna, riga, true), Scuro), 10) << colonna;
      // No dark pixel on the left, together with some on the right, shows that the amount is
      // right-aligned and does not run past the middle.
      EXPECT_EQ(testing::CountPixels(ordinaria, meta(colonna, riga, false), Scuro), 0) << colonna;
    }
    EXPECT_GT(testing::CountPixels(ordinaria, meta(0, riga, false), Scuro), 10) << "the month";
  }
  for (const QLabel* riga : {form.lblTotali, form.lblScadenza, form.lblPagamento, form.lblPagoPA})
    EXPECT_GT(testing::CountPixels(ordinaria, testing::RectInWindow(*riga), Scuro), 20)
        << riga->objectName().toStdString();
  form.hide();

  form.ModalitaPagoPA();
  const QImage pagoPA = testing::GrabWindow(form, "FrmContributiTrimestraliPagoPA");
  ASSERT_FALSE(pagoPA.isNull());
  EXPECT_EQ(form.windowTitle(), "pagoPA contributi INPS");
  EXPECT_EQ(form.ActiveControl(), form.edCodiceAvviso);
  EXPECT_TRUE(form.btnPreparaPagoPA->isDefault());
  EXPECT_TRUE(form.lblPagoPA->font().bold());
  // The list's type is spelled out because its pointers are of different widget classes, from
  // which no common type would be deduced.
  for (const QWidget* controllo : std::initializer_list<const QWidget*>{
           form.Grid, form.btnPagato, form.btnPDF, form.btnAcquisisciRicevuta, form.lblPagoPA})
    EXPECT_GT(testing::CountPixels(pagoPA, testing::RectInWindow(*controllo), Scuro), 20)
        << controllo->objectName().toStdString();
}

}  // namespace
}  // namespace orv
