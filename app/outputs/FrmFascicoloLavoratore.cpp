/*
 * Shows the record of one work relationship for a chosen year: a summary, the history, two yearly
 * grids with their totals and the list of documents. The form keeps no data of its own: handlers
 * pass the combo's position and the typed year to FLogica, and Mostra redraws everything from what
 * FLogica then holds. Steps that may change this state go through Esegui, which redraws even when
 * the step fails. Opening a document or folder and previewing the annual sheet call FLogica
 * directly and leave the screen as it is.
 */
#include "app/outputs/FrmFascicoloLavoratore.h"

#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "app/core/Controllo.h"
#include "app/core/ControlliForm.h"
#include "app/core/GrigliaTabella.h"
#include "app/core/SelettoreRapporto.h"
#include "platform/os/DateTime.h"
#include "platform/ui/Application.h"
#include "platform/ui/Binders.h"
#include "platform/ui/StringGrid.h"

namespace orv {
namespace {

QLabel* Titolo(QWidget* owner, const char* testo, QRect posto) {
  QLabel* etichetta = CreaEtichetta(owner, testo, posto);
  QFont carattere = etichetta->font();
  carattere.setBold(true);
  etichetta->setFont(carattere);
  return etichetta;
}

QLabel* Valore(QWidget* owner, const char* nome, QRect posto) {
  auto* etichetta = CreaControllo<QLabel>(owner, nome, posto);
  // Stands in for the value until Mostra first writes to the label.
  etichetta->setText("-");
  return etichetta;
}

// The number of columns comes from the list of widths, so {130, 190, 820, 110} makes four columns.
// The cells cannot be edited, and the one fixed row is kept for the headings.
TStringGrid* Griglia(QWidget* owner, const char* nome, QRect posto,
                     std::initializer_list<int> larghezze) {
  auto* griglia = CreaControllo<TStringGrid>(owner, nome, posto);
  griglia->SetFixedCols(0);
  griglia->SetFixedRows(1);
  griglia->SetDefaultRowHeight(22);
  griglia->SetEditing(false);
  griglia->SetColCount(static_cast<int>(larghezze.size()));
  int col = 0;
  for (const int larghezza : larghezze) griglia->SetColWidths(col++, larghezza);
  return griglia;
}

void MostraTesto(QLabel& etichetta, const std::string& testo) {
  etichetta.setText(QString::fromStdString(testo));
}

// A value of the summary: a text longer than its label is cut at the end with an ellipsis, and
// the whole text is then the label's tooltip.
void MostraValore(QLabel& etichetta, const std::string& testo) {
  const QString intero = QString::fromStdString(testo);
  const QFontMetrics metrica(etichetta.font());
  const QRect posto = etichetta.contentsRect();
  const int modo = etichetta.wordWrap() ? int(Qt::TextWordWrap) : 0;
  // With word wrap the text is broken at the label's width, so the height usually decides; without
  // it the text stays on one line and the width does.
  const auto entra = [&](const QString& t) {
    const QRect occupato = metrica.boundingRect(posto, modo, t);
    return occupato.height() <= posto.height() && occupato.width() <= posto.width();
  };
  QString mostrato = intero;
  // Drops one more character on each pass until the text fits: "Colf convivente" becomes "Colf
  // convivent…", and further on "Colf…", where trimming removes the space before the ellipsis. At
  // worst the ellipsis alone is left, and the loop ends even if that does not fit.
  for (qsizetype lunghezza = intero.size(); !entra(mostrato) && lunghezza > 0; --lunghezza)
    mostrato = intero.left(lunghezza - 1).trimmed() + QChar(0x2026);
  etichetta.setText(mostrato);
  // Cleared when the whole text is shown, or the tooltip of the previously shown relationship
  // would remain.
  etichetta.setToolTip(mostrato == intero ? QString() : intero);
}

}  // namespace

TFrmFascicoloLavoratore::TFrmFascicoloLavoratore(QWidget* owner) : TForm(owner) {
  setObjectName("FrmFascicoloLavoratore");
  SetCaption("Fascicolo del lavoratore");
  SetClientSize(1300, 672);
  QFont carattere = font();
  carattere.setPixelSize(13);
  setFont(carattere);
  CreaControlli();
  Guard([this] { FormCreate(); });
}

void TFrmFascicoloLavoratore::CreaControlli() {
  CreaEtichetta(this, "Rapporto di lavoro", {12, 8, 300, 18});
  cbRapporto = CreaControllo<QComboBox>(this, "cbRapporto", {12, 28, 640, 26});
  btnAggiorna = CreaPulsante(this, "btnAggiorna", "Aggiorna fascicolo", {664, 27, 170, 28});
  lblInfo = CreaControllo<QLabel>(this, "lblInfo", {12, 60, 1276, 18});

  const char* const didascalie[] = {"Stato:", "Assunzione:", "Cessazione:", "Ultimo cedolino:",
                                    "TFR liquidato:", "Livello:", "Mansione:"};
  QLabel** valori[] = {&lblStato, &lblAssunzione, &lblCessazione, &lblUltimoCedolino,
                       &lblTFR,   &lblLivello,    &lblMansione};
  const char* const nomi[] = {"lblStato", "lblAssunzione", "lblCessazione", "lblUltimoCedolino",
                              "lblTFR",   "lblLivello",    "lblMansione"};
  // The three arrays are matched by position, so a new value needs an entry in each, in the same
  // place, and a higher bound here. The rows run from y = 92 to 92 + 6 * 24 = 236.
  for (int i = 0; i < 7; ++i) {
    const int y = 92 + i * 24;
    Titolo(this, didascalie[i], {12, y, 120, 20});
    *valori[i] = Valore(this, nomi[i], {136, y, 236, 20});
  }
  // The job title, the one free text of the summary, has two lines.
  lblMansione->resize(236, 36);
  // MostraValore reads this setting to measure the text over two lines. The label ends at 236 + 36
  // = 272, just above the history's title at 274.
  lblMansione->setWordWrap(true);
  lblMansione->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Titolo(this, "Storico del rapporto", {12, 274, 300, 20});
  // A long change line wraps in the list's width rather than scrolling it sideways.
  lbStorico = CreaControllo<QListWidget>(this, "lbStorico", {12, 296, 360, 170});
  lbStorico->setWordWrap(true);
  lbStorico->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  lbStorico->setResizeMode(QListView::Adjust);

  Titolo(this, "Progressivi annuali", {384, 92, 200, 20});
  CreaEtichetta(this, "Anno:", {600, 92, 40, 20});
  edAnno = CreaControllo<QLineEdit>(this, "edAnno", {644, 89, 70, 26});
  btnProgressivi = CreaPulsante(this, "btnProgressivi", "Carica progressivi", {726, 88, 160, 28});
  GridProgressivi = Griglia(this, "GridProgressivi", {384, 122, 904, 138},
                            {60, 84, 84, 84, 84, 84, 84, 84, 84, 84, 84});
  lblTotaliProgressivi = CreaControllo<QLabel>(this, "lblTotaliProgressivi", {384, 262, 904, 36});
  lblTotaliProgressivi->setWordWrap(true);
  Titolo(this, "Riepilogo annuale contributi INPS", {384, 302, 400, 20});
  GridContributi = Griglia(this, "GridContributi", {384, 324, 904, 118},
                           {130, 120, 120, 160, 156, 106, 106});
  lblTotaliContributi = CreaControllo<QLabel>(this, "lblTotaliContributi", {384, 446, 904, 20});

  GridDocumenti = Griglia(this, "GridDocumenti", {12, 476, 1276, 150}, {130, 190, 820, 110});
  // Documents are opened by row number, so the selection covers the whole row whichever cell is
  // clicked.
  GridDocumenti->setSelectionBehavior(QAbstractItemView::SelectRows);

  btnApri = CreaPulsante(this, "btnApri", "Apri documento", {12, 634, 130, 30});
  btnCartella = CreaPulsante(this, "btnCartella", "Apri cartella", {150, 634, 120, 30});
  btnSchedaAnnuale = CreaPulsante(this, "btnSchedaAnnuale", "Scheda annuale", {278, 634, 130, 30});
  btnSchedaPDF = CreaPulsante(this, "btnSchedaPDF", "Archivia scheda PDF", {416, 634, 160, 30});
  btnINPSAnteprima = CreaPulsante(this, "btnINPSAnteprima", "Anteprima INPS", {584, 634, 130, 30});
  btnINPSPDF = CreaPulsante(this, "btnINPSPDF", "PDF INPS", {722, 634, 110, 30});
  btnChiudi = CreaPulsante(this, "btnChiudi", "Chiudi", {1178, 634, 110, 30});
}

void TFrmFascicoloLavoratore::FormCreate() {
  OnUserChange(cbRapporto, [this] { cbRapportoChange(); });
  OnClick(btnAggiorna, [this] { btnAggiornaClick(); });
  OnClick(btnProgressivi, [this] { btnProgressiviClick(); });
  OnClick(btnApri, [this] { btnApriClick(); });
  // This signal is connected directly, so the handler is wrapped in Guard here. The signal's row
  // and column are not used: the handler reads the grid's current row.
  connect(GridDocumenti, &QTableWidget::cellDoubleClicked, this,
          [this] { Guard([this] { GridDocumentiDblClick(); }); });
  OnClick(btnCartella, [this] { btnCartellaClick(); });
  OnClick(btnSchedaAnnuale, [this] { btnSchedaAnnualeClick(); });
  OnClick(btnSchedaPDF, [this] { btnSchedaPDFClick(); });
  OnClick(btnINPSAnteprima, [this] { btnINPSAnteprimaClick(); });
  OnClick(btnINPSPDF, [this] { btnINPSPDFClick(); });
  OnClick(btnChiudi, [this] { btnChiudiClick(); });

  int anno = 0, mese = 0, giorno = 0;
  DecodeDate(Now(), anno, mese, giorno);
  // Must come before the first loading below, which reads the year back from this field.
  edAnno->setText(QString::number(anno));
  Esegui([this] {
    FLogica.CaricaRapporti();
    MostraElenco(*cbRapporto, FLogica.Rapporti());
    // With no relationships the combo has no current entry and Indice() would be -1, so nothing is
    // loaded and Mostra draws the state as it is.
    if (!FLogica.Rapporti().Vuoto()) FLogica.Aggiorna(Indice(), Anno());
  });
}

// This is a position in the list and not a database ID. It is valid for FLogica only while the
// combo has the same order as Rapporti().
int TFrmFascicoloLavoratore::Indice() const { return cbRapporto->currentIndex(); }

// The year is handed over exactly as typed, without any check here.
std::string TFrmFascicoloLavoratore::Anno() const { return edAnno->text().toStdString(); }

template <class Passo>
void TFrmFascicoloLavoratore::Esegui(Passo passo) {
  try {
    passo();
  } catch (...) {
    // A step may fail after changing part of the state, so the screen is brought into line with
    // FLogica first. The exception is then thrown again for the caller to deal with.
    Mostra();
    throw;
  }
  Mostra();
}

void TFrmFascicoloLavoratore::Mostra() {
  MostraTesto(*lblInfo, FLogica.Info());
  const TRiepilogoFascicolo& riepilogo = FLogica.Riepilogo();
  MostraValore(*lblStato, riepilogo.Stato);
  MostraValore(*lblAssunzione, riepilogo.Assunzione);
  MostraValore(*lblCessazione, riepilogo.Cessazione);
  MostraValore(*lblUltimoCedolino, riepilogo.UltimoCedolino);
  MostraValore(*lblTFR, riepilogo.TFR);
  MostraValore(*lblLivello, riepilogo.Livello);
  MostraValore(*lblMansione, riepilogo.Mansione);
  // Emptied first because addItem appends, and each redraw would otherwise repeat the history.
  lbStorico->clear();
  for (const std::string& riga : FLogica.Storico()) lbStorico->addItem(QString::fromStdString(riga));
  MostraTabella(*GridProgressivi, FLogica.Progressivi());
  MostraTesto(*lblTotaliProgressivi, FLogica.TotaliProgressivi());
  MostraTabella(*GridContributi, FLogica.Contributi());
  MostraTesto(*lblTotaliContributi, FLogica.TotaliContributi());
  MostraTabella(*GridDocumenti, FLogica.Documenti());
}

void TFrmFascicoloLavoratore::cbRapportoChange() {
  Esegui([this] { FLogica.Aggiorna(Indice(), Anno()); });
}

void TFrmFascicoloLavoratore::btnAggiornaClick() { cbRapportoChange(); }

void TFrmFascicoloLavoratore::btnProgressiviClick() {
  // Asks only for the yearly progressive figures, whereas btnAggiornaClick runs the same full
  // update as a change of relationship.
  Esegui([this] { FLogica.CaricaProgressivi(Indice(), Anno()); });
}

void TFrmFascicoloLavoratore::btnApriClick() { FLogica.ApriDocumento(GridDocumenti->Row()); }

void TFrmFascicoloLavoratore::GridDocumentiDblClick() { btnApriClick(); }

void TFrmFascicoloLavoratore::btnCartellaClick() { FLogica.ApriCartella(GridDocumenti->Row()); }

void TFrmFascicoloLavoratore::btnSchedaAnnualeClick() { FLogica.AnteprimaScheda(Indice(), Anno()); }

void TFrmFascicoloLavoratore::btnSchedaPDFClick() {
  // The redraw afterwards shows whatever FLogica has changed in its message and its list of
  // documents.
  Esegui([this] { FLogica.ArchiviaScheda(Indice(), Anno()); });
}

void TFrmFascicoloLavoratore::btnINPSAnteprimaClick() {
  Esegui([this] { FLogica.AnteprimaINPS(Indice(), Anno()); });
}

void TFrmFascicoloLavoratore::btnINPSPDFClick() {
  Esegui([this] { FLogica.ArchiviaINPS(Indice(), Anno()); });
}

void TFrmFascicoloLavoratore::btnChiudiClick() { close(); }

std::unique_ptr<TForm> CreaFrmFascicoloLavoratore(QWidget* owner) {
  return std::make_unique<TFrmFascicoloLavoratore>(owner);
}

}  // namespace orv
