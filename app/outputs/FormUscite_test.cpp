// The outputs' commands: after the registration each makes its own form for the main window.
#include "app/outputs/FormUscite.h"

#include <gtest/gtest.h>

#include "app/core/ComandiMain.h"
#include "platform/ui/Form.h"
#include "testing/ui/ProgramFixture.h"

namespace orv {
namespace {

TEST(FormUscite, EachCommandMakesItsForm) {
  const struct {
    const char* Handler;
    const char* Form;
  } comandi[] = {
      {"mnuDocumentiAssunzioneClick", "FrmDocumentiAssunzione"},
  };
  testing::TProgramFixture programma(EncodeDate(2026, 1, 2));
  RegistraFormUscite();
  for (const auto& comando : comandi) {
    const TComandoMain& registrato = ComandoMain(comando.Handler);
    ASSERT_TRUE(registrato.Fabbrica) << comando.Handler;
    const std::unique_ptr<TForm> form = registrato.Fabbrica(nullptr, registrato.Modalita);
    EXPECT_EQ(form->objectName().toStdString(), comando.Form) << comando.Handler;
  }
  for (const auto& comando : comandi) RegistraFormComando(comando.Handler, {});
}

}  // namespace
}  // namespace orv
