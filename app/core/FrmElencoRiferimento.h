// TFrmElencoRiferimento: the view of a reference table shown as a read-only list: an information
// label on top, the grid (no cell editing) and "Aggiorna" and "Chiudi" at the bottom right. The
// forms of the attendance reasons and of the holidays are made of it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/core/ElencoRiferimentoLogica.h"
#include "platform/ui/DataSetTableModel.h"
#include "platform/ui/Form.h"

class QLabel;
class QPushButton;

namespace orv {

class TDBGrid;

// What tells one list form from another.
struct TDescrizioneElenco {
  const char* NomeOggetto;  // the form's object name
  const char* Titolo;
  int Larghezza;  // the client size
  int Altezza;
  const char* Informazione;
  std::vector<TColumn> Colonne;
};

class TFrmElencoRiferimento : public TForm {
public:
  TDBGrid* Grid;
  QLabel* lblInfo;
  QPushButton* btnAggiorna;
  QPushButton* btnChiudi;

  TElencoRiferimentoLogica& Logica() { return *FLogica; }

protected:
  // Builds the form and opens the list (through Guard, so a failure is shown and the form opens).
  TFrmElencoRiferimento(QWidget* owner, std::unique_ptr<TElencoRiferimentoLogica> logica,
                        const TDescrizioneElenco& descrizione);

private:
  void btnAggiornaClick();
  void btnChiudiClick();

  std::unique_ptr<TElencoRiferimentoLogica> FLogica;
};

}  // namespace orv
