#include "app/core/FrmCalcoloCedolino.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/core/FrmVociCedolino.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/StringGrid.h"
#include "testing/CedolinoFixture.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/RapportiDiProva.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

using testing::Euro;
using testing::Riga;

constexpr std::array<double, 7> kOrarioOrario = {8, 0, 8, 0, 4, 0, 0};
constexpr std::array<double, 7> kOrarioConvivente = {9, 9, 9, 9, 9, 9, 0};

// (a) hourly, level B, 20 hours, hired 1 April 2026.
int RapportoOrario() {
  const int id = testing::InserisciRapporto(
      testing::RapportoCCNL("ORARIA", "B", false, 20, EncodeDate(2026, 4, 1)), "Alfa", "Ada", "Datore A");
  testing::InserisciOrario(id, kOrarioOrario);
  return id;
}
// (b) live-in, level BS, monthly without an hourly pay, 54 hours, hired 1 September 2025.
int RapportoConvivente() {
  const int id = testing::InserisciRapporto(
      testing::RapportoCCNL("MENSILE", "BS", true, 54, EncodeDate(2025, 9, 1)), "Beta", "Bice", "Datore B");
  testing::InserisciOrario(id, kOrarioConvivente);
  return id;
}
// (c) live-in carer, level DS, monthly, 54 hours, hired 1 January 2024 unless told otherwise.
int RapportoBadante(const char* cognome, TDateTime assunzione = EncodeDate(2024, 1, 1),
                    std::optional<TDateTime> cessazione = std::nullopt) {
  TRapportoCedolino r = testing::RapportoCCNL("MENSILE", "DS", true, 54, assunzione);
  r.DATA_CESSAZIONE = cessazione;
  const int id = testing::InserisciRapporto(r, cognome, "Carla", "Datore C");
  testing::InserisciOrario(id, kOrarioConvivente);
  return id;
}

void Presenza(testing::TProgramFixture& programma, int id, TDateTime giorno,
              const std::string& imposta) {
  programma.Execute("UPDATE PRESENZE SET " + imposta + " WHERE IDRAPPORTO=" + std::to_string(id) +
                    " AND DATA_PRESENZA='" + FormatDateTime("dd/mm/yyyy", giorno) + "'");
}

// An item of 10.00 of the relationship's June 2026, manual or not, pointing to a payslip or not.
void VoceGiugno(testing::TProgramFixture& programma, int id, const char* codice,
                const char* manuale, const char* idCedolino) {
  programma.Execute(std::string("INSERT INTO VOCI_CEDOLINO (IDCEDOLINO,IDRAPPORTO,ANNO,MESE,"
                                "CODICE,TIPO,IMPORTO,MANUALE) VALUES (") +
                    idCedolino + "," + std::to_string(id) + ",2026,6,'" + codice +
                    "','COMPETENZA',10," + manuale + ")");
}

// The form's picker set as the user sets it, then "Calcola".
void Calcola(TFrmCalcoloCedolino& form, int idRapporto, int mese, const std::string& anno) {
  form.cbRapporto->setCurrentIndex(form.Logica().Rapporti().IndiceDi(idRapporto));
  form.cbMese->setCurrentIndex(mese - 1);
  form.edAnno->setText(QString::fromStdString(anno));
  form.btnCalcola->click();
}

std::string Testo(const QLabel* label) { return label->text().toStdString(); }

// The grid shows the logic's lines, one row each, in the texts of the payslip line.
void ExpectGriglia(const TFrmCalcoloCedolino& form) {
  const auto& cedolino = form.Logica().Cedolino();
  ASSERT_TRUE(cedolino);
  ASSERT_EQ(form.Grid->RowCount(), static_cast<int>(cedolino->Voci.size()) + 1);
  for (size_t i = 0; i < cedolino->Voci.size(); ++i) {
    const std::array<std::string, 7> testi = TestiVoce(cedolino->Voci[i]);
    for (int col = 0; col < 7; ++col)
      EXPECT_EQ(form.Grid->Cells(col, static_cast<int>(i) + 1), testi[static_cast<size_t>(col)])
          << "row " << i + 1 << " col " << col;
  }
}

// The month's saved payslips; the figures of the only one are compared with `f`, column by column.
void ExpectSalvato(testing::TProgramFixture& programma, int idRapporto, int anno, int mese,
                   const TFigureCedolino& f) {
  const std::string dove = "IDRAPPORTO=" + std::to_string(idRapporto) +
                           " AND ANNO=" + std::to_string(anno) + " AND MESE=" + std::to_string(mese);
  ASSERT_EQ(programma.Count("CEDOLINI", dove), 1);
  const auto q = CreaQuery("SELECT * FROM CEDOLINI WHERE " + dove);
  q->Open();
  const auto ore = [&](const char* colonna, double atteso) {
    EXPECT_NEAR(q->FieldByName(colonna)->AsFloat(), atteso, 1e-9) << colonna;
  };
  const auto denaro = [&](const char* colonna, Currency atteso) {
    EXPECT_EQ(q->FieldByName(colonna)->AsCurrency(), atteso) << colonna;
  };
  EXPECT_EQ(DateOf(q->FieldByName("DATA_ELABORAZIONE")->AsDateTime()), DateOf(Now()));
  EXPECT_EQ(q->FieldByName("TIPO_RETRIBUZIONE")->AsString(), f.FTipoRetribuzione);
  ore("ORE_ORDINARIE", f.FOreOrd);
  ore("ORE_STRAORD_25", f.FOre25);
  ore("ORE_STRAORD_40", f.FOre40);
  ore("ORE_STRAORD_50", f.FOre50);
  ore("ORE_FESTIVE", f.FOreFest);
  ore("ORE_DOMENICALI", f.FOreDom);
  denaro("PAGA_BASE", f.FPagaBase);
  denaro("SUPERMINIMO", f.FSuperminimo);
  denaro("ALTRE_INDENNITA", f.FAltre);
  denaro("LORDO", f.FLordo);
  ore("ORE_CONTRIBUTIVE", f.FOreContributive);
  denaro("CONTRIBUTI_LAVORATORE", f.FContributi);
  denaro("CONTRIBUTI_DATORE", f.FContributiDatore);
  ore("FERIE_MATURATE", f.FFerieMaturate);
  ore("FERIE_GODUTE", f.FFerieGodute);
  ore("PERMESSI_MATURATI", f.FPermessiMaturati);
  ore("PERMESSI_GODUTI", f.FPermessiGoduti);
  denaro("RATEO_TREDICESIMA", f.FRateoTredicesima);
  denaro("TREDICESIMA_PAGATA", f.FTredicesimaPagata);
  denaro("RATEO_TFR", f.FRateoTFR);
  ore("ORE_MALATTIA", f.FOreMal);
  ore("ORE_INFORTUNIO", f.FOreInf);
  ore("ORE_MATERNITA", f.FOreMat);
  ore("ORE_CONGEDO", f.FOreCng);
  ore("ORE_ASSENZA_NR", f.FOreANR);
  denaro("IMPORTO_MALATTIA", f.FImpMal);
  denaro("IMPORTO_INFORTUNIO", f.FImpInf);
  denaro("NETTO", f.FNetto);
  denaro("LIQUIDAZIONE_CESSAZIONE", f.FLiquidazioneTotale);
  EXPECT_EQ(q->FieldByName("STATO")->AsString(), "BOZZA");
  EXPECT_EQ(q->FieldByName("NOTE")->AsString(), "Calcolo con ratei e assenze");
  denaro("MINIMO_CCNL", f.FMinimoCCNL);
  denaro("INDENNITA_CCNL", f.FIndennitaCCNL);
  const TField* decorrenza = q->FieldByName("DECORRENZA_CCNL");
  if (f.FDecorrenzaCCNL == 0) {
    EXPECT_TRUE(decorrenza->IsNull());
  } else {
    EXPECT_EQ(decorrenza->AsDateTime(), f.FDecorrenzaCCNL);
  }
  EXPECT_EQ(q->FieldByName("TIPO_TABELLA_CCNL")->AsString(), f.FTipoTabellaCCNL);
  EXPECT_EQ(q->FieldByName("RAPPORTO_LIVELLO")->AsString(), f.FLivello);
  denaro("RAPPORTO_PAGA_ORARIA", f.FPagaOrariaRapporto);
  denaro("RAPPORTO_PAGA_MENSILE", f.FPagaMensileRapporto);
  ore("RAPPORTO_ORE_SETTIMANALI", f.FOreSettimanali);
  ore("ORE_FESTIVITA", f.FOreFestivita);
  EXPECT_EQ(q->FieldByName("FESTIVITA_DOMENICALI")->AsInteger(), f.FFestivitaDomenicali);
}

// Calculates through the form, checks the lines (money exact), the grid and the three totals,
// saves, and checks the saved row against the calculation's figures; answers them.
TFigureCedolino CalcolaESalva(testing::TProgramFixture& programma, TFrmCalcoloCedolino& form,
                              int id, int mese, const std::vector<Riga>& righe) {
  Calcola(form, id, mese, "2026");
  const auto& cedolino = form.Logica().Cedolino();
  if (!cedolino) {
    ADD_FAILURE() << "not calculated";
    return {};
  }
  testing::ExpectVoci(cedolino->Voci, righe);
  ExpectGriglia(form);
  EXPECT_EQ(Testo(form.lblLordo), cedolino->TestoLordo);
  EXPECT_EQ(Testo(form.lblContributi), cedolino->TestoContributi);
  EXPECT_EQ(Testo(form.lblNetto), cedolino->TestoNetto);
  EXPECT_EQ(Testo(form.lblInfo), cedolino->Info);
  EXPECT_TRUE(form.btnSalva->isEnabled());
  form.btnSalva->click();
  ExpectSalvato(programma, id, 2026, mese, cedolino->Figure);
  return cedolino->Figure;
}

const Riga kFerMat{"FERMAT", 26.0 / 12, 0, 0, 0, "RATEO"};
const Riga kPerMatOrario{"PERMAT", 8.0 / 12, 0, 0, 0, "RATEO"};
const Riga kPerMatConvivente{"PERMAT", 16.0 / 12, 0, 0, 0, "RATEO"};

// The worked examples, from attendance generated by the attendance form's own logic, through the
// form and its save.
TEST(FrmCalcoloCedolino, WorkedExamplesCalculatedAndSaved) {
  testing::TProgramFixture programma(EncodeDate(2026, 7, 10));
  const int a = RapportoOrario();
  const int b = RapportoConvivente();
  const int c = RapportoBadante("Gamma");
  const int cBreve = RapportoBadante("Delta", EncodeDate(2026, 3, 10), EncodeDate(2026, 3, 20));
  const int cCongedo = RapportoBadante("Epsilon");
  testing::GeneraPresenze(a, 2026, 6);
  testing::GeneraPresenze(a, 2026, 4);
  testing::GeneraPresenze(b, 2026, 6);
  testing::GeneraPresenze(b, 2026, 11);
  for (const int id : {c, cBreve, cCongedo}) testing::GeneraPresenze(id, 2026, 3);
  Presenza(programma, a, EncodeDate(2026, 6, 15), "ORE_STRAORD_25=4");
  Presenza(programma, b, EncodeDate(2026, 6, 13), "ORE_STRAORD_25=4");
  Presenza(programma, cCongedo, EncodeDate(2026, 3, 11),
           "CAUSALE='CNG',ORE_ORDINARIE=0,ORE_CONGEDO=4,ORE_ASSENZA_NR=4");
  // Holidays as generated: 2 June a Tuesday outside (a)'s schedule, Easter Monday 6 April on (a)'s
  // Monday, 25 April a Saturday; each shows the 20 / 6 hours it is paid, to two decimals. (b)'s
  // 1 November is a Sunday off its schedule.
  for (const char* giorno : {"02/06/2026", "06/04/2026", "25/04/2026"})
    EXPECT_EQ(programma.Value("SELECT ORE_LAVORATE_FESTIVO FROM PRESENZE WHERE IDRAPPORTO=" +
                              std::to_string(a) + " AND DATA_PRESENZA='" + giorno + "'"),
              "3,33")
        << giorno;

  testing::TScriptedDialogs dialoghi;
  TFrmCalcoloCedolino form(nullptr);

  // Every amount to the cent. Case (B), June: ordinary 88 h 616.88, overtime 4 x 7.01 x 1.25 =
  // 35.05, 2 June's 20 / 6 h x 7.01 = 23.3667, 23.37; gross 675.30. Contribution hours 91.3333:
  // worker 0.43 x 91.3333 = 39.2733, 39.27, employer 1.27 x 91.3333 = 115.9933, 115.99; net
  // 636.03. 13th 675.30 / 12 = 56.275, 56.28, TFR (675.30 + 56.28) / 13.5 = 54.1911, 54.19.
  const TFigureCedolino fa = CalcolaESalva(
      programma, form, a, 6,
      {{"ORD", 88, 7.01, 0, 616.88, "COMP"}, {"STR25", 4, 7.01, 25, 35.05, "COMP"},
       {"FES", 20.0 / 6, 7.01, 0, 23.37, "COMP"}, kFerMat, kPerMatOrario,
       {"13RATEO", 1, 56.28, 0, 56.28, "RATEO"}, {"TFR", 1, 54.19, 0, 54.19, "RATEO"},
       {"INPS", 88 + 20.0 / 6, 0.43, 0, -39.27, "TRATT"}});
  EXPECT_EQ(fa.FTipoRetribuzione, "ORARIA");
  EXPECT_EQ(fa.FLordo, Euro(675.30));
  EXPECT_EQ(fa.FContributiDatore, Euro(115.99));
  EXPECT_EQ(fa.FNetto, Euro(636.03));
  EXPECT_EQ(fa.FTipoTabellaCCNL, "NON_CONVIVENTE");
  EXPECT_EQ(Testo(form.lblInfo),
            "INPS 2026: 91,33 ore contributive; contributo totale/orario 1,70 EUR.");
  EXPECT_EQ(Testo(form.lblLordo), "Lordo: 675,30 EUR");
  EXPECT_EQ(Testo(form.lblContributi), "INPS lavoratore: 39,27 EUR  | Datore: 115,99 EUR");
  EXPECT_EQ(Testo(form.lblNetto), "Netto provvisorio: 636,03 EUR");

  // Case (A), April: ordinary 80 h 560.80, Easter Monday and 25 April 2 x 20 / 6 h x 7.01 =
  // 46.7333, 46.73; gross 607.53. Contribution hours 86.6667: worker 37.2667, 37.27; net 570.26.
  // 13th 607.53 / 12 = 50.6275, 50.63, TFR (607.53 + 50.63) / 13.5 = 48.7526, 48.75.
  const TFigureCedolino fAprile = CalcolaESalva(
      programma, form, a, 4,
      {{"ORD", 80, 7.01, 0, 560.80, "COMP"}, {"FES", 2 * 20.0 / 6, 7.01, 0, 46.73, "COMP"},
       kFerMat, kPerMatOrario, {"13RATEO", 1, 50.63, 0, 50.63, "RATEO"},
       {"TFR", 1, 48.75, 0, 48.75, "RATEO"},
       {"INPS", 80 + 2 * 20.0 / 6, 0.43, 0, -37.27, "TRATT"}});
  EXPECT_EQ(fAprile.FOreFest, 0);
  EXPECT_NEAR(fAprile.FOreContributive, 80 + 2 * 20.0 / 6, 1e-9);
  EXPECT_EQ(fAprile.FLordo, Euro(607.53));
  EXPECT_EQ(fAprile.FNetto, Euro(570.26));
  EXPECT_EQ(Testo(form.lblLordo), "Lordo: 607,53 EUR");
  EXPECT_EQ(Testo(form.lblNetto), "Netto provvisorio: 570,26 EUR");

  // Case (B)'s live-in June: 1053.39 / 234 = 4.5017 an hour; overtime 4 x 1.25 x 4.5017 =
  // 22.5085, 22.51; gross 1075.90, net 1075.90 - 72.54 = 1003.36. 13th 1075.90 / 12 = 89.6583,
  // 89.66; TFR (1075.90 + 89.66) / 13.5 = 86.3378, 86.34.
  const TFigureCedolino fb = CalcolaESalva(
      programma, form, b, 6,
      {{"BASE", 1, 1053.39, 0, 1053.39, "COMP"}, {"STR25", 4, 4.5017, 25, 22.51, "COMP"},
       kFerMat, {"PERMAT", 16.0 / 12, 0, 0, 0, "RATEO"},
       {"13RATEO", 1, 89.66, 0, 89.66, "RATEO"}, {"TFR", 1, 86.34, 0, 86.34, "RATEO"},
       {"INPS", 234, 0.31, 0, -72.54, "TRATT"}});
  EXPECT_EQ(fb.FOreOrd, 225);
  EXPECT_EQ(fb.FOreContributive, 234);
  EXPECT_EQ(fb.FLordo, Euro(1075.90));
  EXPECT_EQ(fb.FContributiDatore, Euro(217.62));
  EXPECT_EQ(fb.FNetto, Euro(1003.36));
  EXPECT_EQ(Testo(form.lblLordo), "Lordo: 1.075,90 EUR");
  EXPECT_EQ(Testo(form.lblNetto), "Netto provvisorio: 1.003,36 EUR");
  // The pay and the amounts with the thousands point; the overtime priced at the monthly pay over
  // the month's hours shows that pay's four decimals: 4 x 4,5017 x 1,25 = 22,5085, 22,51.
  EXPECT_EQ(form.Grid->Cells(3, 1), "1.053,39");
  EXPECT_EQ(form.Grid->Cells(5, 1), "1.053,39");
  EXPECT_EQ(form.Grid->Cells(2, 2), "4,00");
  EXPECT_EQ(form.Grid->Cells(3, 2), "4,5017");
  EXPECT_EQ(form.Grid->Cells(4, 2), "25,00%");
  EXPECT_EQ(form.Grid->Cells(5, 2), "22,51");

  // Case (C), November: 1 November is a Sunday, 1053.39 / 26 = 40.515 (the base), 40.52 on top
  // of the monthly pay; gross 1093.91. Contribution hours 25 x 9 + 54 / 6 = 234: worker 72.54,
  // employer 217.62; net 1021.37. 13th 1093.91 / 12 = 91.1592, 91.16, TFR (1093.91 + 91.16) /
  // 13.5 = 87.7830, 87.78.
  const TFigureCedolino fNovembre = CalcolaESalva(
      programma, form, b, 11,
      {{"BASE", 1, 1053.39, 0, 1053.39, "COMP"}, {"FESDOM", 1, 40.515, 0, 40.52, "COMP"},
       kFerMat, kPerMatConvivente, {"13RATEO", 1, 91.16, 0, 91.16, "RATEO"},
       {"TFR", 1, 87.78, 0, 87.78, "RATEO"}, {"INPS", 234, 0.31, 0, -72.54, "TRATT"}});
  EXPECT_EQ(fNovembre.FOreOrd, 225);
  EXPECT_EQ(fNovembre.FOreContributive, 234);
  EXPECT_EQ(fNovembre.FLordo, Euro(1093.91));
  EXPECT_EQ(fNovembre.FContributiDatore, Euro(217.62));
  EXPECT_EQ(fNovembre.FNetto, Euro(1021.37));
  EXPECT_EQ(form.Grid->Cells(1, 2), "Festivita coincidente con domenica");
  EXPECT_EQ(Testo(form.lblLordo), "Lordo: 1.093,91 EUR");
  EXPECT_EQ(Testo(form.lblNetto), "Netto provvisorio: 1.021,37 EUR");

  // (c), March: 13th 1682.42 / 12 = 140.2017, 140.20; TFR (1682.42 + 140.20) / 13.5 = 135.0089,
  // 135.01.
  const TFigureCedolino fc = CalcolaESalva(
      programma, form, c, 3,
      {{"BASE", 1, 1682.42, 0, 1682.42, "COMP"}, kFerMat, kPerMatConvivente,
       {"13RATEO", 1, 140.20, 0, 140.20, "RATEO"}, {"TFR", 1, 135.01, 0, 135.01, "RATEO"},
       {"INPS", 234, 0.31, 0, -72.54, "TRATT"}});
  EXPECT_EQ(fc.FMinimoCCNL, Euro(1474.73));
  EXPECT_EQ(fc.FIndennitaCCNL, Euro(207.69));
  EXPECT_EQ(fc.FDecorrenzaCCNL, EncodeDate(2026, 1, 1));
  EXPECT_EQ(fc.FNetto, Euro(1609.88));

  const TFigureCedolino fBreve = CalcolaESalva(
      programma, form, cBreve, 3,
      {{"BASE", 1, 1682.42, 0, 1682.42, "COMP"}, {"FERMAT", 0, 0, 0, 0, "RATEO"},
       {"PERMAT", 0, 0, 0, 0, "RATEO"}, {"13RATEO", 1, 0, 0, 0, "RATEO"},
       {"TFR", 1, 0, 0, 0, "RATEO"}, {"INPS", 90, 0.31, 0, -27.90, "TRATT"}});
  EXPECT_EQ(fBreve.FOreOrd, 90);
  EXPECT_EQ(fBreve.FContributiDatore, Euro(83.70));
  EXPECT_EQ(fBreve.FNetto, Euro(1654.52));

  // One day of leave and unpaid absence: 1682.42 / 30 = 56.0807 (the base), 56.08 deducted;
  // gross 1626.34, net 1626.34 - 69.75 = 1556.59. 13th 1626.34 / 12 = 135.5283, 135.53; TFR
  // (1626.34 + 135.53) / 13.5 = 130.5089, 130.51.
  const TFigureCedolino fCongedo = CalcolaESalva(
      programma, form, cCongedo, 3,
      {{"BASE", 1, 1682.42, 0, 1682.42, "COMP"}, {"ASSDED", 1, 56.0807, 0, -56.08, "TRATT"},
       {"CNG", 4, 0, 0, 0, "INFO"}, {"ANR", 1, 56.0807, 0, 0, "INFO"}, kFerMat,
       kPerMatConvivente, {"13RATEO", 1, 135.53, 0, 135.53, "RATEO"},
       {"TFR", 1, 130.51, 0, 130.51, "RATEO"}, {"INPS", 225, 0.31, 0, -69.75, "TRATT"}});
  EXPECT_EQ(fCongedo.FLordo, Euro(1626.34));
  EXPECT_EQ(fCongedo.FOreCng, 4);
  EXPECT_EQ(fCongedo.FOreANR, 4);
  EXPECT_EQ(fCongedo.FContributiDatore, Euro(209.25));
  EXPECT_EQ(fCongedo.FNetto, Euro(1556.59));

  // (a) without CUAF: the employer pays the other band's rate, 1.28 x 91.3333 = 116.9067, 116.91.
  programma.Execute("UPDATE RAPPORTI_LAVORO SET CUAF=False WHERE ID=" + std::to_string(a));
  Calcola(form, a, 6, "2026");
  ASSERT_TRUE(form.Logica().Cedolino());
  EXPECT_EQ(form.Logica().Cedolino()->Figure.FContributiDatore, Euro(116.91));
  EXPECT_EQ(Testo(form.lblInfo),
            "INPS 2026: 91,33 ore contributive; contributo totale/orario 1,71 EUR.");

  // Every message so far was a save's, but the last: June, saved with CUAF, now differs in the
  // employer's contributions (1.27 x 91.3333 = 115.99 saved).
  std::vector<std::string> attesi(7, "Cedolino salvato/aggiornato.");
  attesi.push_back("Il cedolino di Giugno 2026 salvato il 10/07/2026 ha contributi del datore "
                   "115,99; il nuovo calcolo dà 116,91.");
  EXPECT_EQ(dialoghi.Texts(), attesi);
}

// Without a contribution band the payslip is complete and saveable with no contribution; the
// warning shows above the grid and once in a box.
TEST(FrmCalcoloCedolino, WithoutABandWarnsAndSavesNoContribution) {
  testing::TProgramFixture programma(EncodeDate(2026, 7, 10));
  const int a = RapportoOrario();
  testing::GeneraPresenze(a, 2026, 6);
  Presenza(programma, a, EncodeDate(2026, 6, 15), "ORE_STRAORD_25=4");
  programma.Execute("DELETE FROM CONTRIBUTI_DOMESTICI");

  testing::TScriptedDialogs dialoghi;
  TFrmCalcoloCedolino form(nullptr);
  const TFigureCedolino f = CalcolaESalva(
      programma, form, a, 6,
      {{"ORD", 88, 7.01, 0, 616.88, "COMP"}, {"STR25", 4, 7.01, 25, 35.05, "COMP"},
       {"FES", 20.0 / 6, 7.01, 0, 23.37, "COMP"}, kFerMat, kPerMatOrario,
       {"13RATEO", 1, 56.28, 0, 56.28, "RATEO"}, {"TFR", 1, 54.19, 0, 54.19, "RATEO"}});
  EXPECT_EQ(f.FContributi, Currency{});
  EXPECT_EQ(f.FContributiDatore, Currency{});
  EXPECT_EQ(f.FNetto, Euro(675.30));
  EXPECT_EQ(Testo(form.lblInfo), kFasciaNonTrovata);
  ASSERT_EQ(dialoghi.Records().size(), 2u);
  EXPECT_EQ(dialoghi.Records()[0].Kind, "MessageDlg");
  EXPECT_EQ(dialoghi.Records()[0].Caption, "Attenzione");
  EXPECT_EQ(dialoghi.Records()[0].Text, kFasciaNonTrovata);
  EXPECT_EQ(dialoghi.Records()[1].Text, "Cedolino salvato/aggiornato.");
}

// A relationship with neither weekly hours nor a schedule has nothing to pay its holidays with:
// April's two go unpaid, and the payslip says so once in a box; it can still be saved.
TEST(FrmCalcoloCedolino, HolidaysWithoutWeeklyHoursWarn) {
  testing::TProgramFixture programma(EncodeDate(2026, 7, 10));
  const int id = testing::InserisciRapporto(
      testing::RapportoCCNL("ORARIA", "B", false, 0, EncodeDate(2026, 4, 1)), "Eta", "Ines",
      "Datore E");
  testing::GeneraPresenze(id, 2026, 4);
  EXPECT_EQ(programma.Value("SELECT ORE_LAVORATE_FESTIVO FROM PRESENZE WHERE IDRAPPORTO=" +
                            std::to_string(id) + " AND DATA_PRESENZA='06/04/2026'"),
            "0");

  testing::TScriptedDialogs dialoghi;
  TFrmCalcoloCedolino form(nullptr);
  Calcola(form, id, 4, "2026");
  ASSERT_TRUE(form.Logica().Cedolino());
  EXPECT_EQ(testing::Voce(*form.Logica().Cedolino(), "FES"), nullptr);
  EXPECT_EQ(form.Logica().Cedolino()->AvvisoFestivita, kFestivitaSenzaOre);
  // Without a schedule the month has no hours either, which is told first.
  ASSERT_EQ(dialoghi.Records().size(), 2u);
  EXPECT_EQ(dialoghi.Records()[0].Text, kNessunaOraContributiva);
  EXPECT_EQ(dialoghi.Records()[1].Kind, "MessageDlg");
  EXPECT_EQ(dialoghi.Records()[1].Caption, "Attenzione");
  EXPECT_EQ(dialoghi.Records()[1].Text, kFestivitaSenzaOre);
  EXPECT_TRUE(form.btnSalva->isEnabled());
}

// A month without contribution hours, with no attendance generated or with every day a rest,
// warns before its figures show: a monthly worker then gets full pay and no INPS.
TEST(FrmCalcoloCedolino, AMonthWithoutContributionHoursWarnsBeforeItsFigures) {
  testing::TProgramFixture programma(EncodeDate(2026, 7, 10));
  const int b = RapportoConvivente();
  // Notes what the net's label read when each box showed.
  struct TDialoghi : testing::TScriptedDialogs {
    const QLabel* Netto = nullptr;
    std::vector<std::string> NettoMostrato;
    TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                            TMsgDlgBtn defaultButton) override {
      NettoMostrato.push_back(Netto->text().toStdString());
      return TScriptedDialogs::MessageDlg(text, type, buttons, defaultButton);
    }
  } dialoghi;
  TFrmCalcoloCedolino form(nullptr);
  dialoghi.Netto = form.lblNetto;
  const std::string prima = Testo(form.lblNetto);

  Calcola(form, b, 6, "2026");
  ASSERT_TRUE(form.Logica().Cedolino());
  ASSERT_EQ(dialoghi.Records().size(), 1u);
  EXPECT_EQ(dialoghi.Records()[0].Kind, "MessageDlg");
  EXPECT_EQ(dialoghi.Records()[0].Caption, "Attenzione");
  EXPECT_EQ(dialoghi.Records()[0].Text,
            "Nessuna ora contributiva nel mese: generare le presenze in Presenze mensili e "
            "calcolare di nuovo il cedolino.");
  EXPECT_EQ(dialoghi.Records()[0].Buttons, std::vector<TMsgDlgBtn>{mbOK});
  EXPECT_EQ(dialoghi.NettoMostrato, std::vector<std::string>{prima});
  EXPECT_EQ(form.Logica().Cedolino()->Figure.FContributi, Currency{});
  EXPECT_EQ(Testo(form.lblNetto), form.Logica().Cedolino()->TestoNetto);
  EXPECT_NE(Testo(form.lblNetto), prima);
  EXPECT_TRUE(form.btnSalva->isEnabled());

  // Generated, the month has its hours and no warning; every day a rest, it has none again.
  const auto avvisi = [&] {
    const std::vector<std::string> testi = dialoghi.Texts();
    return std::count(testi.begin(), testi.end(), kNessunaOraContributiva);
  };
  // July has no public holiday, whose hours would count.
  testing::GeneraPresenze(b, 2026, 7);
  Calcola(form, b, 7, "2026");
  EXPECT_EQ(avvisi(), 1);
  programma.Execute("UPDATE PRESENZE SET CAUSALE='RIP',ORE_ORDINARIE=0 WHERE IDRAPPORTO=" +
                    std::to_string(b));
  Calcola(form, b, 7, "2026");
  EXPECT_EQ(avvisi(), 2);
}

// "Salva bozza" is enabled only while the last completed calculation matches the picker.
TEST(FrmCalcoloCedolino, SaveFollowsTheCompletedCalculationAndThePicker) {
  testing::TProgramFixture programma(EncodeDate(2026, 7, 10));
  testing::TScriptedDialogs dialoghi;
  {
    TFrmCalcoloCedolino vuota(nullptr);
    EXPECT_EQ(vuota.cbRapporto->count(), 0);
    vuota.btnCalcola->click();
    vuota.btnVoci->click();
    EXPECT_FALSE(vuota.btnSalva->isEnabled());
    EXPECT_EQ(dialoghi.Texts(), std::vector<std::string>(2, kSelezionareRapporto));
  }
  const int a = RapportoOrario();
  const int cessato =
      RapportoBadante("Zeta", EncodeDate(2024, 1, 1), EncodeDate(2026, 3, 20));
  programma.Execute("UPDATE RAPPORTI_LAVORO SET ATTIVO=False WHERE ID=" + std::to_string(cessato));
  programma.Execute("INSERT INTO RAPPORTI_LAVORO (IDDATORE,IDDOMESTICO,LIVELLO,ATTIVO) "
                    "VALUES (1,1,'A',False)");  // neither active nor terminated: not listed
  testing::GeneraPresenze(a, 2026, 6);

  TFrmCalcoloCedolino form(nullptr);
  EXPECT_EQ(form.Caption(), "Calcolo cedolino domestico");
  EXPECT_EQ(form.size(), QSize(1024, 611));
  EXPECT_EQ(form.cbMese->currentIndex(), 6);
  EXPECT_EQ(form.edAnno->text().toStdString(), "2026");
  std::vector<std::string> voci;
  for (int i = 0; i < form.cbRapporto->count(); ++i)
    voci.push_back(form.cbRapporto->itemText(i).toStdString());
  EXPECT_EQ(voci, (std::vector<std::string>{"Alfa Ada - Datore A Anna - dal 01/04/2026",
                                            "Zeta Carla - Datore C Anna - dal 01/01/2024"}));
  EXPECT_EQ(Testo(form.lblInfo), kInfoIniziale);
  EXPECT_EQ(form.Grid->ColCount(), 7);
  EXPECT_EQ(form.Grid->RowCount(), 2);
  std::vector<std::string> titoli;
  std::vector<int> larghezze;
  for (int col = 0; col < 7; ++col) {
    titoli.push_back(form.Grid->Cells(col, 0));
    larghezze.push_back(form.Grid->ColWidths(col));
  }
  EXPECT_EQ(titoli, (std::vector<std::string>{"Codice", "Descrizione", "Quantita", "Base",
                                              "Aliquota", "Importo", "Tipo"}));
  EXPECT_EQ(larghezze, (std::vector<int>{85, 350, 95, 105, 85, 115, 105}));
  EXPECT_FALSE(form.btnSalva->isEnabled()) << "at opening";
  for (QLabel* totale : {form.lblLordo, form.lblContributi, form.lblNetto})
    EXPECT_TRUE(totale->font().bold());

  Calcola(form, a, 6, "2026");
  ASSERT_TRUE(form.btnSalva->isEnabled());
  EXPECT_EQ(form.Grid->rowHeight(1), 24);
  EXPECT_EQ(form.Grid->item(1, 5)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
  EXPECT_EQ(form.Grid->item(1, 1)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));

  // A change of month, year or relationship leaves the figures unsaveable, also when the picker
  // comes back to the calculated month.
  form.cbMese->setCurrentIndex(4);
  EXPECT_FALSE(form.btnSalva->isEnabled()) << "after a change of month";
  form.cbMese->setCurrentIndex(5);
  EXPECT_FALSE(form.btnSalva->isEnabled());
  form.btnSalva->click();
  EXPECT_EQ(programma.Count("CEDOLINI"), 0);
  Calcola(form, a, 6, "2026");
  form.edAnno->setText("2025");
  EXPECT_FALSE(form.btnSalva->isEnabled()) << "after a change of year";
  Calcola(form, a, 6, "2026");
  form.cbRapporto->setCurrentIndex(1);
  EXPECT_FALSE(form.btnSalva->isEnabled()) << "after a change of relationship";

  // Refused months: the message, the figures shown emptied (none under a month they are not
  // of), no saving.
  Calcola(form, a, 6, "2026");
  ASSERT_NE(Testo(form.lblNetto), "");
  const size_t messaggi = dialoghi.Texts().size();
  Calcola(form, a, 1, "2026");
  EXPECT_FALSE(form.btnSalva->isEnabled()) << "after a refused month";
  EXPECT_FALSE(form.Logica().Cedolino());
  EXPECT_EQ(form.Grid->RowCount(), 2);
  EXPECT_EQ(form.Grid->Cells(0, 1), "");
  for (const QLabel* totale : {form.lblLordo, form.lblContributi, form.lblNetto})
    EXPECT_EQ(Testo(totale), "");
  EXPECT_EQ(Testo(form.lblInfo), kInfoIniziale);
  Calcola(form, cessato, 4, "2026");
  EXPECT_FALSE(form.btnSalva->isEnabled());
  const std::vector<std::string> testi = dialoghi.Texts();
  EXPECT_EQ(std::vector<std::string>(testi.begin() + static_cast<long>(messaggi), testi.end()),
            (std::vector<std::string>{kMesePrimaAssunzione, kMeseDopoCessazione}));

  // A year that is no number is refused with its message; nothing is saved.
  Calcola(form, a, 6, "abc");
  EXPECT_EQ(dialoghi.Texts().back(), "Anno: valore non valido.");
  EXPECT_FALSE(form.btnSalva->isEnabled());
  EXPECT_EQ(programma.Count("CEDOLINI", "ANNO=2026 AND MESE=6"), 0);

  form.show();
  form.btnChiudi->click();
  EXPECT_FALSE(form.isVisible());
}

// The rows of an earlier save: the newest of the month is updated, the others deleted; the
// month's manual items point to it, and only the settlement items the save wrote are replaced.
TEST(FrmCalcoloCedolino, SaveReplacesTheMonthsPayslipsAndKeepsManualItems) {
  testing::TProgramFixture programma(EncodeDate(2026, 7, 10));
  const int b = RapportoConvivente();
  const std::string rb = std::to_string(b);
  testing::GeneraPresenze(b, 2026, 6);
  Presenza(programma, b, EncodeDate(2026, 6, 13), "ORE_STRAORD_25=4");
  for (const char* id : {"5", "9"}) {
    programma.Execute("INSERT INTO CEDOLINI (ID,IDRAPPORTO,ANNO,MESE,LORDO,STATO,NOTE,"
                      "TIPO_TABELLA_CCNL) VALUES (" + std::string(id) + "," + rb +
                      ",2026,6,1,'DEFINITIVO','vecchio','X')");
  }
  programma.Execute("INSERT INTO CEDOLINI (IDRAPPORTO,ANNO,MESE) VALUES (" + rb + ",2026,5)");
  VoceGiugno(programma, b, "RIMB", "True", "NULL");
  VoceGiugno(programma, b, "LIQX", "True", "NULL");
  VoceGiugno(programma, b, "LIQ_ALT", "True", "NULL");  // typed by the user: stays
  VoceGiugno(programma, b, "LIQ_FER", "False", "9");    // an earlier save's settlement item: goes

  testing::TScriptedDialogs dialoghi;
  TFrmCalcoloCedolino form(nullptr);
  Calcola(form, b, 6, "2026");
  ASSERT_TRUE(form.Logica().Cedolino());
  TFigureCedolino f = form.Logica().Cedolino()->Figure;
  EXPECT_EQ(f.FLordo, Euro(1075.90 + 30));  // the three manual earnings
  dialoghi.Answer(mrYes);  // the saved payslip (net 0,00) is replaced
  form.btnSalva->click();
  EXPECT_EQ(programma.Value("SELECT ID FROM CEDOLINI WHERE ANNO=2026 AND MESE=6"), "9");
  ExpectSalvato(programma, b, 2026, 6, f);
  EXPECT_EQ(programma.Count("CEDOLINI", "MESE=5"), 1) << "another month stays";
  EXPECT_EQ(programma.Count("VOCI_CEDOLINO"), 3);
  EXPECT_EQ(programma.Count("VOCI_CEDOLINO", "IDCEDOLINO=9 AND MANUALE=True"), 3);
  EXPECT_EQ(programma.Count("VOCI_CEDOLINO", "CODICE='LIQX'"), 1);

  // Saved again the next day: still one row, dated that day.
  programma.Clock().SetNow(EncodeDate(2026, 7, 11));
  form.btnSalva->click();
  ExpectSalvato(programma, b, 2026, 6, f);
  EXPECT_EQ(programma.Value("SELECT DATA_ELABORAZIONE FROM CEDOLINI WHERE MESE=6"), "11/07/2026");
  const std::string diverso =
      "Il cedolino di Giugno 2026 salvato ha netto 0,00; il nuovo calcolo dà 1.033,36.";
  EXPECT_EQ(dialoghi.Texts(),
            (std::vector<std::string>{diverso, diverso + "\nSostituire il cedolino salvato?",
                                      "Cedolino salvato/aggiornato.",
                                      "Cedolino salvato/aggiornato."}));
}

// In the termination month the settlement's figures are saved as items 300 to 350; a settlement
// whose total is 0 leaves none.
TEST(FrmCalcoloCedolino, SettlementItemsOfTheTerminationMonth) {
  testing::TProgramFixture programma(EncodeDate(2026, 4, 2));
  const int c = RapportoBadante("Delta", EncodeDate(2024, 1, 1), EncodeDate(2026, 3, 20));
  const std::string rc = std::to_string(c);
  testing::GeneraPresenze(c, 2026, 3);
  programma.Execute(
      "INSERT INTO LIQUIDAZIONI_RAPPORTO (IDRAPPORTO,IMPORTO_FERIE,TREDICESIMA_RESIDUA,"
      "TFR_DA_LIQUIDARE,GIORNI_PREAVVISO,PREAVVISO,ALTRE_COMPETENZE,TRATTENUTE,"
      "TOTALE_LIQUIDAZIONE) VALUES (" + rc + ",100,200,300,8,400,50,30,1020)");

  testing::TScriptedDialogs dialoghi;
  TFrmCalcoloCedolino form(nullptr);
  Calcola(form, c, 3, "2026");
  ASSERT_TRUE(form.btnSalva->isEnabled());
  form.btnSalva->click();
  const std::string id = programma.Value("SELECT ID FROM CEDOLINI");
  EXPECT_EQ(programma.Value("SELECT LIQUIDAZIONE_CESSAZIONE FROM CEDOLINI"), "1020");

  const auto q = CreaQuery("SELECT * FROM VOCI_CEDOLINO ORDER BY ORDINE");
  q->Open();
  const struct {
    int ordine;
    const char* codice;
    const char* descrizione;
    double base, importo;
    const char* tipo;
  } attese[] = {
      {300, "LIQ_FER", "Liquidazione ferie residue", 100, 100, "COMP"},
      {310, "LIQ_13", "Tredicesima residua cessazione", 200, 200, "COMP"},
      {320, "LIQ_PRE", "Indennita sostitutiva preavviso (8 gg)", 400, 400, "COMP"},
      {330, "LIQ_TFR", "TFR da liquidare", 300, 300, "COMP"},
      {340, "LIQ_ALT", "Altre competenze cessazione", 50, 50, "COMP"},
      {350, "LIQ_TRA", "Trattenute cessazione", 30, -30, "TRATTENUTA"},
  };
  for (const auto& a : attese) {
    ASSERT_FALSE(q->Eof()) << a.codice;
    SCOPED_TRACE(a.codice);
    EXPECT_EQ(std::to_string(q->FieldByName("IDCEDOLINO")->AsInteger()), id);
    EXPECT_EQ(q->FieldByName("IDRAPPORTO")->AsInteger(), c);
    EXPECT_EQ(q->FieldByName("ANNO")->AsInteger(), 2026);
    EXPECT_EQ(q->FieldByName("MESE")->AsInteger(), 3);
    EXPECT_EQ(q->FieldByName("ORDINE")->AsInteger(), a.ordine);
    EXPECT_EQ(q->FieldByName("CODICE")->AsString(), a.codice);
    EXPECT_EQ(q->FieldByName("DESCRIZIONE")->AsString(), a.descrizione);
    EXPECT_EQ(q->FieldByName("QUANTITA")->AsFloat(), 1);
    EXPECT_EQ(q->FieldByName("BASE")->AsCurrency(), Euro(a.base));
    EXPECT_EQ(q->FieldByName("ALIQUOTA")->AsFloat(), 0);
    EXPECT_EQ(q->FieldByName("IMPORTO")->AsCurrency(), Euro(a.importo));
    EXPECT_EQ(q->FieldByName("TIPO")->AsString(), a.tipo);
    EXPECT_FALSE(q->FieldByName("MANUALE")->AsBoolean());
    q->Next();
  }
  EXPECT_TRUE(q->Eof());
  q->Close();

  programma.Execute("UPDATE LIQUIDAZIONI_RAPPORTO SET TOTALE_LIQUIDAZIONE=0");
  Calcola(form, c, 3, "2026");
  dialoghi.Answer(mrYes);  // the saved payslip, with the settlement, is replaced
  form.btnSalva->click();
  EXPECT_EQ(programma.Count("VOCI_CEDOLINO"), 0);
  EXPECT_EQ(programma.Count("CEDOLINI"), 1);
}

// A save that fails halfway leaves the month's rows and items as they were, and says so once.
TEST(FrmCalcoloCedolino, AFailedSaveLeavesEverythingAsItWas) {
  testing::TProgramFixture programma(EncodeDate(2026, 7, 10));
  const int b = RapportoConvivente();
  const std::string rb = std::to_string(b);
  testing::GeneraPresenze(b, 2026, 6);
  for (const char* id : {"5", "9"}) {
    programma.Execute("INSERT INTO CEDOLINI (ID,IDRAPPORTO,ANNO,MESE,LORDO) VALUES (" +
                      std::string(id) + "," + rb + ",2026,6,1)");
  }
  VoceGiugno(programma, b, "RIMB", "True", "NULL");
  VoceGiugno(programma, b, "LIQ_FER", "False", "9");

  testing::TScriptedDialogs dialoghi;
  TFrmCalcoloCedolino form(nullptr);
  Calcola(form, b, 6, "2026");
  ASSERT_TRUE(form.btnSalva->isEnabled());
  programma.Execute("ALTER TABLE CEDOLINI DROP TIPO_TABELLA_CCNL");
  dialoghi.Answer(mrYes);  // the saved payslip is to be replaced
  form.btnSalva->click();

  // The calculation's word on the saved payslip, the save's question, then the error.
  ASSERT_EQ(dialoghi.Records().size(), 3u);
  EXPECT_EQ(dialoghi.Records()[2].Caption, "Errore");
  EXPECT_EQ(programma.Count("CEDOLINI"), 2);
  EXPECT_EQ(programma.Count("CEDOLINI", "ID IN (5,9) AND LORDO=1"), 2);
  EXPECT_EQ(programma.Count("VOCI_CEDOLINO", "CODICE='RIMB' AND IDCEDOLINO IS NULL"), 1);
  EXPECT_EQ(programma.Count("VOCI_CEDOLINO", "CODICE='LIQ_FER' AND IDCEDOLINO=9"), 1);
}

// An engine error while the inputs are read: the error box, an empty grid, nothing to save.
TEST(FrmCalcoloCedolino, AnEngineErrorWhileReadingEmptiesTheGrid) {
  testing::TProgramFixture programma(EncodeDate(2026, 7, 10));
  const int a = RapportoOrario();
  testing::GeneraPresenze(a, 2026, 6);
  testing::TScriptedDialogs dialoghi;
  TFrmCalcoloCedolino form(nullptr);
  Calcola(form, a, 6, "2026");
  ASSERT_TRUE(form.btnSalva->isEnabled());
  ASSERT_GT(form.Grid->RowCount(), 2);

  programma.Execute("DROP TABLE CONTRIBUTI_DOMESTICI");
  form.btnCalcola->click();
  ASSERT_EQ(dialoghi.Records().size(), 1u);
  EXPECT_EQ(dialoghi.Records()[0].Caption, "Errore");
  EXPECT_FALSE(form.btnSalva->isEnabled());
  EXPECT_EQ(form.Grid->RowCount(), 2);
  for (int col = 0; col < 7; ++col) EXPECT_EQ(form.Grid->Cells(col, 1), "") << col;
  EXPECT_EQ(Testo(form.lblLordo), "");
  EXPECT_EQ(Testo(form.lblInfo), kInfoIniziale);
  EXPECT_FALSE(form.Logica().Cedolino());
}

// "Voci manuali" opens the month's manual items modally; an item added there shows in the grid
// calculated again when the items form closes.
TEST(FrmCalcoloCedolino, ManualItemsAddedThroughTheItemsFormShowAtOnce) {
  testing::TProgramFixture programma(EncodeDate(2026, 7, 10));
  const int b = RapportoConvivente();
  testing::GeneraPresenze(b, 2026, 6);
  testing::TScriptedDialogs dialoghi;
  TFrmCalcoloCedolino form(nullptr);
  Calcola(form, b, 6, "2026");
  form.btnSalva->click();

  std::string didascalia;
  TScopedModalRunner runner([&](QDialog& dialog) {
    auto& voci = dynamic_cast<TFrmVociCedolino&>(dialog);
    didascalia = voci.Caption();
    voci.cbVoce->setCurrentIndex(voci.cbVoce->findText("ALTRECOMP - Altre competenze"));
    voci.edQta->setText("1");
    voci.edBase->setText("50");
    voci.edImporto->setText("50");
    voci.btnAggiungi->click();
    return static_cast<int>(mrOK);
  });
  form.btnVoci->click();
  EXPECT_EQ(didascalia, "Voci manuali cedolino - 6/2026");
  ASSERT_TRUE(form.Logica().Cedolino());
  const TVoceCedolino* voce = testing::Voce(*form.Logica().Cedolino(), "ALTRECOMP");
  ASSERT_NE(voce, nullptr);
  EXPECT_EQ(voce->Importo, Euro(50));
  ExpectGriglia(form);
  EXPECT_TRUE(form.btnSalva->isEnabled());
  dialoghi.Answer(mrYes);  // the payslip saved without the item is replaced
  form.btnSalva->click();
  EXPECT_EQ(programma.Value("SELECT IDCEDOLINO FROM VOCI_CEDOLINO WHERE CODICE='ALTRECOMP'"),
            programma.Value("SELECT ID FROM CEDOLINI"));
}

}  // namespace
}  // namespace orv
