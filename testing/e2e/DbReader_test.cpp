// The end-to-end test's database reader, run as the separate program it is, on a file that this
// process holds open as the payroll program holds its own.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/components/OrvDatabase.h"
#include "engine/components/OrvMain.h"
#include "engine/components/OrvQuery.h"
#include "engine/components/OrvSession.h"
#include "platform/os/AnsiString.h"
#include "platform/os/DateTime.h"
#include "platform/os/ProgramFolder.h"
#include "testing/ChildProcess.h"
#include "testing/FileBytes.h"
#include "testing/ScratchFolder.h"

namespace orv::testing {
namespace {

struct TReaderRun {
  int Status;
  std::string Out;
  std::string Err;
};

class DbReaderTest : public ::testing::Test {
protected:
  ~DbReaderTest() override { GetDefaultSession()->Close(); }

  // Creates the file and keeps it open, shared, as the program's data module does.
  void SetUp() override {
    FDatabase.SetDatabaseName("HELD");
    FDatabase.SetDatabaseFileName(FFile);
    FDatabase.CreateDatabase();
    FDatabase.Open();
  }

  std::unique_ptr<TOrvQuery> Query(const std::string& sql) {
    auto query = std::make_unique<TOrvQuery>(nullptr);
    query->SetDatabaseName("HELD");
    query->SetSQL(sql);
    return query;
  }

  // Runs the built reader on a file with a text; its outputs go through files of the folder.
  TReaderRun Read(const std::string& sql, const std::string& file = "") {
    const std::string reader = ProgramFolder() + "e2e_reader";
    const std::string out = FFolder.File("out.txt"), err = FFolder.File("err.txt");
    const std::string database = file.empty() ? FFile : file;
    TChildProcess child([&](TChildProcess&) {
      ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDOUT_FILENO);
      ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
      ::execl(reader.c_str(), reader.c_str(), database.c_str(), sql.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    });
    const int status = child.Wait();
    return {status, Contents(out), Contents(err)};
  }

  static std::string Contents(const std::string& file) {
    const std::vector<uint8_t> bytes = ReadFileBytes(file);
    return {bytes.begin(), bytes.end()};
  }

  TScratchFolder FFolder;
  std::string FFile = FFolder.File("Cedolini.orv");
  TOrvDatabase FDatabase{nullptr};
};

// Every kind of value the program stores, in its canonical text, NULL in each column of the
// second row; the rows a held file committed are the rows the reader sees.
TEST_F(DbReaderTest, PrintsEachKindOfValueInItsCanonicalText) {
  Query("CREATE TABLE V (ID INTEGER, L LARGEINT, B BOOLEAN, C CURRENCY, F DOUBLE, D DATE, "
        "T TIME, TS TIMESTAMP, S VARCHAR(40), M MEMO, Y BLOB)")
      ->ExecSQL();
  auto insert = Query("INSERT INTO V VALUES (:ID, :L, :B, :C, :F, :D, :T, :TS, :S, :M, :Y)");
  insert->ParamByName("ID").SetAsInteger(-7);
  insert->ParamByName("L").SetAsLargeInt(-9007199254740993);
  insert->ParamByName("B").SetAsBoolean(true);
  insert->ParamByName("C").SetAsCurrency(Currency{12459203});
  insert->ParamByName("F").SetAsFloat(0.1 + 0.2);
  insert->ParamByName("D").SetAsDate(EncodeDate(2026, 3, 31));
  insert->ParamByName("T").SetAsTime(EncodeTime(8, 5, 9, 0));
  insert->ParamByName("TS").SetAsDateTime(EncodeDate(2026, 4, 8) + EncodeTime(10, 0, 0, 0));
  insert->ParamByName("S").SetAsString("D'Amico\tAnna\\Maria");
  insert->ParamByName("M").SetAsMemo(AnsiString("riga 1\nriga 2"));
  insert->ParamByName("Y").SetAsBlob(AnsiString(std::string("\x00\x7f\xff", 3)));
  insert->ExecSQL();
  Query("INSERT INTO V (ID) VALUES (2)")->ExecSQL();
  Query("INSERT INTO V (ID, B, C, F) VALUES (3, FALSE, 14.02, 20)")->ExecSQL();

  const TReaderRun run = Read("SELECT * FROM V ORDER BY ID");
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out,
            "ID\tL\tB\tC\tF\tD\tT\tTS\tS\tM\tY\n"
            "-7\t-9007199254740993\tTrue\t1245.9203\t0.30000000000000004\t31/03/2026\t08:05:09\t"
            "08/04/2026 10:00:00\tD'Amico\\tAnna\\\\Maria\triga 1\\nriga 2\t007fff\n"
            "2\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\n"
            "3\tNULL\tFalse\t14.0200\t20\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\n");

  // A change the holder commits later is read by the next run, and so is the file once no
  // program holds it.
  Query("UPDATE V SET C = -0.5 WHERE ID = 2")->ExecSQL();
  EXPECT_EQ(Read("SELECT ID, C FROM V WHERE ID = 2").Out, "ID\tC\n2\t-0.5000\n");
  FDatabase.Close();
  EXPECT_EQ(Read("SELECT COUNT(*) AS N FROM V").Out, "N\n3\n");
}

// A save the holder has not committed yet is not seen, nor waited for; once committed it is.
TEST_F(DbReaderTest, ReadsOnlyWhatTheHolderCommitted) {
  Query("CREATE TABLE V (ID INTEGER)")->ExecSQL();
  Query("INSERT INTO V VALUES (1)")->ExecSQL();
  FDatabase.StartTransaction();
  Query("INSERT INTO V VALUES (2)")->ExecSQL();
  Query("DELETE FROM V WHERE ID = 1")->ExecSQL();
  const TReaderRun during = Read("SELECT ID FROM V ORDER BY ID");
  EXPECT_EQ(during.Status, 0) << during.Err;
  EXPECT_EQ(during.Out, "ID\n1\n");
  FDatabase.Commit(true);
  EXPECT_EQ(Read("SELECT ID FROM V ORDER BY ID").Out, "ID\n2\n");
}

// A failure prints the engine's text on stderr, nothing on stdout, and ends with status 1.
TEST_F(DbReaderTest, FailuresEndWithStatusOneAndTheErrorText) {
  Query("CREATE TABLE V (ID INTEGER)")->ExecSQL();
  const struct {
    const char* Sql;
    std::string File;
    const char* Error;
  } cases[] = {
      {"SELECT ID FROM V", FFolder.File("missing.orv"), "does not exist"},
      {"SELEC ID FROM V", "", "30154"},
      {"SELECT ID FROM NOTABLE", "", "NOTABLE"},
      {"INSERT INTO V VALUES (1)", "", "read-only"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Sql);
    const TReaderRun run = Read(c.Sql, c.File);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err, "");
    EXPECT_NE(run.Err.find(c.Error), std::string::npos) << run.Err;
  }
  // The reader wrote nothing: the insert was refused.
  auto count = Query("SELECT COUNT(*) AS N FROM V");
  count->Open();
  EXPECT_EQ(count->Fields()[0]->AsInteger(), 0);
  count.reset();

  // A file another program holds exclusively stays locked for the reader.
  FDatabase.Close();
  FDatabase.SetExclusive(true);
  FDatabase.Open();
  const TReaderRun locked = Read("SELECT ID FROM V");
  EXPECT_EQ(locked.Status, 1);
  EXPECT_EQ(locked.Out, "");
  EXPECT_NE(locked.Err.find("30364"), std::string::npos) << locked.Err;
}

}  // namespace
}  // namespace orv::testing
