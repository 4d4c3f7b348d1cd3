/*
 * Checks the script text literally, separators and line ends included, against small tables built
 * in memory. Each test fills the fixture's column and index definitions, sets the options and
 * calls Script, which passes them all to TableSqlScript. The data test also fills the in-memory
 * dataset, whose fields must bear the same names as the columns. The last test feeds short texts
 * straight to SqlScriptToAnsi.
 */
#include "engine/components/OrvSqlScript.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/components/OrvAdvFieldDefs.h"
#include "engine/components/OrvAdvIndexDefs.h"
#include "engine/foundations/OrvExcept.h"
#include "platform/data/Field.h"
#include "testing/MemoryDataSet.h"

namespace orv {
namespace {

// A table's definitions, its records, and the options of one script.
class SqlScriptTest : public ::testing::Test {
protected:
  // Hands back the new definition so a test can set its default, bounds or compression right away.
  TOrvAdvFieldDef& Column(const std::string& name, TOrvAdvancedFieldType type, int size = 0,
                          bool required = false) {
    return *Fields.Add(name, type, size, required);
  }
  std::string Script(const std::string& table) {
    return TableSqlScript(table, Fields, Indexes, Options, Records);
  }

  TOrvAdvFieldDefs Fields;
  TOrvAdvIndexDefs Indexes;
  TOrvExportToSqlOptions Options;
  // The structure test leaves this unopened, which works because records are read only when the
  // data option is on.
  testing::TMemoryDataSet Records;
};

// The structure: a name with a blank and a reserved word quoted, types with their sizes, a
// default, bounds and NOT NULL; a primary key and an index whose second column is descending.
TEST_F(SqlScriptTest, StructureWritesColumnsThenOneLinePerIndex) {
  Column("ID", aftInteger, 0, true);
  TOrvAdvFieldDef& surname = Column("COGNOME", aftString, 30);
  surname.GetDefaultValue().SetAsAnsiString(AnsiString("D'Amico"));
  surname.GetMinValue().SetAsAnsiString(AnsiString("A"));
  Column("NOME", aftWideString, 20);
  TOrvAdvFieldDef& amount = Column("IMPORTO", aftCurrency);
  amount.GetDefaultValue().SetAsDouble(0.5);
  amount.GetMaxValue().SetAsDouble(1000);
  Column("ORDER", aftDouble);
  // The algorithm is set here but must not appear in the first script, since BLOB settings are off
  // by default.
  Column("FOTO", aftBlob).SetBLOBCompressionAlgorithm(caZLIB);
  Indexes.Add("", "ID", ixPrimary);
  // The lower-case "nome" checks that descending columns are matched to the index's columns
  // without regard to case.
  Indexes.Add("IDX_NOME", "COGNOME;NOME", 0, false, "nome", "COGNOME");
  Indexes.Add("UQ", "ORDER", ixUnique);
  // The space before the line end after FOTO BLOB and after each index but the last belongs to the
  // index separator; commas between columns have none.
  EXPECT_EQ(Script("Dati Cedolino"),
            "DROP TABLE 'Dati Cedolino';\r\n"
            "CREATE TABLE 'Dati Cedolino' (\r\n"
            "  ID INTEGER NOT NULL,\r\n"
            "  COGNOME VARCHAR(30) DEFAULT 'D''Amico' MINVALUE 'A',\r\n"
            "  NOME WIDESTRING(20),\r\n"
            "  IMPORTO CURRENCY DEFAULT 0.5000 MAXVALUE 1000.0000,\r\n"
            "  'ORDER' FLOAT,\r\n"
            "  FOTO BLOB, \r\n"
            "  PRIMARY KEY (ID), \r\n"
            "  INDEX IDX_NOME (COGNOME NOCASE, NOME DESC), \r\n"
            "  UNIQUE INDEX UQ ('ORDER')\r\n"
            ");\r\n"
            "\r\n");

  Options.SetAddDropTable(false);
  Options.SetBlobSettings(true);
  // Definition 5 is FOTO, counting from 0.
  Fields.GetDef(5)->SetBLOBCompressionMode(6);
  // Without indexes the BLOB column is the last item, so its text runs directly into the closing
  // parenthesis expected below.
  Indexes.Clear();
  const std::string script = Script("A-B");
  // With DROP TABLE off, CREATE TABLE is the first line; the hyphen alone is enough to have the
  // name quoted.
  EXPECT_EQ(script.substr(0, script.find("\r\n")), "CREATE TABLE 'A-B' (");
  EXPECT_NE(script.find("  FOTO BLOB BLOBBlockSize 102400 BLOBCompressionAlgorithm ZLIB "
                        "BLOBCompressionMode 6\r\n);\r\n"),
            std::string::npos)
      << script;
}

// One row of every kind, then a row of NULLs, with and without the column names.
TEST_F(SqlScriptTest, DataWritesOneInsertPerRecordInTheDialectsLiterals) {
  // Pairs the type of the column definition, which picks the literal form, with the dataset type
  // that stores the value.
  struct TKind {
    const char* Name;
    TOrvAdvancedFieldType Type;
    TFieldType FieldType;
    int Size;
  };
  const TKind kinds[] = {
      {"S", aftString, ftString, 20},       {"W", aftWideString, ftWideString, 20},
      {"I", aftInteger, ftInteger, 0},      {"L", aftLargeint, ftLargeint, 0},
      {"F", aftDouble, ftFloat, 0},         {"G", aftSingle, ftFloat, 0},
      {"C", aftCurrency, ftCurrency, 0},    {"B", aftBoolean, ftBoolean, 0},
      {"D", aftDate, ftDate, 0},            {"T", aftTime, ftTime, 0},
      {"DT", aftDateTime, ftDateTime, 0},   {"Y", aftBytes, ftBytes, 3},
      {"M", aftMemo, ftMemo, 0},            {"X", aftBlob, ftBlob, 0},
  };
  // One row feeds both sides, so names and order agree; the dataset's field definitions must be in
  // place before Open.
  for (const TKind& kind : kinds) {
    Column(kind.Name, kind.Type, kind.Size);
    Records.FieldDefs().Add(kind.Name, kind.FieldType, kind.Size);
  }
  Records.Open();
  Records.Append();
  Records.FieldByName("S")->SetAsString("l'€");
  Records.FieldByName("W")->SetAsString("Ünì");
  Records.FieldByName("I")->SetAsInteger(-7);
  // This is 2^53 + 1, which a double cannot hold, so a detour through floating point would change
  // the last digit.
  Records.FieldByName("L")->SetAsLargeInt(9007199254740993);
  Records.FieldByName("F")->SetAsFloat(0.1);
  // Widened to a double this is no longer exactly 0.1; the expected 0.1 shows that the value is
  // narrowed back to float before printing.
  Records.FieldByName("G")->SetAsFloat(static_cast<double>(0.1f));
  // -125 ten-thousandths: the whole part is 0, so the minus sign must survive on its own.
  Records.FieldByName("C")->SetAsCurrency(Currency{-125});
  Records.FieldByName("B")->SetAsBoolean(true);
  Records.FieldByName("D")->SetAsDateTime(EncodeDate(1990, 5, 7));
  // 999 milliseconds must be cut off and not round the time up to 08:03:06.
  Records.FieldByName("T")->SetAsDateTime(EncodeTime(8, 3, 5, 999));
  Records.FieldByName("DT")->SetAsDateTime(EncodeDate(2026, 12, 13) + EncodeTime(7, 5, 9, 600));
  // The explicit length keeps the leading zero byte, which would otherwise end the string at once.
  Records.FieldByName("Y")->SetAsAnsiString(AnsiString(std::string("\x00\x01\xFF", 3)));
  Records.FieldByName("M")->SetAsString("it's");
  Records.FieldByName("X")->SetAsAnsiString(AnsiString("ABCD"));
  Records.Post();
  // Posted with no field set, this record supplies the row of NULLs.
  Records.Append();
  Records.Post();

  Options.SetStructure(false);
  Options.SetData(true);
  // Fourteen NULLs, one for each entry of kinds.
  const std::string nulls = "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                            "NULL, NULL, NULL);\r\n";
  EXPECT_EQ(Script("T1"),
            "INSERT INTO T1 values ('l''€', 'Ünì', -7, 9007199254740993, 0.1, 0.1, -0.0125, "
            "True, '1990-05-07', ToDate('08:03:05','HH24:NN:SS'), '2026-12-13 07:05:09', "
            "MimeToBin('AAH/'), 'it''s', MimeToBin('QUJDRA=='));\r\n"
            "INSERT INTO T1 values (" + nulls + "\r\n");

  Options.SetFieldNamesInInserts(true);
  const std::string named = Script("T1");
  EXPECT_EQ(named.substr(0, named.find("values")),
            "INSERT INTO T1 (S, W, I, L, F, G, C, B, D, T, DT, Y, M, X) ");
}

TEST_F(SqlScriptTest, TheAnsiFormRefusesACharacterWindows1252Lacks) {
  // Both characters have a one-byte form in Windows-1252, the euro sign at 80 and è at E8.
  EXPECT_EQ(SqlScriptToAnsi("'€ è'", "T").bytes(), "'\x80 \xE8'");
  struct TCase {
    const char* Text;
    const char* Message;
  };
  // Omega is a single UTF-16 unit, while the emoji is a surrogate pair that must be reported as
  // one code point, not as its halves.
  for (const TCase& c : {TCase{"'Ω'", "U+03A9"}, TCase{"a 😀", "U+1F600"}}) {
    try {
      SqlScriptToAnsi(c.Text, "CEDOLINI");
      // Reached only when no exception was thrown.
      ADD_FAILURE() << c.Text << " was written";
    } catch (const EOrvException& error) {
      EXPECT_EQ(error.NativeError, 20530);
      // Searches within the message, so text around the expected sentence does not matter.
      EXPECT_NE(std::string(error.what()).find(std::string("Character ") + c.Message +
                                               " in table 'CEDOLINI' has no ANSI form"),
                std::string::npos)
          << error.what();
    }
  }
}

}  // namespace
}  // namespace orv
