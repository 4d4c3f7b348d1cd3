/*
 * Shows one registry as a search box, a read-only grid and a column of edits, and leaves loading,
 * searching and saving to the TAnagraficaLogica it owns. The constructor builds the controls
 * first, then FormCreate loads and shows the list. FEdit follows the order of FLogica->Campi(),
 * and reading, filling and looking up the edits all rest on that pairing. Handlers that start or
 * end editing go to the logic first, then call ImpostaModifica, which switches the controls and
 * retakes the snapshot of the edits.
 */
#include "app/core/FrmAnagrafica.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/core/LetturaNumeriVista.h"
#include "platform/ui/Application.h"
#include "platform/ui/Binders.h"
#include "platform/ui/DBGrid.h"

namespace orv {
namespace {

constexpr int kAltezzaCerca = 50;
// The declared columns (510) and the vertical scroll bar, with no sideways scrolling.
constexpr int kLarghezzaGriglia = 540;
constexpr int kAltezzaPulsanti = 55;
// One labelled edit per row of the edit panel: the label, and the edit under it.
constexpr int kPassoEdit = 44;
constexpr int kLarghezzaEdit = 320;

QFrame* Pannello(QWidget* parent, const char* nome, const QRect& area) {
  auto* pannello = new QFrame(parent);
  pannello->setObjectName(nome);
  pannello->setGeometry(area);
  return pannello;
}

QLabel* Etichetta(QWidget* parent, const std::string& nome, const std::string& testo, int x,
                  int y) {
  auto* etichetta = new QLabel(QString::fromStdString(testo), parent);
  etichetta->setObjectName(QString::fromStdString(nome));
  etichetta->move(x, y);
  etichetta->adjustSize();
  return etichetta;
}

}  // namespace

TFrmAnagrafica::TFrmAnagrafica(QWidget* owner, std::unique_ptr<TAnagraficaLogica> logica,
                               const char* nome, const char* caption, int larghezza, int altezza)
    : TForm(owner), FLogica(std::move(logica)) {
  setObjectName(nome);
  SetCaption(caption);
  // Set before the controls exist: Etichetta sizes each label to its text in the font inherited
  // from the form, so a later change would leave the labels wrongly sized.
  QFont carattere = font();
  carattere.setPixelSize(12);
  setFont(carattere);
  SetClientSize(larghezza, altezza);
  CreaControlli(larghezza, altezza);
  Guard([this] { FormCreate(); });
}

TFrmAnagrafica::~TFrmAnagrafica() = default;

void TFrmAnagrafica::CreaControlli(int larghezza, int altezza) {
  QFrame* pnlTop = Pannello(this, "pnlTop", {0, 0, larghezza, kAltezzaCerca});
  Etichetta(pnlTop, "lblCerca", "Cerca cognome/nome:", 12, 17);
  FCerca = new QLineEdit(pnlTop);
  FCerca->setObjectName("edCerca");
  FCerca->setGeometry(150, 13, 300, 24);
  QObject::connect(FCerca, &QLineEdit::textChanged, this, [this] { Guard([this] { Cerca(); }); });

  // What the top and bottom panels leave: a form 600 high gives 600 - 50 - 55 = 495.
  const int altezzaCentro = altezza - kAltezzaCerca - kAltezzaPulsanti;
  FGriglia = new TDBGrid(this);
  FGriglia->setObjectName("grd");
  FGriglia->setGeometry(0, kAltezzaCerca, kLarghezzaGriglia, altezzaCentro);
  FGriglia->SetReadOnly(true);
  FGriglia->SetColumns({{"COGNOME", "Cognome", 140},
                        {"NOME", "Nome", 120},
                        {"CODICEFISCALE", "Codice fiscale", 130},
                        {"COMUNE", "Comune", 120}});
  FGriglia->SetDataSource(&FLogica->Sorgente());
  FGriglia->SetOnCellClick([this](const TColumn&) { Seleziona(); });

  QFrame* pnlEdit = Pannello(this, "pnlEdit",
                             {kLarghezzaGriglia, kAltezzaCerca, larghezza - kLarghezzaGriglia,
                              altezzaCentro});
  // The panel does not scroll, so n fields need 44n + 5 pixels: eleven end at 489. An edit is
  // shown whole only if the form is at least 540 + 16 + 320 = 876 wide.
  int y = 8;
  for (const TCampoAnagrafica& campo : FLogica->Campi()) {
    Etichetta(pnlEdit, "lbl" + campo.Colonna, campo.Etichetta, 16, y);
    auto* edit = new QLineEdit(pnlEdit);
    edit->setObjectName(QString::fromStdString("ed" + campo.Colonna));
    edit->setGeometry(16, y + 17, kLarghezzaEdit, 24);
    // A length of 0 sets no limit of its own and leaves QLineEdit's default.
    if (campo.LunghezzaMassima > 0) edit->setMaxLength(campo.LunghezzaMassima);
    FEdit.push_back(edit);
    y += kPassoEdit;
  }

  QFrame* pnlBottom =
      Pannello(this, "pnlBottom", {0, altezza - kAltezzaPulsanti, larghezza, kAltezzaPulsanti});
  // Posto is the member of FControlli that receives the button. "Chiudi" has none, so it stays out
  // of the set that orv::ImpostaModifica is given.
  const struct {
    const char* Nome;
    const char* Testo;
    void (TFrmAnagrafica::*Gestore)();
    QWidget* TControlliModifica::*Posto;
  } pulsanti[] = {
      {"btnNuovo", "Nuovo", &TFrmAnagrafica::Nuovo, &TControlliModifica::Nuovo},
      {"btnModifica", "Modifica", &TFrmAnagrafica::Modifica, &TControlliModifica::Modifica},
      {"btnSalva", "Salva", &TFrmAnagrafica::Salva, &TControlliModifica::Salva},
      {"btnAnnulla", "Annulla", &TFrmAnagrafica::Annulla, &TControlliModifica::Annulla},
      {"btnElimina", "Elimina", &TFrmAnagrafica::Elimina, &TControlliModifica::Elimina},
      {"btnChiudi", "Chiudi", &TFrmAnagrafica::Chiudi, nullptr},
  };
  int x = 12;
  for (const auto& pulsante : pulsanti) {
    auto* bottone = new QPushButton(pulsante.Testo, pnlBottom);
    bottone->setObjectName(pulsante.Nome);
    bottone->setGeometry(x, 12, 95, 31);
    // The handler is captured by value because the table is gone when this function returns.
    OnClick(bottone, [this, gestore = pulsante.Gestore] { (this->*gestore)(); });
    if (pulsante.Posto != nullptr) FControlli.*pulsante.Posto = bottone;
    x += 105;
  }
  FControlli.PannelloEdit = pnlEdit;
  FControlli.Griglia = FGriglia;
  FControlli.Cerca = FCerca;
  // Connected last, since Seleziona needs an edit in FEdit for every field.
  FLogica->Stato().SetOnRigaCorrente([this] { Seleziona(); });
}

QLineEdit* TFrmAnagrafica::Edit(const std::string& colonna) const {
  const auto& campi = FLogica->Campi();
  for (size_t i = 0; i < campi.size(); ++i)
    if (campi[i].Colonna == colonna) return FEdit[i];
  return nullptr;
}

void TFrmAnagrafica::FormCreate() {
  FLogica->Aggiorna();
  ImpostaModifica(false);
  Seleziona();
}

// The snapshot is taken here, so callers must put the starting texts in the edits before editing
// begins. The orv:: is needed because this method hides the free function.
void TFrmAnagrafica::ImpostaModifica(bool modifica) {
  orv::ImpostaModifica(FControlli, modifica);
  FDatiIniziali = LeggiDati();
}

TAnagraficaLogica::TDati TFrmAnagrafica::LeggiDati() const {
  TAnagraficaLogica::TDati dati;
  const auto& campi = FLogica->Campi();
  for (size_t i = 0; i < campi.size(); ++i) dati[campi[i].Colonna] = FEdit[i]->text().toStdString();
  return dati;
}

// Compares texts, not keystrokes: a surname changed and then typed back as it was is no change.
// While viewing, the snapshot may be older than the row shown, so the mode is tested first.
bool TFrmAnagrafica::HasUnsavedChanges() const {
  return FLogica->Stato().InModifica() && LeggiDati() != FDatiIniziali;
}

// Salva returns nothing, so the outcome is read from the logic: still editing means not saved.
bool TFrmAnagrafica::SaveChanges() {
  Salva();
  return !FLogica->Stato().InModifica();
}

void TFrmAnagrafica::Cerca() {
  FLogica->Cerca(FCerca->text().toStdString());
  Seleziona();
}

// An empty row leaves the edits as they are; without the early return, at() would throw for its
// missing columns.
void TFrmAnagrafica::Seleziona() {
  const TAnagraficaLogica::TDati riga = FLogica->RigaCorrente();
  if (riga.empty()) return;
  const auto& campi = FLogica->Campi();
  for (size_t i = 0; i < campi.size(); ++i)
    FEdit[i]->setText(QString::fromStdString(riga.at(campi[i].Colonna)));
}

// The edits are cleared before ImpostaModifica, so a new record left blank has no unsaved changes.
void TFrmAnagrafica::Nuovo() {
  FLogica->Nuovo();
  for (QLineEdit* edit : FEdit) edit->clear();
  ImpostaModifica(true);
}

void TFrmAnagrafica::Modifica() {
  if (FLogica->Modifica()) ImpostaModifica(true);
}

// If the logic answers false, the form stays in editing with the typed texts. After a save the
// edits are filled again from the logic's current row.
void TFrmAnagrafica::Salva() {
  const auto dati = LeggiDati();
  LeggendoNumeri(*this, [&] {
    if (!FLogica->Salva(dati)) return;
    ImpostaModifica(false);
    Seleziona();
  });
}

// Also runs as DiscardChanges. Seleziona comes last, to write the current row over the abandoned
// texts.
void TFrmAnagrafica::Annulla() {
  FLogica->Annulla();
  ImpostaModifica(false);
  Seleziona();
}

void TFrmAnagrafica::Elimina() {
  if (FLogica->Elimina()) Seleziona();
}

void TFrmAnagrafica::Chiudi() { close(); }

}  // namespace orv
