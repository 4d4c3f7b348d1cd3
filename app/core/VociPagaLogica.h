// TVociPagaLogica: the catalogue of pay-item types (TIPI_VOCE_PAGA) behind its editor. A
// read-only list ordered by ORDINE and CODICE feeds the grid; the item shown in the edit panel is
// remembered by its ID (FID, 0 for none or for a new item), and the editor is either viewing or
// editing (FEditing). Saving runs one INSERT or UPDATE, deleting one DELETE after a Yes to
// "Eliminare la voce selezionata?"; both read the list again. A code already used by another
// item is not refused.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/components/OrvQuery.h"
#include "platform/data/DataSource.h"

namespace orv {

// The edit panel's values as the user sees them: texts as typed, flags as ticked.
struct TVocePagaDati {
  std::string Codice;
  std::string Descrizione;
  std::string Tipo;   // "COMPETENZA", "TRATTENUTA" or "" for none of them
  std::string Unita;  // "ORE", "GIORNI", "IMPORTO", "PERCENTUALE" or ""
  std::string Aliquota;
  std::string Ordine;
  bool Automatica = false;
  bool ImponibileINPS = false;
  bool IncideFerie = false;
  bool Incide13 = false;
  bool IncideTFR = false;
  bool Attiva = false;
  std::string Note;

  bool operator==(const TVocePagaDati&) const = default;
};

class TVociPagaLogica {
public:
  // The list, still closed (Aggiorna opens it); viewing, FID 0.
  TVociPagaLogica();

  TOrvQuery& Q() { return *FQ; }
  TDataSource& Sorgente() { return FSorgente; }
  int ID() const { return FID; }
  bool Editing() const { return FEditing; }
  // "Modifica" and "Elimina" are offered while viewing an item.
  bool PuoModificare() const { return !FEditing && FID != 0; }

  // Reads the list again from the database.
  void Aggiorna();
  // The list's current item for the panel, remembered as FID; none (and FID 0) on an empty list,
  // when the panel keeps what it shows.
  std::optional<TVocePagaDati> MostraVoce();
  void ImpostaModifica(bool on) { FEditing = on; }
  // The panel of a new item: "COMPETENZA", "ORE", rate "0", order "100", only "Attiva" ticked.
  static TVocePagaDati PulisciCampi();

  // A new item: FID 0, editing; answers the panel's defaults.
  TVocePagaDati Nuovo();
  // Editing the item shown; false (nothing changes) when none is shown.
  bool Modifica();
  // Back to viewing; the view then shows the list's current item (MostraVoce).
  void Annulla() { ImpostaModifica(false); }
  // Checks and stores the panel. An empty code or description is told to the user, stores
  // nothing and answers false. Otherwise the rate (-100 to 1.000, 0 when empty) and the order (0
  // to 9.999, 100 when empty) are read by the numbers' reader (app/core/LetturaNumeri.h), which
  // raises ENumeroNonValido for a refused one, the code trimmed and upper-cased, description and note
  // trimmed; then the list is read again and the editor is viewing, so MostraVoce gives the
  // first item.
  bool Salva(const TVocePagaDati& dati);
  // After a Yes, deletes the item shown, reads the list again and ends editing (MostraVoce then
  // gives the first item); false when none is shown or the answer was No.
  bool Elimina();

private:
  std::unique_ptr<TOrvQuery> FQ;
  TDataSource FSorgente;
  int FID = 0;
  bool FEditing = false;
};

}  // namespace orv
