#include "app/outputs/FormUscite.h"

#include <gtest/gtest.h>

#include "app/core/ComandiMain.h"
#include "platform/os/DateTime.h"
#include "platform/ui/Form.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

// Every command of the outputs gets a factory that makes its own form, switched to the command's
// mode.
TEST(FormUsciteTest, EachCommandMakesItsForm) {
  testing::TProgramFixture programma(EncodeDate(2026, 1, 2));
  testing::TScriptedDialogs dialoghi;
  RegistraFormUscite();
  const struct {
    const char* Handler;
    const char* Form;
    const char* Caption;
  } casi[] = {
      {"mnuFascicoloClick", "FrmFascicoloLavoratore", "Fascicolo del lavoratore"},
  };
  for (const auto& caso : casi) {
    const TComandoMain& comando = ComandoMain(caso.Handler);
    ASSERT_TRUE(comando.Fabbrica) << caso.Handler;
    const auto form = comando.Fabbrica(nullptr, comando.Modalita);
    EXPECT_EQ(form->objectName().toStdString(), caso.Form);
    EXPECT_EQ(form->Caption(), caso.Caption);
  }
  EXPECT_TRUE(dialoghi.Texts().empty());
}

}  // namespace
}  // namespace orv
