#include "app/outputs/FormUscite.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/core/ComandiMain.h"
#include "app/core/FormNucleo.h"
#include "app/core/FrmMain.h"
#include "app/core/MainLogica.h"
#include "app/core/RapportoLogica.h"
#include "platform/os/DateTime.h"
#include "platform/ui/ModalRunner.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/ScadenzarioDiProva.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

// The outputs' forms registered for the life of the scope; every command's factory goes back to
// what it was after.
class TFormUsciteRegistrati {
public:
  TFormUsciteRegistrati() {
    for (const TComandoMain& comando : ComandiMain())
      FPrima.emplace_back(comando.Handler, comando.Fabbrica);
    RegistraFormUscite();
  }
  ~TFormUsciteRegistrati() {
    for (auto& [handler, fabbrica] : FPrima) RegistraFormComando(handler, std::move(fabbrica));
  }
  TFormUsciteRegistrati(const TFormUsciteRegistrati&) = delete;
  TFormUsciteRegistrati& operator=(const TFormUsciteRegistrati&) = delete;

private:
  std::vector<std::pair<std::string, TFabbricaForm>> FPrima;
};

struct TFormAperta {
  std::string Nome;
  std::string Caption;
};

TEST(FormUscite, EveryFormOfTheOutputsOpensFromItsCommand) {
  struct TCaso {
    const char* Comando;
    const char* Form;
    const char* Caption;  // as the form shows after its mode
  };
  const std::vector<TCaso> casi = {
      {"mnuStampe", "FrmStampeFastReport", "Stampe FastReport - modelli FR3"},
      {"mnuCertificazione", "FrmStampeFastReport", "Certificazione annuale delle somme corrisposte"},
      {"mnuArchivio", "FrmArchivioCedolini", "Archivio cedolini PDF definitivi"},
      {"mnuTFR", "FrmGestioneTFR", "TFR - Fondo, rivalutazione e anticipazioni"},
      {"mnuProgressivi", "FrmProgressiviRatei", "Progressivi ferie, tredicesima e TFR"},
      {"mnuCessazione", "FrmLiquidazioneRapporto", "Cessazione e liquidazione rapporto"},
      {"mnuRiepilogoINPS", "FrmContributiTrimestrali", "Contributi INPS trimestrali"},
      {"mnuPagoPA", "FrmContributiTrimestrali", "pagoPA contributi INPS"},
      {"mnuScadenzario", "FrmScadenzario", "Scadenzario"},
      {"mnuDocumentiAssunzione", "FrmDocumentiAssunzione", "Documenti di assunzione"},
      {"mnuFascicolo", "FrmFascicoloLavoratore", "Fascicolo del lavoratore"},
  };
  testing::TProgramFixture programma(EncodeDate(2026, 4, 15) + EncodeTime(10, 0, 0, 0));
  testing::TScriptedDialogs dialoghi;
  const TFormUsciteRegistrati registrati;
  TFrmMain principale;
  std::vector<TFormAperta> aperte;
  TScopedModalRunner runner([&](QDialog& form) {
    EXPECT_EQ(form.parentWidget(), &principale);
    aperte.push_back({form.objectName().toStdString(), form.windowTitle().toStdString()});
    return int(mrCancel);
  });
  for (const TCaso& caso : casi) {
    auto* voce = principale.MainMenu1->findChild<QAction*>(caso.Comando);
    ASSERT_NE(voce, nullptr) << caso.Comando;
    ASSERT_TRUE(voce->isEnabled()) << caso.Comando;
    voce->trigger();
    ASSERT_FALSE(aperte.empty()) << caso.Comando;
    EXPECT_EQ(aperte.back().Nome, caso.Form) << caso.Comando;
    EXPECT_EQ(aperte.back().Caption, caso.Caption) << caso.Comando;
  }
  EXPECT_EQ(aperte.size(), casi.size());
  EXPECT_TRUE(dialoghi.Texts().empty());
}

// The access key of a caption: the character after a single "&", upper-cased; 0 without one.
QChar TastoDiAccesso(const QString& testo) {
  for (qsizetype i = 0; i + 1 < testo.size(); ++i) {
    if (testo[i] != '&') continue;
    if (testo[i + 1] != '&') return testo[i + 1].toUpper();
    ++i;
  }
  return QChar();
}

// Each access key that two or more of `testi` share, with those captions: "S: &Salva, &Stampa".
std::vector<std::string> TastiCondivisi(const std::vector<QString>& testi) {
  std::map<QChar, QStringList> perTasto;
  for (const QString& testo : testi)
    if (const QChar tasto = TastoDiAccesso(testo); !tasto.isNull()) perTasto[tasto] << testo;
  std::vector<std::string> condivisi;
  for (const auto& [tasto, voci] : perTasto)
    if (voci.size() > 1)
      condivisi.push_back(QString(tasto).toStdString() + ": " + voci.join(", ").toStdString());
  return condivisi;
}

std::vector<QString> Testi(const QList<QAction*>& azioni) {
  std::vector<QString> testi;
  for (const QAction* azione : azioni) testi.push_back(azione->text());
  return testi;
}

TEST(TastoDiAccesso, IsTheCharacterAfterASingleAmpersand) {
  EXPECT_EQ(TastoDiAccesso("E&sci"), QChar('S'));
  EXPECT_EQ(TastoDiAccesso("&pagoPA"), QChar('P'));
  EXPECT_EQ(TastoDiAccesso("Salva && chiudi"), QChar());
  EXPECT_EQ(TastoDiAccesso("A && B &chiudi"), QChar('C'));
  EXPECT_EQ(TastoDiAccesso("Fine&"), QChar());
  EXPECT_EQ(TastiCondivisi({"&Elaborazioni", "&Esci", "&Tabelle"}),
            std::vector<std::string>{"E: &Elaborazioni, &Esci"});
}

// One access key opens one thing: the main window's menus, the items of each menu, and the
// buttons and menus of every window its commands open each have keys of their own, so that
// pressing a key twice never runs something else the second time.
TEST(FormUscite, NoTwoMenusOrButtonsOfAWindowShareAnAccessKey) {
  testing::TProgramFixture programma(EncodeDate(2026, 4, 15) + EncodeTime(10, 0, 0, 0));
  testing::TScriptedDialogs dialoghi;
  const TFormUsciteRegistrati registrati;
  RegistraFormNucleo();
  TFrmMain principale;
  EXPECT_EQ(TastiCondivisi(Testi(principale.MainMenu1->actions())), std::vector<std::string>{});
  for (const QAction* menu : principale.MainMenu1->actions()) {
    if (!menu->menu()) continue;
    EXPECT_EQ(TastiCondivisi(Testi(menu->menu()->actions())), std::vector<std::string>{})
        << menu->text().toStdString();
  }

  int aperte = 0;
  TScopedModalRunner runner([&](QDialog& form) {
    ++aperte;
    std::vector<QString> testi;
    for (const QAbstractButton* pulsante : form.findChildren<QAbstractButton*>())
      if (pulsante->isVisibleTo(&form)) testi.push_back(pulsante->text());
    for (const QMenuBar* barra : form.findChildren<QMenuBar*>())
      for (const QString& testo : Testi(barra->actions())) testi.push_back(testo);
    EXPECT_EQ(TastiCondivisi(testi), std::vector<std::string>{}) << form.objectName().toStdString();
    return int(mrCancel);
  });
  for (const TComandoMain& comando : ComandiMain()) {
    const std::string nome = comando.Handler.substr(0, comando.Handler.size() - 5);
    auto* voce = principale.MainMenu1->findChild<QAction*>(QString::fromStdString(nome));
    ASSERT_NE(voce, nullptr) << nome;
    ASSERT_TRUE(voce->isEnabled()) << nome;
    voce->trigger();
  }
  EXPECT_EQ(aperte, static_cast<int>(ComandiMain().size()));
}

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

TEST_F(FormUsciteTest, TheStartUpPassGeneratesTheCurrentYearsDeadlines) {
  const int id = Rapporto();
  const int q2 = Trimestre(id, 2026, 2, "442.00", "2026-07-10");
  const int q4 = Trimestre(id, 2025, 4, "300.00", "2026-01-10");
  Trimestre(id, 2025, 3, "300.00", "2025-10-10");
  TMainLogica().ControllaScadenze();
  // 2026's quarter and the fourth of 2025, due in 2026; not the third of 2025.
  EXPECT_EQ(Programma.Count("SCADENZE"), 2);
  EXPECT_EQ(Colonna("INPS-" + std::to_string(q2), "DATA_SCADENZA"), "10/07/2026");
  EXPECT_EQ(Colonna("INPS-" + std::to_string(q4), "DATA_SCADENZA"), "10/01/2026");
}

// A document filed in the relationship's worker's folder before the program recorded what it
// filed is recorded with the relationship by the start-up pass, and keeps it: the dossier would
// list it, and nothing else would lead to it once the relationship went.
TEST_F(FormUsciteTest, ARelationshipWithADocumentFiledBeforeTheRecordIsNotDeleted) {
  Rapporto("DATA_ASSUNZIONE", "'2026-01-01'");
  const std::string cartella = Programma.Folder() + "DocumentiAssunzione/2026/D'Amico_Anna_Maria";
  std::filesystem::create_directories(cartella);
  std::ofstream(cartella + "/LetteraAssunzione.pdf") << "%PDF";
  TMainLogica().ControllaScadenze();

  EXPECT_FALSE(TRapportoLogica().Elimina());
  EXPECT_EQ(Dialoghi.Texts(),
            std::vector<std::string>{"Il rapporto ha 1 documento archiviato: non si può eliminare."});
  EXPECT_EQ(Programma.Count("RAPPORTI_LAVORO"), 1);

  std::filesystem::remove(cartella + "/LetteraAssunzione.pdf");
  Dialoghi.Answer(mrYes);
  EXPECT_TRUE(TRapportoLogica().Elimina());
  EXPECT_EQ(Programma.Count("RAPPORTI_LAVORO"), 0);
}

}  // namespace
}  // namespace orv
