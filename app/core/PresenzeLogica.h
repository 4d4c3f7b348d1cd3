// TPresenzeLogica: a worker's attendance in one month, one grid row per day with the day's
// reason, its hours by kind, the Sunday mark, the holiday name and a note. A month is generated
// from the weekly schedule and the holidays (the FESTIVITA table, Easter Monday, the employer's
// patron saint), or loaded from PRESENZE, edited a reason or a cell at a time, and saved back in
// one transaction.
//
// The grid belongs to the month it was generated or loaded for: the logic remembers that
// relationship, year and month, saves only under them, and forgets them when the grid is emptied
// (the form empties it whenever its choice of relationship, month or year changes). Days outside
// the relationship's hiring and termination dates are generated as rest days without hours.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/core/ElencoRapporti.h"
#include "app/core/TabellaTesti.h"
#include "platform/os/DateTime.h"

namespace orv {

// A relationship's month; IDRapporto 0 when none is chosen.
struct TMesePresenze {
  int IDRapporto = 0;
  int Anno = 0;
  int Mese = 0;
  bool operator==(const TMesePresenze&) const = default;
};

class TPresenzeLogica {
public:
  enum TColonna {
    ColGG, ColData, ColCausale, ColOrd, ColStr25, ColStr40, ColStr50, ColFestDom, ColFerie,
    ColPerm, ColMal, ColInf, ColMat, ColCong, ColAssNR, ColDomenica, ColFestivita, ColNote,
    NumColonne
  };
  static constexpr int MaxRighe = 32;  // the titles and up to 31 days

  // The titles and 31 empty rows; no month.
  TPresenzeLogica();

  // The reasons to choose from, "CODICE - DESCRIZIONE" by code; the fixed list of the ten base
  // reasons when the table cannot be read.
  void CaricaCausali();
  const std::vector<std::string>& Causali() const { return FCausali; }
  // The active and the terminated relationships by worker (kRapportiConMesiAperti); an engine
  // error passes with the list empty.
  void CaricaRapporti();
  const TElencoRapporti& Rapporti() const { return FRapporti; }

  const TTabellaTesti& Griglia() const { return FGriglia; }
  // The month the grid holds; none before a generation or a load, and after PulisciGriglia.
  const std::optional<TMesePresenze>& MeseInGriglia() const { return FMese; }

  // Empties every day's cells and forgets the month.
  void PulisciGriglia();
  // Builds the month from the schedule and the holidays; nothing is saved. A holiday is "FES"
  // with, as its hours, what the payslip pays for it: a sixth of the weekly hours under hourly
  // pay (OreDiUnaFestivita), the day's scheduled hours under monthly pay. Refused with a
  // message without a relationship or for a month after the termination's; over edits not saved
  // it asks first (No, the default, keeps them).
  void GeneraMese(const TMesePresenze& mese);
  // Fills the month's days from their saved rows; days without a row stay empty. Nothing
  // happens without a relationship.
  void CaricaPresenze(const TMesePresenze& mese);
  // Replaces the saved rows of the grid's month with its dated rows in one transaction, then
  // loads them again. Nothing happens while the grid holds no month; an engine error passes with
  // the old rows kept. Nothing is stored when a day has hours before the hiring or after the
  // termination (RifiutoGiorniFuoriRapporto names the day) or hours of every kind adding up to more
  // than 24: "Il giorno 05/03/2026 ha 30 ore in tutto: un giorno non può superare 24 ore."
  void SalvaPresenze();
  // Whether the grid holds a month with a day changed since it was generated, loaded or saved.
  bool Modificato() const { return FModificato && FMese.has_value(); }

  // A text the user committed in a day's cell, read once into the day's values: in the reason
  // column it applies the reason; in an hour column it is read by the numbers' reader (0 to 24,
  // empty 0), and a refused text raises ENumeroNonValido naming "Grid" with nothing changed; in
  // "Domenica" "SI" (case ignored) marks the day. An hour cell shows the hours read, formatted
  // as every hour cell ("8" shows "8,00"); any other cell shows the text as typed.
  void ImpostaCella(int col, int row, const std::string& testo);
  // The reason list's item chosen for a day's row: its code goes in the reason column and applies.
  void ScegliCausale(int row, const std::string& voce);
  // The index of the reason list's item with that code (case ignored), -1 when none.
  int IndiceCausale(const std::string& codice) const;

  // The sums of the hour columns over the days.
  std::string Totali() const;
  // A row with a holiday name; a row marked as Sunday.
  bool RigaFestiva(int row) const;
  bool RigaDomenicale(int row) const;

  // Monday 1 .. Sunday 7, as the weekly schedule numbers its days.
  static int GiornoSettimana(TDateTime data);
  // The hours the relationship's schedule gives that weekday; 0 without a schedule row.
  static double OrePreviste(int idRapporto, int giorno);
  // The holiday name of a day for the relationship's employer, "" on an ordinary day.
  static std::string FestivitaDelGiorno(int idRapporto, TDateTime data);
  // Whether the relationship was terminated in a month before this one.
  static bool MeseDopoCessazione(const TMesePresenze& mese);

private:
  // Empties the cells and gives the grid one row per day of the month.
  void PreparaRighe(const TMesePresenze& mese);
  // Day letters and date of a row.
  void ScriviGiorno(int row, TDateTime data);
  // The reason rules: the day's scheduled hours go to the column of the row's reason.
  void ApplicaCausale(int row);
  // The dated rows holding hours in any hour column.
  std::vector<TDateTime> GiorniConOre() const;
  // The date of a day's row; false on a row without a day.
  bool DataRiga(int row, TDateTime& data) const;
  double Ore(int col, int row) const;
  // An hour cell and the Sunday mark, written as value and text together.
  void ImpostaOre(int col, int row, double ore);
  void ImpostaDomenica(int row, bool domenica);
  // Whether no day's hours add up to more than 24; else the first such day is told.
  bool GiorniEntro24Ore() const;

  // What a row holds as values, beside the texts the grid shows; the save and the totals read
  // these, never the texts.
  struct TValoriGiorno {
    std::optional<TDateTime> Data;
    std::array<double, NumColonne> Ore{};  // the hour columns, ColOrd to ColAssNR
    bool Domenica = false;
  };

  std::vector<std::string> FCausali;
  TElencoRapporti FRapporti;
  TTabellaTesti FGriglia{NumColonne, MaxRighe};
  std::vector<TValoriGiorno> FValori = std::vector<TValoriGiorno>(MaxRighe);
  std::optional<TMesePresenze> FMese;
  bool FModificato = false;
};

}  // namespace orv
