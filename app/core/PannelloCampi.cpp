#include "app/core/PannelloCampi.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace orv {

TPannelloCampi::TPannelloCampi(QWidget& pannello, int coppiePerRiga, bool etichettaSopra)
    : FPannello(pannello),
      FGriglia(new QGridLayout(&pannello)),
      FCoppiePerRiga(coppiePerRiga),
      FEtichettaSopra(etichettaSopra) {}

namespace {

// The characters a list shows at the least, whatever its items.
constexpr int kCaratteriMinimiElenco = 12;

}  // namespace

QWidget* TPannelloCampi::Aggiungi(QWidget* controllo, const char* nome, const char* etichetta) {
  controllo->setObjectName(nome);
  // A list takes the width the panel gives it, never the width of its longest item: a long name
  // of an employer or a worker would otherwise widen the whole window past the screen. A closed
  // list shows the start of its item.
  if (auto* combo = qobject_cast<QComboBox*>(controllo)) {
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(kCaratteriMinimiElenco);
  }
  const int riga = FPosto / FCoppiePerRiga, coppia = FPosto % FCoppiePerRiga;
  // Label and control: one above the other in one column, or side by side in two.
  const int rigaControllo = FEtichettaSopra ? riga * 2 + 1 : riga;
  const int colonnaControllo = FEtichettaSopra ? coppia : coppia * 2 + 1;
  if (etichetta)
    FGriglia->addWidget(new QLabel(QString::fromUtf8(etichetta), &FPannello),
                        FEtichettaSopra ? riga * 2 : riga, FEtichettaSopra ? coppia : coppia * 2);
  FGriglia->addWidget(controllo, rigaControllo, colonnaControllo);
  ++FPosto;
  return controllo;
}

QLineEdit* TPannelloCampi::Edit(const char* nome, const char* etichetta) {
  auto* edit = new QLineEdit(&FPannello);
  Aggiungi(edit, nome, etichetta);
  return edit;
}

QCheckBox* TPannelloCampi::Casella(const char* nome, const char* testo) {
  auto* casella = new QCheckBox(QString::fromUtf8(testo), &FPannello);
  Aggiungi(casella, nome, nullptr);
  return casella;
}

QPlainTextEdit* TPannelloCampi::Memo(const char* nome, const char* etichetta) {
  auto* memo = new QPlainTextEdit(&FPannello);
  memo->setObjectName(nome);
  const int righe = (FPosto + FCoppiePerRiga - 1) / FCoppiePerRiga;
  auto* label = new QLabel(QString::fromUtf8(etichetta), &FPannello);
  if (FEtichettaSopra) {
    FGriglia->addWidget(label, righe * 2, 0, 1, FCoppiePerRiga);
    FGriglia->addWidget(memo, righe * 2 + 1, 0, 1, FCoppiePerRiga);
    FGriglia->setRowStretch(righe * 2 + 1, 1);
  } else {
    FGriglia->addWidget(label, righe, 0);
    FGriglia->addWidget(memo, righe, 1, 1, FCoppiePerRiga * 2 - 1);
    FGriglia->setRowStretch(righe, 1);
  }
  FPosto = (righe + 1) * FCoppiePerRiga;
  return memo;
}

QPushButton* CreaPulsante(QBoxLayout& riga, QWidget* owner, const char* nome, const char* testo) {
  auto* pulsante = new QPushButton(QString::fromUtf8(testo), owner);
  pulsante->setObjectName(nome);
  pulsante->setAutoDefault(false);
  riga.addWidget(pulsante);
  return pulsante;
}

std::string Testo(const QLineEdit& edit) { return edit.text().toStdString(); }

void Mostra(QLineEdit& edit, const std::string& testo) { edit.setText(QString::fromStdString(testo)); }

}  // namespace orv
