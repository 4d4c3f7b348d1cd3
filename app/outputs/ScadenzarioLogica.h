// TScadenzarioLogica: the calendar of deadlines kept in SCADENZE. Its generation adds the automatic
// deadlines of a year (contribution payments, ends of fixed-term contracts and their reminders,
// ends of probation, the yearly certification), each once: an automatic deadline is known by its
// origin and origin key, and one whose pair exists is never inserted again. It lists a year's
// deadlines with their state, marks them done or open again, adds manual ones and fills the
// printed list. Dates are calendar dates; "today" is the date of Now(). No Qt header.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/core/ElencoRapporti.h"
#include "app/core/TabellaTesti.h"
#include "platform/os/DateTime.h"

namespace orv {

class TfrxReport;

// What the list shows: the year, the item of the relationship combo (0, "(Tutti i rapporti)",
// for all) and whether done deadlines are left out.
struct TSceltaScadenze {
  int Anno = 0;
  int IndiceRapporto = 0;
  bool SoloDaFare = false;
};

class TScadenzarioLogica {
public:
  enum TColonna {
    ColScadenza, ColTipo, ColDatore, ColLavoratore, ColDescrizione, ColStato, ColEseguitoIl,
    NumColonne
  };
  // The first item of the relationship combo.
  static constexpr const char* kTuttiIRapporti = "(Tutti i rapporti)";

  TScadenzarioLogica();

  // Every relationship, active or not, by employer then worker, each by its NomeRapporto. The
  // combo shows kTuttiIRapporti before them.
  void CaricaRapporti();
  const TElencoRapporti& Rapporti() const { return FRapporti; }
  // The relationship of combo item `indice`: 0 for item 0, nothing selected or an index past the
  // list.
  int IDRapporto(int indice) const;

  // Adds the automatic deadlines of `anno` that are missing and sets the done state of the
  // year's contribution deadlines from their quarters' payment. Never deletes and never changes
  // any other deadline; a year already generated is left unwritten. One transaction.
  void GeneraScadenze(int anno);

  // Fills the grid with the chosen deadlines by date and type: the title row, then one row per
  // deadline (one empty row when there is none).
  void CaricaScadenze(const TSceltaScadenze& scelta);
  const TTabellaTesti& Griglia() const { return FGriglia; }
  // "Scadenze visualizzate: <n>".
  std::string Info() const;
  // The deadline of grid row `row`; 0 for the title row or a row past the list.
  int IDScadenza(int row) const;

  // The deadline of grid row `row` done today, or open again; nothing without one. The list is
  // not reloaded.
  void SegnaEseguito(int row);
  void Riapri(int row);
  // Asks for a description and a date and stores a manual deadline of the relationship of combo
  // item `indiceRapporto` (0 for none); true once stored. A date that is not one, or whose year
  // is outside 1900-2100, shows "Data non valida." and the date is asked again with the typed text
  // (the description kept); Cancel at either question stores nothing.
  bool NuovaScadenza(int indiceRapporto);

  // The printed list of the grid's first 22 rows, or null once the missing template was shown.
  std::unique_ptr<TfrxReport> PreparaStampa(const TSceltaScadenze& scelta) const;
  // Shows it in the report's preview.
  void Stampa(const TSceltaScadenze& scelta) const;

private:
  TElencoRapporti FRapporti;
  TTabellaTesti FGriglia;
  std::vector<int> FIdsScadenza;  // SCADENZE.ID of grid rows 1, 2, ...
};

}  // namespace orv
