// The employers' registry drawn under Xvfb over three employers; the picture is kept as
// <build>/artifacts/FrmDatore.png.
#include <gtest/gtest.h>

#include "app/core/FrmDatore.h"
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

}  // namespace
}  // namespace orv
