/*
 * Holds the starting rows of the reference tables and hands them out as constant lists. Attendance
 * reasons, holidays, parameters and pay-item types are written as small typed rows or arguments
 * and turned into complete INSERT statements by one helper per table, which all pass through
 * Inserimento. Levels, contribution bands and minimum pay stay plain rows. Each list is a
 * function-local static, built at the first call and shared by reference afterwards; nothing here
 * touches a database.
 */
#include "app/core/SemiDatabase.h"

#include <cstddef>
#include <initializer_list>

namespace orv {

namespace {

// The SQL literal of a text: quoted, an apostrophe doubled.
std::string Testo(std::string_view text) {
  // The text d'Assisi becomes 'd''Assisi'; without the doubling its apostrophe would end the
  // literal early and break the statement.
  std::string literal = "'";
  for (const char c : text) {
    literal += c;
    if (c == '\'') literal += '\'';
  }
  return literal + "'";
}

// The words go into the statement unquoted, as boolean literals and not as text.
std::string Logico(bool value) { return value ? "True" : "False"; }

// "INSERT INTO table (columns) VALUES (values)", the values already SQL literals.
std::string Inserimento(std::string_view tabella, std::string_view colonne,
                        std::initializer_list<std::string> valori) {
  // Columns and values are matched by position alone, so a caller must list its values in exactly
  // the order of its column names.
  std::string sql = "INSERT INTO " + std::string(tabella) + " (" + std::string(colonne) +
                    ") VALUES (";
  // Each value brings a trailing comma, and the last comma is then overwritten by the closing
  // parenthesis: "1,2," becomes "1,2)". The list needs at least one value, or the opening
  // parenthesis would be overwritten instead.
  for (const std::string& valore : valori) sql += valore + ",";
  sql.back() = ')';
  return sql;
}

std::string Numero(int value) { return std::to_string(value); }

// One attendance reason. Rows are filled by position and six flags stand side by side, so two
// swapped flags still compile; check a new row against this order.
struct TCausale {
  std::string_view Codice, Descrizione;
  bool Retribuita, OreContributive, IncideFerie, Incide13, IncideTfr, Attiva;
  int Ordine;
};

std::string InserisciCausale(const TCausale& c) {
  return Inserimento("CAUSALI_PRESENZA",
                     "CODICE,DESCRIZIONE,RETRIBUITA,ORE_CONTRIBUTIVE,INCIDE_FERIE,INCIDE_13,"
                     "INCIDE_TFR,ATTIVA,ORDINE",
                     {Testo(c.Codice), Testo(c.Descrizione), Logico(c.Retribuita),
                      Logico(c.OreContributive), Logico(c.IncideFerie), Logico(c.Incide13),
                      Logico(c.IncideTfr), Logico(c.Attiva), Numero(c.Ordine)});
}

// One holiday, day before month: 25, 4 is 25 April. AnnoDal is 0 except where a holiday starts
// with a given year.
struct TFestivita {
  std::string_view Descrizione;
  int Giorno, Mese, AnnoDal;
};

// Every seeded holiday is a fixed national one in use.
std::string InserisciFestivita(const TFestivita& f) {
  // The four constants fill MOBILE, NAZIONALE, PATRONO and ATTIVA, in that order; a holiday that
  // differs in one of them needs a new field in TFestivita.
  return Inserimento("FESTIVITA", "DESCRIZIONE,GIORNO,MESE,ANNO_DAL,MOBILE,NAZIONALE,PATRONO,ATTIVA",
                     {Testo(f.Descrizione), Numero(f.Giorno), Numero(f.Mese), Numero(f.AnnoDal),
                      Logico(false), Logico(true), Logico(false), Logico(true)});
}

// A premium of 60 percent in force from 1 January 2000.
std::string InserisciParametro(std::string_view codice, std::string_view descrizione) {
  // The date goes in as quoted text, day first, while the value 60 is a bare number.
  return Inserimento("PARAMETRI_CEDOLINO", "DECORRENZA,CODICE,DESCRIZIONE,VALORE",
                     {Testo("01/01/2000"), Testo(codice), Testo(descrizione), Numero(60)});
}

// One pay-item type. As in TCausale the fields are filled by position, with the integer rate
// standing between the texts and the six flags.
struct TTipoVoce {
  std::string_view Codice, Descrizione, Tipo, Unita;
  int Aliquota;
  bool Automatica, ImponibileInps, IncideFerie, Incide13, IncideTfr, Attiva;
  int Ordine;
};

std::string InserisciTipoVoce(const TTipoVoce& t) {
  return Inserimento("TIPI_VOCE_PAGA",
                     "CODICE,DESCRIZIONE,TIPO,UNITA,ALIQUOTA,AUTOMATICA,IMPONIBILE_INPS,"
                     "INCIDE_FERIE,INCIDE_13,INCIDE_TFR,ATTIVA,ORDINE",
                     {Testo(t.Codice), Testo(t.Descrizione), Testo(t.Tipo), Testo(t.Unita),
                      Numero(t.Aliquota), Logico(t.Automatica), Logico(t.ImponibileInps),
                      Logico(t.IncideFerie), Logico(t.Incide13), Logico(t.IncideTfr),
                      Logico(t.Attiva), Numero(t.Ordine)});
}

// The statements of the rows, in their order.
template <class TRiga, size_t N>
std::vector<std::string> Istruzioni(const TRiga (&righe)[N],
                                    std::string (*istruzione)(const TRiga&)) {
  // The array's length is deduced from its type, so a row added to a table needs no count changed
  // here.
  std::vector<std::string> result;
  for (const TRiga& riga : righe) result.push_back(istruzione(riga));
  return result;
}

}  // namespace

const std::vector<std::string>& IstruzioniCausaliBase() {
  // The lambda runs once, at the first call; later calls return the same vector, so a reference to
  // it stays valid until the program ends.
  static const std::vector<std::string> istruzioni = [] {
    // The flags are independent of each other: RIP is unpaid and adds no contributory hours, yet
    // still counts towards holidays, thirteenth month and TFR. The order numbers go up by tens,
    // which leaves room for later reasons.
    const TCausale causali[] = {
        {"LAV", "Lavoro ordinario", true, true, true, true, true, true, 10},
        {"RIP", "Riposo", false, false, true, true, true, true, 20},
        {"FES", "Festivita", true, true, true, true, true, true, 30},
        {"FER", "Ferie", true, true, true, true, true, true, 40},
        {"PER", "Permesso retribuito", true, true, true, true, true, true, 50},
        {"MAL", "Malattia", false, false, false, false, false, true, 60},
        {"INF", "Infortunio", false, false, false, false, false, true, 70},
        {"MAT", "Maternita", false, false, false, false, false, true, 80},
        {"CNG", "Congedo", false, false, false, false, false, true, 90},
        {"ANR", "Assenza non retribuita", false, false, false, false, false, true, 100},
    };
    return Istruzioni(causali, InserisciCausale);
  }();
  return istruzioni;
}

const std::vector<TSemeConCodice>& IstruzioniCausaliAggiunte() {
  static const std::vector<TSemeConCodice> istruzioni = [] {
    // The order numbers 31 to 33 place these reasons right after FES (30) and before FER (40) of
    // the base list.
    const TCausale causali[] = {
        {"LFES", "Lavoro in giorno festivo", true, true, true, true, true, true, 31},
        {"LDOM", "Lavoro domenicale", true, true, true, true, true, true, 32},
        {"RPC", "Riposo compensativo", false, false, true, true, true, true, 33},
    };
    std::vector<TSemeConCodice> result;
    // Codice is only a view, but it points at a string literal and not into the local array, so it
    // remains valid after the lambda returns.
    for (const TCausale& c : causali) result.push_back({c.Codice, InserisciCausale(c)});
    return result;
  }();
  return istruzioni;
}

const std::vector<std::string>& IstruzioniFestivita() {
  static const std::vector<std::string> istruzioni = [] {
    // San Francesco is the one row with a starting year, 2026; the other ten carry 0. Its name
    // also holds the apostrophe that Testo has to double.
    const TFestivita festivita[] = {
        {"Capodanno", 1, 1, 0},
        {"Epifania", 6, 1, 0},
        {"Liberazione", 25, 4, 0},
        {"Festa del Lavoro", 1, 5, 0},
        {"Festa della Repubblica", 2, 6, 0},
        {"Ferragosto", 15, 8, 0},
        {"San Francesco d'Assisi", 4, 10, 2026},
        {"Ognissanti", 1, 11, 0},
        {"Immacolata", 8, 12, 0},
        {"Natale", 25, 12, 0},
        {"Santo Stefano", 26, 12, 0},
    };
    return Istruzioni(festivita, InserisciFestivita);
  }();
  return istruzioni;
}

const std::vector<TSemeConCodice>& IstruzioniParametri() {
  // Each code appears twice, once for the check whether the row is missing and once inside its
  // INSERT. The two must agree, or the check would look for one code while the statement adds
  // another.
  static const std::vector<TSemeConCodice> istruzioni = {
      {"MAGG_FESTIVO", InserisciParametro("MAGG_FESTIVO", "Maggiorazione lavoro festivo")},
      {"MAGG_DOMENICALE",
       InserisciParametro("MAGG_DOMENICALE", "Maggiorazione lavoro domenicale")},
  };
  return istruzioni;
}

const std::vector<std::string>& IstruzioniTipiVocePaga() {
  static const std::vector<std::string> istruzioni = [] {
    // The overtime types carry their percentage as the rate, 25, 40 and 50, and the others carry
    // 0. TRATT is the only deduction and the only type outside the INPS base; its order number 200
    // keeps it well after the earnings, which end at 90.
    const TTipoVoce tipi[] = {
        {"ORD", "Ore ordinarie", "COMPETENZA", "ORE", 0, true, true, true, true, true, true, 10},
        {"STR25", "Straordinario 25%", "COMPETENZA", "ORE", 25, true, true, false, false, true,
         true, 20},
        {"STR40", "Straordinario 40%", "COMPETENZA", "ORE", 40, true, true, false, false, true,
         true, 30},
        {"STR50", "Straordinario 50%", "COMPETENZA", "ORE", 50, true, true, false, false, true,
         true, 40},
        {"FES", "Lavoro festivo", "COMPETENZA", "ORE", 0, true, true, false, false, true, true,
         50},
        {"NOT", "Lavoro notturno", "COMPETENZA", "ORE", 0, true, true, false, false, true, true,
         60},
        {"VITALL", "Indennita vitto e alloggio", "COMPETENZA", "IMPORTO", 0, false, true, true,
         true, true, true, 70},
        {"SUPER", "Superminimo", "COMPETENZA", "IMPORTO", 0, true, true, true, true, true, true,
         80},
        {"ALTRECOMP", "Altre competenze", "COMPETENZA", "IMPORTO", 0, false, true, false, false,
         true, true, 90},
        {"TRATT", "Altre trattenute", "TRATTENUTA", "IMPORTO", 0, false, false, false, false,
         false, true, 200},
    };
    return Istruzioni(tipi, InserisciTipoVoce);
  }();
  return istruzioni;
}

const std::vector<TLivelloSeme>& LivelliSeme() {
  // These codes are the ones that the rows of MinimiCCNL2026 refer to, so a code changed here must
  // be changed there too.
  static const std::vector<TLivelloSeme> livelli = {
      {"A", "Livello A", 1},   {"AS", "Livello AS", 2}, {"B", "Livello B", 3},
      {"BS", "Livello BS", 4}, {"C", "Livello C", 5},   {"CS", "Livello CS", 6},
      {"D", "Livello D", 7},   {"DS", "Livello DS", 8},
  };
  return livelli;
}

// F1 to F3 split the weeks of up to 24 hours by hourly pay, while OLTRE24 covers the longer ones
// at any pay up to 9999.00. It starts at 24.0001, so exactly 24 hours belongs to the first three
// alone. The pay bounds touch: 9.61 ends F1 and starts F2, so a lookup has to settle which side
// owns that value. The worker's share of a band is the same in all four groups (0.43 for F1); only
// the full hourly contribution changes, from 1.70 to 1.71, 1.82 or 1.83.
const std::vector<TFasciaSeme>& FasceContributive2026() {
  // The published 2026 table: with CUAF, then without it, each time the indefinite-term bands
  // before the fixed-term ones.
  static const std::vector<TFasciaSeme> fasce = {
      {"F1", false, true, 0, 24, 0.00, 9.61, 8.52, 1.70, 0.43},
      {"F2", false, true, 0, 24, 9.61, 11.70, 9.61, 1.92, 0.48},
      {"F3", false, true, 0, 24, 11.70, 9999.00, 11.70, 2.34, 0.59},
      {"OLTRE24", false, true, 24.0001, 999, 0.00, 9999.00, 6.20, 1.24, 0.31},
      {"F1", true, true, 0, 24, 0.00, 9.61, 8.52, 1.82, 0.43},
      {"F2", true, true, 0, 24, 9.61, 11.70, 9.61, 2.05, 0.48},
      {"F3", true, true, 0, 24, 11.70, 9999.00, 11.70, 2.50, 0.59},
      {"OLTRE24", true, true, 24.0001, 999, 0.00, 9999.00, 6.20, 1.32, 0.31},
      {"F1", false, false, 0, 24, 0.00, 9.61, 8.52, 1.71, 0.43},
      {"F2", false, false, 0, 24, 9.61, 11.70, 9.61, 1.93, 0.48},
      {"F3", false, false, 0, 24, 11.70, 9999.00, 11.70, 2.35, 0.59},
      {"OLTRE24", false, false, 24.0001, 999, 0.00, 9999.00, 6.20, 1.25, 0.31},
      {"F1", true, false, 0, 24, 0.00, 9.61, 8.52, 1.83, 0.43},
      {"F2", true, false, 0, 24, 9.61, 11.70, 9.61, 2.06, 0.48},
      {"F3", true, false, 0, 24, 11.70, 9999.00, 11.70, 2.51, 0.59},
      {"OLTRE24", true, false, 24.0001, 999, 0.00, 9999.00, 6.20, 1.33, 0.31},
  };
  return fasce;
}

const std::vector<TMinimoSeme>& MinimiCCNL2026() {
  // Each of the eight levels appears twice, with monthly pay for cohabiting workers and hourly pay
  // for the others, so the amounts of the two halves cannot be compared directly. Only the
  // cohabiting levels D and DS have an allowance, 207.69.
  static const std::vector<TMinimoSeme> minimi = {
      {"A", "CONVIVENTE", "MENSILE", 908.10, 0.00},
      {"AS", "CONVIVENTE", "MENSILE", 958.55, 0.00},
      {"B", "CONVIVENTE", "MENSILE", 983.16, 0.00},
      {"BS", "CONVIVENTE", "MENSILE", 1053.39, 0.00},
      {"C", "CONVIVENTE", "MENSILE", 1123.63, 0.00},
      {"CS", "CONVIVENTE", "MENSILE", 1193.84, 0.00},
      {"D", "CONVIVENTE", "MENSILE", 1404.51, 207.69},
      {"DS", "CONVIVENTE", "MENSILE", 1474.73, 207.69},
      {"A", "NON_CONVIVENTE", "ORARIA", 6.51, 0.00},
      {"AS", "NON_CONVIVENTE", "ORARIA", 6.76, 0.00},
      {"B", "NON_CONVIVENTE", "ORARIA", 7.01, 0.00},
      {"BS", "NON_CONVIVENTE", "ORARIA", 7.45, 0.00},
      {"C", "NON_CONVIVENTE", "ORARIA", 7.86, 0.00},
      {"CS", "NON_CONVIVENTE", "ORARIA", 8.30, 0.00},
      {"D", "NON_CONVIVENTE", "ORARIA", 9.57, 0.00},
      {"DS", "NON_CONVIVENTE", "ORARIA", 9.97, 0.00},
  };
  return minimi;
}

}  // namespace orv
