#include "app/outputs/FormUscite.h"

#include <gtest/gtest.h>

#include "app/core/ComandiMain.h"
#include "app/core/MainLogica.h"
#include "platform/ui/Form.h"
#include "testing/ui/ScadenzarioDiProva.h"

namespace orv {
namespace {

// Registers the outputs' forms and the start-up pass, and puts back what was there before.
class FormUsciteTest : public testing::TScadenzarioDiProva {
protected:
  FormUsciteTest() {
    for (const TComandoMain& comando : ComandiMain()) FPrima.push_back(comando.Fabbrica);
    FControlloPrima = RegistraControlloScadenze({});
    RegistraFormUscite();
  }
  ~FormUsciteTest() override {
    for (size_t i = 0; i < FPrima.size(); ++i)
      RegistraFormComando(ComandiMain()[i].Handler, FPrima[i]);
    RegistraControlloScadenze(FControlloPrima);
  }

private:
  std::vector<TFabbricaForm> FPrima;
  TControlloScadenze FControlloPrima;
};

TEST_F(FormUsciteTest, EachCommandMakesItsForm) {
  const struct {
    const char* Handler;
    const char* Form;
  } comandi[] = {
      {"mnuScadenzarioClick", "FrmScadenzario"},
  };
  QWidget owner;
  for (const auto& c : comandi) {
    const TComandoMain& comando = ComandoMain(c.Handler);
    ASSERT_TRUE(comando.Fabbrica) << c.Handler;
    const auto form = comando.Fabbrica(&owner, comando.Modalita);
    ASSERT_TRUE(form) << c.Handler;
    EXPECT_EQ(form->objectName().toStdString(), c.Form);
    EXPECT_EQ(form->parentWidget(), &owner);
  }
}

TEST_F(FormUsciteTest, TheStartUpPassGeneratesTheCurrentYearsDeadlines) {
  const int id = Rapporto();
  const int q2 = Trimestre(id, 2026, 2, "442.00", "2026-07-10");
  Trimestre(id, 2025, 4, "300.00", "2026-01-10");
  TMainLogica().ControllaScadenze();
  EXPECT_EQ(Programma.Count("SCADENZE"), 1);
  EXPECT_EQ(Colonna("INPS-" + std::to_string(q2), "DATA_SCADENZA"), "10/07/2026");
}

}  // namespace
}  // namespace orv
