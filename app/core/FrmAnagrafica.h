// TFrmAnagrafica: the view the employers' and workers' registries share, over their logic
// (TAnagraficaLogica). On top the search ("Cerca cognome/nome:" and edCerca); on the left the
// read-only grid grd (surname, first name, tax code, town); on the right pnlEdit with one labelled
// edit "ed" + column per field of the logic, each taking at most the field's longest text; at the
// bottom "Nuovo", "Modifica", "Salva", "Annulla", "Elimina", "Chiudi". While editing, the grid and
// the search are disabled; while viewing, the edits show the grid's current row. Edits changed
// since "Nuovo" or "Modifica" are unsaved changes, asked about when the form closes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/core/AnagraficaLogica.h"
#include "app/core/ModificaAnagraficaVista.h"
#include "platform/ui/Form.h"

class QLineEdit;
class QPushButton;

namespace orv {

class TDBGrid;

class TFrmAnagrafica : public TForm {
public:
  TAnagraficaLogica& Logica() { return *FLogica; }
  // The edit of a column of the logic's fields; nullptr for another.
  QLineEdit* Edit(const std::string& colonna) const;

  // The handlers; the controls run them through Guard.
  void Cerca();
  void Seleziona();
  void Nuovo();
  void Modifica();
  void Salva();
  void Annulla();
  void Elimina();
  void Chiudi();

protected:
  // Builds the controls over `logica` and runs FormCreate: the whole table listed, viewing, its
  // first row in the edits.
  TFrmAnagrafica(QWidget* owner, std::unique_ptr<TAnagraficaLogica> logica, const char* nome,
                 const char* caption, int larghezza, int altezza);
  ~TFrmAnagrafica() override;

  bool HasUnsavedChanges() const override;
  bool SaveChanges() override;
  void DiscardChanges() override { Annulla(); }

private:
  void CreaControlli(int larghezza, int altezza);
  void FormCreate();
  void ImpostaModifica(bool modifica);
  TAnagraficaLogica::TDati LeggiDati() const;

  std::unique_ptr<TAnagraficaLogica> FLogica;
  QLineEdit* FCerca = nullptr;
  TDBGrid* FGriglia = nullptr;
  std::vector<QLineEdit*> FEdit;  // index for index with the logic's fields
  TControlliModifica FControlli;
  TAnagraficaLogica::TDati FDatiIniziali;  // the edits when editing began
};

}  // namespace orv
