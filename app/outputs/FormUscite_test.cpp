#include "app/outputs/FormUscite.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/core/ComandiMain.h"
#include "platform/os/DateTime.h"
#include "platform/ui/Form.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

// The commands' factories as the program's main leaves them, put back as they were afterwards.
class FormUsciteTest : public ::testing::Test {
protected:
  FormUsciteTest() {
    for (const TComandoMain& comando : ComandiMain()) Prima.push_back(comando.Fabbrica);
    RegistraFormUscite();
  }
  ~FormUsciteTest() override {
    for (size_t i = 0; i < Prima.size(); ++i)
      RegistraFormComando(ComandiMain()[i].Handler, Prima[i]);
  }

  std::vector<TFabbricaForm> Prima;
  testing::TProgramFixture Programma{EncodeDate(2026, 7, 6)};
  testing::TScriptedDialogs Dialoghi;
};

TEST_F(FormUsciteTest, EachCommandMakesItsFormInTheCommandsMode) {
  const struct {
    const char* Handler;
    const char* Caption;
  } casi[] = {
      {"mnuRiepilogoINPSClick", "Contributi INPS trimestrali"},
      {"mnuPagoPAClick", "pagoPA contributi INPS"},
  };
  for (const auto& caso : casi) {
    SCOPED_TRACE(caso.Handler);
    const TComandoMain& comando = ComandoMain(caso.Handler);
    ASSERT_TRUE(comando.Fabbrica);
    const std::unique_ptr<TForm> form = comando.Fabbrica(nullptr, comando.Modalita);
    EXPECT_EQ(form->objectName(), "FrmContributiTrimestrali");
    EXPECT_EQ(form->Caption(), caso.Caption);
  }
  EXPECT_THROW(ComandoMain("mnuPagoPAClick").Fabbrica(nullptr, "ModalitaCertificazione"),
               std::logic_error);
}

}  // namespace
}  // namespace orv
