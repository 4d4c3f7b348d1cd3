// The employers' registry drawn under Xvfb over three employers, and the question its closing
// asks over a new employer not saved; the pictures are kept as <build>/artifacts/FrmDatore.png and
// <build>/artifacts/SalvareLeModifiche.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "app/core/FrmDatore.h"
#include "platform/ui/QtDialogService.h"
#include "testing/ui/AnagraficaDiProva.h"

namespace orv {
namespace {

TEST(FrmDatoreScreenshot, ThreeEmployersAreDrawnInTheGrid) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with QT_QPA_PLATFORM=xcb";
  testing::TProvaAnagrafica<TFrmDatore> prova;
  for (const char* valori : {"'Rossi', 'Mario', 'RSSMRA80A01H501U', 'Roma'",
                             "'Bianchi', 'Anna', 'BNCNNA75C41F205X', 'Milano'",
                             "'Verdi', 'Giuseppe', 'VRDGPP60M12L219K', 'Torino'"})
    prova.Programma.Execute("INSERT INTO DATORI (COGNOME, NOME, CODICEFISCALE, COMUNE) VALUES (" +
                            std::string(valori) + ")");
  prova.Apri();
  prova.FotografaRighe("FrmDatore", 3);
}

TEST(FrmDatoreScreenshot, ClosingANewEmployerNotSavedAsksWhetherToSaveIt) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with QT_QPA_PLATFORM=xcb";
  testing::TProvaAnagrafica<TFrmDatore> prova;
  prova.Apri();
  prova.Clicca("btnNuovo");
  prova.Scrivi("COGNOME", "Neri");
  TQtDialogService qt;
  const TScopedDialogService servizio(qt);
  QString testo, predefinito;
  QStringList pulsanti;
  QImage foto;
  // Runs inside the box's modal loop: the box drawn, its picture taken, then "Annulla".
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !QTest::qWaitForWindowExposed(box)) return;
    QTest::qWait(100);
    foto = testing::GrabWindow(*box, "SalvareLeModifiche");
    testo = box->text();
    for (QAbstractButton* pulsante : box->buttons()) pulsanti << pulsante->text();
    predefinito = box->defaultButton() ? box->defaultButton()->text() : QString();
    box->escapeButton()->click();
  });
  prova.Clicca("btnChiudi");
  EXPECT_EQ(testo, "Salvare le modifiche?");
  pulsanti.sort();
  EXPECT_EQ(pulsanti, (QStringList{"Annulla", "No", QString::fromUtf8("Sì")}));
  EXPECT_EQ(predefinito, QString::fromUtf8("Sì"));
  ASSERT_FALSE(foto.isNull());
  EXPECT_GT(testing::CountPixels(foto, foto.rect(), testing::Dark), 100);
  // Annulla (the box's Esc) keeps the form open with what was typed.
  EXPECT_TRUE(prova.Form->isVisible());
  EXPECT_EQ(prova.Testo("COGNOME"), "Neri");
}

}  // namespace
}  // namespace orv
