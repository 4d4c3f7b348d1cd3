// The schema's secondary indexes: made on a new database and on one that lacks them, and the
// program's look-ups through them give the rows a full scan gives.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/core/DM.h"
#include "app/core/StrutturaDatabase.h"
#include "engine/components/OrvMain.h"
#include "engine/components/OrvSession.h"
#include "engine/components/OrvTable.h"
#include "platform/data/Field.h"
#include "platform/data/IndexDefs.h"
#include "platform/os/DateTime.h"
#include "platform/os/ProgramFolder.h"
#include "testing/ScratchFolder.h"

namespace orv {
namespace {

// Parameter values by name: an integer, a date or a text.
using TParametri = std::map<std::string, std::variant<int, TDateTime, std::string>>;

// Each test works on a database of its own: the data module makes it under a scratch program
// folder, and Avvia stands for one start of the program. Avvia has to come first, since FDM is
// null until then and Esegui, Indici and Righe all need its open database. Calling it again
// restarts on the same file, with the rows and dropped indexes the test left there.
class DMIndiciTest : public ::testing::Test {
protected:
  DMIndiciTest() { InitializeOrvMain(); }
  // The data module goes before the session it joined is closed, and the engine is finalized last.
  // The folder members are destroyed after this body, so the database is no longer in use when
  // they go.
  ~DMIndiciTest() override {
    FDM.reset();
    GetDefaultSession()->Close();
    FinalizeOrvMain();
  }

  void Avvia() {
    // Without this reset, make_unique would build the new module while the old one still held the
    // same file and alias, because the assignment destroys the old one only afterwards.
    FDM.reset();
    FDM = std::make_unique<TDM>();
  }
  void Esegui(const std::string& sql) { FDM->EseguiSQL(sql); }

  // The table's indexes by name, each with its fields ("A;B").
  std::map<std::string, std::string> Indici(std::string_view tabella) {
    TOrvTable tabellaDB(nullptr);
    tabellaDB.SetDatabaseName(TDM::NomeDatabase);
    tabellaDB.SetTableName(std::string(tabella));
    // The definitions are read afresh through a new table object at each call, so indexes dropped
    // or made since the last call show up.
    tabellaDB.IndexDefs().Update();
    std::map<std::string, std::string> indici;
    for (int i = 0; i < tabellaDB.IndexDefs().Count(); ++i) {
      const TIndexDef& indice = tabellaDB.IndexDefs().Items(i);
      indici[indice.Name()] = indice.Fields();
    }
    return indici;
  }

  // Every row the query gives, in its order, its values' texts joined by "|".
  std::vector<std::string> Righe(const std::string& sql, const TParametri& parametri = {}) {
    const auto query = FDM->CreaQuery(sql);
    for (const auto& [nome, valore] : parametri) {
      // The variant holds one type at a time, so just one of the three setters below runs. The
      // name must be a parameter of the statement.
      TParam& parametro = query->ParamByName(nome);
      if (const int* intero = std::get_if<int>(&valore)) parametro.SetAsInteger(*intero);
      if (const TDateTime* data = std::get_if<TDateTime>(&valore)) parametro.SetAsDate(*data);
      if (const std::string* testo = std::get_if<std::string>(&valore)) parametro.SetAsString(*testo);
    }
    query->Open();
    std::vector<std::string> righe;
    for (; !query->Eof(); query->Next()) {
      std::string riga;
      for (int i = 0; i < query->Fields().Count(); ++i) {
        const TField* campo = query->Fields()[i];
        // NULL gets a text of its own so that it differs from an empty string; an ID of 4 beside a
        // null value reads "4|NULL|".
        riga += (campo->IsNull() ? std::string("NULL") : campo->AsString()) + "|";
      }
      righe.push_back(riga);
    }
    return righe;
  }

  // The order of these members matters: the program folder is built from the scratch folder's
  // path, and destruction runs the other way.
  testing::TScratchFolder FCartella;
  TScopedProgramFolder FProgramma{FCartella.Path()};
  std::unique_ptr<TDM> FDM;
};

// Turns a schema column list into the form index definitions use: "A, B" becomes "A;B".
std::string Campi(std::string_view colonne) {
  std::string campi;
  for (const char c : colonne)
    if (c != ' ') campi += c == ',' ? ';' : c;
  return campi;
}

TEST_F(DMIndiciTest, ANewDatabaseAndOneWithoutThemGetEveryIndex) {
  Avvia();
  // An index that is missing yields an empty string from the map, so it fails the comparison under
  // its own name.
  for (const TIndiceDB& indice : IndiciDatabase())
    EXPECT_EQ(Indici(indice.Tabella)[std::string(indice.Nome)], Campi(indice.Colonne))
        << indice.Nome;

  // A row is in the table before the indexes go, so the next start has to build them over existing
  // data and keep it.
  Esegui("INSERT INTO SCADENZE (ORIGINE,CHIAVE_ORIGINE) VALUES ('INPS','INPS-1')");
  for (const TIndiceDB& indice : IndiciDatabase())
    Esegui("DROP INDEX " + std::string(indice.Tabella) + "." + std::string(indice.Nome));
  // Proves the drop took effect; otherwise the checks after the restart could pass with nothing
  // rebuilt.
  EXPECT_EQ(Indici("SCADENZE").count("IX_SCADENZE_ORIGINE"), 0u);
  Avvia();
  for (const TIndiceDB& indice : IndiciDatabase())
    EXPECT_EQ(Indici(indice.Tabella)[std::string(indice.Nome)], Campi(indice.Colonne))
        << indice.Nome;
  EXPECT_EQ(Righe("SELECT CHIAVE_ORIGINE FROM SCADENZE"), std::vector<std::string>{"INPS-1|"});

  // A start on a complete schema must leave the indexes as they are.
  const auto prima = Indici("PRESENZE");
  Avvia();
  EXPECT_EQ(Indici("PRESENZE"), prima);
}

// The look-ups the program makes by relationship and month, quarter, payslip and deadline key,
// run with the indexes and again after they are dropped: the same rows in the same order. The
// rows go in out of key order, with NULLs, repeated keys and keys that differ only in case.
TEST_F(DMIndiciTest, LookUpsThroughTheIndexesGiveTheRowsOfAFullScan) {
  Avvia();
  // The rows go in while the indexes exist, so the first run reads entries maintained by the
  // inserts.
  for (const char* sql : {
           "INSERT INTO PRESENZE (IDRAPPORTO,DATA_PRESENZA,ORE_ORDINARIE) VALUES "
           "(2,'2026-03-02',4),(1,'2026-03-31',3),"
           "(1,'2026-02-28',2),(1,'2026-03-01',5),"
           "(NULL,'2026-03-05',1),(1,NULL,6),(1,'2026-04-01',7),"
           "(1,'2026-03-01',8)",
           "INSERT INTO CEDOLINI (IDRAPPORTO,ANNO,MESE,NETTO) VALUES (1,2026,3,10),(2,2026,3,20),"
           "(1,2026,2,30),(1,2025,3,40),(1,2026,3,50),(NULL,2026,3,60),(1,NULL,3,70)",
           "INSERT INTO VOCI_CEDOLINO (IDCEDOLINO,ORDINE,CODICE) VALUES (2,1,'B'),(1,2,'A'),"
           "(1,1,'C'),(NULL,1,'D'),(3,1,'E')",
           "INSERT INTO SCADENZE (ORIGINE,CHIAVE_ORIGINE,TIPO) VALUES ('INPS','INPS-2','a'),"
           "('INPS','inps-2','b'),('RAPPORTO','INPS-2','c'),('INPS','INPS-2','d'),"
           "(NULL,'INPS-2','e'),('INPS',NULL,'f'),('inps','INPS-2','g')",
           "INSERT INTO CONTRIBUTI_TRIMESTRALI (IDRAPPORTO,ANNO,TRIMESTRE,TOTALE) VALUES "
           "(1,2026,2,1),(1,2026,1,2),(2,2026,1,3),(1,2025,1,4),(1,2026,1,5)",
       })
    Esegui(sql);

  const struct {
    const char* Sql;
    TParametri Parametri;
  } casi[] = {
      {"SELECT ID,ORE_ORDINARIE FROM PRESENZE WHERE IDRAPPORTO=:R AND DATA_PRESENZA>=:DA AND "
       "DATA_PRESENZA<=:DFINE ORDER BY DATA_PRESENZA,ID",
       {{"R", 1}, {"DA", EncodeDate(2026, 3, 1)}, {"DFINE", EncodeDate(2026, 3, 31)}}},
      {"SELECT ID FROM PRESENZE WHERE IDRAPPORTO=:R", {{"R", 1}}},
      {"SELECT ID,NETTO FROM CEDOLINI WHERE IDRAPPORTO=:R AND ANNO=:A AND MESE=:M",
       {{"R", 1}, {"A", 2026}, {"M", 3}}},
      {"SELECT COUNT(*) AS N FROM CEDOLINI WHERE IDRAPPORTO=:R AND ANNO=:A",
       {{"R", 1}, {"A", 2026}}},
      {"SELECT ID,CODICE FROM VOCI_CEDOLINO WHERE IDCEDOLINO=:C ORDER BY ORDINE", {{"C", 1}}},
      {"SELECT ID,TIPO FROM SCADENZE WHERE ORIGINE=:O AND CHIAVE_ORIGINE=:C",
       {{"O", std::string("INPS")}, {"C", std::string("INPS-2")}}},
      {"SELECT ID,TOTALE FROM CONTRIBUTI_TRIMESTRALI WHERE IDRAPPORTO=:R AND ANNO=:A AND "
       "TRIMESTRE=:T",
       {{"R", 1}, {"A", 2026}, {"T", 1}}},
  };
  std::vector<std::vector<std::string>> conIndici;
  for (const auto& caso : casi) conIndici.push_back(Righe(caso.Sql, caso.Parametri));
  // Relationship 1 has three March rows: the 31st and two on the 1st. Both bounds are inclusive;
  // 28 February, 1 April and the null date stay out.
  EXPECT_EQ(conIndici[0].size(), 3u);
  // Only types 'a' and 'd' match: 'b' and 'g' differ in case, 'e' and 'f' have a null. The
  // positions 0 and 5 follow the order of casi.
  EXPECT_EQ(conIndici[5].size(), 2u);

  // No restart may follow this loop, as it would make the indexes again before the second run.
  for (const TIndiceDB& indice : IndiciDatabase())
    Esegui("DROP INDEX " + std::string(indice.Tabella) + "." + std::string(indice.Nome));
  // The vectors compare in order, so even the queries without ORDER BY must return their rows in
  // the same sequence both times.
  for (size_t i = 0; i < std::size(casi); ++i)
    EXPECT_EQ(Righe(casi[i].Sql, casi[i].Parametri), conIndici[i]) << casi[i].Sql;
}

}  // namespace
}  // namespace orv
