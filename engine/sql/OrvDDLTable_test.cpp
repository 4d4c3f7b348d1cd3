// CREATE, DROP and TRUNCATE TABLE as parsed: the column-definition list with its types, options,
// defaults and indexes, and the exact errors of each grammar step.
#include "engine/sql/OrvDDLTable.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/foundations/OrvVariant.h"
#include "platform/os/AnsiString.h"
#include "testing/SQLStatementParse.h"

namespace orv {
namespace {

using orv::testing::StatementParse;

// Create returns a reference obtained through the fixture's FParse, so each test reads what it
// needs from one result before calling Create again.
class CreateTableParseTest : public ::testing::Test {
protected:
  const TOrvDDLCreateTable& Create(const std::string& sql) { return FParse.Parse(sql, 1); }
  StatementParse<TOrvDDLCreateTable> FParse;
};

// The bracketed list has nine items but yields eight column definitions, because the closing
// PRIMARY KEY (ID) clause goes to the index list. The types array follows the column order of the
// statement, so a column added to one must be added to the other at the same place.
TEST_F(CreateTableParseTest, ApplicationTableTakesItsTypesAndPrimaryKey) {
  const TOrvDDLCreateTable& create = Create(
      "CREATE TABLE CAUSALI_PRESENZA (ID AUTOINC, CODICE VARCHAR(5), ORE DOUBLE, "
      "IMPORTO CURRENCY, ATTIVO BOOLEAN, DATA DATE, ORA TIME, ORDINE INTEGER, PRIMARY KEY (ID))");
  EXPECT_EQ(create.GetTableName(), "CAUSALI_PRESENZA");
  const TSQLFieldDefs& defs = create.GetSQLFieldDefs();
  ASSERT_EQ(defs.GetCount(), 8);
  const TOrvAdvancedFieldType types[] = {aftAutoInc, aftString,  aftDouble, aftCurrency,
                                         aftBoolean, aftDate,    aftTime,   aftInteger};
  for (int32_t i = 0; i < defs.GetCount(); ++i) {
    EXPECT_EQ(defs.GetDef(i).FieldType, types[i]) << defs.GetDef(i).FieldName;
    EXPECT_TRUE(defs.GetDef(i).newFieldType);
    // None of the columns says NULL or NOT NULL, so the flag stays unset. A written NULL sets it
    // too, as the column-option test below shows for N.
    EXPECT_FALSE(defs.GetDef(i).newRequired);
  }
  EXPECT_EQ(defs.GetDef(1).Length, 5);
  // AUTOINC takes no length, and the field stays 0 where VARCHAR(5) gives 5.
  EXPECT_EQ(defs.GetDef(0).Length, 0);
  ASSERT_EQ(create.GetIndexes().size(), 1u);
  EXPECT_TRUE(create.GetIndexes()[0].Primary);
  // A primary key is marked by Primary alone, so code looking for unique indexes has to test both
  // flags.
  EXPECT_FALSE(create.GetIndexes()[0].Unique);
  // The clause gives no name, so one is built from the prefix C_PK and the column name.
  EXPECT_EQ(ddl::IndexNameOf(create.GetIndexes()[0]), "C_PK$ID");
}

// Commas between the options are optional: the statement has them after LARGEINT and after
// INCREMENT 2, and only spaces from STARTVALUE on.
TEST_F(CreateTableParseTest, AutoincOptionsChooseWidthAndSettings) {
  const TSQLFieldDef& id =
      Create("CREATE TABLE T (ID AUTOINC(LARGEINT, INCREMENT 2, STARTVALUE 100 MINVALUE 5 "
             "NOMAXVALUE CYCLED))")
          .GetSQLFieldDefs()
          .GetDef(0);
  EXPECT_EQ(id.FieldType, aftAutoIncLargeint);
  EXPECT_TRUE(id.newAutoincIncrement);
  EXPECT_EQ(id.AutoincIncrement, 2);
  // STARTVALUE is stored as the last value exactly as written: 100 stays 100 and is not lowered by
  // the increment of 2.
  EXPECT_EQ(id.AutoincLastValue, 100);
  EXPECT_EQ(id.AutoincMinValue, 5);
  // NOMAXVALUE is kept as the largest 64-bit integer, not as a NULL or a separate flag.
  EXPECT_EQ(id.AutoincMaxValue, std::numeric_limits<int64_t>::max());
  EXPECT_TRUE(id.AutoincCycled);
}

// The width may be given inside the brackets, as a plain integer type or as an AUTOINC name, or by
// the type word itself. In the last case the brackets take settings only: AUTOINCWORD(INCREMENT 3)
// parses, while AUTOINCWORD(LARGEINT) is in the error table below.
TEST_F(CreateTableParseTest, AutoincWidthWordsAndTheirLimits) {
  struct {
    const char* Sql;
    TOrvAdvancedFieldType Type;
  } cases[] = {
      {"CREATE TABLE T (ID AUTOINC(SMALLINT))", aftAutoIncSmallint},
      {"CREATE TABLE T (ID AUTOINC(WORD))", aftAutoIncWord},
      {"CREATE TABLE T (ID AUTOINC(AUTOINCBYTE))", aftAutoIncByte},
      {"CREATE TABLE T (ID AUTOINC(INT64))", aftAutoIncLargeint},
      {"CREATE TABLE T (ID AUTOINCWORD(INCREMENT 3))", aftAutoIncWord},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Create(c.Sql).GetSQLFieldDefs().GetDef(0).FieldType, c.Type) << c.Sql;
  }
  const TSQLFieldDef& bounds =
      Create("CREATE TABLE T (ID AUTOINC(MINVALUE 3, MAXVALUE 9, NOCYCLED))")
          .GetSQLFieldDefs()
          .GetDef(0);
  EXPECT_EQ(bounds.AutoincMinValue, 3);
  EXPECT_EQ(bounds.AutoincMaxValue, 9);
  // The pair of flags tells a written NOCYCLED (set, false) from an option left out.
  EXPECT_TRUE(bounds.newAutoincCycled);
  EXPECT_FALSE(bounds.AutoincCycled);
  // The open upper bound is the 64-bit maximum even when no LARGEINT width is asked for.
  EXPECT_EQ(Create("CREATE TABLE T (ID AUTOINC(NOMAXVALUE))").GetSQLFieldDefs().GetDef(0)
                .AutoincMaxValue,
            std::numeric_limits<int64_t>::max());
}

TEST_F(CreateTableParseTest, ColumnOptionsAndColumnIndexes) {
  const TOrvDDLCreateTable& create = Create(
      "CREATE TABLE IF NOT EXISTS MEMORY T (NAME VARCHAR(30) NOT NULL UNIQUE, "
      "N INTEGER NULL MINVALUE 1 MAXVALUE 10 PRIMARY KEY, "
      "B BLOB BLOBBLOCKSIZE 4096 BLOBCOMPRESSIONALGORITHM zlib BLOBCOMPRESSIONMODE 5, "
      "M INTEGER NOMINVALUE NOMAXVALUE PRIMARY, "
      "INDEX (N DESC, NAME NOCASE), UNIQUE INDEX IXU (M ASC CASE), PRIMARY KEY PK (N))");
  EXPECT_TRUE(create.GetCreateIfNotExists());
  EXPECT_TRUE(create.GetInMemory());
  const TSQLFieldDefs& defs = create.GetSQLFieldDefs();
  ASSERT_EQ(defs.GetCount(), 4);
  // NOT NULL and NULL both set newRequired; only Required tells them apart, true for NAME and
  // false for N.
  EXPECT_TRUE(defs.GetDef(0).newRequired && defs.GetDef(0).Required);
  EXPECT_TRUE(defs.GetDef(1).newRequired);
  EXPECT_FALSE(defs.GetDef(1).Required);
  EXPECT_EQ(defs.GetDef(1).MinValue.GetAsInt64(), 1);
  EXPECT_EQ(defs.GetDef(1).MaxValue.GetAsInt64(), 10);
  EXPECT_EQ(defs.GetDef(2).BlobBlockSize, 4096);
  EXPECT_EQ(defs.GetDef(2).BlobCompressionAlgorithm, acaZLIB);
  EXPECT_EQ(defs.GetDef(2).BlobCompressionMode, 5);
  // For an ordinary column NOMINVALUE and NOMAXVALUE are recorded as a set flag with a NULL value,
  // unlike AUTOINC, where NOMAXVALUE becomes a number.
  EXPECT_TRUE(defs.GetDef(3).newMinValue && defs.GetDef(3).MinValue.IsNull());
  EXPECT_TRUE(defs.GetDef(3).newMaxValue && defs.GetDef(3).MaxValue.IsNull());

  const auto& indexes = create.GetIndexes();
  // Three indexes come from column options (NAME, N, M) and three from the clauses at the end, in
  // the order they are written. Parsing accepts more than one primary key here, so the count
  // includes all of them.
  ASSERT_EQ(indexes.size(), 6u);
  EXPECT_EQ(ddl::IndexNameOf(indexes[0]), "C_Unique$NAME");
  EXPECT_TRUE(indexes[0].Unique);
  EXPECT_EQ(ddl::IndexNameOf(indexes[1]), "C_PK$N");
  // On a column, PRIMARY without KEY is enough to make a primary index.
  EXPECT_EQ(ddl::IndexNameOf(indexes[2]), "C_PK$M");
  // An unnamed INDEX clause joins its column names, so (N DESC, NAME NOCASE) gives i$N$NAME; the
  // direction and case words do not enter the name.
  EXPECT_EQ(ddl::IndexNameOf(indexes[3]), "i$N$NAME");
  EXPECT_EQ(ddl::JoinIndexFields(indexes[3].IndexFields, ','), "N,NAME");
  EXPECT_EQ(ddl::JoinDescendingFields(indexes[3].IndexFields, ','), "N");
  EXPECT_EQ(ddl::JoinCaseInsensitiveFields(indexes[3].IndexFields, ','), "NAME");
  EXPECT_EQ(ddl::IndexNameOf(indexes[4]), "IXU");
  EXPECT_TRUE(indexes[4].Unique);
  // ASC leaves the descending list empty.
  EXPECT_EQ(ddl::JoinDescendingFields(indexes[4].IndexFields, ','), "");
  EXPECT_EQ(ddl::IndexNameOf(indexes[5]), "PK");
  EXPECT_TRUE(indexes[5].Primary);
}

// A lone NULL or unsigned number is kept as a value, while a computed, signed, named or quoted
// default is kept as wide text.
TEST_F(CreateTableParseTest, DefaultTypeFollowsTheExpression) {
  const TSQLFieldDefs& defs =
      Create("CREATE TABLE T (A INTEGER DEFAULT NULL, B LARGEINT DEFAULT 12, C DOUBLE DEFAULT "
             "2.5, D INTEGER DEFAULT 1 + 2, E DATE DEFAULT now, F DATE DEFAULT 'sysdate', "
             "G VARCHAR(9) DEFAULT 'ab', H INTEGER DEFAULT -4, I INTEGER DEFAULT 3 NOT NULL)")
          .GetSQLFieldDefs();
  ASSERT_EQ(defs.GetCount(), 9);
  for (int32_t i = 0; i < defs.GetCount(); ++i) EXPECT_TRUE(defs.GetDef(i).newDefaultValue);
  EXPECT_TRUE(defs.GetDef(0).DefaultValue.IsNull());
  EXPECT_EQ(defs.GetDef(1).DefaultValue.GetDataType(), bftSignedInt64);
  EXPECT_EQ(defs.GetDef(1).DefaultValue.GetAsInt64(), 12);
  EXPECT_EQ(defs.GetDef(2).DefaultValue.GetDataType(), bftDouble);
  EXPECT_EQ(defs.GetDef(2).DefaultValue.GetAsDouble(), 2.5);
  // EXPECT_EQ does not stop the test, so after a wrong type the text is still read and compared,
  // and the index printed tells which column failed.
  const auto wide = [&](int32_t i) {
    EXPECT_EQ(defs.GetDef(i).DefaultValue.GetDataType(), bftWideVarchar) << i;
    return WideToUtf8(defs.GetDef(i).DefaultValue.GetAsWideString());
  };
  // The sum is worked out while parsing: 1 + 2 is stored as the text 3, not as an integer.
  EXPECT_EQ(wide(3), "3");
  EXPECT_EQ(wide(4), "NOW");
  // The quoted 'sysdate' ends up as a bare upper-case word, just as the unquoted now does, whereas
  // 'ab' keeps its case and gains double quotes.
  EXPECT_EQ(wide(5), "SYSDATE");
  EXPECT_EQ(wide(6), "\"ab\"");
  EXPECT_EQ(wide(7), "-4");
  // The default expression ends before NOT NULL, so the option that follows is still applied to
  // the column.
  EXPECT_EQ(defs.GetDef(8).DefaultValue.GetAsInt64(), 3);
  EXPECT_TRUE(defs.GetDef(8).Required);
}

TEST(DDLTableParse, DropAndTruncateReadTheirTable) {
  StatementParse<TOrvDDLDropTable> drop;
  const TOrvDDLDropTable& dropped = drop.Parse("DROP TABLE IF EXISTS 'db.orv'.T PASSWORD 'pw'", 1);
  EXPECT_EQ(dropped.GetDatabaseName(), "db.orv");
  EXPECT_EQ(dropped.GetTableName(), "T");
  EXPECT_EQ(dropped.GetPassword(), "pw");
  StatementParse<TOrvDDLTruncateTable> truncate;
  EXPECT_EQ(truncate.Parse("TRUNCATE TABLE T", 0).GetTableName(), "T");
  // MEMORY can stand directly after TRUNCATE, without the word TABLE.
  EXPECT_EQ(truncate.Parse("TRUNCATE MEMORY U", 0).GetTableName(), "U");
  EXPECT_TRUE(truncate.Parse("TRUNCATE MEMORY U", 0).GetInMemory());
}

// Some expected texts stop partway through the message, and others go on to the position. Columns
// count from 1: in the first row INTEGER starts at column 18, and it is reported instead of A
// because one word after the table name is let through, as in DROP TABLE T U V, which fails at V.
// For AUTOINC settings a token that is no number gives 30292 and a number too large gives 30291,
// but a VARCHAR length gives 30235 for both.
TEST(DDLTableParse, ErrorsNameTheirCodeAndToken) {
  testing::ExpectParseErrors({
      {"CREATE TABLE T A INTEGER", 30226,
       "Token '(' expected, but 'INTEGER' found at line 1, column 18"},
      {"CREATE TABLE T (1 INTEGER)", 30227, "Field name expected, but '1' found"},
      {"CREATE TABLE T (A 'INTEGER')", 30228, "Field type expected, but 'INTEGER' found"},
      {"CREATE TABLE T (A NUMBER)", 30232, "Unknown field type 'NUMBER' at line 1, column 19"},
      {"CREATE TABLE T (A VARCHAR)", 30233, "'(' symbol expected, but ')' found"},
      {"CREATE TABLE T (A VARCHAR(X))", 30235, "Decimal constant expected, but 'X' found"},
      {"CREATE TABLE T (A VARCHAR(9999999999))", 30235, "Decimal constant expected"},
      {"CREATE TABLE T (A VARCHAR(5 6))", 30236, "')' or ',' symbol expected, but '6' found"},
      {"CREATE TABLE T (A INTEGER FOO)", 30229, "')' or ',' symbol expected, but 'FOO' found"},
      {"CREATE TABLE T (A INTEGER NOT 5)", 30237, "'NULL' expected (for NOT NULL), but '5'"},
      {"CREATE TABLE T (A INTEGER NOT TRUE)", 2011, "'NULL' expected (for NOT NULL), but 'TRUE'"},
      {"CREATE TABLE T (A AUTOINC(STEP 2))", 30294, "Unexpected token 'STEP' found"},
      {"CREATE TABLE T (A AUTOINC(DOUBLE))", 30295, "Unsupported Autoinc DataType (DOUBLE)"},
      {"CREATE TABLE T (A AUTOINCWORD(LARGEINT))", 30294, "Unexpected token 'LARGEINT'"},
      {"CREATE TABLE T (A AUTOINC(INCREMENT X))", 30292, "Integer expected, but 'X' found"},
      {"CREATE TABLE T (A AUTOINC(INCREMENT 99999999999999999999))", 30291, "Integer expected"},
      {"CREATE TABLE T (A BLOB BLOBCOMPRESSIONMODE 300)", 30291, "Integer expected, but '300'"},
      {"CREATE TABLE T (A INTEGER DEFAULT 1 DEFAULT 2)", 30299,
       "Default value for column 'A' declared twice"},
      {"CREATE TABLE T (A INTEGER DEFAULT B + 1)", 30297, "Error parsing parameter 'B'"},
      {"CREATE TABLE T (A INTEGER) X", 30246, "Unexpected token 'X' found at line 1, column 28"},
      {"CREATE TABLE T (UNIQUE KEY (A))", 30268, "'INDEX' keyword expected, but 'KEY' found"},
      {"CREATE TABLE T (UNIQUE A (A))", 30267, "'INDEX' keyword expected, but 'A' found"},
      {"CREATE TABLE T (INDEX 5 (A))", 30269, "index name expected, but '5' found"},
      {"CREATE TABLE T (INDEX IX (5))", 30274, "Field name expected, but '5' found"},
      {"CREATE TABLE T (INDEX IX (A UP))", 30246, "Unexpected token 'UP' found"},
      {"CREATE TABLE T (PRIMARY KEY ID)", 30226, "Token '(' expected, but ')' found"},
      {"CREATE TABLE T (A AUTOINC(MINVALUE -5))", 30292, "Integer expected, but '-' found"},
      {"CREATE TABLE T (IF EXISTS A INTEGER)", 30488, "Token 'NOT' expected, but 'EXISTS'"},
      {"CREATE TABLE T (IF NOT A INTEGER)", 30489, "Token 'EXISTS' expected, but 'A' found"},
      {"CREATE TABLE IF EXISTS T (A INTEGER)", 30486, "Token 'NOT' expected, but 'EXISTS'"},
      {"CREATE TABLE IF NOT T (A INTEGER)", 30487, "Token 'EXISTS' expected, but 'T' found"},
      {"CREATE TABLE T (A AUTOINC(INCREMENT 2", 30059, "Missing symbol ')'"},
      {"DROP TABLE IF T", 30485, "Token 'EXISTS' expected, but 'T' found"},
      {"DROP TABLE T U V", 30246, "Unexpected token 'V' found"},
      {"TRUNCATE TABLE T X Y", 30246, "Unexpected token 'Y' found"},
      {"TRUNCATE", 30490, "Blank SQL command"},
  });
}

}  // namespace
}  // namespace orv
