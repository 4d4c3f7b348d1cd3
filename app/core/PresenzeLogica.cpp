/*
 * Keeps one relationship's month of attendance as a grid of texts, with FValori holding each row's
 * date, hours and Sunday flag beside it. A month is either generated from schedule and holidays or
 * loaded from the saved rows; edits then change single rows, and saving replaces the month's rows
 * in one transaction and loads them again. The save takes dates, hours and Sunday flags from
 * FValori but reasons, holiday names and notes from the grid, so the two must be kept in step.
 * FMese names the month on screen and is set last; without it nothing is saved.
 */
#include "app/core/PresenzeLogica.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "app/core/ColonneRiga.h"
#include "app/core/DM.h"
#include "app/core/GiorniFuoriRapporto.h"
#include "app/core/LetturaCedolino.h"
#include "app/core/LetturaNumeri.h"
#include "app/core/LetturaTesti.h"
#include "app/core/Pasqua.h"
#include "app/core/PrezziCedolino.h"
#include "app/core/SqlPresenze.h"
#include "app/core/SqlRapporti.h"
#include "app/core/SqlRiferimenti.h"
#include "platform/data/Field.h"
#include "platform/os/AsciiCase.h"
#include "platform/os/Format.h"
#include "platform/os/FormatSettings.h"
#include "platform/os/Trim.h"
#include "platform/ui/DialogService.h"

namespace orv {

namespace {

constexpr const char* kSostituireModifiche =
    "Le modifiche alle presenze non sono salvate: sostituirle con il mese generato?";

using TPL = TPresenzeLogica;

// The hour columns kept as they stand in PRESENZE, with the statement's parameter of each. The
// holiday/Sunday work column is apart: where it goes depends on the reason.
struct TColonnaOre {
  int Col;
  const char* Campo;
  const char* Parametro;
};
constexpr std::array<TColonnaOre, 11> ColonneOre = {{
    {TPL::ColOrd, "ORE_ORDINARIE", "ORD"},   {TPL::ColStr25, "ORE_STRAORD_25", "S25"},
    {TPL::ColStr40, "ORE_STRAORD_40", "S40"}, {TPL::ColStr50, "ORE_STRAORD_50", "S50"},
    {TPL::ColFerie, "ORE_FERIE", "FER"},      {TPL::ColPerm, "ORE_PERMESSO", "PER"},
    {TPL::ColMal, "ORE_MALATTIA", "MAL"},     {TPL::ColInf, "ORE_INFORTUNIO", "INF"},
    {TPL::ColMat, "ORE_MATERNITA", "MAT"},    {TPL::ColCong, "ORE_CONGEDO", "CNG"},
    {TPL::ColAssNR, "ORE_ASSENZA_NR", "ANR"},
}};

// The column that takes a reason's scheduled hours; the other reasons take none.
constexpr std::array<std::pair<const char*, int>, 11> ColonnaDellaCausale = {{
    {"LAV", TPL::ColOrd}, {"FES", TPL::ColFestDom}, {"LFES", TPL::ColFestDom},
    {"LDOM", TPL::ColFestDom}, {"FER", TPL::ColFerie}, {"PER", TPL::ColPerm},
    {"MAL", TPL::ColMal}, {"INF", TPL::ColInf}, {"MAT", TPL::ColMat}, {"CNG", TPL::ColCong},
    {"ANR", TPL::ColAssNR},
}};

// Stands in when the reasons cannot be read from the database. Entries keep the "code -
// description" form that ScegliCausale and IndiceCausale split.
const std::vector<std::string> CausaliFisse = {
    "LAV - Lavoro ordinario", "RIP - Riposo",   "FES - Festivita", "FER - Ferie",
    "PER - Permesso",         "MAL - Malattia", "INF - Infortunio", "MAT - Maternita",
    "CNG - Congedo",          "ANR - Assenza non retribuita"};

std::string TestoOre(double ore) { return TestoQuantita(ore); }
std::string SiNo(bool valore) { return valore ? "SI" : "NO"; }
// Reasons are compared and saved in this form, so " lav " and "LAV" are the same reason.
std::string Codice(std::string_view testo) { return AsciiUpperCase(TrimView(testo)); }

// The first two characters of the locale's short name of the day.
std::string LettereGiorno(TDateTime data) {
  // DayOfWeek gives 1 for Sunday, so Sunday's name is at index 0.
  const std::string& nome = FormatSettings().ShortDayNames[DayOfWeek(data) - 1];
  // Counting characters and not bytes keeps an accented letter whole; a name shorter than two
  // characters is returned entire.
  size_t fine = 0;
  for (int caratteri = 0; caratteri < 2 && fine < nome.size(); ++caratteri) {
    ++fine;  // a character's first byte, then its UTF-8 continuation bytes
    while (fine < nome.size() && (static_cast<unsigned char>(nome[fine]) & 0xC0) == 0x80) ++fine;
  }
  return nome.substr(0, fine);
}

// The hours the relationship's schedule gives each weekday, Monday 1 .. Sunday 7 (element 0 is
// unused); 0 for a weekday without a row.
std::array<double, 8> OreDellaSettimana(int idRapporto) {
  std::array<double, 8> ore{};
  std::array<bool, 8> letto{};
  for (const auto query = ApriOrario(idRapporto); !query->Eof(); query->Next()) {
    const int giorno = query->FieldByName("GIORNO")->AsInteger();
    // The first row read for a weekday wins and later ones are skipped.
    if (giorno < 1 || giorno > 7 || letto[static_cast<size_t>(giorno)]) continue;
    letto[static_cast<size_t>(giorno)] = true;
    ore[static_cast<size_t>(giorno)] = query->FieldByName("ORE")->AsFloat();
  }
  return ore;
}

// The holiday name of each day of a month for the relationship's employer, by day of the month
// (element 0 is unused), "" on an ordinary day. Easter Monday comes first, then the employer's
// patron day, then the first fixed holiday in force that year on that day.
std::vector<std::string> FestivitaDelMese(int idRapporto, int anno, int mese) {
  const int giorni = DaysInMonth(anno, mese);
  // One element more than the days lets the day of the month be the index.
  std::vector<std::string> nomi(static_cast<size_t>(giorni) + 1);
  std::vector<bool> fissata(nomi.size());
  // The weakest source is written first and the stronger ones below overwrite it. The fissata
  // mark, not the text, tells that a day is taken, so a first holiday with an empty description
  // still keeps out the next.
  for (const auto query = ApriFestivitaFisse(mese, anno); !query->Eof(); query->Next()) {
    const int giorno = query->FieldByName("GIORNO")->AsInteger();
    if (giorno < 1 || giorno > giorni || fissata[static_cast<size_t>(giorno)]) continue;
    fissata[static_cast<size_t>(giorno)] = true;
    nomi[static_cast<size_t>(giorno)] = query->FieldByName("DESCRIZIONE")->AsString();
  }

  const auto patrono = ApriPatrono(idRapporto, mese);
  if (!patrono->Eof()) {
    const int giorno = patrono->FieldByName("GIORNO_PATRONO")->AsInteger();
    const std::string santo = patrono->FieldByName("PATRONO")->AsString();
    // A day the month does not have, or a patron without a name, leaves the fixed holiday in
    // place.
    if (giorno >= 1 && giorno <= giorni && !TrimView(santo).empty())
      nomi[static_cast<size_t>(giorno)] = "Santo Patrono - " + santo;
  }

  int annoPasquetta = 0, mesePasquetta = 0, giornoPasquetta = 0;
  // The Monday can fall in the month after Easter: in 2024 Easter is 31 March and the Monday 1
  // April. The month is therefore compared after adding the day.
  DecodeDate(CalcolaPasqua(anno) + 1, annoPasquetta, mesePasquetta, giornoPasquetta);
  if (mesePasquetta == mese) nomi[static_cast<size_t>(giornoPasquetta)] = "Lunedi dell'Angelo";
  return nomi;
}

TDateTime PrimoGiorno(const TMesePresenze& mese) { return EncodeDate(mese.Anno, mese.Mese, 1); }
TDateTime UltimoGiorno(const TMesePresenze& mese) {
  return EncodeDate(mese.Anno, mese.Mese, DaysInMonth(mese.Anno, mese.Mese));
}

}  // namespace

TPresenzeLogica::TPresenzeLogica() {
  // Each title lands in the column of its index, so the order must follow the column enumeration.
  const std::array<const char*, NumColonne> titoli = {
      "GG",    "Data",  "Causale", "Ord.", "Str.25", "Str.40", "Str.50",   "Fest./Dom.", "Ferie",
      "Perm.", "Mal.",  "Inf.",    "Mat.", "Cong.",  "Ass.NR", "Domenica", "Festivita",  "Note"};
  for (int col = 0; col < NumColonne; ++col) FGriglia.SetCella(col, 0, titoli[col]);
}

void TPresenzeLogica::CaricaCausali() {
  FCausali.clear();
  try {
    const auto query = ApriCausaliAttive();
    for (; !query->Eof(); query->Next()) {
      const std::string codice = Codice(query->FieldByName("CODICE")->AsString());
      if (codice.empty()) continue;
      const std::string descrizione = query->FieldByName("DESCRIZIONE")->AsString();
      // A reason without a description is listed by its bare code, which IndiceCausale finds just
      // the same.
      FCausali.push_back(TrimView(descrizione).empty() ? codice : codice + " - " + descrizione);
    }
  } catch (const std::exception&) {
    // The assignment replaces whatever was read before the error, so the two sources do not mix. A
    // query that succeeds without rows leaves the list empty, with no fallback.
    FCausali = CausaliFisse;
  }
}

void TPresenzeLogica::CaricaRapporti() {
  CaricaElenco(FRapporti, TSceltaRapporti::MesiAperti);
}

void TPresenzeLogica::PulisciGriglia() {
  // Rows are emptied while the grid still has its old height, before PreparaRighe gives it the new
  // one.
  for (int row = 1; row < FGriglia.Righe(); ++row) FGriglia.SvuotaRiga(row);
  // Fresh values carry no date, and the checks and the save pass over a row without one.
  FValori.assign(MaxRighe, {});
  // No month is on screen until generating or loading has finished, so an error halfway leaves
  // nothing for SalvaPresenze to write over the saved rows.
  FMese.reset();
  FModificato = false;
}

void TPresenzeLogica::PreparaRighe(const TMesePresenze& mese) {
  PulisciGriglia();
  // One row a day below the titles makes the row number the day of the month: February 2026 takes
  // 29 rows.
  FGriglia.SetRighe(DaysInMonth(mese.Anno, mese.Mese) + 1);
}

void TPresenzeLogica::ScriviGiorno(int row, TDateTime data) {
  FGriglia.SetCella(ColGG, row, LettereGiorno(data));
  FGriglia.SetCella(ColData, row, FormatDateTime("dd/mm/yyyy", data));
  FValori[static_cast<size_t>(row)].Data = DateOf(data);
}

// Writes the shown text and the value together. Totals, checks and save read the value, so hours
// put into the grid alone would be seen but not counted.
void TPresenzeLogica::ImpostaOre(int col, int row, double ore) {
  FGriglia.SetCella(col, row, TestoOre(ore));
  FValori[static_cast<size_t>(row)].Ore[static_cast<size_t>(col)] = ore;
}

bool TPresenzeLogica::GiorniEntro24Ore() const {
  for (int row = 1; row < FGriglia.Righe(); ++row) {
    // A row without a date is not saved, so it is not checked either.
    if (!FValori[static_cast<size_t>(row)].Data) continue;
    double ore = 0;
    for (int col = ColOrd; col <= ColAssNR; ++col) ore += Ore(col, row);
    // Each value holds four decimals at most, so a true excess is at least 0,0001: the margin
    // absorbs only the rounding of the sum, and the total is named with its four decimals.
    if (ore > 24 + 1e-9) {
      DialogService().ShowMessage("Il giorno " + FGriglia.Cella(ColData, row) + " ha " +
                                  FormatFloat("#,##0.####", ore) +
                                  " ore in tutto: un giorno non può superare 24 ore.");
      return false;
    }
  }
  return true;
}

void TPresenzeLogica::ImpostaDomenica(int row, bool domenica) {
  FGriglia.SetCella(ColDomenica, row, SiNo(domenica));
  FValori[static_cast<size_t>(row)].Domenica = domenica;
}

// Turns Sunday 1 .. Saturday 7 into Monday 1 .. Sunday 7: Sunday gives (1 + 5) % 7 + 1 = 7 and
// Monday (2 + 5) % 7 + 1 = 1.
int TPresenzeLogica::GiornoSettimana(TDateTime data) { return (DayOfWeek(data) + 5) % 7 + 1; }

double TPresenzeLogica::OrePreviste(int idRapporto, int giorno) {
  if (giorno < 1 || giorno > 7) return 0;
  // Queries the whole week for a single day, which suits one edited row; GeneraMese reads the week
  // once and indexes it.
  return OreDellaSettimana(idRapporto)[static_cast<size_t>(giorno)];
}

std::string TPresenzeLogica::FestivitaDelGiorno(int idRapporto, TDateTime data) {
  int anno = 0, mese = 0, giorno = 0;
  DecodeDate(data, anno, mese, giorno);
  return FestivitaDelMese(idRapporto, anno, mese)[static_cast<size_t>(giorno)];
}

bool TPresenzeLogica::MeseDopoCessazione(const TMesePresenze& mese) {
  if (mese.IDRapporto == 0) return false;
  const auto query = ApriCessazione(mese.IDRapporto);
  // Without a termination date no month is too late.
  if (query->Eof() || query->FieldByName("DATA_CESSAZIONE")->IsNull()) return false;
  int anno = 0, meseCessazione = 0, giorno = 0;
  DecodeDate(query->FieldByName("DATA_CESSAZIONE")->AsDateTime(), anno, meseCessazione, giorno);
  // Whole months are compared, so the month of the termination is still allowed: an end on 10
  // March 2026 gives 24315, equal to March's number and below April's 24316.
  return anno * 12 + meseCessazione < mese.Anno * 12 + mese.Mese;
}

void TPresenzeLogica::GeneraMese(const TMesePresenze& mese) {
  if (mese.IDRapporto == 0) {
    DialogService().ShowMessage("Selezionare un rapporto.");
    return;
  }
  if (MeseDopoCessazione(mese)) {
    DialogService().ShowMessage(
        "Rapporto cessato: non e' possibile generare presenze successive alla cessazione.");
    return;
  }
  // Asked before anything is emptied; any answer but Yes keeps the grid and its unsaved edits.
  if (Modificato() && DialogService().MessageDlg(kSostituireModifiche, mtConfirmation,
                                                 {mbYes, mbNo}, mbNo) != mrYes)
    return;
  // The days the relationship covers; the others are rest days without hours.
  const auto rapporto = ApriTerminiPresenze(mese.IDRapporto);
  // No relationship row, or a NULL date, gives an empty value. The time of day is dropped so that
  // the limits compare as whole days.
  const auto data = [&](const char* campo) -> std::optional<TDateTime> {
    const TField* valore = rapporto->Eof() ? nullptr : rapporto->FieldByName(campo);
    if (!valore || valore->IsNull()) return std::nullopt;
    return DateOf(valore->AsDateTime());
  };
  const std::optional<TDateTime> assunzione = data("DATA_ASSUNZIONE");
  const std::optional<TDateTime> cessazione = data("DATA_CESSAZIONE");
  // A holiday not worked shows what the payslip pays for it: under hourly pay a sixth of the
  // weekly hours in force in the month (LeggiRapportoDelMese), whatever the day's schedule; under
  // monthly pay the day's scheduled hours.
  std::optional<double> oreFestivita;
  // The value stays empty under monthly pay and when no terms are found for the month; the holiday
  // then takes the day's scheduled hours.
  if (!rapporto->Eof() && !SameAsciiText(ColonnaTesto(*rapporto, "TIPO_RETRIBUZIONE"), "MENSILE"))
    if (const auto termini = LeggiRapportoDelMese(mese.IDRapporto, mese.Anno, mese.Mese))
      oreFestivita =
          OreDiUnaFestivita(termini->ORE_SETTIMANALI, LeggiOreOrario(mese.IDRapporto));

  // The schedule and the holidays are read once for the whole month.
  const std::array<double, 8> settimana = OreDellaSettimana(mese.IDRapporto);
  const std::vector<std::string> festivitaDelMese =
      FestivitaDelMese(mese.IDRapporto, mese.Anno, mese.Mese);

  // The grid is emptied only after the queries, so an error in one of them leaves the month on
  // screen as it was.
  PreparaRighe(mese);
  for (int row = 1; row < FGriglia.Righe(); ++row) {
    const TDateTime giorno = EncodeDate(mese.Anno, mese.Mese, row);
    const std::string& festivita = festivitaDelMese[static_cast<size_t>(row)];
    const bool coperto = GiornoNelRapporto(assunzione, cessazione, giorno);
    const double ore =
        coperto ? settimana[static_cast<size_t>(GiornoSettimana(giorno))] : 0;
    ScriviGiorno(row, giorno);
    // Every hour column starts from zero, and the branches below then fill one at most.
    for (int col = ColOrd; col <= ColAssNR; ++col) ImpostaOre(col, row, 0);
    // The order of the cases matters: a holiday outside the relationship is still a rest day, and
    // a holiday inside it wins over the schedule, even on a weekday without hours.
    if (!coperto) {
      FGriglia.SetCella(ColCausale, row, "RIP");
    } else if (!TrimView(festivita).empty()) {
      // A sixth of 40 hours, 6.666..., is held as 6.67, so the totals add up to what the cells
      // show.
      FGriglia.SetCella(ColCausale, row, "FES");
      // A holiday's sixth is shown, kept and saved with the two decimals the cell shows.
      ImpostaOre(ColFestDom, row,
                 oreFestivita ? std::round(*oreFestivita * 100) / 100 : ore);
    } else if (ore > 0) {
      FGriglia.SetCella(ColCausale, row, "LAV");
      ImpostaOre(ColOrd, row, ore);
    } else {
      FGriglia.SetCella(ColCausale, row, "RIP");
    }
    ImpostaDomenica(row, GiornoSettimana(giorno) == 7);
    FGriglia.SetCella(ColFestivita, row, festivita);
  }
  FMese = mese;
}

void TPresenzeLogica::CaricaPresenze(const TMesePresenze& mese) {
  if (mese.IDRapporto == 0) return;
  PreparaRighe(mese);
  // The upper limit is the last millisecond of the month, so a row dated with a time of day is
  // found too. SalvaPresenze deletes over the same range.
  const auto query = ApriPresenze(mese.IDRapporto, PrimoGiorno(mese),
                                  UltimoGiorno(mese) + EncodeTime(23, 59, 59, 999));
  // The result may lack this column; Sunday work is then read from ORE_LAVORATE_FESTIVO like
  // holiday work.
  const TField* oreDomenica = query->FindField("ORE_LAVORATE_DOMENICA");
  for (; !query->Eof(); query->Next()) {
    const TDateTime data = DateOf(query->FieldByName("DATA_PRESENZA")->AsDateTime());
    int anno = 0, numeroMese = 0, row = 0;
    DecodeDate(data, anno, numeroMese, row);
    const std::string causale = query->FieldByName("CAUSALE")->AsString();
    // The row comes from the date and not from the reading order. A day without a saved row stays
    // undated, and the next save does not add it.
    ScriviGiorno(row, data);
    FGriglia.SetCella(ColCausale, row, causale);
    for (const TColonnaOre& colonna : ColonneOre)
      ImpostaOre(colonna.Col, row, query->FieldByName(colonna.Campo)->AsFloat());
    const bool domenicale = oreDomenica && Codice(causale) == "LDOM";
    // One grid column shows two database columns: the reason LDOM takes the Sunday hours, the
    // others the holiday hours. SalvaPresenze splits them by the same test.
    ImpostaOre(ColFestDom, row,
               domenicale ? oreDomenica->AsFloat()
                          : query->FieldByName("ORE_LAVORATE_FESTIVO")->AsFloat());
    ImpostaDomenica(row, query->FieldByName("DOMENICA")->AsBoolean());
    FGriglia.SetCella(ColFestivita, row,
                      query->FieldByName("DESCRIZIONE_FESTIVITA")->AsString());
    FGriglia.SetCella(ColNote, row, query->FieldByName("NOTE")->AsString());
  }
  FMese = mese;
}

void TPresenzeLogica::SalvaPresenze() {
  if (!FMese) return;
  // This must be a copy: the CaricaPresenze at the end resets FMese while still reading the month
  // it was given by reference.
  const TMesePresenze mese = *FMese;
  if (MeseDopoCessazione(mese)) {
    DialogService().ShowMessage(
        "Rapporto cessato: non e' possibile salvare presenze successive alla cessazione.");
    return;
  }
  // The refusals come before the transaction, so the saved month is untouched when one of them
  // stops the save.
  if (const auto rifiuto = RifiutoGiorniFuoriRapporto(mese.IDRapporto, GiorniConOre())) {
    DialogService().ShowMessage(*rifiuto);
    return;
  }
  if (!GiorniEntro24Ore()) return;
  {
    // Delete and inserts share one transaction, committed after the last row, so the month is
    // replaced as a whole. The block closes it before the message and the reload.
    TTransazione transazione(DM().OrvDatabase1);
    EliminaPresenze(mese.IDRapporto, PrimoGiorno(mese),
                    UltimoGiorno(mese) + EncodeTime(23, 59, 59, 999));
    const auto inserisci = IstruzioneInserisciPresenza();
    for (int row = 1; row < FGriglia.Righe(); ++row) {
      TDateTime data = 0;
      if (!DataRiga(row, data)) continue;
      const std::string causale = Codice(FGriglia.Cella(ColCausale, row));
      const double festDom = Ore(ColFestDom, row);
      inserisci->ParamByName("ID").SetAsInteger(mese.IDRapporto);
      inserisci->ParamByName("DATA").SetAsDate(data);
      inserisci->ParamByName("CAU").SetAsString(causale);
      for (const TColonnaOre& colonna : ColonneOre)
        inserisci->ParamByName(colonna.Parametro).SetAsFloat(Ore(colonna.Col, row));
      // The reason alone is enough for either flag: LFES marks a holiday without a name, and LDOM
      // a Sunday whose flag is not set.
      inserisci->ParamByName("FEST").SetAsBoolean(RigaFestiva(row) || causale == "LFES");
      inserisci->ParamByName("DOM").SetAsBoolean(RigaDomenicale(row) || causale == "LDOM");
      inserisci->ParamByName("DES").SetAsString(FGriglia.Cella(ColFestivita, row));
      // The single value shown goes to one column and zero to the other: 5 hours under LDOM are
      // saved as OLF 0 and OLDOM 5.
      inserisci->ParamByName("OLF").SetAsFloat(causale == "LDOM" ? 0 : festDom);
      inserisci->ParamByName("OLDOM").SetAsFloat(causale == "LDOM" ? festDom : 0);
      inserisci->ParamByName("NOTE").SetAsString(FGriglia.Cella(ColNote, row));
      inserisci->ExecSQL();
    }
    transazione.Commit();
  }
  DialogService().ShowMessage("Presenze mensili salvate.");
  // Loading again shows the rows as stored and clears the modified flag.
  CaricaPresenze(mese);
}

void TPresenzeLogica::ImpostaCella(int col, int row, const std::string& testo) {
  // The titles and the two date columns are not editable, as the date decides where the row is
  // saved.
  if (row < 1 || row >= FGriglia.Righe() || col < ColCausale || col >= NumColonne) return;
  if (col >= ColOrd && col <= ColAssNR) {
    const std::string& giorno = FGriglia.Cella(ColData, row);
    const std::string nome = "Ore " + FGriglia.Cella(col, 0) + (giorno.empty() ? "" : " del " + giorno);
    // The text is read before the flag or the cell changes, so an exception here leaves both as
    // they were.
    const double ore = Leggi(testo, CampoOreGiorno(nome), "Grid");
    // The cell shows the hours as read, as every hour cell shows them.
    if (FGriglia.Cella(col, row) != TestoOre(ore)) FModificato = true;
    ImpostaOre(col, row, ore);
    return;
  }
  const std::string letto = LeggiTesto(testo, FGriglia.Cella(col, 0), "Grid");
  // The save reads this flag and not the cell, so the two are set together; any text but SI means
  // false.
  if (col == ColDomenica) FValori[static_cast<size_t>(row)].Domenica = SameAsciiText(letto, "SI");
  if (FGriglia.Cella(col, row) != letto) FModificato = true;
  FGriglia.SetCella(col, row, letto);
  // Comes after the cell is written, because ApplicaCausale reads the reason from the grid.
  if (col == ColCausale) ApplicaCausale(row);
}

void TPresenzeLogica::ScegliCausale(int row, const std::string& voce) {
  if (row < 1 || row >= FGriglia.Righe()) return;
  const size_t trattino = voce.find(" - ");
  // Set even when the same reason is chosen again, since ApplicaCausale overwrites the row's hours
  // in any case.
  FModificato = true;
  // Without a separator find gives npos and substr takes the whole text, so "FER - Ferie" and
  // "FER" both give FER.
  FGriglia.SetCella(ColCausale, row, Codice(voce.substr(0, trattino)));
  ApplicaCausale(row);
}

// Compares only the code in front of " - ", ignoring case and outer spaces; -1 when no entry has
// it.
int TPresenzeLogica::IndiceCausale(const std::string& codice) const {
  const std::string_view cercato = TrimView(codice);
  for (size_t i = 0; i < FCausali.size(); ++i) {
    const std::string& voce = FCausali[i];
    if (SameAsciiText(TrimView(std::string_view(voce).substr(0, voce.find(" - "))), cercato))
      return static_cast<int>(i);
  }
  return -1;
}

void TPresenzeLogica::ApplicaCausale(int row) {
  TDateTime data = 0;
  // Without a month there is no relationship to take the schedule from, and without a date no
  // weekday.
  if (!FMese || !DataRiga(row, data)) return;
  const std::string causale = Codice(FGriglia.Cella(ColCausale, row));
  // The overtime columns between Ord. and Fest./Dom. are skipped, so overtime already typed
  // survives a change of reason. On a day scheduled for 8 hours, LAV changed to FER moves the 8
  // from Ord. to Ferie.
  ImpostaOre(ColOrd, row, 0);
  for (int col = ColFestDom; col <= ColAssNR; ++col) ImpostaOre(col, row, 0);
  for (const auto& [codice, col] : ColonnaDellaCausale) {
    if (causale != codice) continue;
    // A reason that is not in the table, such as RIP, never gets here and leaves these columns at
    // zero.
    ImpostaOre(col, row, OrePreviste(FMese->IDRapporto, GiornoSettimana(data)));
  }
  // A name already in the cell is kept. On an ordinary day the lookup gives "" and the cell stays
  // empty.
  if (causale == "LFES" && TrimView(FGriglia.Cella(ColFestivita, row)).empty())
    FGriglia.SetCella(ColFestivita, row, FestivitaDelGiorno(FMese->IDRapporto, data));
  if (causale == "LDOM") ImpostaDomenica(row, true);
}

std::string TPresenzeLogica::Totali() const {
  std::vector<TVarRec> somme;
  // The sums are collected in column order, which the placeholders of the format below must match
  // one for one.
  for (int col = ColOrd; col <= ColAssNR; ++col) {
    double somma = 0;
    for (int row = 1; row < FGriglia.Righe(); ++row) somma += Ore(col, row);
    somme.emplace_back(somma);
  }
  return Format(
      "Ord %.2f  S25 %.2f  S40 %.2f  S50 %.2f  Fest %.2f  Fer %.2f  Perm %.2f  Mal %.2f  "
      "Inf %.2f  Mat %.2f  Cong %.2f  Ass.NR %.2f",
      somme);
}

bool TPresenzeLogica::RigaFestiva(int row) const {
  // The holiday name decides, whatever the reason: a leave day with a name in this column is saved
  // as a holiday.
  return !TrimView(FGriglia.Cella(ColFestivita, row)).empty();
}

bool TPresenzeLogica::RigaDomenicale(int row) const {
  return FValori[static_cast<size_t>(row)].Domenica;
}

double TPresenzeLogica::Ore(int col, int row) const {
  return FValori[static_cast<size_t>(row)].Ore[static_cast<size_t>(col)];
}

std::vector<TDateTime> TPresenzeLogica::GiorniConOre() const {
  std::vector<TDateTime> giorni;
  for (int row = 1; row < FGriglia.Righe(); ++row) {
    const TValoriGiorno& valori = FValori[static_cast<size_t>(row)];
    // The end of the range is exclusive, hence the + 1 that takes in ColAssNR.
    const bool conOre = std::any_of(valori.Ore.begin() + ColOrd, valori.Ore.begin() + ColAssNR + 1,
                                    [](double ore) { return ore > 0; });
    if (valori.Data && conOre) giorni.push_back(*valori.Data);
  }
  return giorni;
}

// Gives false for a row without a date and leaves `data` as it was, so the result must be tested
// before using it.
bool TPresenzeLogica::DataRiga(int row, TDateTime& data) const {
  const std::optional<TDateTime>& giorno = FValori[static_cast<size_t>(row)].Data;
  if (giorno) data = *giorno;
  return giorno.has_value();
}

}  // namespace orv
