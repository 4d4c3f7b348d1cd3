// The printing frame drawn under Xvfb, in full and in certification mode, and as the screen shows
// it when opened over the main window; the pictures are kept as <build>/artifacts/
// FrmStampeFastReport.png, FrmStampeFastReportCertificazione.png and FrmStampeFastReportModale.png.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <string>
#include <vector>

#include "app/outputs/FrmStampeFastReport.h"
#include "platform/os/DateTime.h"
#include "platform/ui/Form.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/Screenshot.h"

namespace orv {
namespace {

// The dark pixels of a control in the picture: its text.
int Testo(const QImage& foto, const QWidget& controllo) {
  return testing::CountPixels(foto, testing::RectInWindow(controllo).adjusted(2, 2, -2, -2),
                              [](QColor c) { return qGray(c.rgb()) < 100; });
}

// One employer, one worker and the relationship between them.
void UnRapporto(testing::TProgramFixture& programma) {
  programma.Execute("INSERT INTO DATORI (COGNOME, NOME) VALUES ('Bianchi', 'Paolo')");
  programma.Execute("INSERT INTO DOMESTICI (COGNOME, NOME) VALUES ('D''Amico', 'Anna Maria')");
  programma.Execute("INSERT INTO RAPPORTI_LAVORO (IDDATORE, IDDOMESTICO, LIVELLO) VALUES (1, 1, 'B')");
}

TEST(FrmStampeFastReportScreenshot, EveryControlShowsItsTextInsideTheFormAndNoneOverlap) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with QT_QPA_PLATFORM=xcb";
  testing::TProgramFixture programma(EncodeDate(2026, 4, 15) + EncodeTime(10, 0, 0, 0));
  UnRapporto(programma);
  TFrmStampeFastReport form(nullptr, {});
  const std::vector<QWidget*> controlli = {
      form.lblRapporto, form.cbRapporto,  form.lblMese,          form.cbMese,
      form.lblAnno,     form.edAnno,      form.btnCedolino,      form.btnCedolinoPDF,
      form.btnLiquidazione, form.btnLiquidazionePDF, form.btnCertificazione,
      form.btnCertificazionePDF, form.btnChiudi};

  const QImage foto = testing::GrabWindow(form, "FrmStampeFastReport");
  ASSERT_FALSE(foto.isNull());
  for (size_t i = 0; i < controlli.size(); ++i) {
    const std::string nome = controlli[i]->objectName().toStdString();
    EXPECT_TRUE(form.rect().contains(controlli[i]->geometry())) << nome;
    EXPECT_GT(Testo(foto, *controlli[i]), 20) << nome;
    for (size_t j = i + 1; j < controlli.size(); ++j)
      EXPECT_FALSE(controlli[i]->geometry().intersects(controlli[j]->geometry()))
          << nome << " " << controlli[j]->objectName().toStdString();
  }

  // The month hides and the year takes its place; the payslip and settlement buttons leave blank
  // space.
  form.ModalitaCertificazione();
  const QImage certificazione = testing::GrabWindow(form, "FrmStampeFastReportCertificazione");
  ASSERT_FALSE(certificazione.isNull());
  EXPECT_TRUE(form.lblMese->isHidden());
  EXPECT_TRUE(form.cbMese->isHidden());
  for (QWidget* nascosto : std::vector<QWidget*>{form.btnCedolino, form.btnCedolinoPDF,
                                                 form.btnLiquidazione, form.btnLiquidazionePDF})
    EXPECT_EQ(Testo(certificazione, *nascosto), 0) << nascosto->objectName().toStdString();
  for (QWidget* visibile : std::vector<QWidget*>{form.lblAnno, form.cbRapporto, form.edAnno,
                                                 form.btnCertificazione, form.btnCertificazionePDF})
    EXPECT_GT(Testo(certificazione, *visibile), 20) << visibile->objectName().toStdString();
}

// Opened as the program opens it: owned by the main window, centred over it, in a modal loop. The
// screen there shows the form's controls, not the main window nor an empty area.
TEST(FrmStampeFastReportScreenshot, RunModallyOverTheMainWindowTheScreenShowsItsControls) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with QT_QPA_PLATFORM=xcb";
  testing::TProgramFixture programma(EncodeDate(2026, 4, 15) + EncodeTime(10, 0, 0, 0));
  UnRapporto(programma);
  TForm principale;
  ASSERT_TRUE(testing::ShowAsMainWindow(principale));
  TFrmStampeFastReport form(&principale, {});

  const QImage schermo = testing::GrabScreenWhileModal(form, "FrmStampeFastReportModale");
  ASSERT_FALSE(schermo.isNull());
  EXPECT_TRUE(principale.geometry().contains(form.geometry()));
  for (QWidget* controllo : std::vector<QWidget*>{form.cbRapporto, form.cbMese, form.edAnno,
                                                  form.btnCedolino, form.btnCertificazionePDF,
                                                  form.btnChiudi})
    EXPECT_GT(Testo(schermo, *controllo), 20) << controllo->objectName().toStdString();
}

}  // namespace
}  // namespace orv
