// The workers' registry drawn under Xvfb over three workers; the picture is kept as
// <build>/artifacts/FrmDomestico.png.
#include <gtest/gtest.h>

#include "app/core/FrmDomestico.h"
#include "testing/ui/AnagraficaDiProva.h"

namespace orv {
namespace {

TEST(FrmDomesticoScreenshot, ThreeWorkersAreDrawnInTheGrid) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with QT_QPA_PLATFORM=xcb";
  testing::TProvaAnagrafica<TFrmDomestico> prova;
  for (const char* valori :
       {"'Esposito', 'Maria', 'SPSMRA80A41F839W', 'Napoli', 'IT60X0542811101000000123456'",
        "'Garcia', 'Rosa', 'GRCRSO85B50Z611Q', 'Roma', NULL",
        "'Ionescu', 'Elena', 'NSCLNE90C55Z129J', 'Bologna', NULL"})
    prova.Programma.Execute(
        "INSERT INTO DOMESTICI (COGNOME, NOME, CODICEFISCALE, COMUNE, IBAN) VALUES (" +
        std::string(valori) + ")");
  prova.Apri();
  prova.FotografaRighe("FrmDomestico", 3);
}

}  // namespace
}  // namespace orv
