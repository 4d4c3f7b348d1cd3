#include "app/core/DM.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/components/OrvMain.h"
#include "engine/components/OrvSession.h"
#include "engine/components/OrvTable.h"
#include "engine/foundations/OrvExcept.h"
#include "platform/data/Field.h"
#include "platform/data/IndexDefs.h"
#include "platform/os/DateTime.h"
#include "platform/os/Exception.h"
#include "platform/os/ProgramFolder.h"
#include "app/core/StrutturaDatabase.h"
#include "testing/ApplicationSchema.h"
#include "testing/DamagedPages.h"
#include "testing/FaultFileSystem.h"
#include "testing/FileBytes.h"
#include "testing/FolderNames.h"
#include "testing/RepairableArchive.h"
#include "testing/ScratchFolder.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

using testing::ApplicationSchema;
using testing::TSchemaColumn;

// The engine's process-wide state, from the first member made to the last one freed.
struct TMotore {
  TMotore() { InitializeOrvMain(); }
  ~TMotore() {
    GetDefaultSession()->Close();
    FinalizeOrvMain();
  }
};

// A scratch program folder and data modules started on it, as the program starts them.
class DMTest : public ::testing::Test {
protected:
  std::string Percorso() const { return FCartella.Path() + "/Database/Cedolini.orv"; }

  // A start of the program's data: a new data module on the folder (the previous one goes first).
  TDM& Avvia() {
    FDM.reset();
    FDM = std::make_unique<TDM>();
    return *FDM;
  }
  void Esegui(const std::string& sql) { FDM->EseguiSQL(sql); }
  // Writes, in place of the closed database, `originale` as `danno` leaves it; answers its bytes.
  std::vector<uint8_t> Danneggia(const std::vector<uint8_t>& originale,
                                 const std::function<void(std::vector<uint8_t>&)>& danno) {
    std::vector<uint8_t> danneggiato = originale;
    danno(danneggiato);
    testing::WriteFileBytes(Percorso(), danneggiato);
    return danneggiato;
  }
  // The start left the archive unavailable and said so once: an error that begins with `inizio`
  // and gives the engine's text under "Dettagli".
  void ExpectNonDisponibile(const testing::TScriptedDialogs& dialogs, const std::string& inizio) {
    EXPECT_EQ(FDM->StatoArchivio(), saNonDisponibile);
    ASSERT_EQ(dialogs.Records().size(), 1u);
    EXPECT_EQ(dialogs.Records()[0].Caption, "Errore");
    EXPECT_TRUE(dialogs.Records()[0].Text.starts_with(inizio)) << dialogs.Records()[0].Text;
    EXPECT_NE(dialogs.Records()[0].Text.find("\n\nDettagli:\n"), std::string::npos);
  }
  int64_t Conta(const std::string& tabella, const std::string& dove = "") {
    const auto query =
        FDM->CreaQuery("SELECT COUNT(*) AS N FROM " + tabella + (dove.empty() ? "" : " WHERE " + dove));
    query->Open();
    return query->FieldByName("N")->AsInteger();
  }

  // Every row of the table in key order, its values' texts joined by "|" ("NULL" for NULL),
  // preceded by the column names.
  std::vector<std::string> Righe(const std::string& tabella) {
    TOrvTable tabellaDB(nullptr);
    tabellaDB.SetDatabaseName(TDM::NomeDatabase);
    tabellaDB.SetTableName(tabella);
    tabellaDB.Open();
    std::vector<std::string> righe;
    std::string nomi;
    const TFields& campi = tabellaDB.Fields();
    for (int i = 0; i < campi.Count(); ++i) nomi += campi[i]->FieldName() + "|";
    righe.push_back(nomi);
    for (tabellaDB.First(); !tabellaDB.Eof(); tabellaDB.Next()) {
      std::string riga;
      for (int i = 0; i < campi.Count(); ++i)
        riga += (campi[i]->IsNull() ? std::string("NULL") : campi[i]->AsString()) + "|";
      righe.push_back(riga);
    }
    return righe;
  }
  std::map<std::string, std::vector<std::string>> Dump() {
    std::map<std::string, std::vector<std::string>> tabelle;
    for (const auto& tabella : ApplicationSchema())
      tabelle[std::string(tabella.Name)] = Righe(std::string(tabella.Name));
    return tabelle;
  }

  TMotore FMotore;
  testing::TScratchFolder FCartella;
  TScopedProgramFolder FProgramma{FCartella.Path()};
  std::unique_ptr<TDM> FDM;
};

TFieldType TipoAtteso(const TSchemaColumn& colonna) {
  static const std::map<std::string_view, TFieldType> tipi = {
      {"AUTOINC", ftAutoInc}, {"INTEGER", ftInteger}, {"DOUBLE", ftFloat},
      {"CURRENCY", ftCurrency}, {"BOOLEAN", ftBoolean}, {"DATE", ftDate},
      {"TIME", ftTime},       {"VARCHAR", ftString}};
  return tipi.at(colonna.Type);
}

TEST_F(DMTest, FirstStartMakesTheFileWithEveryTableAndColumn) {
  Avvia();
  EXPECT_TRUE(std::filesystem::is_regular_file(Percorso()));
  EXPECT_EQ(FDM->DatabasePath(), Percorso());
  for (const auto& tabella : ApplicationSchema()) {
    SCOPED_TRACE(std::string(tabella.Name));
    TOrvTable tabellaDB(nullptr);
    tabellaDB.SetDatabaseName(TDM::NomeDatabase);
    tabellaDB.SetTableName(std::string(tabella.Name));
    tabellaDB.Open();
    const TFields& campi = tabellaDB.Fields();
    ASSERT_EQ(campi.Count(), static_cast<int>(tabella.Columns.size()));
    for (size_t i = 0; i < tabella.Columns.size(); ++i) {
      const TSchemaColumn& colonna = tabella.Columns[i];
      const TField& campo = *campi[static_cast<int>(i)];
      EXPECT_EQ(campo.FieldName(), colonna.Name);
      EXPECT_EQ(campo.DataType(), TipoAtteso(colonna)) << colonna.Name;
      if (colonna.Width > 0) {
        EXPECT_EQ(campo.Size(), colonna.Width) << colonna.Name;
      }
    }
  }
}

// The first start reports each step of filling the new file, in order, from 0 to the last; a
// later start, with the file there, reports nothing.
TEST_F(DMTest, OnlyTheFirstStartReportsItsProgressStepByStep) {
  std::vector<std::pair<int, int>> passi;
  auto registra = [&passi](int fatti, int totale) { passi.emplace_back(fatti, totale); };
  FDM = std::make_unique<TDM>(registra);
  ASSERT_EQ(passi.size(), static_cast<size_t>(TDM::PassiPreparazione) + 1);
  for (size_t i = 0; i < passi.size(); ++i)
    EXPECT_EQ(passi[i], std::make_pair(static_cast<int>(i), TDM::PassiPreparazione));

  FDM.reset();
  passi.clear();
  FDM = std::make_unique<TDM>(registra);
  EXPECT_TRUE(passi.empty());
}

TEST_F(DMTest, FirstStartSeedsTheReferenceRows) {
  Avvia();
  const std::pair<const char*, int64_t> conteggi[] = {
      {"CAUSALI_PRESENZA", 13}, {"FESTIVITA", 11}, {"PARAMETRI_CEDOLINO", 2},
      {"TIPI_VOCE_PAGA", 10},   {"LIVELLI", 8},    {"RETRIBUZIONI_CCNL", 16}};
  for (const auto& [tabella, righe] : conteggi) EXPECT_EQ(Conta(tabella), righe) << tabella;
  EXPECT_EQ(Conta("CONTRIBUTI_DOMESTICI", "ANNO=2026"), 16);

  EXPECT_EQ(Conta("RETRIBUZIONI_CCNL",
                  "LIVELLO='D' AND TIPO='CONVIVENTE' AND TIPO_RETRIBUZIONE='MENSILE' AND "
                  "MINIMO=1404.51 AND INDENNITA=207.69 AND DECORRENZA=CAST('01/01/2026' AS DATE)"),
            1);
  EXPECT_EQ(Conta("RETRIBUZIONI_CCNL",
                  "LIVELLO='A' AND TIPO='NON_CONVIVENTE' AND TIPO_RETRIBUZIONE='ORARIA' AND "
                  "MINIMO=6.51 AND VITTO_PRANZO=2.33 AND ALLOGGIO=2.00 AND ATTIVA=True"),
            1);
  EXPECT_EQ(Conta("PARAMETRI_CEDOLINO", "CODICE='MAGG_FESTIVO' AND VALORE=60 AND "
                                        "DATA_FINE IS NULL"),
            1);
  const auto decorrenze = FDM->CreaQuery("SELECT DISTINCT DECORRENZA FROM PARAMETRI_CEDOLINO");
  decorrenze->Open();
  EXPECT_EQ(decorrenze->RecordCount(), 1);
  EXPECT_EQ(decorrenze->FieldByName("DECORRENZA")->AsDateTime(), EncodeDate(2000, 1, 1));
  EXPECT_EQ(Conta("FESTIVITA", "DESCRIZIONE='San Francesco d''Assisi' AND GIORNO=4 AND MESE=10 "
                               "AND ANNO_DAL=2026 AND ANNO_AL IS NULL"),
            1);

  // The reasons and item types as stored, in the order inserted.
  EXPECT_EQ(Righe("CAUSALI_PRESENZA"),
            (std::vector<std::string>{
                "ID|CODICE|DESCRIZIONE|RETRIBUITA|ORE_CONTRIBUTIVE|INCIDE_FERIE|INCIDE_13|"
                "INCIDE_TFR|ATTIVA|ORDINE|",
                "1|LAV|Lavoro ordinario|True|True|True|True|True|True|10|",
                "2|RIP|Riposo|False|False|True|True|True|True|20|",
                "3|FES|Festivita|True|True|True|True|True|True|30|",
                "4|FER|Ferie|True|True|True|True|True|True|40|",
                "5|PER|Permesso retribuito|True|True|True|True|True|True|50|",
                "6|MAL|Malattia|False|False|False|False|False|True|60|",
                "7|INF|Infortunio|False|False|False|False|False|True|70|",
                "8|MAT|Maternita|False|False|False|False|False|True|80|",
                "9|CNG|Congedo|False|False|False|False|False|True|90|",
                "10|ANR|Assenza non retribuita|False|False|False|False|False|True|100|",
                "11|LFES|Lavoro in giorno festivo|True|True|True|True|True|True|31|",
                "12|LDOM|Lavoro domenicale|True|True|True|True|True|True|32|",
                "13|RPC|Riposo compensativo|False|False|True|True|True|True|33|",
            }));
  EXPECT_EQ(Righe("TIPI_VOCE_PAGA"),
            (std::vector<std::string>{
                "ID|CODICE|DESCRIZIONE|TIPO|UNITA|ALIQUOTA|AUTOMATICA|IMPONIBILE_INPS|"
                "INCIDE_FERIE|INCIDE_13|INCIDE_TFR|ATTIVA|ORDINE|NOTE|",
                "1|ORD|Ore ordinarie|COMPETENZA|ORE|0|True|True|True|True|True|True|10|NULL|",
                "2|STR25|Straordinario 25%|COMPETENZA|ORE|25|True|True|False|False|True|True|20|NULL|",
                "3|STR40|Straordinario 40%|COMPETENZA|ORE|40|True|True|False|False|True|True|30|NULL|",
                "4|STR50|Straordinario 50%|COMPETENZA|ORE|50|True|True|False|False|True|True|40|NULL|",
                "5|FES|Lavoro festivo|COMPETENZA|ORE|0|True|True|False|False|True|True|50|NULL|",
                "6|NOT|Lavoro notturno|COMPETENZA|ORE|0|True|True|False|False|True|True|60|NULL|",
                "7|VITALL|Indennita vitto e alloggio|COMPETENZA|IMPORTO|0|False|True|True|True|True|"
                "True|70|NULL|",
                "8|SUPER|Superminimo|COMPETENZA|IMPORTO|0|True|True|True|True|True|True|80|NULL|",
                "9|ALTRECOMP|Altre competenze|COMPETENZA|IMPORTO|0|False|True|False|False|True|True|"
                "90|NULL|",
                "10|TRATT|Altre trattenute|TRATTENUTA|IMPORTO|0|False|False|False|False|False|True|"
                "200|NULL|",
            }));
  EXPECT_EQ(Conta("FESTIVITA", "MOBILE=False AND NAZIONALE=True AND PATRONO=False AND "
                               "ATTIVA=True AND ANNO_AL IS NULL"),
            11);
  EXPECT_EQ(Conta("FESTIVITA", "DESCRIZIONE='Natale' AND GIORNO=25 AND MESE=12 AND ANNO_DAL=0"),
            1);
  EXPECT_EQ(Conta("LIVELLI", "CODICE='DS' AND DESCRIZIONE='Livello DS' AND ORDINE=8"), 1);

  // Every band as stored, in the order inserted.
  const std::vector<std::string> fasce = Righe("CONTRIBUTI_DOMESTICI");
  const std::vector<std::string> attese = {
      "ID|ANNO|TIPO_FASCIA|ORE_SETTIMANALI_DA|ORE_SETTIMANALI_A|RETRIBUZIONE_DA|RETRIBUZIONE_A|"
      "RETRIBUZIONE_CONVENZIONALE|TEMPO_DETERMINATO|CUAF|CONTRIBUTO_ORARIO|QUOTA_LAVORATORE|",
      "1|2026|F1|0|24|0|9,61|8,52|False|True|1,7|0,43|",
      "2|2026|F2|0|24|9,61|11,7|9,61|False|True|1,92|0,48|",
      "3|2026|F3|0|24|11,7|9999|11,7|False|True|2,34|0,59|",
      "4|2026|OLTRE24|24,0001|999|0|9999|6,2|False|True|1,24|0,31|",
      "5|2026|F1|0|24|0|9,61|8,52|True|True|1,82|0,43|",
      "6|2026|F2|0|24|9,61|11,7|9,61|True|True|2,05|0,48|",
      "7|2026|F3|0|24|11,7|9999|11,7|True|True|2,5|0,59|",
      "8|2026|OLTRE24|24,0001|999|0|9999|6,2|True|True|1,32|0,31|",
      "9|2026|F1|0|24|0|9,61|8,52|False|False|1,71|0,43|",
      "10|2026|F2|0|24|9,61|11,7|9,61|False|False|1,93|0,48|",
      "11|2026|F3|0|24|11,7|9999|11,7|False|False|2,35|0,59|",
      "12|2026|OLTRE24|24,0001|999|0|9999|6,2|False|False|1,25|0,31|",
      "13|2026|F1|0|24|0|9,61|8,52|True|False|1,83|0,43|",
      "14|2026|F2|0|24|9,61|11,7|9,61|True|False|2,06|0,48|",
      "15|2026|F3|0|24|11,7|9999|11,7|True|False|2,51|0,59|",
      "16|2026|OLTRE24|24,0001|999|0|9999|6,2|True|False|1,33|0,31|",
  };
  EXPECT_EQ(fasce, attese);
}

TEST_F(DMTest, ASecondStartChangesNothing) {
  Avvia();
  const auto prima = Dump();
  Avvia();
  EXPECT_EQ(Dump(), prima);
}

TEST_F(DMTest, SeedsComeBackOnlyUnderTheirOwnConditions) {
  Avvia();
  Esegui("DELETE FROM CAUSALI_PRESENZA WHERE CODICE='RPC' OR CODICE='RIP'");
  Esegui("DELETE FROM RETRIBUZIONI_CCNL WHERE LIVELLO='B' AND TIPO='CONVIVENTE'");
  Esegui("UPDATE RETRIBUZIONI_CCNL SET MINIMO=1 WHERE LIVELLO='C' AND TIPO='CONVIVENTE'");
  Esegui("DELETE FROM CONTRIBUTI_DOMESTICI WHERE ID>1");
  Esegui("DELETE FROM LIVELLI WHERE CODICE<>'A'");
  Avvia();
  EXPECT_TRUE(FDM->EsisteCausale("RPC"));
  EXPECT_FALSE(FDM->EsisteCausale("RIP"));
  EXPECT_EQ(Conta("RETRIBUZIONI_CCNL", "LIVELLO='B' AND TIPO='CONVIVENTE' AND MINIMO=983.16"), 1);
  EXPECT_EQ(Conta("RETRIBUZIONI_CCNL"), 16);
  EXPECT_EQ(Conta("RETRIBUZIONI_CCNL", "LIVELLO='C' AND TIPO='CONVIVENTE' AND MINIMO=1"), 1);
  EXPECT_EQ(Conta("CONTRIBUTI_DOMESTICI"), 1);
  EXPECT_EQ(Conta("LIVELLI"), 1);

  Esegui("DELETE FROM CONTRIBUTI_DOMESTICI");
  Esegui("INSERT INTO CONTRIBUTI_DOMESTICI (ANNO,TIPO_FASCIA) VALUES (2025,'F1')");
  Avvia();
  EXPECT_EQ(Conta("CONTRIBUTI_DOMESTICI", "ANNO=2026"), 16);
}

// A start that stopped after some steps: the next one carries on from the first missing table,
// while a table that exists keeps the rows it holds, even none.
TEST_F(DMTest, TheNextStartCarriesOnFromTheFirstMissingTable) {
  Avvia();
  for (const char* tabella : {"CONTRIBUTI_DOMESTICI", "CEDOLINI", "TIPI_VOCE_PAGA", "VOCI_CEDOLINO"})
    Esegui(std::string("DROP TABLE ") + tabella);
  Esegui("DELETE FROM FESTIVITA");
  Avvia();
  for (const auto& tabella : ApplicationSchema())
    for (const TSchemaColumn& colonna : tabella.Columns)
      EXPECT_TRUE(FDM->EsisteCampo(std::string(tabella.Name), std::string(colonna.Name)))
          << tabella.Name << "." << colonna.Name;
  EXPECT_EQ(Conta("TIPI_VOCE_PAGA"), 10);
  EXPECT_EQ(Conta("CONTRIBUTI_DOMESTICI", "ANNO=2026"), 16);
  EXPECT_EQ(Conta("FESTIVITA"), 0);
}

TEST_F(DMTest, LookUpsTrimCodesAndNeverRaise) {
  testing::TScriptedDialogs dialogs;
  Avvia();
  EXPECT_TRUE(FDM->EsisteCausale(" rpc "));
  EXPECT_FALSE(FDM->EsisteCausale("XYZ"));
  EXPECT_TRUE(FDM->EsisteParametro("magg_domenicale"));
  EXPECT_FALSE(FDM->EsisteTabella("NESSUNA"));
  EXPECT_TRUE(FDM->EsisteCampo("DATORI", "PATRONO"));
  EXPECT_FALSE(FDM->EsisteCampo("DATORI", "NESSUNO"));
  EXPECT_FALSE(FDM->EsisteCampo("NESSUNA", "ID"));
  EXPECT_TRUE(dialogs.Records().empty());
}

TEST_F(DMTest, AnOldShapedDatabaseGainsEveryColumnAndKeepsItsRows) {
  // The tables as databases of older builds held them: created columns only.
  {
    std::filesystem::create_directories(FCartella.File("Database"));
    TOrvDatabase vecchio(nullptr);
    vecchio.SetDatabaseName("VECCHIO");
    vecchio.SetDatabaseFileName(Percorso());
    vecchio.CreateDatabase();
    vecchio.Open();
    const auto esegui = [](const std::string& sql) {
      TOrvQuery query(nullptr);
      query.SetDatabaseName("VECCHIO");
      query.SetSQL(sql);
      query.ExecSQL();
    };
    for (const auto& tabella : ApplicationSchema())
      esegui(testing::CreateTableStatement(
          tabella, [](const TSchemaColumn& c) { return c.Origin == testing::coCreated; }));
    esegui("INSERT INTO DATORI (COGNOME) VALUES ('Rossi')");
    esegui("INSERT INTO RAPPORTI_LAVORO (IDDATORE,ATTIVO) VALUES (1,True)");
    esegui("INSERT INTO RAPPORTI_LAVORO (IDDATORE,ATTIVO,DATA_CESSAZIONE) VALUES "
           "(1,False,CAST('31/03/2025' AS DATE))");
    esegui("INSERT INTO RAPPORTI_LAVORO (IDDATORE,ATTIVO) VALUES (1,False)");
    esegui("INSERT INTO CAUSALI_PRESENZA (CODICE) VALUES ('LAV')");
    vecchio.Close();
  }
  Avvia();
  for (const auto& tabella : ApplicationSchema())
    for (const TSchemaColumn& colonna : tabella.Columns)
      EXPECT_TRUE(FDM->EsisteCampo(std::string(tabella.Name), std::string(colonna.Name)))
          << tabella.Name << "." << colonna.Name;
  EXPECT_EQ(Conta("DATORI", "COGNOME='Rossi' AND PATRONO IS NULL"), 1);
  EXPECT_EQ(Conta("RAPPORTI_LAVORO", "ID=1 AND STATO_RAPPORTO='ATTIVO'"), 1);
  EXPECT_EQ(Conta("RAPPORTI_LAVORO", "ID=2 AND STATO_RAPPORTO='CESSATO'"), 1);
  EXPECT_EQ(Conta("RAPPORTI_LAVORO", "ID=3 AND STATO_RAPPORTO IS NULL"), 1);
  // The reasons table existed: its base rows stay out, the three checked by code come in.
  EXPECT_EQ(Conta("CAUSALI_PRESENZA"), 4);
  EXPECT_EQ(Conta("FESTIVITA"), 0);
  EXPECT_EQ(Conta("TIPI_VOCE_PAGA"), 0);
  EXPECT_EQ(Conta("LIVELLI"), 8);
}

TEST_F(DMTest, AFailedStartShowsOneErrorAndLeavesTheModule) {
  std::ofstream(FCartella.File("Database")) << "not a folder";
  testing::TScriptedDialogs dialogs;
  Avvia();
  ASSERT_EQ(dialogs.Records().size(), 1u);
  EXPECT_EQ(dialogs.Records()[0].Caption, "Errore");
  EXPECT_NE(dialogs.Records()[0].Text.find("File exists"), std::string::npos)
      << dialogs.Records()[0].Text;
  EXPECT_FALSE(FDM->OrvDatabase1.GetConnected());
}

// The folder of the database cannot be made: the start shows the system's error once, makes no
// file and opens nothing, and the module is still there.
TEST_F(DMTest, AFolderThatCannotBeMadeShowsTheSystemsErrorOnce) {
  testing::TFaultFileSystem faults;
  faults.FailOnly(testing::TFileOp::Create, 1, EACCES);
  testing::TFileSystemOverride installed(faults);
  testing::TScriptedDialogs dialogs;
  Avvia();
  ASSERT_EQ(dialogs.Records().size(), 1u);
  EXPECT_EQ(dialogs.Records()[0].Caption, "Errore");
  EXPECT_NE(dialogs.Records()[0].Text.find(std::strerror(EACCES)), std::string::npos)
      << dialogs.Records()[0].Text;
  // Only the folder was tried: no later step made or opened the database.
  EXPECT_EQ(faults.GetCount(testing::TFileOp::Create), 1);
  EXPECT_EQ(faults.GetCount(testing::TFileOp::Open), 0);
  EXPECT_FALSE(std::filesystem::exists(FCartella.File("Database")));
  EXPECT_FALSE(FDM->OrvDatabase1.GetConnected());
  EXPECT_EQ(FDM->DatabasePath(), Percorso());
}

TEST_F(DMTest, ATransactionCommitsWhenToldAndOtherwiseRollsBack) {
  Avvia();
  {
    TTransazione transazione(FDM->OrvDatabase1);
    Esegui("INSERT INTO DATORI (COGNOME) VALUES ('Bianchi')");
  }
  EXPECT_EQ(Conta("DATORI"), 0);
  {
    TTransazione transazione(FDM->OrvDatabase1);
    Esegui("INSERT INTO DATORI (COGNOME) VALUES ('Verdi')");
    transazione.Commit();
  }
  EXPECT_EQ(Conta("DATORI", "COGNOME='Verdi'"), 1);
  EXPECT_FALSE(FDM->OrvDatabase1.InTransaction());

  // One made inside another joins it: its commit waits for the outer one, whose end decides.
  for (const bool commit : {false, true}) {
    TTransazione esterna(FDM->OrvDatabase1);
    {
      TTransazione interna(FDM->OrvDatabase1);
      Esegui("INSERT INTO DATORI (COGNOME) VALUES ('Neri')");
      interna.Commit();
    }
    EXPECT_TRUE(FDM->OrvDatabase1.InTransaction());
    if (commit) esterna.Commit();
  }
  EXPECT_EQ(Conta("DATORI", "COGNOME='Neri'"), 1);
  EXPECT_FALSE(FDM->OrvDatabase1.InTransaction());
}

// The file damaged in each way a household meets: the start says so once, in Italian, with the
// engine's text under "Dettagli"; the archive is not available, nothing reads it and not one byte
// of it changes.
// Files the repair cannot open (cut short, random bytes, emptied, a header past the file's end)
// and one of a later format: each told once in Italian with the engine's text, no repair offered,
// and the file never written.
TEST_F(DMTest, ADamagedFileIsToldOnceInItalianAndNeverWritten) {
  const struct {
    const char* Nome;
    std::function<void(std::vector<uint8_t>&)> Danno;
    TGuastoArchivio Guasto;
  } casi[] = {
      {"cut to half its size", [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); },
       gaIrreparabile},
      {"random bytes",
       [](std::vector<uint8_t>& b) {
         std::mt19937 casuale(67);
         for (uint8_t& byte : b) byte = static_cast<uint8_t>(casuale());
       },
       gaIrreparabile},
      {"emptied to 0 bytes", [](std::vector<uint8_t>& b) { b.clear(); }, gaIrreparabile},
      {"header LastUsedPageNo past the end",
       [](std::vector<uint8_t>& b) {
         b[34] = 0x00; b[35] = 0x00; b[36] = 0xFF; b[37] = 0x00;
       },
       gaIrreparabile},
      {"written by a later version (format 8.00)",
       [](std::vector<uint8_t>& b) {
         const double versione = 8.0;
         std::memcpy(b.data() + 18, &versione, sizeof versione);
       },
       gaVersioneRecente},
  };
  Avvia();
  FDM.reset();
  const std::vector<uint8_t> originale = testing::ReadFileBytes(Percorso());
  for (const auto& caso : casi) {
    SCOPED_TRACE(caso.Nome);
    const std::vector<uint8_t> danneggiato = Danneggia(originale, caso.Danno);
    {
      testing::TScriptedDialogs dialogs;
      Avvia();
      EXPECT_EQ(FDM->StatoArchivio(), saNonDisponibile);
      EXPECT_EQ(FDM->Guasto(), caso.Guasto) << FDM->DettagliGuasto();
      ASSERT_EQ(dialogs.Records().size(), 1u);
      EXPECT_EQ(dialogs.Records()[0].Caption, "Errore");
      EXPECT_EQ(dialogs.Records()[0].Text,
                MessaggioNonDisponibile(caso.Guasto, Percorso(), FDM->DettagliGuasto()));
      EXPECT_NE(FDM->DettagliGuasto().find(" - Native error: "), std::string::npos);
      EXPECT_FALSE(ArchivioRiparabile(FDM->Guasto()));
      if (caso.Guasto == gaIrreparabile) {
        EXPECT_NE(dialogs.Records()[0].Text.find(FCartella.File("Database/Copie")),
                  std::string::npos);
      }
      EXPECT_THROW(FDM->CreaQuery("SELECT COUNT(*) AS N FROM DATORI"), Exception);
      FDM.reset();
    }
    EXPECT_EQ(testing::ReadFileBytes(Percorso()), danneggiato);
  }
}

// A file cut inside its header chain, or past it, and one whose page 4 (a page the open reads)
// is zeroed: the start either tells that the file cannot be repaired, naming the folder of the
// copies, or offers a repair, which then succeeds. Never a repair that cannot start.
TEST_F(DMTest, ADamagedFileIsOfferedOnlyARepairThatCanStart) {
  Avvia();
  Esegui(testing::InsertMarkedEmployer("Rossi"));
  FDM.reset();
  const std::vector<uint8_t> originale = testing::ReadFileBytes(Percorso());
  const auto taglio = [](size_t lunghezza) {
    return [lunghezza](std::vector<uint8_t>& b) { b.resize(lunghezza); };
  };
  const struct {
    std::string Nome;
    std::function<void(std::vector<uint8_t>&)> Danno;
  } casi[] = {
      {"cut to 0 bytes", taglio(0)},
      {"cut to 40 bytes", taglio(40)},
      {"cut to 77 bytes", taglio(77)},
      {"cut to 259 bytes", taglio(259)},
      {"cut to 356 bytes", taglio(356)},
      {"cut to a third", taglio(originale.size() / 3)},
      {"cut to a half", taglio(originale.size() / 2)},
      {"page 4 zeroed",
       [](std::vector<uint8_t>& b) {
         const size_t pagina = b[26] | b[27] << 8;  // the header's page size
         std::fill_n(b.begin() + static_cast<ptrdiff_t>(380 + 4 * pagina), pagina, uint8_t{0});
       }},
  };
  const std::string irreparabile =
      "L'archivio " + Percorso() +
      " è danneggiato e non si può riparare: il file è vuoto, incompleto o non è un archivio del "
      "programma. I dati non sono stati modificati. Chiudere il programma e ripristinare una "
      "copia: quelle fatte prima di ogni aggiornamento sono nella cartella " +
      FCartella.File("Database/Copie") + ".\n\nDettagli:\n";
  for (const auto& caso : casi) {
    SCOPED_TRACE(caso.Nome);
    const std::vector<uint8_t> danneggiato = Danneggia(originale, caso.Danno);
    testing::TScriptedDialogs dialogs;
    Avvia();
    ASSERT_EQ(FDM->StatoArchivio(), saNonDisponibile);
    ASSERT_EQ(dialogs.Records().size(), 1u);
    if (ArchivioRiparabile(FDM->Guasto())) {
      EXPECT_EQ(dialogs.Texts()[0],
                MessaggioNonDisponibile(FDM->Guasto(), Percorso(), FDM->DettagliGuasto()));
      std::string esito;
      EXPECT_NO_THROW(esito = FDM->RiparaArchivio());
      EXPECT_TRUE(esito.starts_with("L'archivio è stato riparato.")) << esito;
      EXPECT_TRUE(FDM->ArchivioDisponibile());
    } else {
      EXPECT_EQ(FDM->Guasto(), gaIrreparabile) << FDM->DettagliGuasto();
      EXPECT_EQ(dialogs.Texts()[0], irreparabile + FDM->DettagliGuasto());
      EXPECT_EQ(testing::ReadFileBytes(Percorso()), danneggiato);
    }
    FDM.reset();
  }
}

// A file or a folder that cannot be written opens the archive for reading only, said at once with
// its cause: the rows read, a write is refused by the engine, and the file stays as it was.
TEST_F(DMTest, AFileOrFolderThatCannotBeWrittenOpensForReadingOnlyAndSaysWhy) {
  Avvia();
  Esegui("INSERT INTO DATORI (COGNOME) VALUES ('Rossi')");
  FDM.reset();
  namespace fs = std::filesystem;
  const struct {
    const char* Nome;
    fs::path Cosa;
    TCausaSolaLettura Causa;
  } casi[] = {{"file", Percorso(), slFile}, {"folder", FCartella.File("Database"), slCartella}};
  for (const auto& caso : casi) {
    SCOPED_TRACE(caso.Nome);
    const fs::perms permessi = fs::status(caso.Cosa).permissions();
    fs::permissions(caso.Cosa, fs::perms::owner_write | fs::perms::group_write |
                                   fs::perms::others_write, fs::perm_options::remove);
    const std::vector<uint8_t> prima = testing::ReadFileBytes(Percorso());
    {
      testing::TScriptedDialogs dialogs;
      Avvia();
      EXPECT_EQ(FDM->StatoArchivio(), saSolaLettura);
      EXPECT_EQ(FDM->CausaSolaLettura(), caso.Causa);
      ASSERT_EQ(dialogs.Records().size(), 1u);
      EXPECT_EQ(dialogs.Records()[0].Caption, "Attenzione");
      EXPECT_EQ(dialogs.Records()[0].Text, MessaggioSolaLettura(caso.Causa, Percorso()));
      EXPECT_EQ(Conta("DATORI"), 1);
      try {
        Esegui("INSERT INTO DATORI (COGNOME) VALUES ('Bianchi')");
        ADD_FAILURE() << "an insert went through";
      } catch (const std::exception& errore) {
        EXPECT_EQ(ClassificaGuasto(errore), gaSolaLettura) << errore.what();
      }
      FDM.reset();
    }
    fs::permissions(caso.Cosa, permessi);
    EXPECT_EQ(testing::ReadFileBytes(Percorso()), prima);
  }
}

// An older file (a table missing) is copied into Copie before the upgrade, the last three copies
// kept; the copy holds the file as it was.
TEST_F(DMTest, AnUpgradeIsPrecededByACopyAndTheLastThreeAreKept) {
  Avvia();
  Esegui("DROP TABLE SCADENZE");
  FDM.reset();
  const std::string copie = FCartella.File("Database/Copie");
  std::filesystem::create_directories(copie);
  for (const char* vecchia : {"20240101-080000", "20250101-080000", "20250601-080000"})
    std::ofstream(copie + "/Cedolini-prima-aggiornamento-" + vecchia + ".orv") << "vecchia";
  std::ofstream(copie + "/appunti.txt") << "non una copia";
  const std::vector<uint8_t> prima = testing::ReadFileBytes(Percorso());
  testing::TScriptedDialogs dialogs;
  Avvia();
  EXPECT_TRUE(dialogs.Records().empty());
  EXPECT_EQ(FDM->StatoArchivio(), saAperto);
  EXPECT_TRUE(FDM->EsisteTabella("SCADENZE"));
  std::vector<std::string> nomi;
  for (const auto& voce : std::filesystem::directory_iterator(copie))
    nomi.push_back(voce.path().filename().string());
  std::sort(nomi.begin(), nomi.end());
  ASSERT_EQ(nomi.size(), 4u);
  EXPECT_EQ(nomi[0], "Cedolini-prima-aggiornamento-20250101-080000.orv");
  EXPECT_EQ(nomi[1], "Cedolini-prima-aggiornamento-20250601-080000.orv");
  EXPECT_EQ(nomi[3], "appunti.txt");
  EXPECT_TRUE(nomi[2].starts_with("Cedolini-prima-aggiornamento-2")) << nomi[2];
  EXPECT_EQ(testing::ReadFileBytes(copie + "/" + nomi[2]), prima);
  // An up-to-date file makes no copy.
  Avvia();
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(copie),
                          std::filesystem::directory_iterator()), 4);
}

// A copy that fails stops the upgrade, and an upgrade that fails (a disk that fills up) puts the
// copy back: either way the file is byte for byte as it was, the archive is not available, and
// the start says so once.
TEST_F(DMTest, AFailingCopyOrUpgradeLeavesTheFileAsItWas) {
  Avvia();
  Esegui("DROP TABLE SCADENZE");
  FDM.reset();
  const std::vector<uint8_t> prima = testing::ReadFileBytes(Percorso());
  const struct {
    const char* Nome;
    std::function<void(testing::TFaultFileSystem&)> Guasto;
    const char* Inizio;
  } casi[] = {
      {"copy fails",
       [](testing::TFaultFileSystem& f) { f.FailOnly(testing::TFileOp::Copy, 1, ENOSPC); },
       "Non è stato possibile copiare l'archivio "},
      {"upgrade fails", [](testing::TFaultFileSystem& f) { f.DiskFullAfter(1); },
       "L'aggiornamento dell'archivio "},
  };
  for (const auto& caso : casi) {
    SCOPED_TRACE(caso.Nome);
    {
      testing::TFaultFileSystem guasti;
      caso.Guasto(guasti);
      testing::TFileSystemOverride installato(guasti);
      testing::TScriptedDialogs dialogs;
      Avvia();
      ExpectNonDisponibile(dialogs, caso.Inizio + Percorso());
      FDM.reset();
    }
    EXPECT_EQ(testing::ReadFileBytes(Percorso()), prima);
  }
}

// A file that lacks only one of the indexes this version adds is upgraded like one that lacks a
// table: copied first, and a disk that fills up while the index is built puts the copy back byte
// for byte and says so in Italian; the next start builds it.
TEST_F(DMTest, AnIndexThatFailsToBuildDuringTheUpgradeLeavesTheFileAsItWas) {
  Avvia();
  const TIndiceDB& indice = IndiciDatabase().front();
  Esegui("DROP INDEX " + std::string(indice.Tabella) + "." + std::string(indice.Nome));
  FDM.reset();
  const std::vector<uint8_t> prima = testing::ReadFileBytes(Percorso());
  {
    testing::TFaultFileSystem guasti;
    guasti.DiskFullAfter(1);
    testing::TFileSystemOverride installato(guasti);
    testing::TScriptedDialogs dialogs;
    Avvia();
    ExpectNonDisponibile(dialogs, "L'aggiornamento dell'archivio " + Percorso() +
                                      " non è riuscito: l'archivio è stato riportato com'era "
                                      "prima dell'aggiornamento.");
    FDM.reset();
  }
  EXPECT_EQ(testing::ReadFileBytes(Percorso()), prima);
  const std::vector<std::string> copie = testing::SortedEntries(FCartella.File("Database/Copie"));
  ASSERT_EQ(copie.size(), 1u);
  EXPECT_EQ(testing::ReadFileBytes(FCartella.File("Database/Copie/" + copie[0])), prima);

  testing::TScriptedDialogs dialogs;
  Avvia();
  EXPECT_TRUE(dialogs.Records().empty());
  EXPECT_EQ(FDM->StatoArchivio(), saAperto);
  TOrvTable tabella(nullptr);
  tabella.SetDatabaseName(TDM::NomeDatabase);
  tabella.SetTableName(std::string(indice.Tabella));
  tabella.IndexDefs().Update();
  EXPECT_EQ(tabella.IndexDefs().Find(std::string(indice.Nome)).Fields(),
            "IDRAPPORTO;DATA_PRESENZA");
}

// A file whose last commit was cut is offered for repair in Italian; Yes copies it beside itself
// before the engine rewrites it, No opens it as it is and copies nothing.
TEST_F(DMTest, AFileNotClosedCleanlyIsOfferedForRepairInItalianAndCopiedFirst) {
  Avvia();
  Esegui("INSERT INTO DATORI (COGNOME) VALUES ('Rossi')");
  FDM.reset();
  std::vector<uint8_t> tagliato = testing::ReadFileBytes(Percorso());
  tagliato[42] = 1;
  for (const bool ripara : {false, true}) {
    SCOPED_TRACE(ripara ? "Yes" : "No");
    testing::WriteFileBytes(Percorso(), tagliato);
    testing::TScriptedDialogs dialogs;
    dialogs.Answer(ripara ? mrYes : mrNo);
    Avvia();
    ASSERT_FALSE(dialogs.Records().empty());
    EXPECT_EQ(dialogs.Records()[0].Caption, "Conferma");
    EXPECT_TRUE(dialogs.Records()[0].Text.starts_with(
        "L'archivio " + Percorso() + " non è stato chiuso correttamente l'ultima volta. "
        "Ripararlo ora?"))
        << dialogs.Records()[0].Text;
    EXPECT_EQ(dialogs.Records().size(), 1u);
    EXPECT_EQ(FDM->StatoArchivio(), saAperto);
    EXPECT_EQ(Conta("DATORI"), 1);
    std::vector<std::string> copie;
    for (const std::string& nome : testing::SortedEntries(FCartella.File("Database")))
      if (nome.starts_with("Cedolini-danneggiato-") && nome.ends_with(".orv")) copie.push_back(nome);
    ASSERT_EQ(copie.size(), ripara ? 1u : 0u);
    if (ripara) {
      EXPECT_EQ(testing::ReadFileBytes(FCartella.File("Database/" + copie[0])), tagliato);
    }
    FDM.reset();
  }
}

// A repair first copies the damaged file beside itself: a copy that fails stops it with nothing
// written; a repair the engine cannot make (the disk refuses the repaired file) leaves the file and
// its copy byte for byte as the damaged file was, and the archive still not available.
TEST_F(DMTest, ARepairKeepsACopyFirstAndAFailedOneLeavesFileAndCopyAsTheyWere) {
  Avvia();
  Esegui(testing::InsertMarkedEmployer("Rossi"));
  FDM.reset();
  const std::vector<uint8_t> danneggiato = testing::DamageEmployerCounters(Percorso());
  testing::TScriptedDialogs dialogs;
  Avvia();
  ASSERT_EQ(FDM->StatoArchivio(), saNonDisponibile);
  ASSERT_TRUE(ArchivioRiparabile(FDM->Guasto()));
  const std::string cartella = FCartella.File("Database");
  // The journal the engine keeps beside the file is copied with it.
  const std::string giornale = Percorso() + "-journal";
  const bool conGiornale = std::filesystem::exists(giornale);
  const std::vector<uint8_t> bytesGiornale =
      conGiornale ? testing::ReadFileBytes(giornale) : std::vector<uint8_t>{};
  const std::vector<std::string> prima = testing::SortedEntries(cartella);
  {
    testing::TFaultFileSystem guasti;
    guasti.FailOnly(testing::TFileOp::Copy, 1, ENOSPC);
    testing::TFileSystemOverride installato(guasti);
    EXPECT_THROW(FDM->RiparaArchivio(), EOSError);
  }
  EXPECT_EQ(testing::SortedEntries(cartella), prima);
  EXPECT_EQ(testing::ReadFileBytes(Percorso()), danneggiato);

  try {
    testing::TFaultFileSystem guasti;
    guasti.FailFrom(testing::TFileOp::Create, 1, ENOSPC);
    testing::TFileSystemOverride installato(guasti);
    FDM->RiparaArchivio();
    ADD_FAILURE() << "a repair whose file the disk refused succeeded";
  } catch (const Exception& errore) {
    EXPECT_TRUE(std::string(errore.Message)
                    .starts_with("La riparazione dell'archivio " + Percorso() + " non è riuscita"))
        << errore.Message;
    EXPECT_NE(errore.Message.find("\n\nDettagli:\n"), std::string::npos);
  }
  const std::vector<std::string> nomi = testing::SortedEntries(cartella);
  ASSERT_EQ(nomi.size(), prima.size() * 2);
  const std::string copia = cartella + "/" + nomi[0];
  EXPECT_EQ(nomi[0], "Cedolini-danneggiato-" + nomi[0].substr(21, 15) + ".orv");
  EXPECT_EQ(testing::ReadFileBytes(copia), danneggiato);
  EXPECT_EQ(testing::ReadFileBytes(Percorso()), danneggiato);
  if (conGiornale) {
    EXPECT_EQ(testing::ReadFileBytes(copia + "-journal"), bytesGiornale);
    EXPECT_EQ(testing::ReadFileBytes(giornale), bytesGiornale);
  }
  EXPECT_FALSE(FDM->ArchivioDisponibile());
}

// A file the engine's repair mends (the counters' block of a table's state damaged, its rows
// whole): the repair keeps the damaged file's copy byte for byte, puts the mended file in its
// place, tells the rows kept of each table, and the archive is available again, its counter going
// on from the rows it holds.
TEST_F(DMTest, ASuccessfulRepairKeepsTheDamagedCopyAndMakesTheArchiveAvailable) {
  const int32_t segnato = testing::kMarkedEmployerId;
  Avvia();
  Esegui(testing::InsertMarkedEmployer("Rossi"));
  FDM.reset();
  const std::vector<uint8_t> danneggiato = testing::DamageEmployerCounters(Percorso());

  testing::TScriptedDialogs dialogs;
  Avvia();
  ASSERT_EQ(FDM->StatoArchivio(), saNonDisponibile);
  ASSERT_EQ(FDM->Guasto(), gaDanneggiato) << FDM->DettagliGuasto();
  const std::string cartella = FCartella.File("Database");
  const std::vector<std::string> prima = testing::SortedEntries(cartella);
  const std::string giornale = Percorso() + "-journal";
  const std::vector<uint8_t> bytesGiornale = std::filesystem::exists(giornale)
                                                 ? testing::ReadFileBytes(giornale)
                                                 : std::vector<uint8_t>{};
  const std::string esito = FDM->RiparaArchivio();

  EXPECT_TRUE(esito.starts_with("L'archivio è stato riparato. La copia dell'archivio danneggiato "
                                "è " + cartella + "/Cedolini-danneggiato-"))
      << esito;
  EXPECT_NE(esito.find("\n\nRighe conservate:"), std::string::npos) << esito;
  // DATORI's state cannot be read, so its count before the damage cannot be told; LIVELLI's can.
  EXPECT_NE(esito.find("\nDATORI: 1 riga recuperata (il numero di righe di prima non si legge)\n"),
            std::string::npos)
      << esito;
  EXPECT_NE(
      esito.find("\nLIVELLI: " + std::to_string(Conta("LIVELLI")) + " righe recuperate, 0 perse\n"),
      std::string::npos)
      << esito;
  std::vector<std::string> nuovi;
  for (const std::string& nome : testing::SortedEntries(cartella))
    if (std::find(prima.begin(), prima.end(), nome) == prima.end()) nuovi.push_back(nome);
  ASSERT_FALSE(nuovi.empty());
  EXPECT_EQ(nuovi[0], "Cedolini-danneggiato-" + nuovi[0].substr(21, 15) + ".orv")
      << ::testing::PrintToString(nuovi);
  // Beside the copy, at most the copy of the journal.
  ASSERT_LE(nuovi.size(), 2u) << ::testing::PrintToString(nuovi);
  if (nuovi.size() == 2) {
    EXPECT_EQ(nuovi[1], nuovi[0] + "-journal");
    EXPECT_EQ(testing::ReadFileBytes(cartella + "/" + nuovi[1]), bytesGiornale);
  }
  EXPECT_EQ(testing::ReadFileBytes(cartella + "/" + nuovi[0]), danneggiato);

  EXPECT_EQ(FDM->StatoArchivio(), saAperto);
  EXPECT_TRUE(FDM->ArchivioDisponibile());
  EXPECT_EQ(Conta("DATORI", "COGNOME='Rossi' AND ID=" + std::to_string(segnato)), 1);
  Esegui("INSERT INTO DATORI (COGNOME) VALUES ('Verdi')");
  EXPECT_EQ(Conta("DATORI", "COGNOME='Verdi' AND ID=" + std::to_string(segnato + 1)), 1);
  FDM.reset();
  Avvia();
  EXPECT_EQ(FDM->StatoArchivio(), saAperto);
  EXPECT_EQ(Conta("DATORI"), 2);
}

// A table whose definitions cannot be read is the one thing a repair loses: the outcome names it,
// the start-up makes it again, and the other tables tell their rows, none lost.
TEST_F(DMTest, ARepairNamesTheTableWhoseDefinitionsCannotBeRead) {
  Avvia();
  Esegui(testing::InsertMarkedEmployer("Rossi"));
  FDM.reset();
  testing::DamagePage(Percorso(), "SCADENZE");

  testing::TScriptedDialogs dialogs;
  Avvia();
  ASSERT_EQ(FDM->StatoArchivio(), saNonDisponibile);
  ASSERT_TRUE(ArchivioRiparabile(FDM->Guasto())) << FDM->DettagliGuasto();
  const std::string esito = FDM->RiparaArchivio();
  EXPECT_NE(esito.find("\nSCADENZE: tabella persa (la sua struttura non si legge), ricreata"),
            std::string::npos)
      << esito;
  EXPECT_NE(esito.find("\nDATORI: 1 riga recuperata, 0 perse\n"), std::string::npos) << esito;
  EXPECT_NE(esito.find("Problem occured while copying table 'SCADENZE'"), std::string::npos)
      << esito;
  EXPECT_TRUE(FDM->ArchivioDisponibile());
  EXPECT_EQ(Conta("SCADENZE"), 0);
  EXPECT_EQ(Conta("DATORI", "COGNOME='Rossi'"), 1);
}

}  // namespace
}  // namespace orv
