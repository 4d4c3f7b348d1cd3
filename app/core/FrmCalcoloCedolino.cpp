/*
 * Lets the user pick a relationship, month and year, has FLogica calculate the payslip and shows
 * the result. The form keeps no figures of its own: MostraCedolino redraws the grid, totals and
 * info text from the logic after a calculation, finished or failed, and after a save. A change of
 * the picker makes the logic forget the calculation, which turns saving off until the next
 * Calcola. Closing the manual items form runs Calcola again by itself.
 */
#include "app/core/FrmCalcoloCedolino.h"

#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

#include "app/core/FrmVociCedolino.h"
#include "app/core/LetturaNumeriVista.h"
#include "app/core/SelettoreRapporto.h"
#include "app/core/VoceCedolino.h"
#include "platform/ui/Application.h"
#include "platform/ui/Binders.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/StringGrid.h"

namespace orv {

namespace {

constexpr int kColonne = 7;
constexpr const char* kTitoli[kColonne] = {"Codice", "Descrizione", "Quantita", "Base",
                                           "Aliquota", "Importo",     "Tipo"};
// They add up to 940 of the grid's 1000 pixels, which leaves room for a vertical scroll bar.
constexpr int kLarghezze[kColonne] = {85, 350, 95, 105, 85, 115, 105};

// Quantity, base, rate and amount read right-aligned in the data rows.
bool ColonnaNumerica(int col) { return col >= 2 && col <= 5; }

// The grid's cell drawing: the cell's background as usual, then its text on one line, vertically
// centred, 5 pixels in from either side, aligned as its cell says.
class TGridDrawCell : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The text is taken out of the options before the style draws, so the style paints only
  // background and selection; otherwise the text would appear twice, once at the style's own
  // margins.
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem opzioni = option;
    initStyleOption(&opzioni, index);
    const QString testo = opzioni.text;
    opzioni.text.clear();
    const QWidget* widget = opzioni.widget;
    QStyle* stile = widget ? widget->style() : QApplication::style();
    stile->drawControl(QStyle::CE_ItemViewItem, &opzioni, painter, widget);

    // Drawing by hand loses the style's choice of text colour, so a selected cell has to ask for
    // the highlighted one.
    const bool selezionata = opzioni.state & QStyle::State_Selected;
    painter->save();
    painter->setFont(opzioni.font);
    painter->setPen(opzioni.palette.color(selezionata ? QPalette::HighlightedText
                                                      : QPalette::Text));
    // Only the horizontal part of the cell's alignment is kept; the vertical one is always
    // centred.
    const Qt::Alignment orizzontale = opzioni.displayAlignment & Qt::AlignHorizontal_Mask;
    painter->drawText(opzioni.rect.adjusted(5, 0, -5, 0),
                      static_cast<int>(orizzontale | Qt::AlignVCenter | Qt::TextSingleLine), testo);
    painter->restore();
  }
};

QLabel* Etichetta(QWidget* owner, const char* nome, const QString& testo, const QRect& posto) {
  auto* label = new QLabel(testo, owner);
  label->setObjectName(nome);
  label->setGeometry(posto);
  return label;
}

QPushButton* Pulsante(QWidget* owner, const char* nome, const QString& testo, const QRect& posto) {
  auto* button = new QPushButton(testo, owner);
  button->setObjectName(nome);
  button->setGeometry(posto);
  return button;
}

QLabel* Totale(QWidget* owner, const char* nome, const QRect& posto) {
  QLabel* label = Etichetta(owner, nome, QString(), posto);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

}  // namespace

TFrmCalcoloCedolino::TFrmCalcoloCedolino(QWidget* owner) : TForm(owner) {
  setObjectName("FrmCalcoloCedolino");
  SetCaption("Calcolo cedolino domestico");
  SetClientSize(1024, 611);

  lblRapporto = Etichetta(this, "lblRapporto", "Rapporto", {12, 12, 300, 16});
  lblMese = Etichetta(this, "lblMese", "Mese", {492, 12, 120, 16});
  lblAnno = Etichetta(this, "lblAnno", "Anno", {624, 12, 70, 16});
  cbRapporto = new QComboBox(this);
  cbRapporto->setObjectName("cbRapporto");
  cbRapporto->setGeometry(12, 30, 468, 26);
  cbMese = new QComboBox(this);
  cbMese->setObjectName("cbMese");
  cbMese->setGeometry(492, 30, 120, 26);
  edAnno = new QLineEdit(this);
  edAnno->setObjectName("edAnno");
  edAnno->setGeometry(624, 30, 70, 26);
  btnCalcola = Pulsante(this, "btnCalcola", "Calcola", {708, 29, 140, 28});
  btnVoci = Pulsante(this, "btnVoci", "Voci manuali", {860, 29, 152, 28});
  lblInfo = Etichetta(this, "lblInfo", QString::fromStdString(FLogica.Info()), {12, 66, 1000, 18});

  Grid = new TStringGrid(this);
  Grid->setObjectName("Grid");
  Grid->setGeometry(12, 90, 1000, 420);
  lblLordo = Totale(this, "lblLordo", {12, 520, 300, 18});
  lblContributi = Totale(this, "lblContributi", {324, 520, 420, 18});
  lblNetto = Totale(this, "lblNetto", {12, 544, 400, 18});
  btnSalva = Pulsante(this, "btnSalva", "Salva bozza", {744, 571, 130, 30});
  btnChiudi = Pulsante(this, "btnChiudi", "Chiudi", {882, 571, 130, 30});

  // Done before the change signals are connected below, so setting the starting month and year
  // does not run PickerChange.
  PreparaMeseAnno(*cbMese, *edAnno);
  CostruisciGriglia();
  btnSalva->setEnabled(false);

  OnClick(btnCalcola, [this] { Calcola(); });
  OnClick(btnVoci, [this] { ApriVociManuali(); });
  OnClick(btnSalva, [this] { SalvaBozza(); });
  OnClick(btnChiudi, [this] { close(); });
  // Any change of the picker, by the user, leaves the kept calculation unsaveable; filling the
  // controls in code signals nothing.
  connect(cbRapporto, &QComboBox::currentIndexChanged, this, [this] { Guard([this] { PickerChange(); }); });
  connect(cbMese, &QComboBox::currentIndexChanged, this, [this] { Guard([this] { PickerChange(); }); });
  connect(edAnno, &QLineEdit::textChanged, this, [this] { Guard([this] { PickerChange(); }); });

  Guard([this] { CaricaRapporti(); });
}

// The picker is filled from the logic's list even when loading fails, because the selected ID is
// later found by matching the picker against that same list. The error then goes on to the caller.
void TFrmCalcoloCedolino::CaricaRapporti() {
  try {
    FLogica.CaricaRapporti();
  } catch (...) {
    MostraElenco(*cbRapporto, FLogica.Rapporti());
    throw;
  }
  MostraElenco(*cbRapporto, FLogica.Rapporti());
}

void TFrmCalcoloCedolino::CostruisciGriglia() {
  // A Qt view does not own its delegate; making the grid its parent gets it deleted with the grid.
  Grid->setItemDelegate(new TGridDrawCell(Grid));
  Grid->SetColCount(kColonne);
  Grid->SetFixedCols(0);
  Grid->SetFixedRows(1);
  // The titles and one blank row, the same shape MostraCedolino gives a grid without a payslip.
  Grid->SetRowCount(2);
  Grid->SetDefaultRowHeight(24);
  Grid->SetEditing(false);
  for (int col = 0; col < kColonne; ++col) {
    Grid->SetColWidths(col, kLarghezze[col]);
    Grid->SetCells(col, 0, kTitoli[col]);
    Grid->SetCellAlignment(col, 0, Qt::AlignLeft | Qt::AlignVCenter);
  }
}

// Works with or without a payslip: without one the grid has a single blank row, the totals are
// empty and the info text is whatever the logic then answers.
void TFrmCalcoloCedolino::MostraCedolino() {
  const auto& cedolino = FLogica.Cedolino();
  // At least one row under the titles: 8 lines make 9 grid rows, no lines make 2.
  const size_t righe = cedolino && !cedolino->Voci.empty() ? cedolino->Voci.size() : 1;
  Grid->SetRowCount(1);  // drops every data cell
  Grid->SetRowCount(static_cast<int>(righe) + 1);
  for (size_t i = 0; i < righe; ++i) {
    const int row = static_cast<int>(i) + 1;
    // Stays blank for the placeholder row, where there is no line to read. Its seven texts match
    // kColonne.
    std::array<std::string, 7> testi{};
    if (cedolino && i < cedolino->Voci.size()) testi = TestiVoce(cedolino->Voci[i]);
    for (int col = 0; col < kColonne; ++col) {
      Grid->SetCells(col, row, testi[static_cast<size_t>(col)]);
      Grid->SetCellAlignment(col, row,
                             (ColonnaNumerica(col) ? Qt::AlignRight : Qt::AlignLeft) |
                                 Qt::AlignVCenter);
    }
  }
  lblInfo->setText(QString::fromStdString(FLogica.Info()));
  lblLordo->setText(cedolino ? QString::fromStdString(cedolino->TestoLordo) : QString());
  lblContributi->setText(cedolino ? QString::fromStdString(cedolino->TestoContributi) : QString());
  lblNetto->setText(cedolino ? QString::fromStdString(cedolino->TestoNetto) : QString());
  btnSalva->setEnabled(FLogica.PuoSalvare());
}

// The figures stay on screen but can no longer be saved. Going from June to May and back to June
// does not bring the calculation back; only Calcola does.
void TFrmCalcoloCedolino::PickerChange() {
  FLogica.Dimentica();
  btnSalva->setEnabled(FLogica.PuoSalvare());
}

void TFrmCalcoloCedolino::Calcola() {
  const int id = IDRapportoSelezionato(*cbRapporto, FLogica.Rapporti());
  // Saving stays off until MostraCedolino sets the button again from PuoSalvare, so figures from
  // before cannot be saved while the calculation runs.
  btnSalva->setEnabled(false);
  try {
    // The year is read inside LeggendoNumeri because its text may not be a number; the logic is
    // then not called.
    LeggendoNumeri(*this, [&] { FLogica.Calcola(id, AnnoSelezionato(*edAnno), MeseSelezionato(*cbMese)); });
  } catch (...) {
    // A failed calculation is redrawn too, so the grid and totals show what the logic now holds
    // and not the earlier month. The error is then passed on.
    MostraCedolino();
    throw;
  }
  MostraCedolino();
}

// The month's manual items are edited in their own form; the payslip is calculated again when it
// closes, so the grid shows them.
void TFrmCalcoloCedolino::ApriVociManuali() {
  const int id = IDRapportoSelezionato(*cbRapporto, FLogica.Rapporti());
  if (id == 0) {
    DialogService().ShowMessage(kSelezionareRapporto);
    return;
  }
  // Becomes true only once the items form has been created. If the year cannot be read the form
  // never opens, and there is nothing to calculate again.
  bool aperte = false;
  LeggendoNumeri(*this, [&] {
    const std::unique_ptr<TFrmVociCedolino> voci = TFrmVociCedolino::CreatePeriodo(
        this, MeseSelezionato(*cbMese), AnnoSelezionato(*edAnno), id);
    aperte = true;
    RunModal(*voci);
  });
  // Runs however the items form was closed, since its result is not looked at, and after that form
  // has been destroyed at the end of the lambda.
  if (aperte) Calcola();
}

// A save may bring the payslip shown in step with the settlement: it shows what was saved.
void TFrmCalcoloCedolino::SalvaBozza() {
  // If this throws, the redraw is skipped and the screen stays as it was. After a save the button
  // follows PuoSalvare again, so the same calculation can be saved twice.
  FLogica.SalvaBozza();
  MostraCedolino();
}

std::unique_ptr<TForm> CreaFrmCalcoloCedolino(QWidget* owner) {
  return std::make_unique<TFrmCalcoloCedolino>(owner);
}

}  // namespace orv
