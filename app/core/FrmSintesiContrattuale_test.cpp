/*
 * Checks which page pictures the contract guide shows, where it puts them and which messages it
 * gives when pages are missing or unreadable. Each test writes its files into the page folder
 * first and shows the form afterwards, because showing it is what loads them. Results are read
 * back from the labels inside the scroll area and from the recorded dialogs.
 */
#include "app/core/FrmSintesiContrattuale.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "testing/ui/ProgramFixture.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

class FrmSintesiContrattuale : public ::testing::Test {
protected:
  // The year in the folder name has to match the one the form's combo box offers. The final slash
  // lets file names be appended directly, and it is also part of the message expected when the
  // folder is missing.
  std::string Cartella() const {
    return programma.Folder() + "Documenti/CCNL_Lavoro_Domestico_2026_Pagine/";
  }
  void CreaCartella() const { std::filesystem::create_directories(Cartella()); }
  // Writes a page of one colour as a PNG file named `nome` in the page folder.
  void Pagina(const std::string& nome, int width, int height, QColor colore = Qt::white) const {
    CreaCartella();
    QImage immagine(width, height, QImage::Format_RGB32);
    immagine.fill(colore);
    // The format is given explicitly, so the content is PNG whatever the name's suffix. A failed
    // assertion leaves only this helper; the test that called it goes on.
    ASSERT_TRUE(immagine.save(QString::fromStdString(Cartella() + nome), "PNG"));
  }
  // Writes the bytes unchanged, replacing any file of that name, so a page can be given content
  // that is not a PNG.
  void File(const std::string& nome, const std::string& contenuto) const {
    CreaCartella();
    std::ofstream(Cartella() + nome, std::ios::binary) << contenuto;
  }
  // The page pictures shown, in order.
  static QList<QLabel*> Pagine(const TFrmSintesiContrattuale& form) {
    return form.Pagine()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
  }
  // The places are relative to the widget inside the scroll area, so scrolling does not change
  // them.
  static std::vector<QRect> Posti(const TFrmSintesiContrattuale& form) {
    std::vector<QRect> posti;
    for (const QLabel* pagina : Pagine(form)) posti.push_back(pagina->geometry());
    return posti;
  }

  testing::TProgramFixture programma{EncodeDate(2026, 3, 15)};
  testing::TScriptedDialogs dialoghi;
};

TEST_F(FrmSintesiContrattuale, OpensOnTheOneGuideYearWithItsCaption) {
  Pagina("Pagina-1.png", 100, 100);
  TFrmSintesiContrattuale form;
  EXPECT_EQ(form.Caption(), "CCNL Lavoro Domestico 2025-2028 - Guida operativa");
  ASSERT_EQ(form.cmbAnno->count(), 1);
  EXPECT_EQ(form.cmbAnno->currentText().toStdString(), "2026");
  EXPECT_TRUE(Pagine(form).isEmpty()) << "pages are laid out when the form shows";
  form.show();
  EXPECT_EQ(Pagine(form).size(), 1);
  QTest::mouseClick(form.btnChiudi, Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.ModalResult(), mrCancel);
  EXPECT_TRUE(dialoghi.Records().empty());
}

TEST_F(FrmSintesiContrattuale, WithoutTheFolderItNamesTheFolderItLookedFor) {
  TFrmSintesiContrattuale form;
  form.show();
  ASSERT_EQ(dialoghi.Records().size(), 1u);
  EXPECT_EQ(dialoghi.Records()[0].Caption, "Attenzione");
  EXPECT_EQ(dialoghi.Records()[0].Text, "Pagine della guida CCNL non trovate:\n" + Cartella());
  EXPECT_EQ(dialoghi.Records()[0].Buttons, std::vector<TMsgDlgBtn>{mbOK});
  EXPECT_TRUE(Pagine(form).isEmpty());
}

TEST_F(FrmSintesiContrattuale, WithoutPageOneNothingIsShownAndNamesAreCaseSensitive) {
  // No file is named exactly Pagina-1.png, so loading ends at number one although page two exists.
  // This needs a file system that tells upper from lower case.
  Pagina("pagina-1.png", 100, 100);
  Pagina("Pagina-1.PNG", 100, 100);
  Pagina("Pagina-2.png", 100, 100);
  TFrmSintesiContrattuale form;
  form.show();
  EXPECT_EQ(dialoghi.Texts(),
            std::vector<std::string>{"Nessuna pagina disponibile per la guida CCNL 2026."});
  EXPECT_TRUE(Pagine(form).isEmpty());
}

TEST_F(FrmSintesiContrattuale, PagesUpToTheFirstMissingNumberStackFromTwelvePixelsDown) {
  Pagina("Pagina-1.png", 2000, 1000);
  Pagina("Pagina-2.png", 500, 300);
  Pagina("Pagina-3.png", 1010, 40);
  Pagina("Pagina-5.png", 100, 100);
  TFrmSintesiContrattuale form;
  form.show();
  ASSERT_EQ(form.ScrollBox1->contentsRect().width(), 1050);
  // The usable width is 1050 - 2 * 20 = 1010, so 2000 x 1000 shrinks to 1010 x 505. The narrower
  // second page keeps its size, centred at (1050 - 500) / 2 = 275. Page 5 is left out because page
  // 4 is missing.
  EXPECT_EQ(Posti(form), (std::vector<QRect>{{20, 12, 1010, 505},
                                            {275, 12 + 505 + 16, 500, 300},
                                            {20, 533 + 300 + 16, 1010, 40}}));
  EXPECT_TRUE(dialoghi.Records().empty());
  EXPECT_EQ(form.Pagine()->height(), 849 + 40) << "the area scrolls down to the last page";
}

TEST_F(FrmSintesiContrattuale, ResizingKeepsThePlacesUntilTheNextLoad) {
  Pagina("Pagina-1.png", 500, 300);
  TFrmSintesiContrattuale form;
  form.show();
  ASSERT_EQ(Posti(form), std::vector<QRect>{QRect(275, 12, 500, 300)});
  form.resize(500, 720);
  // Lets pending events run, so a layout triggered by the resize would show up in the check below.
  QTest::qWait(0);
  EXPECT_EQ(Posti(form), std::vector<QRect>{QRect(275, 12, 500, 300)});

  Pagina("Pagina-2.png", 100, 100);
  QTest::mouseClick(form.btnRicarica, Qt::LeftButton);
  const int larghezza = form.ScrollBox1->contentsRect().width();
  ASSERT_EQ(larghezza, 500);
  // At width 500 the first page becomes 460 x 276, and the second lands at left 200, top 12 + 276
  // + 16 = 304.
  EXPECT_EQ(Posti(form), (std::vector<QRect>{{20, 12, larghezza - 40, (larghezza - 40) * 3 / 5},
                                            {(larghezza - 100) / 2, 12 + (larghezza - 40) * 3 / 5 + 16,
                                             100, 100}}));
  EXPECT_TRUE(dialoghi.Records().empty());
}

TEST_F(FrmSintesiContrattuale, AnUnreadablePageIsShownOnceAndTheEarlierPagesStay) {
  const std::string jpeg = [] {
    QImage immagine(20, 20, QImage::Format_RGB32);
    immagine.fill(Qt::red);
    QByteArray dati;
    QBuffer buffer(&dati);
    buffer.open(QIODevice::WriteOnly);
    immagine.save(&buffer, "JPG");
    return dati.toStdString();
  }();
  // An empty result would turn the JPEG case into a repeat of the empty-file case.
  ASSERT_FALSE(jpeg.empty());
  for (const std::string& contenuto : {std::string("non sono un PNG"), jpeg, std::string()}) {
    SCOPED_TRACE(contenuto.size());
    // A recorder for each case keeps the messages of earlier cases out of the expected list.
    testing::TScriptedDialogs dialoghiCaso;
    Pagina("Pagina-1.png", 300, 200);
    File("Pagina-2.png", contenuto);
    Pagina("Pagina-3.png", 300, 200);
    TFrmSintesiContrattuale form;
    form.show();
    EXPECT_EQ(dialoghiCaso.Texts(),
              std::vector<std::string>{"Immagine non valida: " + Cartella() + "Pagina-2.png."});
    EXPECT_EQ(dialoghiCaso.Records()[0].Caption, "Errore");
    // Page 3 is valid but absent, since loading stops at the unreadable page 2.
    EXPECT_EQ(Posti(form), std::vector<QRect>{QRect(375, 12, 300, 200)});
  }
}

}  // namespace
}  // namespace orv
