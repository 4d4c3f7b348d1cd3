#include "app/core/LetturaCedolino.h"

#include <gtest/gtest.h>

#include "app/core/CalcoloCedolino.h"
#include "testing/CedolinoFixture.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/RapportiDiProva.h"

namespace orv {
namespace {

using testing::Euro;

// The live-in relationship of level BS on monthly pay following the CCNL table, 54 hours.
TRapportoCedolino Convivente() {
  return testing::RapportoCCNL("MENSILE", "BS", true, 54, EncodeDate(2025, 9, 1));
}

TPresenza Giorno(TDateTime data, const char* causale) {
  TPresenza p;
  p.DATA_PRESENZA = data;
  p.CAUSALE = causale;
  return p;
}

// What lies outside the month, the year, the relationship or the validity dates stays out;
// what lies inside is read column for column.
TEST(LetturaCedolino, ReadsTheMonthsInputsAndNothingAround) {
  testing::TProgramFixture programma(EncodeDate(2026, 7, 1));
  const int id = testing::InserisciRapporto(Convivente(), "Rossi", "Maria", "Bianchi");
  const int altro = testing::InserisciRapporto(Convivente(), "Verdi", "Rosa", "Neri");

  TPresenza straordinario = Giorno(EncodeDate(2026, 6, 13), "lav ");
  straordinario.ORE_ORDINARIE = 9;
  straordinario.ORE_STRAORD_25 = 4;
  TPresenza festa = Giorno(EncodeDate(2026, 6, 2), "FES");
  festa.FESTIVO = true;
  festa.ORE_LAVORATE_FESTIVO = 9;
  TPresenza malattiaGiugno = Giorno(EncodeDate(2026, 6, 30), "MAL");
  malattiaGiugno.ORE_MALATTIA = 9;
  TPresenza malattiaFebbraio = Giorno(EncodeDate(2026, 2, 10), "MAL");
  malattiaFebbraio.ORE_MALATTIA = 9;
  TPresenza malattiaAnnoPrima = Giorno(EncodeDate(2025, 12, 10), "MAL");
  malattiaAnnoPrima.ORE_MALATTIA = 9;
  TPresenza luglio = Giorno(EncodeDate(2026, 7, 1), "LAV");
  luglio.ORE_ORDINARIE = 9;
  testing::InserisciPresenzeSQL(
      id, {straordinario, festa, malattiaGiugno, malattiaFebbraio, malattiaAnnoPrima, luglio});
  testing::InserisciPresenzeSQL(altro, {Giorno(EncodeDate(2026, 6, 3), "LAV")});
  testing::InserisciOrario(id, {9, 9, 9, 9, 9, 9, 0});
  testing::InserisciOrario(altro, {4, 0, 0, 0, 0, 0, 0});

  programma.Execute(
      "INSERT INTO PARAMETRI_CEDOLINO (DECORRENZA,DATA_FINE,CODICE,VALORE) "
      "VALUES ('01/01/2020','31/05/2026','STR25',20)");
  programma.Execute(
      "INSERT INTO PARAMETRI_CEDOLINO (DECORRENZA,CODICE,VALORE) VALUES ('01/06/2026','STR40',45)");
  programma.Execute(
      "INSERT INTO PARAMETRI_CEDOLINO (DECORRENZA,CODICE,VALORE) VALUES ('02/06/2026','STR50',55)");
  programma.Execute("UPDATE CAUSALI_PRESENZA SET ATTIVA=False WHERE CODICE='RPC'");
  programma.Execute(
      "INSERT INTO VOCI_CEDOLINO (IDRAPPORTO,ANNO,MESE,ORDINE,ID,CODICE,DESCRIZIONE,QUANTITA,BASE,"
      "ALIQUOTA,IMPORTO,TIPO,MANUALE,IMPONIBILE_INPS,INCIDE_13) VALUES (" + std::to_string(id) +
      ",2026,6,2,100,'RIMB','Rimborso',1,10,0,10,'COMPETENZA',True,True,True)");
  programma.Execute(
      "INSERT INTO VOCI_CEDOLINO (IDRAPPORTO,ANNO,MESE,ORDINE,CODICE,TIPO,IMPORTO,MANUALE) VALUES (" +
      std::to_string(id) + ",2026,6,1,'ACC','TRATTENUTA',50,True)");
  programma.Execute(
      "INSERT INTO VOCI_CEDOLINO (IDRAPPORTO,ANNO,MESE,CODICE,IMPORTO,MANUALE) VALUES (" +
      std::to_string(id) + ",2026,6,'LIQ_FER',5,False)");
  programma.Execute(
      "INSERT INTO VOCI_CEDOLINO (IDRAPPORTO,ANNO,MESE,CODICE,IMPORTO,MANUALE) VALUES (" +
      std::to_string(id) + ",2026,7,'LUG',5,True)");
  programma.Execute(
      "INSERT INTO CONTRIBUTI_DOMESTICI (ANNO,TIPO_FASCIA,CONTRIBUTO_ORARIO) VALUES (2025,'F1',1)");
  programma.Execute("INSERT INTO LIQUIDAZIONI_RAPPORTO (IDRAPPORTO,TOTALE_LIQUIDAZIONE) VALUES (" +
                    std::to_string(id) + ",100)");

  const std::optional<TDatiCedolino> dati = LeggiDatiCedolino(id, 2026, 6);
  ASSERT_TRUE(dati);
  EXPECT_EQ(dati->Anno, 2026);
  EXPECT_EQ(dati->Mese, 6);
  EXPECT_EQ(dati->Rapporto.TIPO_RETRIBUZIONE, "MENSILE");
  EXPECT_EQ(dati->Rapporto.LIVELLO, "BS");
  EXPECT_TRUE(dati->Rapporto.CONVIVENTE);
  EXPECT_EQ(dati->Rapporto.ORE_SETTIMANALI, 54);
  EXPECT_EQ(dati->Rapporto.DATA_ASSUNZIONE, EncodeDate(2025, 9, 1));
  EXPECT_FALSE(dati->Rapporto.DATA_CESSAZIONE);
  EXPECT_EQ(dati->Rapporto.CUAF, true);
  EXPECT_EQ(dati->Rapporto.MODALITA_13, "DICEMBRE");
  EXPECT_EQ(dati->OreOrario, 54);  // its own schedule's total

  ASSERT_TRUE(dati->RigaCCNL);
  EXPECT_EQ(dati->RigaCCNL->MINIMO, Euro(1053.39));
  EXPECT_EQ(dati->RigaCCNL->DECORRENZA, EncodeDate(2026, 1, 1));
  EXPECT_EQ(dati->RigaCCNL->TIPO, "CONVIVENTE");

  EXPECT_FALSE(dati->Parametri.STR25);  // ended before the 1st
  EXPECT_EQ(dati->Parametri.STR40, 45);
  EXPECT_FALSE(dati->Parametri.STR50);  // starts after the 1st
  EXPECT_EQ(dati->Parametri.MAGG_FESTIVO, 60);
  EXPECT_EQ(dati->Parametri.MAGG_DOMENICALE, 60);
  EXPECT_FALSE(dati->Parametri.PAGA_ORARIA_CALCOLO);

  ASSERT_EQ(dati->Presenze.size(), 3u);
  for (const TPresenza& p : dati->Presenze) {
    if (p.DATA_PRESENZA == EncodeDate(2026, 6, 13)) {
      EXPECT_EQ(p.CAUSALE, "lav ");
      EXPECT_EQ(p.ORE_ORDINARIE, 9);
      EXPECT_EQ(p.ORE_STRAORD_25, 4);
      EXPECT_FALSE(p.FESTIVO);
    } else if (p.DATA_PRESENZA == EncodeDate(2026, 6, 2)) {
      EXPECT_TRUE(p.FESTIVO);
      EXPECT_EQ(p.ORE_LAVORATE_FESTIVO, 9);
    } else {
      EXPECT_EQ(p.DATA_PRESENZA, EncodeDate(2026, 6, 30));
      EXPECT_EQ(p.ORE_MALATTIA, 9);
    }
  }
  EXPECT_EQ(dati->GiorniMalattia, std::vector<TDateTime>{EncodeDate(2026, 2, 10)});
  EXPECT_TRUE(dati->GiorniInfortunio.empty());

  bool rpc = false, lav = false;
  for (const TCausaleContributiva& c : dati->Causali) {
    rpc = rpc || c.CODICE == "RPC";
    if (c.CODICE == "LAV") lav = c.ORE_CONTRIBUTIVE;
  }
  EXPECT_FALSE(rpc);
  EXPECT_TRUE(lav);

  ASSERT_EQ(dati->VociManuali.size(), 2u);
  EXPECT_EQ(dati->VociManuali[0].CODICE, "ACC");
  EXPECT_EQ(dati->VociManuali[0].IMPORTO, Euro(50));
  EXPECT_EQ(dati->VociManuali[1].CODICE, "RIMB");
  EXPECT_EQ(dati->VociManuali[1].DESCRIZIONE, "Rimborso");
  EXPECT_TRUE(dati->VociManuali[1].IMPONIBILE_INPS);
  EXPECT_TRUE(dati->VociManuali[1].INCIDE_13);
  EXPECT_FALSE(dati->VociManuali[1].INCIDE_TFR);

  EXPECT_FALSE(dati->Residuo13);  // not December
  EXPECT_EQ(dati->Fasce.size(), 16u);  // the seeded 2026 bands, not 2025's
  for (const TFasciaContributiva& f : dati->Fasce) EXPECT_EQ(f.ANNO, 2026);
  EXPECT_FALSE(dati->Liquidazione);  // no termination in the month

  EXPECT_FALSE(LeggiDatiCedolino(9999, 2026, 6));
}

// The payslip of the live-in relationship computed from what the reader finds equals the one
// computed from the same inputs built in memory.
TEST(LetturaCedolino, ThePayslipReadEqualsThePayslipBuilt) {
  testing::TProgramFixture programma(EncodeDate(2026, 7, 1));
  const int id = testing::InserisciRapporto(Convivente(), "Rossi", "Maria", "Bianchi");
  TDatiCedolino attesi = testing::DatiCedolino(2026, 6, Convivente(), {9, 9, 9, 9, 9, 9, 0});
  testing::Giorno(attesi.Presenze, 13).ORE_STRAORD_25 = 4;
  testing::InserisciPresenzeSQL(id, attesi.Presenze);

  const std::optional<TDatiCedolino> letti = LeggiDatiCedolino(id, 2026, 6);
  ASSERT_TRUE(letti);
  const TCedolinoCalcolato da = CalcolaCedolino(*letti);
  const TCedolinoCalcolato a = CalcolaCedolino(attesi);
  ASSERT_EQ(da.Voci.size(), a.Voci.size());
  for (size_t i = 0; i < a.Voci.size(); ++i) {
    EXPECT_EQ(TestiVoce(da.Voci[i]), TestiVoce(a.Voci[i]));
    EXPECT_EQ(da.Voci[i].Importo, a.Voci[i].Importo);
  }
  // 1053.39 + overtime 4 x 1.25 x 4.5017 = 22.51; net 1075.90 - 72.54.
  EXPECT_EQ(da.Figure.FLordo, Euro(1075.90));
  EXPECT_EQ(da.Figure.FNetto, Euro(1003.36));
  EXPECT_EQ(da.Info, a.Info);
}

TEST(LetturaCedolino, NullTermsAreAbsentAndConditionalReads) {
  testing::TProgramFixture programma(EncodeDate(2026, 12, 31));
  TRapportoCedolino r;
  r.TIPO_RETRIBUZIONE = "ORARIA";
  r.LIVELLO = "B";
  r.DATA_CESSAZIONE = EncodeDate(2026, 12, 20);
  const int id = testing::InserisciRapporto(r, "Rossi", "Maria", "Bianchi");
  const std::string rid = std::to_string(id);
  TPresenza infortunio = Giorno(EncodeDate(2026, 12, 1), "INF");
  infortunio.ORE_INFORTUNIO = 4;
  TPresenza infortunioPrima = Giorno(EncodeDate(2026, 11, 30), "INF");
  infortunioPrima.ORE_INFORTUNIO = 4;
  testing::InserisciPresenzeSQL(id, {infortunio, infortunioPrima});
  for (const char* totale : {"100", "250"}) {
    programma.Execute(
        "INSERT INTO LIQUIDAZIONI_RAPPORTO (IDRAPPORTO,GIORNI_PREAVVISO,TOTALE_LIQUIDAZIONE) "
        "VALUES (" + rid + ",8," + totale + ")");
  }
  programma.Execute("INSERT INTO CEDOLINI (IDRAPPORTO,ANNO,MESE,RATEO_TREDICESIMA,"
                    "TREDICESIMA_PAGATA) VALUES (" + rid + ",2026,10,80,0)");
  programma.Execute("INSERT INTO CEDOLINI (IDRAPPORTO,ANNO,MESE,RATEO_TREDICESIMA,"
                    "TREDICESIMA_PAGATA) VALUES (" + rid + ",2026,11,80,30)");

  std::optional<TDatiCedolino> dati = LeggiDatiCedolino(id, 2026, 12);
  ASSERT_TRUE(dati);
  EXPECT_FALSE(dati->Rapporto.CUAF);
  EXPECT_FALSE(dati->Rapporto.MODALITA_13);
  EXPECT_FALSE(dati->Rapporto.USA_TABELLA_CCNL);
  EXPECT_FALSE(dati->Rapporto.DATA_ASSUNZIONE);
  EXPECT_FALSE(dati->RigaCCNL);  // the relationship does not follow the table
  EXPECT_EQ(dati->GiorniInfortunio,
            (std::vector<TDateTime>{EncodeDate(2026, 11, 30), EncodeDate(2026, 12, 1)}));
  ASSERT_TRUE(dati->Residuo13);
  EXPECT_EQ(*dati->Residuo13, Euro(130));
  ASSERT_TRUE(dati->Liquidazione);
  EXPECT_EQ(dati->Liquidazione->TOTALE_LIQUIDAZIONE, Euro(250));  // the newest
  EXPECT_EQ(dati->Liquidazione->GIORNI_PREAVVISO, 8);

  // November: the injury dates up to its end; no residue outside December; no settlement
  // before the termination month.
  dati = LeggiDatiCedolino(id, 2026, 11);
  ASSERT_TRUE(dati);
  EXPECT_EQ(dati->GiorniInfortunio, std::vector<TDateTime>{EncodeDate(2026, 11, 30)});
  EXPECT_FALSE(dati->Residuo13);
  EXPECT_FALSE(dati->Liquidazione);

  programma.Execute("UPDATE RAPPORTI_LAVORO SET MODALITA_13='mensile' WHERE ID=" + rid);
  dati = LeggiDatiCedolino(id, 2026, 12);
  EXPECT_FALSE(dati->Residuo13);
}

TEST(LetturaCedolino, CCNLRowInForce) {
  testing::TProgramFixture programma(EncodeDate(2026, 7, 1));
  const auto riga = [&](const char* decorrenza, const char* fine, const char* minimo,
                        const char* attiva) {
    programma.Execute(std::string("INSERT INTO RETRIBUZIONI_CCNL (DECORRENZA,DATA_FINE,LIVELLO,"
                                  "TIPO,TIPO_RETRIBUZIONE,MINIMO,INDENNITA,ATTIVA) VALUES ('") +
                      decorrenza + "'," + fine + ",'BS','CONVIVENTE','MENSILE'," + minimo +
                      ",0," + attiva + ")");
  };
  riga("01/07/2026", "NULL", "1100", "True");
  riga("01/03/2026", "'31/05/2026'", "1080", "True");
  riga("01/04/2026", "NULL", "1090", "False");
  TRapportoCedolino r = Convivente();
  r.TIPO_RETRIBUZIONE = "mensile";
  const struct {
    TDateTime data;
    double minimo;  // 0: none
  } casi[] = {{EncodeDate(2026, 6, 30), 1053.39}, {EncodeDate(2026, 7, 1), 1100},
              {EncodeDate(2026, 4, 15), 1080},    {EncodeDate(2026, 5, 31), 1080},
              {EncodeDate(2025, 12, 31), 0}};
  for (const auto& caso : casi) {
    SCOPED_TRACE(FormatDateTime("dd/mm/yyyy", caso.data));
    const std::optional<TRigaCCNL> trovata = LeggiRigaCCNL(r, caso.data);
    ASSERT_EQ(trovata.has_value(), caso.minimo != 0);
    if (trovata) { EXPECT_EQ(trovata->MINIMO, Euro(caso.minimo)); }
  }
  r.CONVIVENTE = false;  // no non-live-in monthly row
  EXPECT_FALSE(LeggiRigaCCNL(r, EncodeDate(2026, 6, 1)));
}

// The table's pay of a month: the row in force on the 1st when the relationship follows the table
// (its minimum and indemnity; none in force: no minimum and 0), else no minimum and the
// relationship's own indemnity.
TEST(LetturaCedolino, CCNLPayOfAMonth) {
  testing::TProgramFixture programma(EncodeDate(2026, 7, 1));
  const int tabella = testing::InserisciRapporto(
      testing::RapportoCCNL("MENSILE", "DS", true, 54, EncodeDate(2024, 1, 1)), "Rossi", "Maria",
      "Bianchi");
  TRapportoCedolino propria =
      testing::RapportoCCNL("MENSILE", "DS", true, 54, EncodeDate(2024, 1, 1));
  propria.USA_TABELLA_CCNL = false;
  const int senzaTabella = testing::InserisciRapporto(propria, "Verdi", "Rosa", "Neri");
  programma.Execute("UPDATE RAPPORTI_LAVORO SET INDENNITA_CCNL=12.5");

  // The stored pay does not count under the table: the row's DS live-in minimum does.
  programma.Execute("UPDATE RAPPORTI_LAVORO SET PAGA_MENSILE=1000");
  const struct {
    int id, anno;
    std::optional<double> minimo;
    double indennita;
  } casi[] = {{tabella, 2026, 1474.73, 207.69},
              {tabella, 2019, std::nullopt, 0},
              {senzaTabella, 2026, std::nullopt, 12.5},
              {senzaTabella + 1, 2026, std::nullopt, 0}};
  for (const auto& c : casi) {
    const TPagaCCNL paga = LeggiPagaCCNL(c.id, c.anno, 3);
    EXPECT_EQ(paga.Minimo.has_value(), c.minimo.has_value()) << c.id << " " << c.anno;
    if (paga.Minimo && c.minimo) {
      EXPECT_EQ(*paga.Minimo, Euro(*c.minimo));
    }
    EXPECT_EQ(paga.Indennita, Euro(c.indennita)) << c.id << " " << c.anno;
  }
}

// ---- The terms in force on a date ----------------------------------------------------------
// Hourly, level B, 20 hours at 7.20, hired 01/01/2026, off the table. Two changes, as the changes
// form records them (every term before and after): from 01/05/2026 the pay 7.20 -> 7.80; from
// 01/06/2026 level B -> BS and 20 -> 25 hours. The row holds the last terms, BS, 25 h, 7.80.
class TerminiInVigoreTest : public ::testing::Test {
protected:
  TerminiInVigoreTest() {
    Id = testing::InserisciRapporto(
        testing::RapportoOrario("BS", 25, 7.80, EncodeDate(2026, 1, 1)), "Kowalski", "Lukasz",
        "Rossi");
    Variazione("2026-05-01", "B", "B", 20, 20, 7.20, 7.80);
    Variazione("2026-06-01", "B", "BS", 20, 25, 7.80, 7.80);
  }
  void Variazione(const char* data, const char* livelloPrima, const char* livelloDopo,
                  double orePrima, double oreDopo, double pagaPrima, double pagaDopo) {
    Programma.Execute(
        "INSERT INTO STORICO_RAPPORTO (IDRAPPORTO,DATA_DECORRENZA,TIPO_VARIAZIONE,LIVELLO_PRE,"
        "LIVELLO_NEW,ORE_PRE,ORE_NEW,PAGA_ORARIA_PRE,PAGA_ORARIA_NEW,PAGA_MENSILE_PRE,"
        "PAGA_MENSILE_NEW,SUPER_PRE,SUPER_NEW,IND_PRE,IND_NEW,CONV_PRE,CONV_NEW,TEMPO_DET_PRE,"
        "TEMPO_DET_NEW) VALUES (" + std::to_string(Id) + ",DATE '" + data + "','Variazione','" +
        livelloPrima + "','" + livelloDopo + "'," + std::to_string(orePrima) + "," +
        std::to_string(oreDopo) + "," + std::to_string(pagaPrima) + "," +
        std::to_string(pagaDopo) + ",0,0,0,0,0,0,False,False,False,False)");
  }

  testing::TProgramFixture Programma{EncodeDate(2026, 7, 1)};
  int Id = 0;
};

// Each change that starts after the day is undone, the last first; one that starts on it stands.
TEST_F(TerminiInVigoreTest, EveryChangeAfterTheDayIsUndone) {
  const struct {
    TDateTime giorno;
    const char* livello;
    double ore, paga;
  } casi[] = {{EncodeDate(2026, 1, 1), "B", 20, 7.20},   {EncodeDate(2026, 4, 30), "B", 20, 7.20},
              {EncodeDate(2026, 5, 1), "B", 20, 7.80},   {EncodeDate(2026, 5, 31), "B", 20, 7.80},
              {EncodeDate(2026, 6, 1), "BS", 25, 7.80},  {EncodeDate(2027, 1, 1), "BS", 25, 7.80}};
  for (const auto& c : casi) {
    const auto termini = LeggiRapportoAl(Id, c.giorno);
    ASSERT_TRUE(termini);
    EXPECT_EQ(termini->LIVELLO, c.livello) << DateToStr(c.giorno);
    EXPECT_EQ(termini->ORE_SETTIMANALI, c.ore) << DateToStr(c.giorno);
    EXPECT_EQ(termini->PAGA_ORARIA, Euro(c.paga)) << DateToStr(c.giorno);
  }
  EXPECT_FALSE(LeggiRapportoAl(Id + 1, EncodeDate(2026, 1, 1)));
}

// A term the change did not alter keeps what the row holds now (here a superminimum set on the
// relationship itself after the changes), and a live-in change goes back with the rest.
TEST_F(TerminiInVigoreTest, OnlyTheTermsAChangeAlteredGoBack) {
  Programma.Execute("UPDATE RAPPORTI_LAVORO SET SUPERMINIMO=15, CONVIVENTE=True");
  Programma.Execute("UPDATE STORICO_RAPPORTO SET CONV_NEW=True WHERE DATA_DECORRENZA=DATE "
                    "'2026-06-01'");
  const auto maggio = LeggiRapportoAl(Id, EncodeDate(2026, 5, 15));
  ASSERT_TRUE(maggio);
  EXPECT_EQ(maggio->SUPERMINIMO, Euro(15));
  EXPECT_FALSE(maggio->CONVIVENTE);
  EXPECT_TRUE(LeggiRapportoAl(Id, EncodeDate(2026, 6, 1))->CONVIVENTE);
}

// The month is priced by the terms of its last day, or of the termination day when the
// relationship ends inside it: a change from the 15th prices the whole month.
TEST_F(TerminiInVigoreTest, AMonthTakesTheTermsOfItsLastDayOrOfTheTermination) {
  Programma.Execute("UPDATE STORICO_RAPPORTO SET DATA_DECORRENZA=DATE '2026-05-15' WHERE "
                    "DATA_DECORRENZA=DATE '2026-05-01'");
  EXPECT_EQ(LeggiRapportoDelMese(Id, 2026, 4)->PAGA_ORARIA, Euro(7.20));
  EXPECT_EQ(LeggiRapportoDelMese(Id, 2026, 5)->PAGA_ORARIA, Euro(7.80));
  EXPECT_EQ(LeggiDatiCedolino(Id, 2026, 5)->Rapporto.PAGA_ORARIA, Euro(7.80));
  EXPECT_EQ(LeggiDatiCedolino(Id, 2026, 6)->Rapporto.LIVELLO, "BS");

  // Ended on 14/05, the day before the change: May is priced at 7.20.
  Programma.Execute("UPDATE RAPPORTI_LAVORO SET DATA_CESSAZIONE=DATE '2026-05-14'");
  const auto rapporto = LeggiRapporto(Id);
  EXPECT_EQ(GiornoDeiTermini(*rapporto, 2026, 5), EncodeDate(2026, 5, 14));
  EXPECT_EQ(GiornoDeiTermini(*rapporto, 2026, 4), EncodeDate(2026, 4, 30));
  EXPECT_EQ(LeggiDatiCedolino(Id, 2026, 5)->Rapporto.PAGA_ORARIA, Euro(7.20));
}

}  // namespace
}  // namespace orv
