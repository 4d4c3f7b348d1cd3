#include "app/outputs/FormUscite.h"

#include <gtest/gtest.h>

#include "app/core/ComandiMain.h"
#include "app/outputs/FrmLiquidazioneRapporto.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

// Each outputs' command, once registered, makes its own form.
TEST(FormUscite, EachCommandMakesItsForm) {
  testing::TProgramFixture programma(EncodeDate(2026, 4, 15));
  testing::TScriptedDialogs dialoghi;
  RegistraFormUscite();
  const struct {
    const char* handler;
    const char* caption;
    const char* forma;
  } comandi[] = {
      {"mnuCessazioneClick", "&Cessazione e liquidazione", "FrmLiquidazioneRapporto"},
  };
  for (const auto& comando : comandi) {
    const TComandoMain& registrato = ComandoMain(comando.handler);
    EXPECT_EQ(registrato.Caption, comando.caption);
    ASSERT_TRUE(registrato.Fabbrica) << comando.handler;
    const auto form = registrato.Fabbrica(nullptr, registrato.Modalita);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->objectName().toStdString(), comando.forma);
  }
  EXPECT_EQ(dialoghi.Texts(), std::vector<std::string>{});
}

}  // namespace
}  // namespace orv
