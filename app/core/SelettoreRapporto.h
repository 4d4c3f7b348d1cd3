// The relationship picker's controls: a drop-down list showing a TElencoRapporti, and the month
// combo and year edit of the forms that work on one month. Filling a control in code runs none of
// its change handlers; the form runs what should follow itself.
#pragma once

#include "app/core/ElencoRapporti.h"

class QComboBox;
class QLineEdit;

namespace orv {

// Shows the list's items in `combo`, the first selected when there is one.
void MostraElenco(QComboBox& combo, const TElencoRapporti& elenco);
// The ID of the relationship selected in `combo`; 0 when none is or its index lies outside the list.
int IDRapportoSelezionato(const QComboBox& combo, const TElencoRapporti& elenco);

// Fills the month combo with "Gennaio" .. "Dicembre", the current month selected, and puts the
// current year in the year edit (the clock in force).
void PreparaMeseAnno(QComboBox& cbMese, QLineEdit& edAnno);
// The year edit's year (AnnoDaTesto): a year outside 1900 to 2100 raises ENumeroNonValido.
int AnnoSelezionato(const QLineEdit& edAnno);
// The month combo's index + 1.
int MeseSelezionato(const QComboBox& cbMese);

}  // namespace orv
