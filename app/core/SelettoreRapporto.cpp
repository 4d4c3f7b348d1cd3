/*
 * Fills the relationship, month and year controls and turns the user's choice back into numbers. A
 * choice is tied to its entry by the combo's index alone, so the items must stay in the order of
 * their source.
 */
#include "app/core/SelettoreRapporto.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include "platform/os/DateTime.h"

namespace orv {

void MostraElenco(QComboBox& combo, const TElencoRapporti& elenco) {
  const QSignalBlocker blocker(combo);
  combo.clear();
  for (const std::string& voce : elenco.Voci()) combo.addItem(QString::fromStdString(voce));
  // An empty list selects -1, the index that stands for no choice in IDRapportoSelezionato.
  combo.setCurrentIndex(elenco.Vuoto() ? -1 : 0);
}

int IDRapportoSelezionato(const QComboBox& combo, const TElencoRapporti& elenco) {
  return elenco.IDRapporto(combo.currentIndex());
}

void PreparaMeseAnno(QComboBox& cbMese, QLineEdit& edAnno) {
  int anno = 0, mese = 0, giorno = 0;
  DecodeDate(Now(), anno, mese, giorno);
  const QSignalBlocker bloccaMese(cbMese);
  const QSignalBlocker bloccaAnno(edAnno);
  cbMese.clear();
  for (const std::string& nome : NomiMesi()) cbMese.addItem(QString::fromStdString(nome));
  cbMese.setCurrentIndex(mese - 1);
  edAnno.setText(QString::number(anno));
}

int AnnoSelezionato(const QLineEdit& edAnno) { return AnnoDaTesto(edAnno.text().toStdString()); }

// Index 0 is month 1; with nothing selected the index is -1 and the answer 0.
int MeseSelezionato(const QComboBox& cbMese) { return cbMese.currentIndex() + 1; }

}  // namespace orv
