// TOrarioSettimanaleLogica: the weekly schedule of an active relationship, one grid row per
// weekday (Monday to Sunday) with two time bands, the hours they make and whether the day is
// worked or a rest day. It lists the relationships, loads a relationship's schedule into its
// table of texts, keeps each row's hours in step with the bands typed, and saves the seven days in
// one transaction. The saved working and rest flags always follow the day's hours; the grid's
// "Lavorativo" and "Riposo" cells only guide the user.
#pragma once

#include <string>

#include "app/core/ElencoRapporti.h"
#include "app/core/TabellaTesti.h"

namespace orv {

class TOrarioSettimanaleLogica {
public:
  enum TColonna {
    ColGiorno, ColInizio1, ColFine1, ColInizio2, ColFine2, ColOre, ColLavorativo, ColRiposo,
    NumColonne
  };
  static constexpr int NumRighe = 8;  // the titles and the seven days

  // The grid's titles and day names, every day empty.
  TOrarioSettimanaleLogica();

  // Lists the active and the terminated relationships by worker (kRapportiConMesiAperti); an
  // engine error passes with the list empty.
  void CaricaRapporti();
  const TElencoRapporti& Rapporti() const { return FRapporti; }
  const TTabellaTesti& Griglia() const { return FGriglia; }

  // The contract's weekly hours and schedule kind, as the form shows them; "" when the
  // relationship is not found.
  std::string Contratto(int idRapporto) const;
  // Empties the seven days, then fills each from the relationship's saved rows (none for 0).
  void CaricaOrario(int idRapporto);
  // Whether a cell was changed since the week was loaded or saved.
  bool Modificato() const { return FModificato; }
  // A text the user committed in a day's cell: a band's time, shown "hh:nn" when it reads as one
  // (kept as typed otherwise, for the save to refuse), recomputes the day's hours, and the
  // flags follow them (a day with hours is a working day, one without, its times cleared for
  // instance, a rest day); "SI" in one of the two flags sets the other to "NO".
  void ImpostaCella(int col, int row, const std::string& testo);
  // The week's total of the "Ore" column against the contract's hours.
  std::string Totale(int idRapporto) const;
  // Checks the times and bands day by day (a band's end before its start is refused: "Fine fascia
  // precedente all'inizio nel giorno <day>."), asks when the total differs from the contract's hours,
  // then replaces the relationship's seven rows in one transaction, tells the user and loads them
  // again. False when a check or the user stopped it; an engine error passes with the old rows
  // kept.
  bool SalvaOrario(int idRapporto);

  // An empty text, or one that reads as a time of day.
  static bool OrarioValido(const std::string& testo);
  // Hours between two times; 0 unless both read and the end is not before the start.
  static double OreFascia(const std::string& inizio, const std::string& fine);
  // The two bands of a day's row.
  double OreGiorno(int row) const;

private:
  void SvuotaGiorno(int row);
  static double OreContrattuali(int idRapporto);

  TElencoRapporti FRapporti;
  TTabellaTesti FGriglia{NumColonne, NumRighe};
  bool FModificato = false;
};

}  // namespace orv
