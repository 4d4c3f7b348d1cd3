// Every window of the program, opened over a household with a relationship, a payslip, a quarter,
// a change and deadlines, read as the user reads it once it has loaded what it shows ("Carica"
// clicked where the window has it): no grid shows "True" or "False", no grid caption, grid value or
// label is wider than the room it is drawn in (Qt's font metrics against the column's or the
// label's width), and no label that wraps needs more lines than its height holds.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTextDocument>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/core/ComandiMain.h"
#include "app/core/FormNucleo.h"
#include "app/core/FrmMain.h"
#include "app/outputs/FormUscite.h"
#include "platform/ui/Form.h"
#include "platform/ui/ModalRunner.h"
#include "testing/ui/ScadenzarioDiProva.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

int WidestLine(const QString& text, const QFont& font) {
  const QFontMetrics metrics(font);
  int widest = 0;
  for (const QString& line : text.split('\n')) widest = std::max(widest, metrics.horizontalAdvance(line));
  return widest;
}

// What a window shows that the user cannot read whole, one line per fault; `celle` counts the
// grid cells read.
std::vector<std::string> Difetti(const QWidget& finestra, int& celle) {
  std::vector<std::string> difetti;
  const std::string nomeFinestra = finestra.objectName().toStdString();
  for (const QTableView* griglia : finestra.findChildren<QTableView*>()) {
    if (!griglia->isVisibleTo(&finestra)) continue;
    const std::string nome = nomeFinestra + "." + griglia->objectName().toStdString();
    const QAbstractItemModel& modello = *griglia->model();
    for (int col = 0; col < modello.columnCount(); ++col) {
      if (griglia->isColumnHidden(col)) continue;
      const int larghezza = griglia->columnWidth(col);
      if (!griglia->horizontalHeader()->isHidden()) {
        const QString titolo = modello.headerData(col, Qt::Horizontal).toString();
        QFont grassetto = griglia->horizontalHeader()->font();  // a selected column's caption
        grassetto.setBold(true);
        if (WidestLine(titolo, grassetto) > larghezza)
          difetti.push_back(nome + ": caption \"" + titolo.toStdString() + "\" wider than " +
                            std::to_string(larghezza));
      }
      for (int riga = 0; riga < modello.rowCount(); ++riga) {
        const QModelIndex cella = modello.index(riga, col);
        ++celle;
        const QString testo = cella.data().toString();
        if (testo == "True" || testo == "False")
          difetti.push_back(nome + ": \"" + testo.toStdString() + "\" at " + std::to_string(col) +
                            "," + std::to_string(riga));
        const QVariant carattere = cella.data(Qt::FontRole);
        const QFont font = carattere.isValid() ? carattere.value<QFont>() : griglia->font();
        if (WidestLine(testo, font) + 2 > larghezza)
          difetti.push_back(nome + ": \"" + testo.toStdString() + "\" wider than " +
                            std::to_string(larghezza));
      }
    }
  }
  for (const QLabel* etichetta : finestra.findChildren<QLabel*>()) {
    if (!etichetta->isVisibleTo(&finestra) || etichetta->text().isEmpty() ||
        Qt::mightBeRichText(etichetta->text()))
      continue;
    if (etichetta->wordWrap()) {
      const int altezza = etichetta->heightForWidth(etichetta->width());
      if (altezza > etichetta->height())
        difetti.push_back(nomeFinestra + "." + etichetta->objectName().toStdString() + ": label \"" +
                          etichetta->text().toStdString() + "\" needs " + std::to_string(altezza) +
                          " pixels of height, has " + std::to_string(etichetta->height()));
      continue;
    }
    const QString testo = etichetta->text();
    const int stanza = etichetta->contentsRect().width() - 2 * etichetta->margin() - 2 * etichetta->indent();
    if (WidestLine(testo, etichetta->font()) > std::max(stanza, 0))
      difetti.push_back(nomeFinestra + "." + etichetta->objectName().toStdString() + ": label \"" +
                        testo.toStdString() + "\" wider than " + std::to_string(stanza));
  }
  return difetti;
}

class FinestreLeggibili : public testing::TScadenzarioDiProva {
protected:
  FinestreLeggibili() {
    for (const TComandoMain& comando : ComandiMain()) FPrima.push_back(comando.Fabbrica);
    RegistraFormNucleo();
    RegistraFormUscite();
    Programma.Execute("UPDATE DATORI SET CODICEFISCALE='BNCPLA70A01H501X'");
    Programma.Execute("UPDATE DOMESTICI SET CODICEFISCALE='DMCNMR80A41H501Y'");
    const int id = Rapporto("DATA_ASSUNZIONE,MANSIONE,CONVIVENTE,ORE_SETTIMANALI,TIPO_RETRIBUZIONE,"
                            "PAGA_ORARIA,ATTIVO,CUAF",
                            "'2026-01-01','Collaboratrice familiare',False,25,'ORARIA',7.5,True,True");
    const std::string rapporto = std::to_string(id);
    Programma.Execute("INSERT INTO CEDOLINI (IDRAPPORTO,ANNO,MESE,NETTO,FERIE_MATURATE) VALUES (" +
                      rapporto + ",2026,3,1245.9,2.17)");
    Trimestre(id, 2026, 1, "1053.39", "2026-04-10");
    Scadenza(id, "2026-07-31", "ALTRO",
             "Rinnovo del permesso di soggiorno della lavoratrice presso la Questura di Roma");
    Programma.Execute(
        "INSERT INTO STORICO_RAPPORTO (IDRAPPORTO,DATA_DECORRENZA,TIPO_VARIAZIONE,LIVELLO_PRE,"
        "LIVELLO_NEW,ORE_NEW,PAGA_ORARIA_NEW,CONV_PRE,CONV_NEW) VALUES (" + rapporto +
        ",'2026-05-01','Passaggio di livello','B','BS',25,7.95,False,False)");
  }
  ~FinestreLeggibili() override {
    for (size_t i = 0; i < FPrima.size(); ++i)
      RegistraFormComando(ComandiMain()[i].Handler, FPrima[i]);
  }

private:
  std::vector<TFabbricaForm> FPrima;
};

TEST_F(FinestreLeggibili, NoWindowShowsTrueFalseOrACutCaptionValueOrLabel) {
  testing::TScriptedDialogs dialoghi;  // what a load tells (a month without rows, ...)
  TFrmMain principale;
  principale.show();
  QApplication::processEvents();
  int celle = 0;
  std::vector<std::string> difetti = Difetti(principale, celle);
  int aperte = 0;
  for (const TComandoMain& comando : ComandiMain()) {
    if (!comando.Fabbrica) continue;
    const std::unique_ptr<TForm> form = comando.Fabbrica(&principale, comando.Modalita);
    form->show();
    QApplication::processEvents();
    if (auto* carica = form->findChild<QPushButton*>("btnCarica"); carica && carica->isEnabled()) {
      carica->click();
      QApplication::processEvents();
    }
    ++aperte;
    for (std::string& difetto : Difetti(*form, celle))
      difetti.push_back(comando.Handler + " " + difetto);
    form->hide();
  }
  EXPECT_EQ(aperte, int(ComandiMain().size()));
  // The household's rows reached the grids: the registries, the tables, the dossier, the calendar.
  EXPECT_GT(celle, 1000);
  std::string elenco;
  for (const std::string& difetto : difetti) elenco += difetto + "\n";
  EXPECT_TRUE(difetti.empty()) << elenco;
}

}  // namespace
}  // namespace orv
