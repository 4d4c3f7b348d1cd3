// The tests' vocabulary for a registry form (TFrmAnagrafica): the scratch program at 15/03/2026
// 10:15 with the dialogs scripted, the form shown offscreen, its controls by object name, and
// the list's rows as the grid's dataset holds them.
#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/FrmAnagrafica.h"
#include "platform/data/DataSource.h"
#include "platform/os/DateTime.h"
#include "platform/ui/DBGrid.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/Screenshot.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv::testing {

template <class TFrm>
class TProvaAnagrafica {
public:
  TProgramFixture Programma{EncodeDate(2026, 3, 15) + EncodeTime(10, 15, 0, 0)};
  TScriptedDialogs Dialoghi;
  std::unique_ptr<TFrm> Form;

  void Apri() {
    Form = std::make_unique<TFrm>();
    Form->show();
  }

  template <class TWidget = QWidget>
  TWidget& Controllo(const std::string& nome) {
    auto* controllo = Form->template findChild<TWidget*>(QString::fromStdString(nome));
    if (controllo == nullptr) throw std::runtime_error("no control " + nome);
    return *controllo;
  }
  QLineEdit& Edit(const std::string& colonna) { return Controllo<QLineEdit>("ed" + colonna); }
  std::string Testo(const std::string& colonna) { return Edit(colonna).text().toStdString(); }
  void Scrivi(const std::string& colonna, const std::string& testo) {
    Edit(colonna).setText(QString::fromStdString(testo));
  }
  void Clicca(const std::string& pulsante) { Controllo<QPushButton>(pulsante).click(); }
  void Cerca(const std::string& testo) {
    Controllo<QLineEdit>("edCerca").setText(QString::fromStdString(testo));
  }
  TDBGrid& Griglia() { return Controllo<TDBGrid>("grd"); }
  bool InModifica() { return Controllo("pnlEdit").isEnabled(); }

  // Saves a new row of `tabella` with the surname `cognome` and `testi` (column, text) typed,
  // answering `risposta` to the one question expected (mrNone: none), and checks that `messaggio`
  // alone was shown ("" for nothing), a question with No its default. Answers the row's stored
  // `colonna`; none when nothing was stored, the form then still editing and cancelled.
  std::optional<std::string> SalvaNuovo(
      const std::string& tabella, const std::string& cognome,
      const std::vector<std::pair<std::string, std::string>>& testi, TModalResult risposta,
      const std::string& messaggio, const std::string& colonna) {
    TScriptedDialogs dialoghi;
    if (risposta != mrNone) dialoghi.Answer(risposta);
    Clicca("btnNuovo");
    Scrivi("COGNOME", cognome);
    for (const auto& [campo, testo] : testi) Scrivi(campo, testo);
    Clicca("btnSalva");
    EXPECT_EQ(dialoghi.Texts(), messaggio.empty() ? std::vector<std::string>{}
                                                  : std::vector<std::string>{messaggio});
    if (risposta != mrNone && !dialoghi.Records().empty()) {
      EXPECT_EQ(dialoghi.Records()[0].Default, mbNo);
    }
    const std::string dove = "COGNOME='" + cognome + "'";
    if (Programma.Count(tabella, dove) == 0) {
      EXPECT_TRUE(InModifica());
      Clicca("btnAnnulla");
      return std::nullopt;
    }
    return Programma.Value("SELECT " + colonna + " FROM " + tabella + " WHERE " + dove);
  }

  // The surnames the grid shows, in order.
  std::vector<std::string> Cognomi() {
    const QAbstractItemModel& righe = *Griglia().model();
    std::vector<std::string> cognomi;
    for (int riga = 0; riga < righe.rowCount(); ++riga)
      cognomi.push_back(righe.data(righe.index(riga, 0)).toString().toStdString());
    return cognomi;
  }
  // Draws the form under a real X server, keeps its picture as <nome>.png and checks that each
  // of the grid's `righe` rows has text drawn in its surname cell, that nothing is drawn under
  // the last, that every column is in view with no sideways scrolling, and that the current
  // row's surname is drawn in its edit.
  void FotografaRighe(const std::string& nome, int righe) {
    const QImage foto = GrabWindow(*Form, nome);
    ASSERT_FALSE(foto.isNull());
    TDBGrid& griglia = Griglia();
    ASSERT_EQ(griglia.model()->rowCount(), righe);
    auto cella = [&](int riga) {
      QRect area = griglia.visualRect(griglia.model()->index(riga, 0));
      area.moveTopLeft(griglia.viewport()->mapTo(Form.get(), area.topLeft()));
      return area.adjusted(1, 1, -2, -2);
    };
    for (int riga = 0; riga < righe; ++riga)
      EXPECT_GT(Inchiostro(foto, cella(riga)), 20) << "row " << riga;
    const QRect ultima = cella(righe - 1);
    const QRect sotto(ultima.left(), ultima.bottom() + 4, ultima.width(), ultima.height() * 3);
    EXPECT_EQ(Inchiostro(foto, sotto), 0);
    EXPECT_EQ(griglia.horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(Inchiostro(foto, RectInWindow(Edit("COGNOME")).adjusted(3, 3, -3, -3)), 20);
  }
  // The pixels of `area` that stand out from the colour of its top left corner, its background:
  // the text drawn on it, light on a highlight or dark on white.
  static int Inchiostro(const QImage& foto, const QRect& area) {
    const int fondo = qGray(foto.pixel(area.topLeft()));
    return CountPixels(foto, area,
                       [fondo](QColor c) { return std::abs(qGray(c.rgb()) - fondo) > 30; });
  }

  // The surname of the list's current row.
  std::string CognomeCorrente() {
    return Form->Logica().Sorgente().DataSet()->FieldByName("COGNOME")->AsString();
  }
};

}  // namespace orv::testing
