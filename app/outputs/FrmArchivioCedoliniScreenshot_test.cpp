// The payslip archive drawn under Xvfb over one worker's payslips, and as the screen shows it when
// opened over the main window; the pictures are kept as <build>/artifacts/FrmArchivioCedolini.png
// and FrmArchivioCedoliniModale.png.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/outputs/FrmArchivioCedolini.h"
#include "platform/os/DateTime.h"
#include "platform/ui/Form.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/Screenshot.h"

namespace orv {
namespace {

int Testo(const QImage& foto, const QRect& area) {
  return testing::CountPixels(foto, area, [](QColor c) { return qGray(c.rgb()) < 100; });
}

TEST(FrmArchivioCedoliniScreenshot, TheFilesFillTheMiddleAndTheButtonsTheBottom) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with QT_QPA_PLATFORM=xcb";
  testing::TProgramFixture programma(EncodeDate(2026, 4, 15) + EncodeTime(10, 0, 0, 0));
  const std::string cartella = programma.Folder() + "CedoliniPDF/2026/Bianchi_Paolo/Abate_Rita";
  std::filesystem::create_directories(cartella);
  for (const char* file : {"Cedolino_2026_01_Abate_Rita.pdf", "Cedolino_2026_02_Abate_Rita.pdf"})
    std::ofstream(cartella + "/" + file) << "%PDF-1.4\n";
  TFrmArchivioCedolini form;

  const QImage foto = testing::GrabWindow(form, "FrmArchivioCedolini");
  ASSERT_FALSE(foto.isNull());
  for (QWidget* filtro : std::vector<QWidget*>{form.lblAnno, form.cbAnno, form.cbDatore, form.cbLav,
                                               form.btnAggiorna})
    EXPECT_GT(Testo(foto, testing::RectInWindow(*filtro).adjusted(2, 2, -2, -2)), 20)
        << filtro->objectName().toStdString();
  // Each file on a row of 24 pixels; nothing drawn below the last.
  ASSERT_EQ(form.lbFiles->count(), 2);
  const QPoint lista = testing::RectInWindow(*form.lbFiles->viewport()).topLeft();
  for (int riga = 0; riga < 2; ++riga) {
    const QRect voce = form.lbFiles->visualItemRect(form.lbFiles->item(riga)).translated(lista);
    EXPECT_EQ(voce.height(), 24);
    EXPECT_GT(Testo(foto, voce), 20) << riga;
  }
  const QRect ultima = form.lbFiles->visualItemRect(form.lbFiles->item(1)).translated(lista);
  EXPECT_EQ(Testo(foto, QRect(ultima.left(), ultima.bottom() + 2, ultima.width(), 100)), 0);
  // The four buttons span the form, one above the other, down to its bottom edge.
  int alto = form.lbFiles->geometry().bottom() + 1;
  for (QPushButton* pulsante : {form.btnVisualizza, form.btnRistampa, form.btnCartella,
                                form.btnChiudi}) {
    const QRect posto = pulsante->geometry();
    EXPECT_EQ(posto.top(), alto) << pulsante->objectName().toStdString();
    EXPECT_EQ(posto.width(), form.width());
    EXPECT_EQ(posto.height(), 38);
    EXPECT_GT(Testo(foto, testing::RectInWindow(*pulsante).adjusted(2, 2, -2, -2)), 20);
    alto = posto.bottom() + 1;
  }
  EXPECT_EQ(alto, form.height());
}

// Opened as the program opens it: owned by the main window, centred over it, in a modal loop. The
// screen there shows the form's filters, its file and its buttons.
TEST(FrmArchivioCedoliniScreenshot, RunModallyOverTheMainWindowTheScreenShowsItsControls) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with QT_QPA_PLATFORM=xcb";
  testing::TProgramFixture programma(EncodeDate(2026, 4, 15) + EncodeTime(10, 0, 0, 0));
  const std::string cartella = programma.Folder() + "CedoliniPDF/2026/Bianchi_Paolo/Abate_Rita";
  std::filesystem::create_directories(cartella);
  std::ofstream(cartella + "/Cedolino_2026_01_Abate_Rita.pdf") << "%PDF-1.4\n";
  TForm principale;
  ASSERT_TRUE(testing::ShowAsMainWindow(principale));
  TFrmArchivioCedolini form(&principale);

  const QImage schermo = testing::GrabScreenWhileModal(form, "FrmArchivioCedoliniModale");
  ASSERT_FALSE(schermo.isNull());
  EXPECT_TRUE(principale.geometry().contains(form.geometry()));
  for (QWidget* controllo : std::vector<QWidget*>{form.cbAnno, form.cbDatore, form.cbLav,
                                                  form.btnAggiorna, form.btnVisualizza,
                                                  form.btnChiudi})
    EXPECT_GT(Testo(schermo, testing::RectInWindow(*controllo).adjusted(2, 2, -2, -2)), 20)
        << controllo->objectName().toStdString();
  ASSERT_EQ(form.lbFiles->count(), 1);
  const QRect voce = form.lbFiles->visualItemRect(form.lbFiles->item(0))
                         .translated(testing::RectInWindow(*form.lbFiles->viewport()).topLeft());
  EXPECT_GT(Testo(schermo, voce), 20);
}

}  // namespace
}  // namespace orv
