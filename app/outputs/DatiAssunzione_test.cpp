// The document data of a relationship: the derived entries the texts read, the week described day
// by day, and the hire date written and read back by its own format.
#include "app/outputs/DatiAssunzione.h"

#include <gtest/gtest.h>

#include "app/outputs/TestiAssunzione.h"
#include "platform/os/FormatSettings.h"
#include "testing/ui/AssunzioneDiProva.h"

namespace orv {
namespace {

// GoogleTest builds a new fixture object for each test, so the relationships and days one test
// inserts belong to that test's own program. The program is set up with 2 January 2026, 09:30.
class DatiAssunzioneTest : public ::testing::Test {
protected:
  // The expectation is not fatal: when the data do not load, the test goes on with an empty set in
  // which every name reads as "", and the comparisons that follow report their own failures as
  // well.
  TDatiDocumento Dati(int idRapporto) {
    TDatiDocumento dati;
    EXPECT_TRUE(LeggiDatiAssunzione(idRapporto, dati));
    return dati;
  }

  testing::TProgramFixture Programma{EncodeDate(2026, 1, 2) + EncodeTime(9, 30, 0, 0)};
};

// Stored columns are compared as plain text, a boolean as "False" and a number as "20", while the
// derived entries carry the Italian wording. MANSIONE stays empty although MANSIONE_TESTO has its
// fallback sentence, so the fallback does not overwrite the stored column.
TEST_F(DatiAssunzioneTest, TheStoredTermsAndTheirDerivedEntries) {
  const TDatiDocumento dati = Dati(testing::InserisciDAmico(Programma));
  for (const auto& [nome, atteso] : std::vector<std::pair<const char*, std::string>>{
           {"LIVELLO", "B"}, {"LIV_DESC", "Livello B"}, {"ORE_SETTIMANALI", "20"},
           {"GIORNI_SETTIMANALI", "3"}, {"CONVIVENTE", "False"}, {"DAT_COM", "Roma"},
           {"LAV_COG", "D'Amico"}, {"MANSIONE", ""}, {"DATA_TERMINE_FMT", ""},
           {"DATA_ASSUNZIONE_FMT", "01/01/2026"}, {"PROVA_TESTO", "non prevista"},
           {"MANSIONE_TESTO", "mansioni riconducibili al livello contrattuale"},
           {"CONDIZIONI_TESTO", "Nessuna condizione particolare ulteriore."},
           {"DATORE", "Bianchi Paolo"}, {"LAVORATORE", "D'Amico Anna Maria"},
           {"CONVIVENZA", "non convivente"}, {"DURATA", "a tempo indeterminato"},
           {"DURATA_DETTAGLIO", "a tempo indeterminato"}, {"PAGA_ORARIA_FMT", "7,01 euro"},
           {"PAGA_MENSILE_FMT", "0,00 euro"}, {"SUPERMINIMO_FMT", "0,00 euro"},
           {"ORARIO_DETTAGLIO", "Lunedi: 08:00-12:00 / 13:00-17:00 (8 ore)\n"
                                "Mercoledi: 08:00-12:00 / 13:00-17:00 (8 ore)\n"
                                "Venerdi: 08:00-12:00 (4 ore)"}})
    EXPECT_EQ(dati.Valore(nome), atteso) << nome;
  // Lookup ignores case, so the lower-case name must reach the same entry.
  EXPECT_EQ(dati.Valore("orario_dettaglio"), dati.Valore("ORARIO_DETTAGLIO"));

  // No relationship has id 999 here; the call must report that by its result alone.
  TDatiDocumento nessuno;
  EXPECT_FALSE(LeggiDatiAssunzione(999, nessuno));
}

TEST_F(DatiAssunzioneTest, TermsThatChangeTheTexts) {
  // The values in Colonne are SQL literals: a text brings its own quotes and NULL stands bare. A
  // fixed term takes both the flag and the date to be written in full. The flag alone gives "a
  // tempo determinato" and no sentence, and a date without the flag is ignored. A MANSIONE of
  // three blanks counts as not filled in, and 1234.5 becomes "1.234,50 euro".
  const struct {
    testing::TColonne Colonne;
    const char* Voce;
    const char* Atteso;
  } casi[] = {
      {{{"GIORNI_PROVA", "30"}}, "PROVA_TESTO", "30 giorni"},
      {{{"GIORNI_PROVA", "NULL"}}, "PROVA_TESTO", "non prevista"},
      {{{"MANSIONE", "'Colf'"}}, "MANSIONE_TESTO", "Colf"},
      {{{"MANSIONE", "'   '"}}, "MANSIONE_TESTO", "mansioni riconducibili al livello contrattuale"},
      {{{"CONDIZIONI_PARTICOLARI", "'Vitto incluso'"}}, "CONDIZIONI_TESTO", "Vitto incluso"},
      {{{"CONVIVENTE", "True"}}, "CONVIVENZA", "convivente"},
      {{{"TEMPO_DETERMINATO", "True"}, {"DATA_TERMINE", "'2026-06-30'"}}, "DURATA_DETTAGLIO",
       "a tempo determinato fino al 30/06/2026"},
      {{{"TEMPO_DETERMINATO", "True"}}, "DURATA_DETTAGLIO", "a tempo determinato"},
      {{{"DATA_TERMINE", "'2026-06-30'"}}, "DURATA_DETTAGLIO", "a tempo indeterminato"},
      {{{"TEMPO_DETERMINATO", "True"}, {"DATA_TERMINE", "'2026-06-30'"}}, "FRASE_TERMINE",
       " Rapporto a tempo determinato; data termine: 30/06/2026."},
      {{{"TEMPO_DETERMINATO", "True"}}, "FRASE_TERMINE", ""},
      {{{"DATA_TERMINE", "'2026-06-30'"}}, "FRASE_TERMINE", ""},
      {{{"SUPERMINIMO", "1234.5"}}, "SUPERMINIMO_FMT", "1.234,50 euro"},
  };
  for (const auto& caso : casi) {
    // Each case gets a relationship of its own, so no column set by one case reaches the next.
    const int id = testing::InserisciAssunzione(Programma, "Rossi", "Maria", caso.Colonne);
    EXPECT_EQ(Dati(id).Valore(caso.Voce), caso.Atteso) << caso.Voce << " " << id;
  }
}

TEST_F(DatiAssunzioneTest, ThePayIsHourlyWhateverTheCaseOfItsKind) {
  // Lower-case 'oraria' still selects the hourly pay. A NULL kind falls to the monthly wording,
  // and as that case sets no monthly pay the amount is 0,00.
  const struct {
    testing::TColonne Colonne;
    const char* Atteso;
  } casi[] = {
      {{{"TIPO_RETRIBUZIONE", "'oraria'"}}, "7,01 euro lordi per ora"},
      {{{"TIPO_RETRIBUZIONE", "'MENSILE'"}, {"PAGA_MENSILE", "1234.5"}}, "1.234,50 euro lordi mensili"},
      {{{"TIPO_RETRIBUZIONE", "NULL"}}, "0,00 euro lordi mensili"},
  };
  for (const auto& caso : casi)
    EXPECT_EQ(Retribuzione(Dati(testing::InserisciAssunzione(Programma, "Rossi", "Maria", caso.Colonne))),
              caso.Atteso);
}

TEST_F(DatiAssunzioneTest, TheWeekShowsItsWorkingDaysAndTheBandsThatAreSet) {
  const int id = testing::InserisciAssunzione(Programma, "Rossi", "Maria");
  EXPECT_EQ(DescriviOrario(id),
            "Distribuzione giornaliera non ancora definita nell'archivio Orario settimanale.");
  EXPECT_EQ(DescriviOrario(0), "");

  // Neither row may show: day 2 is a weekday but not a working one, and day 8 lies outside the
  // week's 1 to 7 although it is stored as working.
  testing::InserisciGiorno(Programma, id, 2, "08:00", "12:00", "", "", 4, /*lavorativo=*/false);
  testing::InserisciGiorno(Programma, id, 8, "08:00", "12:00", "", "", 4);
  EXPECT_EQ(DescriviOrario(id),
            "Distribuzione giornaliera non ancora definita nell'archivio Orario settimanale.");

  // The days go in as 4, 1, 6 and must come out as 1, 4, 6, so the order is the weekday's and not
  // that of insertion.
  testing::InserisciGiorno(Programma, id, 4, "", "", "14:00", "17:30", 3.5);
  testing::InserisciGiorno(Programma, id, 1, "08:00", "12:00", "15:00", "18:00", 7);
  // A band is written only when both its ends are set. Here both bands lack their end, so both are
  // dropped and two blanks remain after "Sabato:". The hours are the stored 2,25 and are not
  // worked out from the bands.
  testing::InserisciGiorno(Programma, id, 6, "09:00", "", "14:00", "", 2.25);
  EXPECT_EQ(DescriviOrario(id),
            "Lunedi: 08:00-12:00 / 15:00-18:00 (7 ore)\n"
            "Giovedi: 14:00-17:30 (3,5 ore)\n"
            "Sabato:  (2,25 ore)");
}

TEST_F(DatiAssunzioneTest, TheHireDateKeepsItsOwnFormatWhateverTheSettings) {
  // Month first and a dash are the opposite of the documents' format. Day 13 cannot be a month, so
  // a text written or read by these settings would not pass for the right one.
  TFormatSettings americane = TFormatSettings::Italian();
  americane.ShortDateFormat = "MM-dd-yyyy";
  americane.DateSeparator = '-';
  // The altered settings must stay in force through both the writing and the reading below, so
  // this object lives to the end of the test.
  const TScopedFormatSettings impostazioni(americane);
  const int id =
      testing::InserisciAssunzione(Programma, "Rossi", "Maria", {{"DATA_ASSUNZIONE", "'2026-01-13'"}});
  const std::string data = Dati(id).Valore("DATA_ASSUNZIONE_FMT");
  EXPECT_EQ(data, "13/01/2026");
  EXPECT_EQ(LeggiData(data), EncodeDate(2026, 1, 13));
  EXPECT_THROW(LeggiData(""), EConvertError);
}

}  // namespace
}  // namespace orv
