// Draws the payslip form on a real X server with the live-in relationship's June payslip and
// checks that the amounts are written in the right half of their cells, the quantities, bases and
// rates against their right edges, and the descriptions in the left half of theirs. The picture is kept as
// <build>/artifacts/FrmCalcoloCedolino.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "app/core/CalcoloCedolinoLogica.h"
#include "app/core/FrmCalcoloCedolino.h"
#include "platform/ui/QtDialogService.h"
#include "platform/ui/StringGrid.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/RapportiDiProva.h"
#include "testing/ui/Screenshot.h"

namespace orv {
namespace {

bool Scuro(QColor c) { return c.red() < 100 && c.green() < 100 && c.blue() < 100; }

TEST(FrmCalcoloCedolinoScreenshot, AmountsLieInTheRightHalfOfTheirColumns) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with QT_QPA_PLATFORM=xcb";
  testing::TProgramFixture programma(EncodeDate(2026, 7, 10));
  const int id = testing::InserisciRapporto(
      testing::RapportoCCNL("MENSILE", "BS", true, 54, EncodeDate(2025, 9, 1)), "Beta", "Bice",
      "Datore B");
  testing::InserisciOrario(id, {9, 9, 9, 9, 9, 9, 0});
  testing::GeneraPresenze(id, 2026, 6);
  programma.Execute("UPDATE PRESENZE SET ORE_STRAORD_25=4 WHERE DATA_PRESENZA='13/06/2026'");

  TFrmCalcoloCedolino form(nullptr);
  form.cbMese->setCurrentIndex(5);
  form.edAnno->setText("2026");
  form.btnCalcola->click();
  ASSERT_EQ(form.Grid->Cells(0, 2), "STR25");

  const QImage immagine = testing::GrabWindow(form, "FrmCalcoloCedolino");
  ASSERT_FALSE(immagine.isNull());
  const QPoint griglia = testing::RectInWindow(*form.Grid).topLeft();
  const auto cella = [&](int colonna, int riga) {
    return form.Grid->CellRect(colonna, riga).adjusted(1, 1, -1, -1).translated(griglia);
  };
  // The left or right half of a cell; a strip of `larghezza` pixels at its left or right edge.
  const auto meta = [&](int colonna, int riga, bool destra) {
    const QRect c = cella(colonna, riga);
    const int centro = c.left() + c.width() / 2;
    return destra ? QRect(QPoint(centro, c.top()), c.bottomRight())
                  : QRect(c.topLeft(), QPoint(centro - 1, c.bottom()));
  };
  const auto striscia = [&](int colonna, int riga, bool destra, int larghezza) {
    const QRect c = cella(colonna, riga);
    return destra ? QRect(c.right() - larghezza + 1, c.top(), larghezza, c.height())
                  : QRect(c.left(), c.top(), larghezza, c.height());
  };
  for (int riga = 1; riga < form.Grid->RowCount(); ++riga) {
    SCOPED_TRACE(form.Grid->Cells(0, riga));
    EXPECT_GT(testing::CountPixels(immagine, meta(5, riga, true), Scuro), 10) << "the amount";
    EXPECT_EQ(testing::CountPixels(immagine, meta(5, riga, false), Scuro), 0);
    EXPECT_GT(testing::CountPixels(immagine, meta(1, riga, false), Scuro), 10) << "description";
    EXPECT_EQ(testing::CountPixels(immagine, striscia(1, riga, true, 40), Scuro), 0);
  }
  // Quantity, base and rate of the overtime line end 5 pixels before their right edge and leave
  // their left side blank.
  for (int colonna = 2; colonna <= 4; ++colonna) {
    SCOPED_TRACE(colonna);
    EXPECT_GT(testing::CountPixels(immagine, striscia(colonna, 2, true, 12), Scuro), 0);
    EXPECT_EQ(testing::CountPixels(immagine, striscia(colonna, 2, true, 4), Scuro), 0);
    EXPECT_EQ(testing::CountPixels(immagine, striscia(colonna, 2, false, 25), Scuro), 0);
  }
}

// The warning of a month without contribution hours, as the real dialog service draws it over
// the form before the figures: kept as <build>/artifacts/FrmCalcoloCedolinoNessunaOra.png.
TEST(FrmCalcoloCedolinoScreenshot, AMonthWithoutHoursWarnsInABoxOfItsOwn) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with QT_QPA_PLATFORM=xcb";
  testing::TProgramFixture programma(EncodeDate(2026, 7, 10));
  testing::InserisciRapporto(
      testing::RapportoCCNL("MENSILE", "BS", true, 54, EncodeDate(2025, 9, 1)), "Beta", "Bice",
      "Datore B");
  TQtDialogService servizio;
  const TScopedDialogService installato(servizio);
  TFrmCalcoloCedolino form(nullptr);
  ASSERT_TRUE(testing::ShowAsMainWindow(form));
  form.cbMese->setCurrentIndex(5);
  form.edAnno->setText("2026");

  QImage immagine;
  QString testo, netto;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    testo = box->text();
    netto = form.lblNetto->text();
    immagine = testing::GrabWindow(*box, "FrmCalcoloCedolinoNessunaOra");
    box->buttons().front()->click();
  });
  form.btnCalcola->click();
  EXPECT_EQ(testo.toStdString(), kNessunaOraContributiva);
  EXPECT_EQ(netto.toStdString(), "");
  ASSERT_FALSE(immagine.isNull());
  EXPECT_GT(testing::CountPixels(immagine, immagine.rect(), Scuro), 100);
  EXPECT_EQ(form.lblNetto->text().toStdString(), form.Logica().Cedolino()->TestoNetto);
}

}  // namespace
}  // namespace orv
