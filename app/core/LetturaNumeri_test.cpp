/*
 * Checks the number reader through its two entrances. A table of typed texts goes through
 * LeggiNumero, which answers a value or a message, and a second test goes through the raising
 * reads, which add the control's name and convert to Currency or int32_t. The expected messages
 * are compared whole, so a change of wording in the reader has to be made here too.
 */
#include "app/core/LetturaNumeri.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace orv {
namespace {

// One typed text under one rule. Valore decides which check applies: with a value the number is
// compared and Messaggio is not looked at, without one Messaggio must equal the refusal exactly.
struct TCaso {
  const char* Testo;
  TCampoNumero Campo;
  std::optional<double> Valore;  // none: refused with Messaggio
  const char* Messaggio;
};

// The rules are built once and shared by the rows; a few rows build their own where they need
// another bound or name.
TEST(LetturaNumeri, ReadsWhatTheProgramShowsAndRefusesTheRestNamingTheField) {
  const TCampoNumero paga = CampoImporto("Paga oraria");
  const TCampoNumero altre = CampoImporto("Altre competenze");
  const TCampoNumero ore = CampoOreGiorno("Ore ordinarie");
  const TCampoNumero settimana = CampoOreSettimana("Ore settimanali");
  // The bound of 7 and the lack of decimals are separate refusals: "8" passes the bound, "2,5" has
  // a fraction, while "6,0" is read as 6 because its fraction is zero.
  const TCampoNumero giorni = CampoGiorni("Giorni settimanali", 7);
  const TCampoNumero anno = CampoAnno();
  // The sign makes the range symmetric, so a value beyond it is told both ends (from -999.999,99
  // to 999.999,99), where the unsigned amounts are told only the maximum.
  const TCampoNumero trattenute = CampoImportoConSegno("Altre trattenute");
  TCampoNumero indice = CampoQuantita("Indice", -100, 100);
  // CampoQuantita reads four decimals; raised to six, "1,081530" is accepted and the seven
  // decimals of "1,0815301" are refused.
  indice.Decimali = 6;
  // The rows for one point before three digits turn on the field's bound. Under a maximum of 1000,
  // "1.000" could be 1 or 1000 and is refused, but "1.500" can only be 1.5, since 1500 passes the
  // bound. "7.015" is 7.015 in the hours of a day, as 7015 exceeds 24. In whole-number fields the
  // thousands reading wins: "2.026" is the year 2026. "0.500" is 0.5 even for money, because a
  // group of thousands cannot start with a lone zero.
  const TCaso casi[] = {
      // What the program itself shows, and what an Italian user writes.
      {"1.053,39", paga, 1053.39, ""},
      {"1053,39", paga, 1053.39, ""},
      {"7,01", paga, 7.01, ""},
      {"1.000,00", paga, 1000, ""},
      {"  7,01 ", paga, 7.01, ""},
      {"999.999,99", paga, 999999.99, ""},
      {"0,5", paga, 0.5, ""},
      {",5", paga, 0.5, ""},
      {"8,", ore, 8, ""},
      {" 1.234, ", paga, 1234, ""},
      // A lone point that cannot separate thousands is the decimal point.
      {"7.01", paga, 7.01, ""},
      {"50.5", altre, 50.5, ""},
      {"0.500", paga, 0.5, ""},
      {"1234.5", paga, 1234.5, ""},
      // One point before three digits: refused where both readings fit the field, naming both.
      {"7.015", paga, std::nullopt, "Paga oraria: importo non valido (scrivere 7,015 oppure 7.015,00)."},
      {"12.500", paga, std::nullopt,
       "Paga oraria: importo non valido (scrivere 12,500 oppure 12.500,00)."},
      {"1.000", paga, std::nullopt, "Paga oraria: importo non valido (scrivere 1,000 oppure 1.000,00)."},
      {" -7.015 ", trattenute, std::nullopt,
       "Altre trattenute: importo non valido (scrivere -7,015 oppure -7.015,00)."},
      {"1.000", CampoQuantita("Aliquota", -100, 1000), std::nullopt,
       "Aliquota: valore non valido (scrivere 1,000 oppure 1.000,00)."},
      // Written either way it reads, and a thousands reading beyond the field is no reading.
      {"7,015", paga, 7.015, ""},
      {"7.015,00", paga, 7015, ""},
      {"7.015", ore, 7.015, ""},
      {"1.500", settimana, 1.5, ""},
      {"1.500", CampoQuantita("Aliquota", -100, 1000), 1.5, ""},
      {"-7.015", paga, std::nullopt, "Paga oraria: importo non valido (non può essere negativo)."},
      {"1.000", CampoGiorni("Ordine", 9999), 1000, ""},
      // Empty is 0 where the field allows it.
      {"", paga, 0, ""},
      {"   ", ore, 0, ""},
      // Not numbers.
      {"12abc", paga, std::nullopt, "Paga oraria: importo non valido."},
      {"venti", paga, std::nullopt, "Paga oraria: importo non valido."},
      {"abc", CampoImportoConSegno("Importo"), std::nullopt, "Importo: importo non valido."},
      {"abc", ore, std::nullopt, "Ore ordinarie: valore non valido."},
      {"1,000,00", paga, std::nullopt, "Paga oraria: importo non valido."},
      {"1.00.0", paga, std::nullopt, "Paga oraria: importo non valido."},
      {"10.00,5", paga, std::nullopt, "Paga oraria: importo non valido."},
      {",", paga, std::nullopt, "Paga oraria: importo non valido."},
      {"-,", trattenute, std::nullopt, "Altre trattenute: importo non valido."},
      {"7,,5", paga, std::nullopt, "Paga oraria: importo non valido."},
      {"1,2,3", paga, std::nullopt, "Paga oraria: importo non valido."},
      {"1e3", paga, std::nullopt, "Paga oraria: importo non valido."},
      {"7 01", paga, std::nullopt, "Paga oraria: importo non valido."},
      {"-", paga, std::nullopt, "Paga oraria: importo non valido."},
      {"--5", trattenute, std::nullopt, "Altre trattenute: importo non valido."},
      // Beyond the bounds.
      {"1234567890123456789012345", paga, std::nullopt,
       "Paga oraria: importo non valido (massimo 999.999,99)."},
      {"1.000.000", paga, std::nullopt, "Paga oraria: importo non valido (massimo 999.999,99)."},
      {"-7,01", paga, std::nullopt, "Paga oraria: importo non valido (non può essere negativo)."},
      {"-1", ore, std::nullopt, "Ore ordinarie: valore non valido (non può essere negativo)."},
      {"24,5", ore, std::nullopt, "Ore ordinarie: valore non valido (massimo 24)."},
      {"24", ore, 24, ""},
      {"169", settimana, std::nullopt, "Ore settimanali: valore non valido (massimo 168)."},
      {"168", settimana, 168, ""},
      {"7,01234", paga, std::nullopt, "Paga oraria: importo non valido (al massimo 4 decimali)."},
      {"2,5", giorni, std::nullopt, "Giorni settimanali: valore non valido (senza decimali)."},
      {"6,0", giorni, 6, ""},
      {"8", giorni, std::nullopt, "Giorni settimanali: valore non valido (massimo 7)."},
      // A field that keeps six decimals.
      {"1,081530", indice, 1.08153, ""},
      {"-0.5", indice, -0.5, ""},
      {"1,0815301", indice, std::nullopt, "Indice: valore non valido (al massimo 6 decimali)."},
      // A signed amount.
      {"-50,5", trattenute, -50.5, ""},
      {"-1.000.000", trattenute, std::nullopt,
       "Altre trattenute: importo non valido (da -999.999,99 a 999.999,99)."},
      // Years.
      {"2026", anno, 2026, ""},
      {"0", anno, std::nullopt, "Anno: valore non valido (da 1900 a 2100)."},
      {"1", anno, std::nullopt, "Anno: valore non valido (da 1900 a 2100)."},
      {"2101", anno, std::nullopt, "Anno: valore non valido (da 1900 a 2100)."},
      {"-2026", anno, std::nullopt, "Anno: valore non valido (da 1900 a 2100)."},
      {"2.026", anno, 2026, ""},
      {"abcd", anno, std::nullopt, "Anno: valore non valido."},
      {"", anno, std::nullopt, "Anno: valore non valido."},
  };
  for (const TCaso& caso : casi) {
    // The field's name belongs in the trace because the same text appears under several rules:
    // "7.015" is refused as an hourly pay and read as hours.
    SCOPED_TRACE(std::string("\"") + caso.Testo + "\" in " + caso.Campo.Nome);
    std::string errore;
    const std::optional<double> valore = LeggiNumero(caso.Testo, caso.Campo, &errore);
    // ASSERT rather than EXPECT: a mismatch ends the test here, before the branch below could
    // dereference an expected value that is not there. The rows after it are then not run.
    ASSERT_EQ(valore.has_value(), caso.Valore.has_value()) << errore;
    if (valore) {
      // The comparison allows a few units in the last place, so the reader may build the double by
      // another route than the compiler's literal.
      EXPECT_DOUBLE_EQ(*valore, *caso.Valore);
    } else {
      EXPECT_EQ(errore, caso.Messaggio);
    }
  }
}

TEST(LetturaNumeri, TheRaisingReadsNameTheControlAndKeepAmountsExact) {
  // The amount is compared as Currency, not as a double, so it must match to the last decimal
  // kept.
  EXPECT_EQ(LeggiImporto("1.053,39", CampoImporto("Paga"), "edPaga"), Currency::FromDouble(1053.39));
  // Read as a decimal point, "1.000" would give 1; the whole-number rule makes it 1000.
  EXPECT_EQ(LeggiIntero("1.000", CampoGiorni("Ordine", 100000), "edOrdine"), 1000);
  try {
    Leggi("venti", CampoImporto("Paga oraria"), "edPagaOra");
    // Reached only when Leggi returns instead of throwing. An exception of another type is not
    // caught below and fails the test as well.
    FAIL() << "venti was read";
  } catch (const ENumeroNonValido& e) {
    EXPECT_EQ(e.Message, "Paga oraria: importo non valido.");
    // Controllo must be the name passed in, not the field's name that heads the message, since the
    // form looks the widget up by it.
    EXPECT_EQ(e.Controllo, "edPagaOra");
  }
}

}  // namespace
}  // namespace orv
