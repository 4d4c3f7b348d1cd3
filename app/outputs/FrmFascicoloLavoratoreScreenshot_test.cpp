// The worker dossier drawn under Xvfb over a relationship with three filed documents, a payslip
// month and a quarter; the picture is kept as <build>/artifacts/FrmFascicoloLavoratore.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/outputs/FrmFascicoloLavoratore.h"
#include "platform/ui/StringGrid.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/Screenshot.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

// The pixels of `area` that stand out from the colour of its top left corner: the text drawn.
int Inchiostro(const QImage& foto, const QRect& area) {
  // The top left pixel stands for the background, so an area must not begin on a border or a
  // letter; the callers move the edges inwards for that.
  const int fondo = qGray(foto.pixel(area.topLeft()));
  // More than 30 grey levels apart counts as drawn: on a white ground (255) a pixel of 225 is left
  // out and one of 224 is counted.
  return testing::CountPixels(foto, area,
                              [fondo](QColor c) { return std::abs(qGray(c.rgb()) - fondo) > 30; });
}

// The cell's rectangle in the window's coordinates, as the picture is of the whole window; two
// pixels come off each side to keep the grid lines out of the count.
QRect Cella(const TStringGrid& griglia, int col, int riga) {
  QRect area = griglia.CellRect(col, riga);
  area.moveTopLeft(griglia.viewport()->mapTo(griglia.window(), area.topLeft()));
  return area.adjusted(2, 2, -2, -2);
}

const std::string kMansione = "Collaboratrice familiare con cura della casa e assistenza";

TEST(FrmFascicoloLavoratoreScreenshot, DocumentsSummaryAndQuartersAreDrawn) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with QT_QPA_PLATFORM=xcb";
  // The clock gives the form its year, 2026, which the payslip and the quarter below must share to
  // be shown.
  testing::TProgramFixture programma(EncodeDate(2026, 7, 10) + EncodeTime(9, 30, 0, 0));
  testing::TScriptedDialogs dialoghi;
  programma.Execute("INSERT INTO DATORI (COGNOME,NOME) VALUES ('Bianchi','Paolo')");
  programma.Execute("INSERT INTO DOMESTICI (COGNOME,NOME) VALUES ('D''Amico','Anna Maria')");
  programma.Execute("INSERT INTO RAPPORTI_LAVORO (IDDATORE,IDDOMESTICO,DATA_ASSUNZIONE,LIVELLO,"
                    "MANSIONE) VALUES (" + programma.Value("SELECT ID FROM DATORI") + "," +
                    programma.Value("SELECT ID FROM DOMESTICI") + ",'2026-01-01','B','" + kMansione + "')");
  const std::string id = programma.Value("SELECT MAX(ID) FROM RAPPORTI_LAVORO");
  programma.Execute("INSERT INTO STORICO_RAPPORTO (IDRAPPORTO,DATA_DECORRENZA,TIPO_VARIAZIONE,"
                    "LIVELLO_PRE,LIVELLO_NEW,MANSIONE_PRE,MANSIONE_NEW) VALUES (" + id +
                    ",'2026-06-01','Passaggio di livello','A','B','Colf','" + kMansione + "')");
  programma.Execute("INSERT INTO CEDOLINI (IDRAPPORTO,ANNO,MESE,NETTO,FERIE_MATURATE) VALUES (" +
                    id + ",2026,1,812.4,2.17)");
  // The second quarter goes on row 2 of its grid, under the header and the first quarter.
  programma.Execute("INSERT INTO CONTRIBUTI_TRIMESTRALI (IDRAPPORTO,ANNO,TRIMESTRE,TOTALE,PAGATO) "
                    "VALUES (" + id + ",2026,2,442,False)");
  const std::string cartella = programma.Folder() + "DocumentiAssunzione/2026/D'Amico_Anna_Maria/";
  std::filesystem::create_directories(cartella);
  // Two of the names differ only by extension and must still take a row each.
  for (const char* nome : {"Lettera_Assunzione_20260102_093000.pdf",
                           "Contratto_Assunzione_20260102_093500.pdf",
                           "Lettera_Assunzione_20260102_093000.rtf"})
    std::ofstream(cartella + nome) << "%PDF";

  TFrmFascicoloLavoratore form;
  // The header and three documents; the loop below reads rows 1 to 3 and needs them there.
  ASSERT_EQ(form.GridDocumenti->RowCount(), 4);
  const QImage foto = testing::GrabWindow(form, "FrmFascicoloLavoratore");
  ASSERT_FALSE(foto.isNull());

  for (int riga = 1; riga <= 3; ++riga)
    for (int col = 0; col < 4; ++col)
      EXPECT_GT(Inchiostro(foto, Cella(*form.GridDocumenti, col, riga)), 20) << col << "," << riga;
  const QRect ultima = Cella(*form.GridDocumenti, 2, 3);
  // Nothing may be drawn under the last document. With a row 20 pixels high the trimmed cell is
  // 16, the shift 22, and the strip begins 4 pixels below the row's edge.
  EXPECT_EQ(Inchiostro(foto, ultima.translated(0, ultima.height() + 6)), 0);
  EXPECT_GT(Inchiostro(foto, Cella(*form.GridProgressivi, 1, 1)), 10);
  EXPECT_GT(Inchiostro(foto, Cella(*form.GridContributi, 1, 2)), 10);
  for (const QWidget* controllo : std::initializer_list<const QWidget*>{
           form.lblInfo, form.lblStato, form.lblUltimoCedolino, form.lblMansione,
           form.lblTotaliContributi, form.btnApri, form.btnChiudi}) {
    const QRect area = testing::RectInWindow(*controllo);
    // A control partly outside the window would be cut in the picture, so its whole rectangle must
    // lie inside.
    EXPECT_TRUE(foto.rect().contains(area)) << controllo->objectName().toStdString();
    EXPECT_GT(Inchiostro(foto, area.adjusted(1, 1, -1, -1)), 10) << controllo->objectName().toStdString();
  }
  // The long job title on its two lines, the long change line wrapped in the history's width.
  const QRect mansione = testing::RectInWindow(*form.lblMansione);
  const int riga = mansione.height() / 2;
  // The first half alone could hold a title cut to one line; ink in the lower half as well shows
  // that the text wrapped.
  EXPECT_GT(Inchiostro(foto, mansione.adjusted(1, 1, -1, -riga)), 10);
  EXPECT_GT(Inchiostro(foto, mansione.adjusted(1, riga, -1, -1)), 10);
  // The text equals the stored title, so it was wrapped and not shortened with an ellipsis.
  EXPECT_EQ(form.lblMansione->text().toStdString(), kMansione);
  EXPECT_FALSE(form.lbStorico->horizontalScrollBar()->isVisible());
  EXPECT_LE(form.lbStorico->visualItemRect(form.lbStorico->item(0)).right(),
            form.lbStorico->viewport()->width());
  // Loading and drawing the dossier must not raise a message.
  EXPECT_TRUE(dialoghi.Texts().empty());
}

}  // namespace
}  // namespace orv
