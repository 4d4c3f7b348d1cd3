// The tests' vocabulary for a registry form (TFrmAnagrafica): the scratch program at 15/03/2026
// 10:15 with the dialogs scripted, the form shown offscreen, its controls by object name, and
// the list's rows as the grid's dataset holds them.
#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/core/FrmAnagrafica.h"
#include "platform/data/DataSource.h"
#include "platform/os/DateTime.h"
#include "platform/ui/DBGrid.h"
#include "testing/ui/ProgramFixture.h"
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

  // The surnames the grid shows, in order.
  std::vector<std::string> Cognomi() {
    const QAbstractItemModel& righe = *Griglia().model();
    std::vector<std::string> cognomi;
    for (int riga = 0; riga < righe.rowCount(); ++riga)
      cognomi.push_back(righe.data(righe.index(riga, 0)).toString().toStdString());
    return cognomi;
  }
  // The surname of the list's current row.
  std::string CognomeCorrente() {
    return Form->Logica().Sorgente().DataSet()->FieldByName("COGNOME")->AsString();
  }
};

}  // namespace orv::testing
