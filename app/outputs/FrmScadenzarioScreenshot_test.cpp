// Draws the deadline calendar on a real X server with one done, one overdue and one open deadline
// and checks that each row is filled with the colour of its state. The picture is kept as
// <build>/artifacts/FrmScadenzario.png.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "app/outputs/FrmScadenzario.h"
#include "testing/ui/ScadenzarioDiProva.h"
#include "testing/ui/Screenshot.h"

namespace orv {
namespace {

using TSL = TScadenzarioLogica;

class FrmScadenzarioScreenshot : public testing::TScadenzarioDiProva {};

TEST_F(FrmScadenzarioScreenshot, EachRowIsDrawnOnTheColourOfItsState) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with QT_QPA_PLATFORM=xcb";
  const int id = Rapporto();
  Trimestre(id, 2026, 2, "442.00", "2026-07-10");
  Scadenza(id, "2026-03-01", "Manuale", "Rinnovo documenti", true);
  Scadenza(0, "2026-07-01", "Manuale", "Visita medica");
  TFrmScadenzario form;
  ASSERT_EQ(form.Grid->RowCount(), 4);

  const QImage image = testing::GrabWindow(form, "FrmScadenzario");
  ASSERT_FALSE(image.isNull());
  // A row in the picture, a pixel inside its grid lines, across every column.
  const auto riga = [&](int row) {
    const QRect griglia = testing::RectInWindow(*form.Grid);
    const QRect cella = form.Grid->CellRect(0, row).united(
        form.Grid->CellRect(TSL::NumColonne - 1, row));
    return cella.translated(griglia.topLeft()).adjusted(1, 1, -2, -2);
  };
  const QColor colori[] = {{223, 240, 223}, {255, 215, 215}, {255, 255, 223}};
  for (int row = 1; row <= 3; ++row)
    for (int altro = 1; altro <= 3; ++altro) {
      const QColor colore = colori[altro - 1];
      const int pixel =
          testing::CountPixels(image, riga(row), [colore](QColor c) { return c == colore; });
      if (altro == row)
        EXPECT_GT(pixel, riga(row).width() * 12) << row;
      else
        EXPECT_EQ(pixel, 0) << row << " " << altro;
    }
}

}  // namespace
}  // namespace orv
