#include "app/outputs/FormUscite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/ComandiMain.h"
#include "platform/ui/Form.h"
#include "testing/ui/ProgramFixture.h"

namespace orv {
namespace {

// Each command of the outputs makes its own form once the outputs are registered; the table's
// factories go back to what they were when the test ends.
TEST(FormUscite, EachCommandMakesItsForm) {
  testing::TProgramFixture programma(EncodeDate(2026, 4, 15));
  struct TRiga {
    const char* Handler;
    const char* Form;
    const char* Caption;
  };
  const std::vector<TRiga> righe = {
      {"mnuTFRClick", "FrmGestioneTFR", "TFR - Fondo, rivalutazione e anticipazioni"},
      {"mnuProgressiviClick", "FrmProgressiviRatei", "Progressivi ferie, tredicesima e TFR"},
  };
  std::vector<TFabbricaForm> precedenti;
  for (const TRiga& riga : righe) precedenti.push_back(ComandoMain(riga.Handler).Fabbrica);
  RegistraFormUscite();
  for (const TRiga& riga : righe) {
    SCOPED_TRACE(riga.Handler);
    const TFabbricaForm& fabbrica = ComandoMain(riga.Handler).Fabbrica;
    ASSERT_TRUE(fabbrica);
    const std::unique_ptr<TForm> form = fabbrica(nullptr, ComandoMain(riga.Handler).Modalita);
    EXPECT_EQ(form->objectName().toStdString(), riga.Form);
    EXPECT_EQ(form->Caption(), riga.Caption);
  }
  for (size_t i = 0; i < righe.size(); ++i) RegistraFormComando(righe[i].Handler, precedenti[i]);
}

}  // namespace
}  // namespace orv
