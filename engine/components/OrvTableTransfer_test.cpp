// Copying a table within its database, into another database file and into MEMORY.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/components/OrvTable.h"
#include "engine/foundations/OrvTypes.h"
#include "engine/sql/OrvSQLProcessor.h"
#include "engine/foundations/OrvExcept.h"
#include "platform/data/Field.h"
#include "platform/data/IndexDefs.h"
#include "testing/DataSetTables.h"
#include "testing/FileBytes.h"
#include "testing/MemoryDataSet.h"
#include "testing/RaisedErrors.h"
#include "testing/RoundTripTable.h"
#include "testing/ScriptedEngineUi.h"

namespace orv {
namespace {

using testing::MakeTable;
using testing::NativeErrorOf;
using testing::NewTable;

// Checks copying, importing, exporting and SQL scripts on tables in the fixture's database, in
// other database files, in MEMORY and in a memory dataset. A test fills a source, runs the
// operation and reads the result back, for engine tables usually through a newly made table
// object, so that the stored rows are compared and not the state of the object that wrote them.
// Several tests also check how the source is left: closed, or open on the same record. The later
// tests share one round-trip table and take it through a script, the SQL processor and a file
// copy.
class TableCopyTest : public testing::TDataSetTablesTest {
protected:
  // PEOPLE (ID, NAME) in DB with a primary index, `rows` rows.
  void MakePeople(int rows) {
    MakeTable("DB", "PEOPLE", {{"ID", ftInteger, 0, true}, {"NAME", ftString, 20}},
              {{"PK", "ID", ixPrimary}});
    auto table = NewTable("DB", "PEOPLE");
    table->Open();
    for (int id = 1; id <= rows; ++id) {
      table->Append();
      table->FieldByName("ID")->SetAsInteger(id);
      table->FieldByName("NAME")->SetAsString("n" + std::to_string(id));
      table->Post();
    }
  }
  static std::vector<std::string> Names(const std::string& databaseName,
                                        const std::string& tableName) {
    auto table = NewTable(databaseName, tableName);
    // Reading through PK gives the rows in ID order, so results can be compared as lists. It also
    // relies on the copied table having that index.
    table->SetIndexName("PK");
    table->Open();
    std::vector<std::string> names;
    for (table->First(); !table->Eof(); table->Next())
      names.push_back(table->FieldByName("NAME")->AsString());
    return names;
  }
};

TEST_F(TableCopyTest, CopiesRowsAndIndexesWithinTheDatabaseAndIntoAnotherFile) {
  MakePeople(3);
  const std::vector<std::string> rows{"n1", "n2", "n3"};
  auto people = NewTable("DB", "PEOPLE");
  people->Open();
  // The second of three records is neither where a fresh Open lands nor where a full read ends, so
  // finding RecNo 2 afterwards means the place was really restored.
  people->SetRecNo(2);
  EXPECT_TRUE(people->CopyTable("COPY"));
  EXPECT_TRUE(people->Active()) << "left as it was found";
  EXPECT_EQ(people->RecNo(), 2);
  EXPECT_EQ(Names("DB", "COPY"), rows);

  TOrvDatabase other(nullptr);
  other.SetDatabaseName("OTHER");
  other.SetDatabaseFileName(File("other.orv"));
  other.CreateDatabase();
  // The second copy starts from a closed table, to cover the other half of the restore: the copy
  // opens the table for itself and has to close it again.
  people->Close();
  // The same table name is accepted here because the check against copying a table into itself
  // applies only within its own database.
  EXPECT_TRUE(people->CopyTable("PEOPLE", File("other.orv")));
  EXPECT_FALSE(people->Active());
  EXPECT_EQ(Names("OTHER", "PEOPLE"), rows);
}

TEST_F(TableCopyTest, RefusalsRaiseOrAreLogged) {
  MakePeople(2);
  // TAKEN has no NAME column, so reading names from it after the overwriting copy shows that the
  // whole table was replaced, not just its rows.
  MakeTable("DB", "TAKEN", {{"ID", ftInteger}});
  MakeTable("MEMORY", "TAKEN", {{"ID", ftInteger}});
  auto people = NewTable("DB", "PEOPLE");
  // Code is what a copy raises with ignoreErrors off, and Logged is the full text it leaves with
  // ignoreErrors on. The lower-case "people" shows that the self-copy check disregards case.
  struct TCase {
    std::string NewName, File;
    int32_t Code;
    std::string Logged;  // with IgnoreErrors
  } cases[] = {
      {"people", "", 30447, "Cannot copy table '" + File() + ".PEOPLE' into it self"},
      {"TAKEN", "", 30448, "Table '" + File() + ".TAKEN' already exists"},
      {"TAKEN", "MEMORY", 10515, "Table 'MEMORY.TAKEN' already exists"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Code);
    std::string log;
    bool go = true;
    EXPECT_EQ(NativeErrorOf([&] {
                people->CopyTable(c.NewName, log, go, c.File, "", false, false, true, 0, 100);
              }),
              c.Code);
    // The same log served the raising call just before. Comparing it whole shows that a raised
    // refusal writes nothing to it and that a logged one is added once, with no line break.
    EXPECT_FALSE(people->CopyTable(c.NewName, log, go, c.File, "", true, false, true, 0, 100));
    EXPECT_EQ(log, c.Logged);
  }
  // Overwriting replaces the table by the copy.
  std::string log;
  bool go = true;
  // The two flags after the password are ignoreErrors, off, and overwriteExistingTable, on.
  EXPECT_TRUE(people->CopyTable("TAKEN", log, go, "", "", false, true, true, 0, 100));
  EXPECT_EQ(Names("DB", "TAKEN"), (std::vector<std::string>{"n1", "n2"}));
  // A destination file that cannot open: its message logged, False.
  EXPECT_FALSE(people->CopyTable("X", log, go, File("missing.orv"), "", true, false, true, 0, 100));
  EXPECT_NE(log.find("missing.orv"), std::string::npos) << log;
  // The message of a database that fails to open is logged with a line break, unlike the refusals
  // above.
  EXPECT_EQ(log.back(), '\n');
}

// Each long operation without events shows the wait dialog with its text from its start to its
// end; nothing is shown for a silent database or a temporary table.
TEST_F(TableCopyTest, TheWaitDialogStandsInForUnassignedEventsUnlessSilentOrTemporary) {
  MakePeople(3);
  MakeTable("TEMP", "PEOPLE", {{"ID", ftInteger}, {"NAME", ftString, 20}});
  // Run starts one long operation on the table it is given. It is called three times per case:
  // with the dialog expected, with the database silent, and on a temporary table.
  struct TCase {
    const char* Text;
    std::function<void(TOrvTable& people)> Run;
  } cases[] = {
      {"Copy Table...",
       [](TOrvTable& people) {
         std::string log;
         bool go = true;
         // Overwriting is on because this runs twice on the same database, and COPY is already
         // there the second time.
         people.CopyTable("COPY", log, go, "", "", false, true, true, 0, 100);
       }},
      {"Import Table...",
       [](TOrvTable& people) {
         auto imported = NewTable(people.GetDatabaseName(), "IMPORTED");
         // The importing table is the one that decides whether progress is shown, so it needs the
         // temporary setting itself; setting it on the source would not silence the import.
         imported->SetTemporary(people.GetTemporary());
         people.Open();
         std::string log;
         EXPECT_TRUE(imported->ImportTable(people, log, nullptr)) << log;
         people.Close();
       }},
      {"Export Table...",
       [](TOrvTable& people) {
         testing::TMemoryDataSet memory;
         people.ExportTable(memory, nullptr);
       }},
      {"Batch Moving...",
       [](TOrvTable& people) {
         auto moved = NewTable(people.GetDatabaseName(), "MOVED");
         moved->SetTemporary(people.GetTemporary());
         auto source = NewTable(people.GetDatabaseName(), "PEOPLE");
         moved->BatchMove(*source, bmtCopy);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    // Made anew for each case, so its list of calls holds nothing from the case before.
    testing::TScriptedEngineUi ui;
    FDatabase->SetSilentMode(false);
    auto people = NewTable("DB", "PEOPLE");
    c.Run(*people);
    // An ASSERT, because the checks below index the first two calls and would read past the end of
    // a shorter list.
    ASSERT_GE(ui.WaitCalls().size(), 2U);
    // The expected order is position, then Show with the operation's text, with Close as the last
    // call. Calls in between are left open, as their number depends on the progress made.
    EXPECT_EQ(ui.WaitCalls().front().Call, testing::TWaitDialogCall::SetPosition);
    EXPECT_EQ(ui.WaitCalls()[1].Call, testing::TWaitDialogCall::Show);
    EXPECT_EQ(ui.WaitCalls()[1].Text, c.Text);
    EXPECT_EQ(ui.WaitCalls().back().Call, testing::TWaitDialogCall::Close);

    // The count after the visible run is the baseline: the silent run and the temporary one must
    // not add a single call to it.
    const size_t shown = ui.WaitCalls().size();
    FDatabase->SetSilentMode(true);
    c.Run(*people);
    auto temporary = NewTable("TEMP", "PEOPLE");
    temporary->SetTemporary(true);
    c.Run(*temporary);
    EXPECT_EQ(ui.WaitCalls().size(), shown);
  }
}

TEST_F(TableCopyTest, CopiesIntoAnEncryptedFile) {
  MakePeople(3);
  {
    // Lives in a block of its own, so this object is destroyed before the copy opens the same
    // file.
    TOrvDatabase creator(nullptr);
    creator.SetDatabaseName("SECRET");
    creator.SetDatabaseFileName(File("secret.orv"));
    creator.SetCryptoAlgorithm(craBlowfish);
    creator.SetPassword("pw");
    creator.CreateDatabase();
  }
  auto people = NewTable("DB", "PEOPLE");
  std::string log;
  bool go = true;
  // The wrong password: the file does not open, which is logged.
  EXPECT_FALSE(people->CopyTable("PEOPLE", log, go, File("secret.orv"), "wrong", true, false, true,
                                 0, 100));
  EXPECT_FALSE(log.empty());
  // The short form raises on failure, so a true result here means that the file opened with the
  // password given.
  EXPECT_TRUE(people->CopyTable("PEOPLE", File("secret.orv"), "pw"));
  TOrvDatabase reader(nullptr);
  reader.SetDatabaseName("SECRET");
  reader.SetDatabaseFileName(File("secret.orv"));
  reader.SetPassword("pw");
  reader.Open();
  // The reader is told the password but no algorithm, so the value it reports comes from the file
  // and shows that copying into it left the encryption setting alone.
  EXPECT_EQ(reader.GetCryptoAlgorithm(), craBlowfish);
  EXPECT_EQ(Names("SECRET", "PEOPLE"), (std::vector<std::string>{"n1", "n2", "n3"}));
}

// The table's records go into any dataset given its structure; the table ends as it was found.
TEST_F(TableCopyTest, ExportFillsAnyDatasetAndLogsAFailedCreateOrOpen) {
  MakePeople(3);
  auto people = NewTable("DB", "PEOPLE");

  testing::TMemoryDataSet memory;
  // With no create procedure the destination has to open from the field definitions it was handed,
  // which the memory dataset can do.
  EXPECT_TRUE(people->ExportTable(memory, nullptr));
  EXPECT_FALSE(people->Active());
  std::vector<std::string> names;
  for (memory.First(); !memory.Eof(); memory.Next())
    names.push_back(memory.FieldByName("NAME")->AsString());
  std::sort(names.begin(), names.end());  // the memory dataset inserts before its record
  EXPECT_EQ(names, (std::vector<std::string>{"n1", "n2", "n3"}));
  EXPECT_FALSE(memory.FieldByName("ID")->Required()) << "no destination field is required";

  // A table of the engine takes the declared definitions and is made by the procedure.
  people->Open();
  people->SetRecNo(2);
  auto exported = NewTable("MEMORY", "EXPORTED");
  int made = 0;
  EXPECT_TRUE(people->ExportTable(*exported, [&](TDataSet& destination) {
    ++made;
    // The cast holds because the destination passed in is the table `exported` itself. ExportTable
    // has closed it and assigned its field definitions by now, so CreateTable has what it needs.
    static_cast<TOrvTable&>(destination).CreateTable();
  }));
  EXPECT_EQ(made, 1);
  // The export read through all three records, so being on record 2 again is the work of the
  // restore at the end.
  EXPECT_EQ(people->RecNo(), 2);
  auto copy = NewTable("MEMORY", "EXPORTED");
  copy->Open();
  EXPECT_EQ(copy->RecordCount(), 3);
  EXPECT_EQ(copy->FieldDefs().Count(), 2);
  copy->Close();

  // Starts with a line of its own to show that the export appends to the caller's log and keeps
  // what was there.
  std::string log = "before\n";
  EXPECT_FALSE(people->ExportTable(memory, [](TDataSet&) { throw Exception("no room"); }, log));
  EXPECT_EQ(log, "before\nError exporting table. Cannot create table due to error: no room\n");
  // Nothing creates this table, so the create step passes with its null procedure and the failure
  // comes from opening it.
  auto missing = NewTable("MEMORY", "NOTMADE");
  log.clear();
  EXPECT_FALSE(people->ExportTable(*missing, nullptr, log));
  // rfind with position 0 tests for a prefix only, which leaves the engine's own error text after
  // it unchecked.
  EXPECT_EQ(log.rfind("Error exporting table. Cannot open destination table due to error: ", 0), 0U)
      << log;
  // Both failed exports closed and reopened the table, and each had to put it back on record 2
  // before returning false.
  EXPECT_EQ(people->RecNo(), 2);
}

// Any dataset's records come in; a field-less index is logged and skipped, the unnamed one named.
TEST_F(TableCopyTest, ImportTakesAnyDatasetsRecordsAndLogsAFieldlessIndex) {
  // Not a dataset of the engine, so the import takes the branch that copies plain field
  // definitions and reads the index list passed in.
  testing::TMemoryDataSet source;
  source.FieldDefs().Add("ID", ftInteger, 0, true);
  source.FieldDefs().Add("NAME", ftString, 20);
  source.Open();
  for (int id = 1; id <= 3; ++id) {
    source.Append();
    source.FieldByName("ID")->SetAsInteger(id);
    source.FieldByName("NAME")->SetAsString("n" + std::to_string(id));
    source.Post();
  }
  TIndexDefs indexes(nullptr);
  indexes.Add("NOFIELDS", "", 0);
  indexes.Add("", "ID", ixPrimary);
  auto imported = NewTable("DB", "IMPORTED");
  std::string log;
  // False although all the rows arrive: the result says whether the log stayed as it was, and the
  // skipped index added a line to it.
  EXPECT_FALSE(imported->ImportTable(source, log, &indexes));
  EXPECT_EQ(log, "Cannot import index 'NOFIELDS'. Index type is not supported, index skipped");
  EXPECT_FALSE(imported->Active());
  // The unnamed index can be chosen by the name the import gave it, and the rows then come in ID
  // order.
  imported->SetIndexName("idxPrimaryKey");
  imported->Open();
  std::vector<std::string> names;
  for (imported->First(); !imported->Eof(); imported->Next())
    names.push_back(imported->FieldByName("NAME")->AsString());
  EXPECT_EQ(names, (std::vector<std::string>{"n1", "n2", "n3"}));
}

// The script of a stored table, written by hand: its columns and key as stored, one INSERT per row.
TEST_F(TableCopyTest, TheSqlScriptOfAStoredTable) {
  MakeTable("DB", "PEOPLE", {{"ID", ftInteger, 0, true}, {"NAME", ftString, 20}},
            {{"PK", "ID", ixPrimary}});
  {
    auto table = NewTable("DB", "PEOPLE");
    table->Open();
    table->Append();
    table->FieldByName("ID")->SetAsInteger(1);
    // UTF-8 text with an apostrophe and two characters outside ASCII, one of two bytes and one of
    // three. The apostrophe has to come out doubled in the script.
    table->FieldByName("NAME")->SetAsString("D'Al\xC3\xB2 \xE2\x82\xAC");
    table->Post();
    table->Append();
    // NAME is not set for this row, which gives the NULL in the second INSERT.
    table->FieldByName("ID")->SetAsInteger(2);
    table->Post();
  }
  auto people = NewTable("DB", "PEOPLE");
  people->ExportToSqlOptions().SetData(true);
  const std::string script =
      "DROP TABLE PEOPLE;\r\n"
      "CREATE TABLE PEOPLE (\r\n"
      "  ID INTEGER NOT NULL,\r\n"
      "  NAME VARCHAR(20), \r\n"
      "  PRIMARY KEY PK (ID)\r\n"
      ");\r\n"
      "INSERT INTO PEOPLE values (1, 'D''Al\xC3\xB2 \xE2\x82\xAC');\r\n"
      "INSERT INTO PEOPLE values (2, NULL);\r\n"
      "\r\n";
  EXPECT_EQ(people->ExportToSQL(), script);
  EXPECT_FALSE(people->Active());
  // Writing to a file builds the script again and needs the table closed, as the call before left
  // it.
  people->ExportToSQL(File("people.sql"));
  const std::vector<uint8_t> bytes = testing::ReadFileBytes(File("people.sql"));
  const std::string ansi(bytes.begin(), bytes.end());
  EXPECT_NE(ansi.find("'D''Al\xF2 \x80'"), std::string::npos) << "Windows-1252 in the file";
  // Each of the two non-ASCII characters takes one byte in Windows-1252: the first shrinks from 2
  // bytes to 1 and the second from 3 to 1, so the file is 1 + 2 = 3 bytes shorter.
  EXPECT_EQ(ansi.size(), script.size() - 3);
}

// The round-trip table's script, written by hand: every column type, the ZLIB BLOB with its
// settings, quoted names, a row of values, a row of NULLs and a row of quotes and edge values.
TEST_F(TableCopyTest, TheRoundTripTablesScript) {
  testing::MakeRoundTripTable("DB");
  auto table = NewTable("DB", testing::RoundTripTableName);
  table->ExportToSqlOptions().SetBlobSettings(true);
  table->ExportToSqlOptions().SetData(true);
  // Quotes inside a text are doubled and the whole is enclosed in two more, so the six quotes in
  // row 3 stand for a text of two, and the ten for a text of four. 9007199254740993 is 2^53 + 1,
  // which a double cannot hold, so it appears intact only if the value stays an integer all the
  // way.
  const std::string script =
      "DROP TABLE 'Dati Cedolino';\r\n"
      "CREATE TABLE 'Dati Cedolino' (\r\n"
      "  ID AUTOINC NOT NULL,\r\n"
      "  'Nome Cognome' VARCHAR(30),\r\n"
      "  'ORDER' INTEGER,\r\n"
      "  CH CHAR(5),\r\n"
      "  WC WIDECHAR(5),\r\n"
      "  WS WIDESTRING(20),\r\n"
      "  SI SHORTINT,\r\n"
      "  SM SMALLINT,\r\n"
      "  LI LARGEINT,\r\n"
      "  UB BYTE,\r\n"
      "  WO WORD,\r\n"
      "  CA CARDINAL,\r\n"
      "  SG SINGLE,\r\n"
      "  DB FLOAT,\r\n"
      "  EX EXTENDED,\r\n"
      "  BO LOGICAL,\r\n"
      "  CU CURRENCY,\r\n"
      "  DA DATE,\r\n"
      "  TI TIME,\r\n"
      "  DT DATETIME,\r\n"
      "  TS TIMESTAMP,\r\n"
      "  BT BYTES(4),\r\n"
      "  VB VARBYTES(6),\r\n"
      "  BL BLOB BLOBBlockSize 102400 BLOBCompressionAlgorithm ZLIB BLOBCompressionMode 6,\r\n"
      "  GR GRAPHIC BLOBBlockSize 102400 BLOBCompressionAlgorithm NONE BLOBCompressionMode 0,\r\n"
      "  ME MEMO BLOBBlockSize 102400 BLOBCompressionAlgorithm NONE BLOBCompressionMode 0,\r\n"
      "  FM FORMATTEDMEMO BLOBBlockSize 102400 BLOBCompressionAlgorithm NONE "
      "BLOBCompressionMode 0,\r\n"
      "  WM WIDEMEMO BLOBBlockSize 102400 BLOBCompressionAlgorithm NONE "
      "BLOBCompressionMode 0,\r\n"
      "  GU GUID, \r\n"
      "  PRIMARY KEY PK (ID)\r\n"
      ");\r\n"
      "INSERT INTO 'Dati Cedolino' values (1, 'D''Amico Sant\xC3\xA8', 2147483647, 'ab''c', "
      "'\xE2\x82\xAC', 'l''\xE2\x82\xAC \xC3\xA8', -128, 32767, 9007199254740993, 255, 65535, "
      "4294967295, 1.5, 0.1, 2.25, True, 12.3456, '1990-05-07', "
      "ToDate('08:03:05','HH24:NN:SS'), '2026-12-13 07:05:09', '2000-02-29 23:59:59', "
      "MimeToBin('AAH+/w=='), MimeToBin('YWIAAAAA'), MimeToBin('QUJDREFCQ0RBQkNEQUJDRA=='), "
      "MimeToBin('R0lGOA=='), 'it''s \xE2\x82\xAC', MimeToBin('e1xydGYxfQ=='), "
      "MimeToBin('rCA='), '{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}');\r\n"
      "INSERT INTO 'Dati Cedolino' values (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
      "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
      "NULL, NULL, NULL, NULL, NULL);\r\n"
      "INSERT INTO 'Dati Cedolino' values (3, '''''', -2147483648, '', '', '''''''''', 0, -1, "
      "-9007199254740993, 0, 0, 0, -0.25, -1e+300, 0, False, -0.0125, '1900-01-01', "
      "ToDate('00:00:00','HH24:NN:SS'), '1899-12-30 00:00:00', '1970-01-01 00:00:00', "
      "MimeToBin('AAAAAA=='), MimeToBin('JwAAAAAA'), MimeToBin('AA=='), MimeToBin('eA=='), '''', "
      "MimeToBin('LQ=='), MimeToBin('JwAnAA=='), '{00000000-0000-0000-0000-000000000000}');\r\n"
      "\r\n";
  EXPECT_EQ(table->ExportToSQL(), script);
}

// A table's declared columns and indexes, one text each: every setting a script can carry, the
// BLOB settings only when asked.
std::vector<std::string> DeclaredDefinitions(TOrvTable& table, bool blobSettings) {
  std::vector<std::string> lines;
  for (int32_t i = 0; i < table.AdvFieldDefs().GetCount(); ++i) {
    const TOrvAdvFieldDef& def = *table.AdvFieldDefs().GetDef(i);
    std::string line = def.GetName() + " " + AdvancedFieldTypeName(def.GetDataType()) + "(" +
                       std::to_string(def.GetSize()) + ")" + (def.GetRequired() ? " required" : "");
    // A script without these settings cannot bring them back, so comparing them would then set the
    // source's values against whatever the new table was given.
    if (blobSettings) {
      line += " block " + std::to_string(def.GetBLOBBlockSize()) + " algorithm " +
              std::to_string(static_cast<int>(def.GetBLOBCompressionAlgorithm())) + " mode " +
              std::to_string(def.GetBLOBCompressionMode());
    }
    lines.push_back(line);
  }
  for (int32_t i = 0; i < table.AdvIndexDefs().GetCount(); ++i) {
    const TOrvAdvIndexDef& def = *table.AdvIndexDefs().GetDef(i);
    lines.push_back("index " + def.GetName() + "(" + def.GetFields() + ") options " +
                    std::to_string(static_cast<int>(def.GetOptions())) + " desc " +
                    def.GetDescFields() + " nocase " + def.GetCaseInsFields());
  }
  return lines;
}

// Rows as RoundTripRows gives them, each empty value NULL: an engine value holds no empty text,
// so the '' of a script's INSERT stores NULL.
std::vector<std::string> WithEmptyTextsNull(std::vector<std::string> rows) {
  for (std::string& row : rows) {
    std::string marked;
    size_t start = 0;
    // Walks the items between "; " separators. "ID=3; WC=; UB=0" becomes "ID=3; WC=NULL; UB=0":
    // items start at 0, 6 and 11, and the last one ends at the row's length, 15, which moves start
    // to 17 and ends the loop.
    while (start <= row.size()) {
      // When no separator is left, find gives npos, and min turns that into the row's length.
      const size_t end = std::min(row.find("; ", start), row.size());
      std::string item = row.substr(start, end - start);
      if (!item.empty() && item.back() == '=') item += "NULL";
      marked += (start ? "; " : "") + item;
      start = end + 2;
    }
    row = marked;
  }
  return rows;
}

// The round-trip table's script, under each choice of what it holds, run through the SQL
// processor on a fresh database: the table comes back with its declared definitions and, when
// the script holds data, every row (an empty text as NULL). A data-only script fills a table made
// by a script without.
TEST_F(TableCopyTest, TheRoundTripTablesScriptRunsBackIntoAFreshDatabase) {
  testing::MakeRoundTripTable("DB");
  auto source = NewTable("DB", testing::RoundTripTableName);
  struct TOptions {
    const char* Name;
    bool Structure, AddDropTable, BlobSettings, Data, FieldNamesInInserts;
  };
  // The cases with DROP TABLE run on a database that does not hold the table yet, so the script
  // must also get through when there is nothing to drop.
  const TOptions cases[] = {
      {"structure only", true, true, false, false, false},
      {"structure and data", true, true, false, true, false},
      {"without DROP TABLE", true, false, false, true, false},
      {"BLOB settings", true, true, true, true, false},
      {"column names in INSERTs", true, true, true, true, true},
      {"data only", false, false, false, true, true},
  };
  for (const TOptions& options : cases) {
    SCOPED_TRACE(options.Name);
    // The difference of the two addresses is the case's index, giving fresh0.orv to fresh5.orv. It
    // works because options is a reference into the array and not a copy.
    const std::string file = File(std::string("fresh") + std::to_string(&options - cases) + ".orv");
    TOrvDatabase fresh(nullptr);
    fresh.SetDatabaseName("FRESH");
    fresh.SetDatabaseFileName(file);
    fresh.CreateDatabase();
    TOrvTable query;
    query.SetDatabaseName("FRESH");
    const auto runScript = [&](const TOptions& chosen) {
      // The options live on the source table and last from one run to the next, so all five are
      // set each time.
      TOrvExportToSqlOptions& export_ = source->ExportToSqlOptions();
      export_.SetStructure(chosen.Structure);
      export_.SetAddDropTable(chosen.AddDropTable);
      export_.SetBlobSettings(chosen.BlobSettings);
      export_.SetData(chosen.Data);
      export_.SetFieldNamesInInserts(chosen.FieldNamesInInserts);
      TOrvSQLProcessor processor(&query);
      processor.PrepareStatement(source->ExportToSQL());
      processor.ExecuteQuery();
    };
    // The data-only script needs a table to fill. This first run makes it, with structure and BLOB
    // settings on, and DROP TABLE, data and column names off.
    if (!options.Structure) runScript({"", true, false, true, false, false});
    runScript(options);
    auto copy = NewTable("FRESH", testing::RoundTripTableName);
    source->Open();
    copy->Open();
    // BLOB settings are compared when the script carried them, and also in the data-only case,
    // where the structure run before it did although options.BlobSettings is false.
    EXPECT_EQ(DeclaredDefinitions(*copy, options.BlobSettings || !options.Structure),
              DeclaredDefinitions(*source, options.BlobSettings || !options.Structure));
    EXPECT_EQ(testing::RoundTripRows(*copy),
              options.Data ? WithEmptyTextsNull(testing::RoundTripRows(*source))
                           : std::vector<std::string>{});
    copy->Close();
    // The next ExportToSQL refuses an open table, so the source has to be closed before the loop
    // goes round.
    source->Close();
    fresh.Close();
  }
}

// Every column type survives a copy into another file, value by value.
TEST_F(TableCopyTest, TheRoundTripTableComesBackWholeFromACopy) {
  testing::MakeRoundTripTable("DB");
  TOrvDatabase other(nullptr);
  other.SetDatabaseName("OTHER");
  other.SetDatabaseFileName(File("other.orv"));
  other.CreateDatabase();
  auto table = NewTable("DB", testing::RoundTripTableName);
  ASSERT_TRUE(table->CopyTable(testing::RoundTripTableName, File("other.orv")));
  auto copy = NewTable("OTHER", testing::RoundTripTableName);
  table->Open();
  copy->Open();
  const std::vector<std::string> rows = testing::RoundTripRows(*table);
  // An ASSERT, because rows[0] is read next.
  ASSERT_EQ(rows.size(), 3U);
  // Two known values are looked for first, so that the comparison below cannot pass merely because
  // both tables were rendered as the same empty or meaningless text.
  EXPECT_NE(rows[0].find("; UB=255; "), std::string::npos) << rows[0];
  EXPECT_NE(rows[0].find("; BT=0001feff; "), std::string::npos) << rows[0];
  EXPECT_EQ(testing::RoundTripRows(*copy), rows);
}

}  // namespace
}  // namespace orv
