// The program's ways with queries on a database file in a fresh folder: the schema made by
// ExecSQL, registry rows inserted, found by ID, updated and edited live, a month of attendance
// replaced inside a transaction that is rolled back or committed, the committed rows seen by a
// new database component and by another program, and many short-lived queries.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/components/OrvQuery.h"
#include "engine/components/OrvTable.h"
#include "engine/foundations/OrvMemory.h"
#include "platform/data/Field.h"
#include "platform/os/DateTime.h"
#include "testing/ApplicationSchema.h"
#include "testing/ChildProcess.h"
#include "testing/CrashCampaign.h"
#include "testing/QueryComponentTests.h"
#include "testing/LeakGuard.h"

namespace orv {
namespace {

class OrvQueryApplicationTest : public testing::TQueryComponentTest {
protected:
  OrvQueryApplicationTest() {
    for (const testing::TSchemaTable& table : testing::ApplicationSchema())
      Exec(testing::CreateTableStatement(table));
  }
  // A query as the program makes one: no owner, the data module's database, a text.

  // Every row of the text's result as the bytes of its fields' native values (a NULL field as a
  // mark of its own), one string per row.
  static std::vector<std::string> RowBytes(const std::string& sql,
                                           const std::string& databaseName = "DB") {
    auto query = NewQuery(sql, databaseName);
    query->Open();
    std::vector<std::string> rows;
    for (; !query->Eof(); query->Next()) {
      std::string row;
      for (int i = 0; i < query->FieldCount(); ++i) {
        const TField* field = query->Fields()[i];
        std::string data(static_cast<size_t>(field->DataSize()), '\0');
        row += query->GetFieldData(field, data.data()) ? "+" + data : "-";
      }
      rows.push_back(row);
    }
    return rows;
  }
  // The attendance of relationship 1, one row a day of January and February 2026.
  static void AddAttendance() {
    auto insert = NewQuery(
        "INSERT INTO PRESENZE (IDRAPPORTO, DATA_PRESENZA, CAUSALE, ORE_ORDINARIE, FESTIVO, NOTE) "
        "VALUES (:R, :D, :C, :O, :F, :N)");
    insert->Prepare();
    for (int day = 0; day < 59; ++day) {
      const TDateTime date = EncodeDate(2026, 1, 1) + day;
      insert->ParamByName("R").SetAsInteger(1);
      insert->ParamByName("D").SetAsDate(date);
      insert->ParamByName("C").SetAsString(day % 7 == 3 ? "FER" : "ORD");
      insert->ParamByName("O").SetAsFloat(day % 7 == 3 ? 0.0 : 4.0 + day / 10.0);
      insert->ParamByName("F").SetAsBoolean(day % 7 == 3);
      insert->ParamByName("N").SetAsString("giorno " + std::to_string(day) + " dell'anno");
      insert->ExecSQL();
    }
    insert->UnPrepare();
  }
  // The program's month change: February's rows go and new ones take their place.
  static void ReplaceFebruary() {
    auto remove = NewQuery(
        "DELETE FROM PRESENZE WHERE IDRAPPORTO=:R AND DATA_PRESENZA BETWEEN :DA AND :A");
    remove->ParamByName("R").SetAsInteger(1);
    remove->ParamByName("DA").SetAsDate(EncodeDate(2026, 2, 1));
    remove->ParamByName("A").SetAsDate(EncodeDate(2026, 2, 28));
    remove->ExecSQL();
    EXPECT_EQ(remove->GetRowsAffected(), 28);
    auto insert = NewQuery(
        "INSERT INTO PRESENZE (IDRAPPORTO, DATA_PRESENZA, CAUSALE, ORE_ORDINARIE) "
        "VALUES (1, :D, 'MAL', 8)");
    for (int day = 1; day <= 28; ++day) {
      insert->ParamByName("D").SetAsDate(EncodeDate(2026, 2, day));
      insert->ExecSQL();
    }
  }
  static constexpr const char* AllAttendance = "SELECT * FROM PRESENZE ORDER BY ID";
  static constexpr const char* February =
      "SELECT CAUSALE FROM PRESENZE WHERE DATA_PRESENZA >= :D ORDER BY DATA_PRESENZA";
  static std::vector<std::string> FebruaryCauses(const std::string& databaseName = "DB") {
    auto query = NewQuery(February, databaseName);
    query->ParamByName("D").SetAsDate(EncodeDate(2026, 2, 1));
    query->Open();
    std::vector<std::string> causes;
    for (; !query->Eof(); query->Next()) causes.push_back(query->FieldByName("CAUSALE")->AsString());
    return causes;
  }
};

TEST_F(OrvQueryApplicationTest, ARegistryRowIsInsertedFoundUpdatedAndEditedLive) {
  auto insert = NewQuery("INSERT INTO DATORI (COGNOME, NOME, CODICEFISCALE, EMAIL) "
                         "VALUES (:COGNOME, :NOME, :CF, :EMAIL)");
  for (const char* surname : {"Rossi", "D'Angelo"}) {
    insert->ParamByName("COGNOME").SetAsString(surname);
    insert->ParamByName("NOME").SetAsString("Maria");
    insert->ParamByName("CF").SetAsString("RSSMRA80A41H501X");
    insert->ParamByName("EMAIL").SetAsString("maria@example.org");
    insert->ExecSQL();
    EXPECT_EQ(insert->GetRowsAffected(), 1);
  }

  auto find = NewQuery("SELECT ID FROM DATORI WHERE COGNOME=:C");
  find->ParamByName("C").SetAsString("D'Angelo");
  find->Open();
  ASSERT_EQ(find->RecordCount(), 1);
  const int id = find->FieldByName("ID")->AsInteger();
  EXPECT_EQ(id, 2);

  auto update = NewQuery("UPDATE DATORI SET EMAIL=:E WHERE ID=:ID");
  update->ParamByName("E").SetAsString("m.dangelo@example.org");
  update->ParamByName("ID").SetAsInteger(id);
  update->ExecSQL();
  EXPECT_EQ(update->GetRowsAffected(), 1);
  EXPECT_EQ(update->StmtHandle(), nullptr);

  // The registry form: all rows live, Locate on ID, Edit, Post.
  auto form = NewQuery("SELECT * FROM DATORI");
  form->SetRequestLive(true);
  form->Open();
  ASSERT_TRUE(form->Locate("ID", TVariant::FromInteger(id), {}));
  form->Edit();
  form->FieldByName("NOME")->SetAsString("Maria Grazia");
  form->Post();

  auto read = NewQuery("SELECT * FROM DATORI WHERE ID=:ID");
  read->ParamByName("ID").SetAsInteger(id);
  read->Open();
  EXPECT_EQ(read->FieldByName("COGNOME")->AsString(), "D'Angelo");
  EXPECT_EQ(read->FieldByName("NOME")->AsString(), "Maria Grazia");
  EXPECT_EQ(read->FieldByName("EMAIL")->AsString(), "m.dangelo@example.org");
}

TEST_F(OrvQueryApplicationTest, ARolledBackMonthLeavesTheRowsByteForByte) {
  AddAttendance();
  const std::vector<std::string> before = RowBytes(AllAttendance);
  ASSERT_EQ(before.size(), 59U);
  FDatabase->StartTransaction();
  ReplaceFebruary();
  EXPECT_EQ(FebruaryCauses(), std::vector<std::string>(28, "MAL"));
  FDatabase->Rollback();
  EXPECT_EQ(RowBytes(AllAttendance), before);
}

TEST_F(OrvQueryApplicationTest, ACommittedMonthIsWhatANewComponentAndAnotherProgramRead) {
  AddAttendance();
  FDatabase->StartTransaction();
  ReplaceFebruary();
  FDatabase->Commit(true);
  // A second change rolled back never reaches the file.
  FDatabase->StartTransaction();
  Exec("DELETE FROM PRESENZE");
  FDatabase->Rollback();
  const std::vector<std::string> committed = RowBytes(AllAttendance);
  ASSERT_EQ(committed.size(), 59U);
  EXPECT_EQ(FebruaryCauses(), std::vector<std::string>(28, "MAL"));
  FDatabase->Close();

  {
    TOrvDatabase other(nullptr);
    other.SetDatabaseName("AGAIN");
    other.SetDatabaseFileName(File());
    other.Open();
    EXPECT_EQ(RowBytes(AllAttendance, "AGAIN"), committed);
    EXPECT_EQ(FebruaryCauses("AGAIN"), std::vector<std::string>(28, "MAL"));
  }

  const std::string report = File("report.bin");
  testing::TChildProcess reader([&](testing::TChildProcess&) {
    FDatabase->Open();
    std::ofstream out(report, std::ios::binary);
    for (const std::string& row : RowBytes(AllAttendance)) out << row.size() << ':' << row;
  });
  ASSERT_EQ(reader.Wait(), 0);
  std::ifstream in(report, std::ios::binary);
  std::vector<std::string> read;
  size_t size = 0;
  char colon = 0;
  while (in >> size && in.get(colon)) {
    std::string row(size, '\0');
    in.read(row.data(), static_cast<std::streamsize>(size));
    read.push_back(row);
  }
  EXPECT_EQ(read, committed);
}

TEST_F(OrvQueryApplicationTest, TheExistenceProbesAnswerFromTheFile) {
  // The data module's probe of a table: an open that fails means the table is missing.
  auto tableExists = [](const std::string& name) {
    try {
      TOrvTable table(nullptr);
      table.SetDatabaseName("DB");
      table.SetTableName(name);
      table.Open();
      table.Close();
      return true;
    } catch (...) {
      return false;
    }
  };
  EXPECT_TRUE(tableExists("CAUSALI_PRESENZA"));
  EXPECT_FALSE(tableExists("NON_ESISTE"));
  // The probe of a code: a parameterised SELECT with at least one row.
  Exec("INSERT INTO CAUSALI_PRESENZA (CODICE) VALUES ('FER')");
  auto cause = NewQuery("SELECT ID FROM CAUSALI_PRESENZA WHERE CODICE=:C");
  for (const char* code : {"FER", "XYZ"}) {
    cause->Close();
    cause->ParamByName("C").SetAsString(code);
    cause->Open();
    EXPECT_EQ(!cause->IsEmpty(), std::string(code) == "FER") << code;
  }
}

TEST_F(OrvQueryApplicationTest, ManyShortLivedQueriesLeaveNoMemoryAndNoOpenFiles) {
  AddAttendance();
  auto openFiles = [] {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
      ++count;
    return count;
  };
  // One round first, so that caches the engine keeps for the file are in place.
  auto run = [](int id) {
    auto query = NewQuery("SELECT * FROM PRESENZE WHERE ID=:ID");
    query->ParamByName("ID").SetAsInteger(id);
    query->Open();
    return query->FieldByName("CAUSALE")->AsString();
  };
  ASSERT_EQ(run(1), "ORD");
  const int filesBefore = openFiles();
  const testing::TLeakGuard guard;
  // The program's ten thousand in full; a slice of them in the suite.
  const int rounds = testing::FullCampaigns() ? 10000 : 1000;
  for (int i = 0; i < rounds; ++i) ASSERT_FALSE(run(1 + i % 59).empty());
  EXPECT_EQ(guard.Leaked(), 0);
  EXPECT_EQ(openFiles(), filesBefore);
  EXPECT_EQ(FDatabase->GetDataSetCount(), 0);
}

}  // namespace
}  // namespace orv
