/*
 * Shows the archived payslip PDFs through a chain of choices: year, employer, worker, then file.
 * Each loader refills its own level, picks a default and calls the loader of the next level, so a
 * change at one level rebuilds everything below it. The widgets hold the only copy of the choice;
 * Scelta() reads it afresh for every query and every button, and FLogica does the archive work.
 */
#include "app/outputs/FrmArchivioCedolini.h"

#include <QVBoxLayout>
#include <string>
#include <vector>

#include "app/core/Controllo.h"
#include "app/core/ControlliForm.h"
#include "platform/ui/Application.h"
#include "platform/ui/Binders.h"

namespace orv {

namespace {

constexpr int kAltezzaVoce = 24;

void Riempi(QComboBox& combo, const std::vector<std::string>& nomi) {
  combo.clear();
  for (const std::string& nome : nomi) combo.addItem(QString::fromStdString(nome));
}

std::string Testo(const QComboBox& combo) {
  return combo.currentIndex() < 0 ? std::string() : combo.currentText().toStdString();
}

// Buttons stack downwards in the order of the calls. Their fixed height leaves the spare room to
// the file list, which is added with stretch 1.
QPushButton* PulsanteInBasso(QWidget* form, QVBoxLayout& colonna, const char* nome,
                             const char* testo) {
  auto* pulsante = new QPushButton(testo, form);
  pulsante->setObjectName(nome);
  pulsante->setFixedHeight(38);
  colonna.addWidget(pulsante);
  return pulsante;
}

}  // namespace

TFrmArchivioCedolini::TFrmArchivioCedolini(QWidget* owner) : TForm(owner) {
  setObjectName("FrmArchivioCedolini");
  SetCaption("Archivio cedolini PDF definitivi");
  QFont carattere = font();
  carattere.setPixelSize(13);  // 10 points on a screen of 96 dots an inch
  setFont(carattere);
  setSizeGripEnabled(true);
  SetClientSize(900, 560);
  CreaControlli();
  // Must follow CreaControlli, since the first load writes into the combos and the list.
  Guard([this] { FormCreate(); });
}

void TFrmArchivioCedolini::CreaControlli() {
  pnlFiltri = new QWidget(this);
  pnlFiltri->setObjectName("pnlFiltri");
  pnlFiltri->setFixedHeight(82);
  lblAnno = CreaControllo<QLabel>(pnlFiltri, "lblAnno", 16, 10, 100, 20);
  lblAnno->setText("Anno");
  lblDatore = CreaControllo<QLabel>(pnlFiltri, "lblDatore", 135, 10, 285, 20);
  lblDatore->setText("Datore");
  lblLav = CreaControllo<QLabel>(pnlFiltri, "lblLav", 440, 10, 285, 20);
  lblLav->setText("Lavoratore");
  cbAnno = CreaControllo<QComboBox>(pnlFiltri, "cbAnno", 16, 32, 100, 28);
  cbDatore = CreaControllo<QComboBox>(pnlFiltri, "cbDatore", 135, 32, 285, 28);
  cbLav = CreaControllo<QComboBox>(pnlFiltri, "cbLav", 440, 32, 285, 28);
  btnAggiorna = CreaPulsante(pnlFiltri, "btnAggiorna", "Aggiorna", {745, 30, 110, 32});

  lbFiles = new QListWidget(this);
  lbFiles->setObjectName("lbFiles");

  auto* colonna = new QVBoxLayout(this);
  colonna->setContentsMargins(0, 0, 0, 0);
  colonna->setSpacing(0);
  colonna->addWidget(pnlFiltri);
  colonna->addWidget(lbFiles, 1);
  btnVisualizza = PulsanteInBasso(this, *colonna, "btnVisualizza", "Visualizza PDF");
  btnRistampa = PulsanteInBasso(this, *colonna, "btnRistampa", "Ristampa PDF");
  btnCartella = PulsanteInBasso(this, *colonna, "btnCartella", "Apri cartella");
  btnChiudi = PulsanteInBasso(this, *colonna, "btnChiudi", "Chiudi");

  OnUserChange(cbAnno, [this] { CaricaDatori(); });
  OnUserChange(cbDatore, [this] { CaricaLavoratori(); });
  OnUserChange(cbLav, [this] { CaricaFile(); });
  OnClick(btnAggiorna, [this] { CaricaAnni(); });
  OnClick(btnVisualizza, [this] { btnVisualizzaClick(); });
  // Double-clicking a file does the same as "Visualizza PDF"; this direct connection needs its own
  // Guard.
  connect(lbFiles, &QListWidget::itemDoubleClicked, this,
          [this] { Guard([this] { btnVisualizzaClick(); }); });
  OnClick(btnRistampa, [this] { btnRistampaClick(); });
  OnClick(btnCartella, [this] { btnCartellaClick(); });
  OnClick(btnChiudi, [this] { close(); });
}

void TFrmArchivioCedolini::FormCreate() { CaricaAnni(); }

// Selects the last year listed: with three years the index is 2, with none it is -1, which leaves
// no selection. "Aggiorna" also comes here, so a refresh drops the user's choices and returns to
// the defaults.
void TFrmArchivioCedolini::CaricaAnni() {
  Riempi(*cbAnno, FLogica.Anni());
  cbAnno->setCurrentIndex(cbAnno->count() - 1);
  CaricaDatori();
}

// Worker and file are cleared first so that Scelta() cannot pair the new year with a worker or
// file of the old one. The argument is evaluated before Riempi empties the combo, so the previous
// employer's name is still in it.
void TFrmArchivioCedolini::CaricaDatori() {
  cbLav->clear();
  lbFiles->clear();
  Riempi(*cbDatore, FLogica.Datori(Scelta()));
  cbDatore->setCurrentIndex(cbDatore->count() > 0 ? 0 : -1);
  CaricaLavoratori();
}

void TFrmArchivioCedolini::CaricaLavoratori() {
  lbFiles->clear();
  Riempi(*cbLav, FLogica.Lavoratori(Scelta()));
  cbLav->setCurrentIndex(cbLav->count() > 0 ? 0 : -1);
  CaricaFile();
}

// Leaves no file selected. Each item is added to the list by its constructor, and the list then
// owns it.
void TFrmArchivioCedolini::CaricaFile() {
  lbFiles->clear();
  for (const std::string& nome : FLogica.File(Scelta())) {
    auto* voce = new QListWidgetItem(QString::fromStdString(nome), lbFiles);
    voce->setSizeHint(QSize(0, kAltezzaVoce));
  }
}

// An item can be current without being selected, for instance after Ctrl+click deselects it, so
// both are checked; otherwise the file name is empty.
TSceltaArchivio TFrmArchivioCedolini::Scelta() const {
  const QListWidgetItem* file = lbFiles->currentItem();
  return {Testo(*cbAnno), Testo(*cbDatore), Testo(*cbLav),
          file && file->isSelected() ? file->text().toStdString() : std::string()};
}

void TFrmArchivioCedolini::btnVisualizzaClick() { FLogica.Visualizza(Scelta()); }

void TFrmArchivioCedolini::btnRistampaClick() { FLogica.Ristampa(Scelta()); }

void TFrmArchivioCedolini::btnCartellaClick() { FLogica.ApriCartella(Scelta()); }

// The owner becomes the Qt parent while the caller holds the pointer, so the form must be
// destroyed before its owner, or it would be deleted twice.
std::unique_ptr<TForm> CreaFrmArchivioCedolini(QWidget* owner) {
  return std::make_unique<TFrmArchivioCedolini>(owner);
}

}  // namespace orv
