// The forms with a data-aware grid opened on a real X server with accessibility on, as a screen
// reader turns it on (the test program runs under testing/ui/run-with-accessibility): each grid's
// dataset opens while its form is built, the form is drawn, and the accessibility tree reads the
// grid as its current row moves. The reference editors are opened so in RiferimentiScreenshot. The
// pictures are kept as <build>/artifacts/<form>_accessibile.png.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QGuiApplication>

#include "app/core/FrmDatore.h"
#include "app/core/FrmDomestico.h"
#include "app/core/FrmRapporto.h"
#include "app/core/FrmVariazioniRapporto.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/Screenshot.h"

namespace orv {
namespace {

TEST(GriglieAccessibili, TheRegistriesOpenAndAreReadWithAccessibilityOn) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with QT_QPA_PLATFORM=xcb";
  ASSERT_TRUE(QAccessible::isActive())
      << "run with an accessibility bus and QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1";
  for (auto* create : {&CreaFrmDatore, &CreaFrmDomestico, &CreaFrmRapporto,
                       &CreaFrmVariazioniRapporto}) {
    testing::TProgramFixture programma(EncodeDate(2026, 3, 15));
    for (const char* sql :
         {"INSERT INTO DATORI (COGNOME, NOME) VALUES ('Bianchi', 'Anna')",
          "INSERT INTO DATORI (COGNOME, NOME) VALUES ('Rossi', 'Mario')",
          "INSERT INTO DOMESTICI (COGNOME, NOME) VALUES ('De Luca', 'Maria')",
          "INSERT INTO DOMESTICI (COGNOME, NOME) VALUES ('Verdi', 'Ugo')",
          "INSERT INTO RAPPORTI_LAVORO (IDDATORE, IDDOMESTICO, LIVELLO, DATA_ASSUNZIONE, ATTIVO) "
          "SELECT D.ID, L.ID, 'B', '2026-01-01', True FROM DATORI D, DOMESTICI L"})
      programma.Execute(sql);
    const std::unique_ptr<TForm> form = create(nullptr);
    const std::string name = form->objectName().toStdString();
    SCOPED_TRACE(name);
    ASSERT_FALSE(testing::GrabWindow(*form, name + "_accessibile").isNull());
    testing::ReadGridsAsAScreenReader(*form);
    form->close();
  }
}

}  // namespace
}  // namespace orv
