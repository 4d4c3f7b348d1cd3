// The controls a list-and-edits form switches between viewing and editing (TModificaAnagrafica):
// editing enables the edit panel, "Salva" and "Annulla" and disables "Nuovo", "Modifica",
// "Elimina", the list's grid and its search, so no click, key or search replaces the typed data;
// viewing does the opposite. Editing puts the focus on the panel's first field. A form without a
// search leaves `Cerca` null.
#pragma once

class QWidget;

namespace orv {

// The controls of one list-and-edits form that ImpostaModifica switches: every one is set but
// `Cerca`, which a form without a search leaves null.
struct TControlliModifica {
  QWidget* PannelloEdit = nullptr;
  QWidget* Griglia = nullptr;
  QWidget* Cerca = nullptr;
  QWidget* Nuovo = nullptr;
  QWidget* Modifica = nullptr;
  QWidget* Salva = nullptr;
  QWidget* Annulla = nullptr;
  QWidget* Elimina = nullptr;
};

// Switches the controls to editing (`modifica` true) or to viewing.
void ImpostaModifica(const TControlliModifica& controlli, bool modifica);

}  // namespace orv
