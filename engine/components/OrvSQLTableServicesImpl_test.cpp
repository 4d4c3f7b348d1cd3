// Table-definition and transaction statements run through the processor on a database file and
// on MEMORY: what they leave in the database, and the exact errors of each failure.
#include "engine/components/OrvSQLTableServicesImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/sql/OrvSQLProcessor.h"
#include "testing/ForwardingSQLTable.h"
#include "testing/SQLStatementRun.h"

namespace orv {
namespace {

using TNames = std::vector<std::string>;

// Every table a query reads or makes for its results, wrapped for the guard's life so that the
// indexes made for the query are counted: temporary ones, and those a result table is made with.
class TIndexCounting {
public:
  // The factory is copied whole, so entries not replaced below keep working as before. The
  // previous one is kept by pointer, both to make the real tables and to be put back.
  TIndexCounting() : FFactory(SQLTableFactory()), FPrevious(&SQLTableFactory()) {
    Current = this;
    // The lambdas capture nothing and find the guard through Current, so one guard at a time can
    // be active.
    FFactory.NewTable = [](const std::string& sessionName) {
      return Wrapped(Current->FPrevious->NewTable(sessionName));
    };
    FFactory.NewStatementTable = [](TDataSet* query, const std::string& databaseFileName,
                                    bool inMemory, const std::string& password,
                                    const std::string& tableName) {
      return Wrapped(Current->FPrevious->NewStatementTable(query, databaseFileName, inMemory,
                                                           password, tableName));
    };
    // The installed factory is a member of this guard, so the guard has to outlive each query that
    // is counted.
    InstallSQLTableFactory(&FFactory);
  }
  ~TIndexCounting() {
    // The previous factory returns before Current is cleared, because the replaced entries
    // dereference Current.
    InstallSQLTableFactory(FPrevious);
    Current = nullptr;
  }
  // A copy would not be the object whose factory is installed, yet its destructor would still
  // uninstall it.
  TIndexCounting(const TIndexCounting&) = delete;
  TIndexCounting& operator=(const TIndexCounting&) = delete;

  // Indexes counted so far; a test may set it back to 0 between queries.
  int Created = 0;

private:
  // Passes each call on to the wrapped table and counts the three ways in which an index can come
  // about.
  class TCountingTable : public testing::TForwardingSQLTable {
  public:
    using TForwardingSQLTable::TForwardingSQLTable;
    std::string FindOrCreateIndex(const TNames& fieldNames, const TNames& ascDesc,
                                  const TNames& caseIns, bool& isCreated) override {
      std::string name =
          TForwardingSQLTable::FindOrCreateIndex(fieldNames, ascDesc, caseIns, isCreated);
      // The flag adds 1 for an index that was made and 0 for one that was found, so reuse of an
      // existing index leaves the count alone.
      Current->Created += isCreated;
      return name;
    }
    // A result table gets its order's index with its definitions.
    void AddIndexDef(const std::string& name, const std::string& fields,
                     const std::string& descFields, const std::string& caseInsFields,
                     bool unique) override {
      ++Current->Created;
      TForwardingSQLTable::AddIndexDef(name, fields, descFields, caseInsFields, unique);
    }
    void AddIndex(const std::string& name, const std::string& fields,
                  const std::string& descFields, const std::string& caseInsFields) override {
      ++Current->Created;
      TForwardingSQLTable::AddIndex(name, fields, descFields, caseInsFields);
    }
  };
  static std::unique_ptr<TOrvSQLTable> Wrapped(std::unique_ptr<TOrvSQLTable> table) {
    return std::make_unique<TCountingTable>(std::move(table));
  }

  // Static because the factory entries and the nested table class have no guard object of their
  // own to refer to.
  static inline TIndexCounting* Current = nullptr;
  TOrvSQLTableFactory FFactory;
  const TOrvSQLTableFactory* FPrevious;
};

// Runs statements on the database "DB" and reads the outcome back through fresh table components,
// so the checks see what is stored and not what the statement's own objects hold.
class SQLDefinitionStatementsTest : public testing::TSQLStatementsTest {
protected:
  // The table's columns as "NAME TYPE(size)[ NOT NULL]" and its indexes as "NAME(fields)
  // [P][U][desc=..][nocase=..]".
  TNames Columns(const std::string& tableName, const std::string& databaseName = "DB") {
    // A new component is made for each call, so no definitions from an earlier statement linger in
    // the answer.
    std::unique_ptr<TOrvTable> table = testing::NewTable(databaseName, tableName);
    table->Open();
    TNames columns;
    for (int32_t i = 0; i < table->AdvFieldDefs().GetCount(); ++i) {
      const TOrvAdvFieldDef& def = *table->AdvFieldDefs().GetDef(i);
      columns.push_back(def.GetName() + " " + AdvancedFieldTypeName(def.GetDataType()) + "(" +
                        std::to_string(def.GetSize()) + ")" +
                        (def.GetRequired() ? " NOT NULL" : ""));
    }
    return columns;
  }
  TNames Indexes(const std::string& tableName, const std::string& databaseName = "DB") {
    std::unique_ptr<TOrvTable> table = testing::NewTable(databaseName, tableName);
    table->Open();
    TNames indexes;
    for (int32_t i = 0; i < table->AdvIndexDefs().GetCount(); ++i) {
      const TOrvAdvIndexDef& def = *table->AdvIndexDefs().GetDef(i);
      // Fields come back separated by semicolons, so an index on A and B reads "IX(A;B)".
      std::string text = def.GetName() + "(" + def.GetFields() + ")";
      if (def.GetOptions() & ixPrimary) text += "P";
      if (def.GetOptions() & ixUnique) text += "U";
      if (!def.GetDescFields().empty()) text += " desc=" + def.GetDescFields();
      if (!def.GetCaseInsFields().empty()) text += " nocase=" + def.GetCaseInsFields();
      indexes.push_back(text);
    }
    return indexes;
  }
  bool Exists(const std::string& tableName, const std::string& databaseName = "DB") {
    // Asks without opening, so a missing table gives false and not an error.
    return testing::NewTable(databaseName, tableName)->Exists();
  }
};

TEST_F(SQLDefinitionStatementsTest, CreateTableMakesColumnsAndIndexes) {
  Run("CREATE TABLE LIVELLI (CODICE VARCHAR(2), DESCRIZIONE VARCHAR(100), ORDINE INTEGER, "
      "PRIMARY KEY (CODICE))");
  EXPECT_EQ(Columns("LIVELLI"),
            (TNames{"CODICE STRING(2)", "DESCRIZIONE STRING(100)", "ORDINE INTEGER(0)"}));
  // A primary key without a name is called C_PK$ plus its column, and it is reported as both
  // primary and unique.
  EXPECT_EQ(Indexes("LIVELLI"), TNames{"C_PK$CODICE(CODICE)PU"});

  Run("CREATE TABLE T (ID AUTOINC(LARGEINT, INCREMENT 2, STARTVALUE 100), "
      "NAME VARCHAR(30) NOT NULL UNIQUE, A INTEGER, B VARCHAR(9), INDEX (A DESC, B NOCASE))");
  EXPECT_EQ(Columns("T"), (TNames{"ID AUTOINCLARGEINT(0)", "NAME STRING(30) NOT NULL",
                                  "A INTEGER(0)", "B STRING(9)"}));
  // A UNIQUE column gets an index called C_Unique$ plus the column, and a plain INDEX gets i$ and
  // its columns joined by $, here i$A$B.
  EXPECT_EQ(Indexes("T"),
            (TNames{"C_Unique$NAME(NAME)U", "i$A$B(A;B) desc=A nocase=B"}));
  std::unique_ptr<TOrvTable> table = testing::NewTable("DB", "T");
  table->Open();
  const TOrvAdvFieldDef& id = *table->AdvFieldDefs().GetDef(0);
  EXPECT_EQ(id.GetAutoincIncrement(), 2);
  table->Append();
  table->FieldByName("NAME")->SetAsString("x");
  table->Post();
  // The first generated value is the start value plus one increment, 100 + 2 = 102, not 100
  // itself.
  EXPECT_EQ(table->FieldByName("ID")->AsLargeInt(), 102);
}

TEST_F(SQLDefinitionStatementsTest, CreateDropAndTruncateOnMemory) {
  Run("CREATE TABLE MEMORY M (A INTEGER)");
  EXPECT_TRUE(Exists("M", "MEMORY"));
  std::unique_ptr<TOrvTable> table = testing::NewTable("MEMORY", "M");
  table->Open();
  table->Append();
  table->FieldByName("A")->SetAsInteger(1);
  table->Post();
  table->Close();
  Run("TRUNCATE TABLE MEMORY M");
  // The table is opened again after the statement, so the count comes from the emptied table and
  // not from rows read earlier.
  table->Open();
  EXPECT_EQ(table->RecordCount(), 0);
  table->Close();
  Run("DROP TABLE MEMORY M");
  EXPECT_FALSE(Exists("M", "MEMORY"));
}

TEST_F(SQLDefinitionStatementsTest, ExistingAndMissingTables) {
  Run("CREATE TABLE T (A INTEGER)");
  const EOrvException exists = Refused("CREATE TABLE T (B INTEGER)");
  EXPECT_EQ(exists.NativeError, 30247);
  EXPECT_NE(exists.Message.find("Cannot create table. Table 'T' already exists"),
            std::string::npos);
  // IF NOT EXISTS turns the refusal above into no action: the table keeps its column A and gains
  // no B.
  Run("CREATE TABLE IF NOT EXISTS T (B INTEGER)");
  EXPECT_EQ(Columns("T"), TNames{"A INTEGER(0)"});
  Run("DROP TABLE T");
  EXPECT_FALSE(Exists("T"));
  // Dropping a missing table succeeds even without IF EXISTS, while truncating one below is an
  // error.
  Run("DROP TABLE T");
  Run("DROP TABLE IF EXISTS T");
  const EOrvException truncate = Refused("TRUNCATE TABLE T");
  EXPECT_EQ(truncate.NativeError, 30491);
  EXPECT_NE(truncate.Message.find("Error truncating table: '"), std::string::npos);
}

TEST_F(SQLDefinitionStatementsTest, CreateFailuresAreWrappedAndLeaveNoTable) {
  // Creating a table is refused inside a transaction, and the engine's message arrives wrapped in
  // the statement's own error 30248.
  Run("START TRANSACTION");
  const EOrvException inTransaction = Refused("CREATE TABLE T (A INTEGER)");
  EXPECT_EQ(inTransaction.NativeError, 30248);
  EXPECT_NE(inTransaction.Message.find(
                "Error creating table: 'Cannot perform 'CreateTable' operation on a database in "
                "a transaction"),
            std::string::npos)
      << inTransaction.Message;
  // The transaction has to end here, or the next CREATE would fail for that reason and not for its
  // colliding names.
  Run("ROLLBACK");
  EXPECT_FALSE(Exists("T"));

  // Both column names are 250 characters long and differ in the last four. The nine characters of
  // C_Unique$ and the 246 shared ones make 255, where the constraint name is cut, so both columns
  // ask for the same name.
  const std::string name(246, 'N');
  const EOrvException collision = Refused("CREATE TABLE T (" + name + "AAAA INTEGER UNIQUE, " +
                                          name + "BBBB INTEGER UNIQUE)");
  EXPECT_EQ(collision.NativeError, 30248);
  EXPECT_NE(collision.Message.find("20512"), std::string::npos) << collision.Message;
  // The failure concerns an index, yet the table must not remain behind without it.
  EXPECT_FALSE(Exists("T"));
}

TEST_F(SQLDefinitionStatementsTest, IndexStatements) {
  Run("CREATE TABLE T (A INTEGER, B VARCHAR(10))");
  Run("CREATE UNIQUE INDEX IX ON T (A DESC, B NOCASE)");
  EXPECT_EQ(Indexes("T"), TNames{"IX(A;B)U desc=A nocase=B"});
  Run("DROP INDEX T.IX");
  EXPECT_EQ(Indexes("T"), TNames{});
  // The first DROP removed the index, so a repeat has nothing to find and is refused with 20021.
  const EOrvException missing = Refused("DROP INDEX T.IX");
  EXPECT_EQ(missing.NativeError, 20021) << missing.Message;
}

// A unique index that cannot be made leaves the table as it was: one whose made constraint name
// another index already holds (two long column names equal as far as the cut), and one over rows
// that repeat its key.
TEST_F(SQLDefinitionStatementsTest, AUniqueIndexThatCannotBeMadeChangesNothing) {
  // As the made name is cut after 9 + 246 = 255 characters, the columns ending in AAAA and BBBB
  // lead to the same constraint name.
  const std::string common(246, 'K');
  Run("CREATE TABLE T (" + common + "AAAA INTEGER UNIQUE, " + common + "BBBB INTEGER, A INTEGER)");
  Run("INSERT INTO T VALUES (1, 7, 5), (2, 8, 5), (3, 9, 6)");
  // Rows and indexes are recorded before the failing statements, so that each failure can be
  // compared with the state it started from.
  const TNames rows = Rows("T");
  const TNames indexes = Indexes("T");

  // The BBBB values 7, 8 and 9 are distinct, so the name already held by the index on AAAA is the
  // sole reason for refusal.
  const EOrvException collision =
      Refused("CREATE UNIQUE INDEX IX ON T (" + common + "BBBB)");
  EXPECT_EQ(collision.NativeError, 20512);
  EXPECT_EQ(collision.Message, "Constraint name 'C_Unique$" + common +
                                   "' made for index 'IX' is already used - Native error: 20512");
  EXPECT_EQ(Indexes("T"), indexes);
  EXPECT_EQ(Rows("T"), rows);

  // Column A holds 5, 5 and 6, so the key 5 is repeated.
  const EOrvException duplicates = Refused("CREATE UNIQUE INDEX IA ON T (A)");
  EXPECT_EQ(duplicates.Message,
            "Cannot create unique index 'IA'. Duplicate key found - Native error: 20552");
  EXPECT_EQ(Indexes("T"), indexes);
  EXPECT_EQ(Rows("T"), rows);
  // The table still takes rows under its one unique index, and refuses a repeated key there.
  Run("INSERT INTO T VALUES (4, 10, 6)");
  // The row before it was accepted although its 6 repeats a value of A, which shows that no part
  // of IA was left behind. This one repeats the key 4 in the first column and must fail.
  EXPECT_FALSE(FailureOf("INSERT INTO T VALUES (4, 11, 9)").empty());
}

// ORDER BY read through an index of the table where one serves it: a descending first column
// serves ORDER BY ... DESC, a case-insensitive text column serves no case-sensitive order and a
// temporary index is made for it; a case-insensitive number column serves (case means nothing
// there).
TEST_F(SQLDefinitionStatementsTest, OrderByUsesAServingIndexAndMakesOneOtherwise) {
  Run("CREATE TABLE T (A INTEGER, B VARCHAR(10), N INTEGER)");
  Run("INSERT INTO T VALUES (1, 'a', 30), (3, 'A', 10), (2, 'B', 20), (1, 'b', 40)");
  Run("CREATE UNIQUE INDEX IX ON T (A DESC, B NOCASE)");
  Run("CREATE INDEX IB ON T (B NOCASE)");
  Run("CREATE INDEX IN ON T (N NOCASE)");
  // The guard starts after the setup statements, so the indexes they create are not counted.
  TIndexCounting counting;
  int& created = counting.Created;
  // Runs one query through a processor of its own and returns the first column in result order.
  // The count is reset first, so afterwards it belongs to this query alone.
  const auto ordered = [&](const std::string& sql) {
    created = 0;
    TOrvSQLProcessor processor(&Query);
    processor.PrepareStatement(sql);
    TOrvCursor* cursor = processor.OpenQuery();
    TNames values;
    // Without a cursor the list stays empty, and the comparison in the caller then fails instead
    // of reading a missing result.
    if (!cursor) return values;
    TDataSet& result = *processor.GetResultDataset();
    for (result.First(); !result.Eof(); result.Next()) values.push_back(result.Fields()[0]->AsString());
    return values;
  };
  // IX begins with A descending, so reading it forwards already gives 3, 2, 1, 1 and no index is
  // made.
  EXPECT_EQ(ordered("SELECT A FROM T ORDER BY A DESC"), (TNames{"3", "2", "1", "1"}));
  EXPECT_EQ(created, 0);
  EXPECT_EQ(ordered("SELECT N FROM T ORDER BY N"), (TNames{"10", "20", "30", "40"}));
  EXPECT_EQ(created, 0);
  // Case-sensitive: a before A exactly when b comes before B, which IB's order (a, A, B, b:
  // equal texts in the order written) cannot give.
  const TNames texts = ordered("SELECT B FROM T ORDER BY B");
  // IB ignores case and cannot serve this order, so exactly one index is made for the query.
  EXPECT_EQ(created, 1) << texts[0] << texts[1] << texts[2] << texts[3];
  ASSERT_EQ(texts.size(), 4u);
  const auto at = [&](const char* text) { return std::find(texts.begin(), texts.end(), text); };
  // The comparison ties the two pairs together without fixing whether capitals or small letters
  // come first, so the test holds under either rule.
  EXPECT_EQ(at("a") < at("A"), at("b") < at("B")) << texts[0] << texts[1] << texts[2] << texts[3];
}

TEST_F(SQLDefinitionStatementsTest, RenamesOfTablesAndColumns) {
  Run("CREATE TABLE T (A INTEGER, PRIMARY KEY (A))");
  // The column goes from A to B to C, once with the word COLUMN and once without, so both
  // spellings are covered; the single C at the end proves that each took effect.
  Run("ALTER TABLE T RENAME COLUMN A TO B");
  Run("ALTER TABLE T RENAME B TO C");
  EXPECT_EQ(Columns("T"), TNames{"C INTEGER(0)"});
  Run("ALTER TABLE T RENAME TO U");
  Run("RENAME TABLE U TO V");
  // Neither the first name nor the one in between may survive the two renames from T to U to V.
  EXPECT_FALSE(Exists("T"));
  EXPECT_FALSE(Exists("U"));
  EXPECT_EQ(Columns("V"), TNames{"C INTEGER(0)"});
  // A missing column is reported under ALTER TABLE's own error 30265, with the cause quoted inside
  // the message.
  const EOrvException missing = Refused("ALTER TABLE V RENAME X TO Y");
  EXPECT_EQ(missing.NativeError, 30265);
  EXPECT_NE(missing.Message.find("Error altering table: '"), std::string::npos);
}

TEST_F(SQLDefinitionStatementsTest, AlterTableChangesColumnsKeepingRows) {
  Run("CREATE TABLE CEDOLINI (ID AUTOINC, NOTE VARCHAR(10) NOT NULL, A INTEGER, B INTEGER, "
      "PRIMARY KEY (ID))");
  std::unique_ptr<TOrvTable> table = testing::NewTable("DB", "CEDOLINI");
  table->Open();
  // Three rows give the restructures below something to preserve; B is left unset and ID is
  // generated as 1, 2 and 3.
  for (int i = 1; i <= 3; ++i) {
    table->Append();
    table->FieldByName("NOTE")->SetAsString("n" + std::to_string(i));
    table->FieldByName("A")->SetAsInteger(i);
    table->Post();
  }
  // The component is closed before the statements restructure the table and opened again
  // afterwards to read the new columns.
  table->Close();

  Run("ALTER TABLE CEDOLINI ADD (FERIE_GODUTE DOUBLE, INDEX (FERIE_GODUTE DESC))");
  // The column exists by now, so the same ADD is refused; with IF NOT EXISTS the next one passes
  // and changes nothing.
  const EOrvException twice = Refused("ALTER TABLE CEDOLINI ADD (FERIE_GODUTE DOUBLE)");
  EXPECT_EQ(twice.NativeError, 30265);
  EXPECT_NE(twice.Message.find(
                "Error altering table: 'A field with the name 'FERIE_GODUTE' already exists"),
            std::string::npos)
      << twice.Message;
  Run("ALTER TABLE CEDOLINI ADD (IF NOT EXISTS FERIE_GODUTE DOUBLE)");
  Run("ALTER TABLE CEDOLINI MODIFY (NOTE VARCHAR(500))");
  Run("ALTER TABLE CEDOLINI DROP (A, B)");
  // NOTE has grown to 500 and is still NOT NULL, since MODIFY gave just a type and a length.
  // DOUBLE is listed under the name FLOAT.
  EXPECT_EQ(Columns("CEDOLINI"), (TNames{"ID AUTOINC(0)", "NOTE STRING(500) NOT NULL",
                                         "FERIE_GODUTE FLOAT(0)"}));
  // The primary key has outlived the ADD, MODIFY and DROP statements, and so has the index that
  // came with the added column.
  EXPECT_EQ(Indexes("CEDOLINI"),
            (TNames{"C_PK$ID(ID)PU", "i$FERIE_GODUTE(FERIE_GODUTE) desc=FERIE_GODUTE"}));
  table->Open();
  ASSERT_EQ(table->RecordCount(), 3);
  table->Last();
  // The last row keeps its ID and its text through each restructure, while the column added later
  // is null for rows that were there before it.
  EXPECT_EQ(table->FieldByName("ID")->AsInteger(), 3);
  EXPECT_EQ(table->FieldByName("NOTE")->AsString(), "n3");
  EXPECT_TRUE(table->FieldByName("FERIE_GODUTE")->IsNull());
  table->Close();

  const EOrvException missing = Refused("ALTER TABLE CEDOLINI MODIFY (NOPE INTEGER)");
  EXPECT_EQ(missing.NativeError, 30265);
  // The inner error 30259 stays readable in the text although the statement reports 30265.
  EXPECT_NE(missing.Message.find("Field 'NOPE' not found - Native error: 30259"),
            std::string::npos)
      << missing.Message;
}

TEST_F(SQLDefinitionStatementsTest, TransactionStatementsDriveTheQueryDatabase) {
  Run("CREATE TABLE T (A INTEGER)");
  Run("START TRANSACTION");
  EXPECT_TRUE(FDatabase->InTransaction());
  // The inner handler checks the message and throws again, so the outer macro can still confirm
  // that an exception of this type was raised.
  EXPECT_THROW(
      try { Run("START TRANSACTION"); } catch (const Exception& e) {
        EXPECT_EQ(e.Message, "Database is already within a transaction");
        throw;
      },
      Exception);
  // The refused second START must not have ended the first transaction, otherwise this COMMIT
  // would have nothing to commit.
  Run("COMMIT WORK FLUSH");
  EXPECT_FALSE(FDatabase->InTransaction());
  // After the COMMIT no transaction is open, so ROLLBACK is refused with 20229.
  const EOrvException outside = Refused("ROLLBACK");
  EXPECT_EQ(outside.NativeError, 20229) << outside.Message;
}

}  // namespace
}  // namespace orv
