/*
 * Keeps one relationship's weekly schedule as a table of texts and carries it between the database
 * and the form. Loading empties the seven day rows and fills them from the saved ones; an edit
 * rewrites one cell and derives the row's hours and flags from the band texts; saving checks those
 * texts, turns them into times, writes them and loads the week again. The totals are computed from
 * the band cells, so the hours column is for display. The relationship is passed to each call and
 * not remembered here, so the caller must save with the id it loaded.
 */
#include "app/core/OrarioSettimanaleLogica.h"

#include <array>
#include <cmath>

#include "app/core/DM.h"
#include "app/core/SqlPresenze.h"
#include "app/core/SqlRapporti.h"
#include "platform/data/Field.h"
#include "platform/os/AsciiCase.h"
#include "platform/os/DateTime.h"
#include "platform/os/Format.h"
#include "platform/os/FormatFloat.h"
#include "platform/os/Trim.h"
#include "platform/ui/DialogService.h"

namespace orv {

namespace {

std::string SiNo(bool valore) { return valore ? "SI" : "NO"; }

// A time cell's text as the form shows it: "hh:nn", empty for NULL.
std::string FormattaOra(const TField& campo) {
  return campo.IsNull() ? std::string() : FormatDateTime("hh:nn", campo.AsDateTime());
}

// A time typed in a band's cell as the cell shows it: "hh:nn" when it reads as a time, otherwise
// the text as typed, which the save refuses.
std::string TestoOra(const std::string& testo) {
  TDateTime ora = 0;
  return TryStrToTime(TrimView(testo), ora) ? FormatDateTime("hh:nn", ora) : testo;
}

// Whether a band's two times both read and its end comes before its start.
bool FinePrimaDiInizio(const std::string& inizio, const std::string& fine) {
  TDateTime da = 0, a = 0;
  return TryStrToTime(TrimView(inizio), da) && TryStrToTime(TrimView(fine), a) && a < da;
}

}  // namespace

TOrarioSettimanaleLogica::TOrarioSettimanaleLogica() {
  // Each title lands in the column of its index, so the order must follow TColonna.
  const std::array<const char*, NumColonne> titoli = {
      "Giorno", "Inizio 1", "Fine 1", "Inizio 2", "Fine 2", "Ore", "Lavorativo", "Riposo"};
  for (int col = 0; col < NumColonne; ++col) FGriglia.SetCella(col, 0, titoli[col]);
  for (int row = 1; row < NumRighe; ++row) {
    FGriglia.SetCella(ColGiorno, row, NomiGiorni()[static_cast<size_t>(row - 1)]);
    SvuotaGiorno(row);
  }
}

void TOrarioSettimanaleLogica::CaricaRapporti() {
  CaricaElenco(FRapporti, TSceltaRapporti::MesiAperti);
}

std::string TOrarioSettimanaleLogica::Contratto(int idRapporto) const {
  const auto query = ApriOrarioContratto(idRapporto);
  if (query->Eof()) return "";
  return Format("Ore contrattuali: %.2f   -   Tipo orario: %s",
                {query->FieldByName("ORE_SETTIMANALI")->AsFloat(),
                 query->FieldByName("TIPO_ORARIO")->AsString()});
}

void TOrarioSettimanaleLogica::SvuotaGiorno(int row) {
  // The four band columns must stay next to each other in TColonna: this loop, the checks of the
  // save and its index into Orari count on it.
  for (int col = ColInizio1; col <= ColFine2; ++col) FGriglia.SetCella(col, row, "");
  FGriglia.SetCella(ColOre, row, FormatFloat("0.00", 0.0));
  FGriglia.SetCella(ColLavorativo, row, SiNo(false));
  FGriglia.SetCella(ColRiposo, row, SiNo(true));
}

void TOrarioSettimanaleLogica::CaricaOrario(int idRapporto) {
  // The flag and the rows are reset before the query runs, so a read that fails leaves an empty,
  // unmodified week and not the previous relationship's.
  FModificato = false;
  for (int row = 1; row < NumRighe; ++row) SvuotaGiorno(row);
  if (idRapporto == 0) return;
  const auto query = ApriOrario(idRapporto);
  for (; !query->Eof(); query->Next()) {
    const int giorno = query->FieldByName("GIORNO")->AsInteger();
    // GIORNO doubles as the grid row, so a value such as 0 would overwrite the titles. If a day
    // has two rows, the one read last stays.
    if (giorno < 1 || giorno > 7) continue;
    FGriglia.SetCella(ColInizio1, giorno, FormattaOra(*query->FieldByName("ORA_INIZIO_1")));
    FGriglia.SetCella(ColFine1, giorno, FormattaOra(*query->FieldByName("ORA_FINE_1")));
    FGriglia.SetCella(ColInizio2, giorno, FormattaOra(*query->FieldByName("ORA_INIZIO_2")));
    FGriglia.SetCella(ColFine2, giorno, FormattaOra(*query->FieldByName("ORA_FINE_2")));
    // Hours and flags are shown as stored; they are computed from the bands again at the first
    // edit of the row.
    FGriglia.SetCella(ColOre, giorno, FormatFloat("0.00", query->FieldByName("ORE")->AsFloat()));
    FGriglia.SetCella(ColLavorativo, giorno, SiNo(query->FieldByName("LAVORATIVO")->AsBoolean()));
    FGriglia.SetCella(ColRiposo, giorno, SiNo(query->FieldByName("RIPOSO")->AsBoolean()));
  }
}

void TOrarioSettimanaleLogica::ImpostaCella(int col, int row, const std::string& testo) {
  // The titles and the day names cannot be edited.
  if (row < 1 || row >= NumRighe || col < ColInizio1 || col >= NumColonne) return;
  // The hours are the bands': a text typed over them is not kept.
  if (col != ColOre) {
    // Comparing the normalised text means that 8:30 typed over 08:30 does not mark the week as
    // changed.
    const std::string mostrato = col <= ColFine2 ? TestoOra(testo) : testo;
    if (FGriglia.Cella(col, row) != mostrato) FModificato = true;
    FGriglia.SetCella(col, row, mostrato);
  }
  // Anything but SI in a flag leaves the opposite flag as it is.
  const bool si = SameAsciiText(TrimView(testo), "SI");
  // An edit of the hours column comes here too, which puts the computed hours back in the cell.
  if (col <= ColOre) {
    // The flags show what the save will store: a day with hours is worked, one without rests.
    const double ore = OreGiorno(row);
    FGriglia.SetCella(ColOre, row, FormatFloat("0.00", ore));
    FGriglia.SetCella(ColLavorativo, row, SiNo(ore > 0));
    FGriglia.SetCella(ColRiposo, row, SiNo(ore == 0));
  } else if (col == ColLavorativo && si) {
    FGriglia.SetCella(ColRiposo, row, SiNo(false));
  } else if (col == ColRiposo && si) {
    FGriglia.SetCella(ColLavorativo, row, SiNo(false));
  }
}

double TOrarioSettimanaleLogica::OreContrattuali(int idRapporto) {
  if (idRapporto == 0) return 0;
  const auto query = ApriOreSettimanali(idRapporto);
  return query->Eof() ? 0 : query->FieldByName("ORE_SETTIMANALI")->AsFloat();
}

// Works from the band texts, so edits not yet saved are counted. A positive difference means more
// hours than the contract: 42 against 40 gives 2.00.
std::string TOrarioSettimanaleLogica::Totale(int idRapporto) const {
  double totale = 0;
  for (int row = 1; row < NumRighe; ++row) totale += OreGiorno(row);
  const double contratto = OreContrattuali(idRapporto);
  return Format("Totale orario: %.2f ore     Ore contrattuali: %.2f     Differenza: %.2f",
                {totale, contratto, totale - contratto});
}

bool TOrarioSettimanaleLogica::OrarioValido(const std::string& testo) {
  TDateTime ora = 0;
  const std::string_view pulito = TrimView(testo);
  // A blank time is accepted because a band may be unused; SalvaOrario checks apart that both its
  // ends are blank together.
  return pulito.empty() || TryStrToTime(pulito, ora);
}

double TOrarioSettimanaleLogica::OreFascia(const std::string& inizio, const std::string& fine) {
  TDateTime da = 0, a = 0;
  const std::string_view testoDa = TrimView(inizio), testoA = TrimView(fine);
  if (testoDa.empty() || testoA.empty() || !TryStrToTime(testoDa, da) || !TryStrToTime(testoA, a) ||
      a < da)
    return 0;
  // A TDateTime counts days, so the difference times 24 gives hours: 08:30 to 12:45 is about
  // 0.17708 of a day, 4.25 hours.
  return (a - da) * 24;
}

double TOrarioSettimanaleLogica::OreGiorno(int row) const {
  return OreFascia(FGriglia.Cella(ColInizio1, row), FGriglia.Cella(ColFine1, row)) +
         OreFascia(FGriglia.Cella(ColInizio2, row), FGriglia.Cella(ColFine2, row));
}

bool TOrarioSettimanaleLogica::SalvaOrario(int idRapporto) {
  if (idRapporto == 0) {
    DialogService().ShowMessage("Selezionare un rapporto.");
    return false;
  }
  double totale = 0;
  // The whole week is checked before the question and the write, so a refusal leaves the saved
  // rows as they were. The first fault found ends the check.
  for (int row = 1; row < NumRighe; ++row) {
    const std::string giorno = NomiGiorni()[static_cast<size_t>(row - 1)];
    for (int col = ColInizio1; col <= ColFine2; ++col) {
      if (!OrarioValido(FGriglia.Cella(col, row))) {
        DialogService().ShowMessage("Orario non valido nel giorno " + giorno + ". Usare HH:MM.");
        return false;
      }
    }
    // A band's end is the column after its start. One blank end is refused, since OreFascia would
    // count the band as 0 hours without telling the user.
    for (int inizio : {ColInizio1, ColInizio2}) {
      if (TrimView(FGriglia.Cella(inizio, row)).empty() !=
          TrimView(FGriglia.Cella(inizio + 1, row)).empty()) {
        DialogService().ShowMessage("Completare inizio e fine fascia nel giorno " + giorno + ".");
        return false;
      }
      // Equal times pass and make a band of 0 hours.
      if (FinePrimaDiInizio(FGriglia.Cella(inizio, row), FGriglia.Cella(inizio + 1, row))) {
        DialogService().ShowMessage("Fine fascia precedente all'inizio nel giorno " + giorno + ".");
        return false;
      }
    }
    totale += OreGiorno(row);
  }
  const double contratto = OreContrattuali(idRapporto);
  // The margin absorbs the rounding of times held as fractions of a day; 39.50 against 40.00 does
  // ask, and any answer but Yes stops the save.
  if (std::fabs(totale - contratto) > 0.01 &&
      DialogService().MessageDlg(
          Format("Totale %.2f ore diverso dalle %.2f contrattuali. Salvare comunque?",
                 {totale, contratto}),
          mtWarning, {mbYes, mbNo}) != mrYes)
    return false;

  std::vector<TGiornoOrario> giorni(NumRighe - 1);
  for (int row = 1; row < NumRighe; ++row) {
    TGiornoOrario& giorno = giorni[row - 1];
    for (int col = ColInizio1; col <= ColFine2; ++col) {
      const std::string_view testo = TrimView(FGriglia.Cella(col, row));
      // A blank time leaves its slot as constructed; the texts converted here have already passed
      // OrarioValido.
      if (!testo.empty()) giorno.Orari[col - ColInizio1] = StrToTime(testo);
    }
    giorno.Ore = OreGiorno(row);
  }
  // The qualification is needed: inside the class the bare name finds this member, not the free
  // function that writes the rows.
  orv::SalvaOrario(idRapporto, giorni);
  DialogService().ShowMessage("Orario settimanale salvato.");
  // Loading again shows the week as stored and clears the modified flag.
  CaricaOrario(idRapporto);
  return true;
}

}  // namespace orv
