// TCalcoloCedolinoLogica: the payslip form's logic. It lists the relationships to pick from, runs
// the calculation of a relationship's month (reading its inputs, computing, telling the user what
// stops it) and saves the last completed calculation as the month's draft payslip.
//
// What the form shows and what it may save are kept apart: the payslip shown (lines, figures,
// texts) is emptied when a month is refused, so no figures show under a month they are not of,
// while the key of the last completed calculation (the relationship, year and month its figures
// belong to) is forgotten as soon as a calculation starts or the picker changes, so figures are
// never saved under another month's key.
#pragma once

#include <optional>
#include <string>

#include "app/core/DatiCedolino.h"
#include "app/core/ElencoRapporti.h"

namespace orv {

// The relationship, year and month one calculation was made for.
struct TChiaveCedolino {
  int IDRapporto = 0;
  int Anno = 0;
  int Mese = 0;
};

inline constexpr const char* kSelezionareRapporto = "Selezionare un rapporto di lavoro.";
inline constexpr const char* kInfoIniziale =
    "Il calcolo usa presenze salvate e dati economici del rapporto.";
// The question "Salva bozza" asks after TestoCifreDiverse (app/core/CedolinoSalvato.h).
inline constexpr const char* kSostituireCedolino = "\nSostituire il cedolino salvato?";
inline constexpr const char* kNessunaOraContributiva =
    "Nessuna ora contributiva nel mese: generare le presenze in Presenze mensili e calcolare di "
    "nuovo il cedolino.";

class TCalcoloCedolinoLogica {
public:
  // Active and terminated relationships, by the worker's surname and name, each by its
  // NomeRapporto. An engine error passes with the list empty.
  void CaricaRapporti();
  const TElencoRapporti& Rapporti() const { return FRapporti; }

  // Calculates the payslip of a relationship's month. Without a relationship (0) it shows
  // "Selezionare un rapporto di lavoro." and changes nothing. Otherwise the kept key is forgotten
  // first; then:
  //  - a month the relationship does not reach, the relationship's row missing, or an engine
  //    error while reading (which passes on): the payslip shown is emptied (and the refusal's
  //    message shown);
  //  - computed: the payslip is shown and its key kept. A month without contribution hours
  //    first says so (kNessunaOraContributiva) in a warning box; without a contribution band the
  //    band's warning also shows once in a warning box, and so do the warning of holidays without
  //    weekly hours and that of attendance rows left out for falling outside the relationship;
  //    last, when the month has a saved payslip whose figures differ, a warning box says so
  //    (TestoCifreDiverse, app/core/CedolinoSalvato.h: both nets, and whether its PDF was filed).
  // Answers whether a calculation completed.
  bool Calcola(int idRapporto, int anno, int mese);

  // The payslip shown; none before a calculation or after one that emptied it.
  const std::optional<TCedolinoCalcolato>& Cedolino() const { return FCedolino; }
  // The text above the grid: the starting hint, then the calculation's INPS text or warning.
  const std::string& Info() const { return FInfo; }

  // Whether a completed calculation is kept to be saved.
  bool PuoSalvare() const { return FChiave.has_value(); }
  // The picker changed: the kept calculation no longer matches it.
  void Dimentica() { FChiave.reset(); }

  // Writes the kept calculation as the draft payslip of its key in one transaction (the
  // month's older payslips go, the month's manual items point to it, the settlement items are
  // written again), then shows "Cedolino salvato/aggiornato.". In the same transaction a stored
  // settlement of the relationship is worked out again over the payslips now saved and the
  // termination month's payslip follows it (AllineaLiquidazione, app/core/MeseCessazione.h):
  // when an amount of the settlement changed the user is told its new total, and a payslip
  // shown of the termination month becomes the one saved last. A failure rolls everything back
  // and passes on. Nothing happens when no calculation is kept. When the month's saved payslip
  // has other figures, the user is asked first (TestoCifreDiverse + kSostituireCedolino, No by
  // default) and nothing is written without a Yes; a termination month's payslip of another
  // month replaced by the settlement's new lines is told with TestoCedolinoCessazione.
  void SalvaBozza();

private:
  // TestoCifreDiverse when the kept key's month has a saved payslip with other figures than
  // the payslip shown.
  std::optional<std::string> SalvatoDiverso() const;

  // The payslip shown is emptied; the hint goes back above the grid.
  void Svuota();

  TElencoRapporti FRapporti;
  std::optional<TCedolinoCalcolato> FCedolino;
  std::optional<TChiaveCedolino> FChiave;
  std::string FInfo = kInfoIniziale;
};

}  // namespace orv
