// A query's parameters as the engine receives them: every name the query makes is the one the
// lexer binds, and values of each type reach a table and come back unchanged.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/components/OrvQuery.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/sql/OrvLexer.h"
#include "platform/data/Field.h"
#include "platform/os/DateTime.h"
#include "testing/DataSetTables.h"
#include "testing/ParamScanCases.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using testing::Raised;

// Follows parameters from the query's text to the engine and back. One group of tests compares the
// names a query makes with the tokens the lexer binds; the derived fixture sends typed values
// through a table and reads them with a second query. Values are converted when a query runs, so
// conversion errors surface at ExecSQL.
class OrvQueryParamsTest : public testing::TDataSetTablesTest {
protected:
  // Setting the SQL is enough to create the parameters: the tests count and fill them before any
  // Prepare or Open.
  static std::unique_ptr<TOrvQuery> NewQuery(const std::string& sql) {
    auto query = std::make_unique<TOrvQuery>();
    query->SetDatabaseName("DB");
    query->SetSQL(sql);
    return query;
  }
  static void Exec(const std::string& sql) { NewQuery(sql)->ExecSQL(); }
};

TEST_F(OrvQueryParamsTest, EveryParameterMadeIsTheOneTheLexerBindsWithItsValue) {
  std::vector<testing::TParamScanCase> cases = testing::ParamScanCases();
  // The added texts cover a quoted name that is itself a colon, a quoted colon that is no
  // parameter, reserved words as names, and a repeated name, which makes one parameter and not
  // two.
  cases.push_back({"SELECT :\":\" FROM T", {":"}});
  cases.push_back({"SELECT \":\" FROM T", {}});
  cases.push_back({"SELECT :ON, :IN FROM T", {"ON", "IN"}});
  cases.push_back({"SELECT :P, :P FROM T", {"P"}});
  Exec("CREATE TABLE T (A INTEGER)");
  for (const testing::TParamScanCase& scanCase : cases) {
    SCOPED_TRACE(scanCase.Sql);
    auto query = NewQuery(scanCase.Sql);
    std::vector<std::string> names;
    for (int i = 0; i < query->GetParamCount(); ++i) {
      names.push_back(query->Params().Items(i).Name());
      // Each parameter gets its own text, v0, v1 and so on, so a value bound to the wrong name
      // shows up.
      query->Params().Items(i).SetAsString("v" + std::to_string(i));
    }
    EXPECT_EQ(names, scanCase.Names);
    // The run binds the values; whether the text then parses is the statements' business.
    query->Prepare();
    // The explicit Prepare keeps the statement handle through a failing run, and the lexer below
    // reads its bound list; a failed run on an unprepared query leaves the handle null.
    try {
      query->ExecSQL();
    } catch (const EOrvException&) {
    }
    const std::string sql = scanCase.Sql;
    // Two texts keep the lexer's own verdict: "::X" binds the empty name, and the unterminated
    // quote ends the scan. A text the query takes no parameter from may still hold a reference
    // the lexer refuses (a lone ":", "?"): that is the lexer's answer to the text.
    const int32_t kept = sql == "SELECT ::X" ? 30358 : sql == "SELECT 'abc :X" ? 30061 : 0;
    try {
      // Scans the same text again against the list the run filled, so each parameter token points
      // at the value really bound to it.
      TOrvLexer lexer(sql, &query->StmtHandle()->GetSQLParams(), false);
      // Reached only when the lexer accepts the text, so a text expected to be refused fails here.
      EXPECT_EQ(kept, 0);
      for (const TSQLCommand& command : lexer.GetCommands())
        for (const TToken& token : command.Tokens) {
          if (token.TokenType != tktParameter || !token.ParamValue) continue;
          const TParam* param = query->Params().FindParam(token.Text);
          ASSERT_NE(param, nullptr) << token.Text;
          // The engine holds the value as ANSI text and the parameter returns UTF-8, hence the
          // conversion before comparing.
          EXPECT_EQ(AnsiToUtf8(token.ParamValue->GetAsAnsiString()), param->AsString()) << token.Text;
        }
    } catch (const EOrvException& e) {
      // With no names and no expected code, any lexer error passes. Otherwise the code must equal
      // kept, and as kept is 0 for ordinary texts, a real error code on a text with parameters
      // fails.
      if (kept != 0 || !names.empty()) {
        EXPECT_EQ(e.NativeError, kept) << e.what();
      }
    }
  }
}

TEST_F(OrvQueryParamsTest, QuotedAndReservedNamesSelectTheirValues) {
  Exec("CREATE TABLE ONE (A INTEGER)");
  Exec("INSERT INTO ONE (A) VALUES (1)");
  struct Case {
    const char* Sql;
    // Left empty, it marks a text that must make no parameter and is not expected to open.
    std::vector<std::string> Expected;  // the text of each column of the one row
  };
  const std::vector<Case> cases = {
      {"SELECT :\":\" AS X FROM ONE", {"v0"}},
      {"SELECT :ON AS X, :IN AS Y FROM ONE", {"v0", "v1"}},
      {"SELECT :P AS X, :P AS Y FROM ONE", {"v0", "v0"}},
      {"SELECT \":\" AS X FROM ONE WHERE A=1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Sql);
    auto query = NewQuery(c.Sql);
    for (int i = 0; i < query->GetParamCount(); ++i)
      query->Params().Items(i).SetAsString("v" + std::to_string(i));
    if (c.Expected.empty()) {
      // No parameter: the double-quoted colon is a column name, which ONE lacks.
      EXPECT_EQ(query->GetParamCount(), 0);
      // 30358 is the code the test above expects for an empty parameter name; getting it here
      // would mean the quoted colon had been read as a parameter.
      EXPECT_NE(testing::NativeErrorOf([&] { query->Open(); }), 30358);
      continue;
    }
    query->Open();
    ASSERT_EQ(query->FieldCount(), static_cast<int>(c.Expected.size()));
    for (int i = 0; i < query->FieldCount(); ++i)
      EXPECT_EQ(query->Fields()[i]->AsString(), c.Expected[static_cast<size_t>(i)]);
  }
}

class OrvQueryTypesTest : public OrvQueryParamsTest {
protected:
  OrvQueryTypesTest() {
    Exec("CREATE TABLE RT (ID INTEGER, I INTEGER, L LARGEINT, F DOUBLE, C CURRENCY, B BOOLEAN, "
         "D DATE, DT DATETIME, TM TIME, S VARCHAR(40), PRIMARY KEY (ID))");
  }
  // Inserts row id with the column set by set, then opens the row by its ID.
  std::unique_ptr<TOrvQuery> RoundTrip(int id, const std::string& column,
                                       const std::function<void(TParam&)>& set) {
    // Only the column name is spliced into the text; the value travels as :V. ID is the primary
    // key, so each call within a test needs a new id.
    auto insert = NewQuery("INSERT INTO RT (ID, " + column + ") VALUES (:ID, :V)");
    insert->ParamByName("ID").SetAsInteger(id);
    set(insert->ParamByName("V"));
    insert->ExecSQL();
    EXPECT_EQ(insert->GetRowsAffected(), 1);
    auto select = NewQuery("SELECT * FROM RT WHERE ID=:ID");
    select->ParamByName("ID").SetAsInteger(id);
    select->Open();
    EXPECT_EQ(select->RecordCount(), 1);
    return select;
  }
};

TEST_F(OrvQueryTypesTest, NumbersAndTextComeBackUnchanged) {
  // Written as a difference because 2147483648 does not fit an int, so the lowest int cannot be a
  // plain negated literal.
  EXPECT_EQ(RoundTrip(1, "I", [](TParam& p) { p.SetAsInteger(-2147483647 - 1); })
                ->FieldByName("I")->AsInteger(),
            -2147483647 - 1);
  // This is 2^53 + 1, which a double cannot hold: a detour through floating point would lose the
  // last unit.
  EXPECT_EQ(RoundTrip(2, "L", [](TParam& p) { p.SetAsLargeInt(9007199254740993LL); })
                ->FieldByName("L")->AsLargeInt(),
            9007199254740993LL);
  EXPECT_EQ(RoundTrip(3, "F", [](TParam& p) { p.SetAsFloat(0.1); })->FieldByName("F")->AsFloat(),
            0.1);
  // Ids from here run 11 to 16, clear of the rows 1 to 3 stored above.
  int id = 10;
  for (double amount : {0.1, 1234.5678, -0.00005}) {
    SCOPED_TRACE(amount);
    const Currency value = Currency::FromDouble(amount);
    // Compares with the Value that FromDouble produced, so any rounding of the amount happens
    // before the trip and is not counted against it.
    EXPECT_EQ(RoundTrip(++id, "C", [&](TParam& p) { p.SetAsCurrency(value); })
                  ->FieldByName("C")->AsCurrency().Value,
              value.Value);
  }
  for (bool value : {true, false})
    EXPECT_EQ(RoundTrip(++id, "B", [&](TParam& p) { p.SetAsBoolean(value); })
                  ->FieldByName("B")->AsBoolean(),
              value);
  const std::string text = "àèìòù€ dell'anno";
  EXPECT_EQ(RoundTrip(++id, "S", [&](TParam& p) { p.SetAsString(text); })
                ->FieldByName("S")->AsString(),
            text);
}

TEST_F(OrvQueryTypesTest, DatesAndTimesKeepTheirMilliseconds) {
  struct Case {
    const char* Column;
    TDateTime Value;
    void (TParam::*Set)(TDateTime);
  };
  const std::vector<Case> cases = {
      {"D", EncodeDate(1899, 12, 30), &TParam::SetAsDate},
      {"D", EncodeDate(2026, 2, 28), &TParam::SetAsDate},
      {"DT", EncodeDate(2026, 2, 28) + EncodeTime(23, 59, 59, 999), &TParam::SetAsDateTime},
      {"TM", EncodeTime(14, 30, 0, 0), &TParam::SetAsTime},
  };
  int id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Column) + " " + std::to_string(c.Value));
    auto row = RoundTrip(++id, c.Column, [&](TParam& p) { (p.*c.Set)(c.Value); });
    int h = 0, m = 0, s = 0, ms = 0, wantH = 0, wantM = 0, wantS = 0, wantMs = 0;
    const TDateTime read = row->FieldByName(c.Column)->AsDateTime();
    // Times are compared by their decoded parts, as a fraction of a day such as 23:59:59.999 has
    // no exact double.
    DecodeTime(read, h, m, s, ms);
    DecodeTime(c.Value, wantH, wantM, wantS, wantMs);
    EXPECT_EQ(DateOf(read), DateOf(c.Value));
    EXPECT_EQ((std::vector<int>{h, m, s, ms}), (std::vector<int>{wantH, wantM, wantS, wantMs}));
  }
  // The last millisecond of a day is inside a BETWEEN that ends there.
  auto between = NewQuery("SELECT ID FROM RT WHERE DT BETWEEN :A AND :B");
  // Only row 3 was given a DT, so the count of 1 also shows that rows without one stay outside the
  // range.
  between->ParamByName("A").SetAsDateTime(EncodeDate(2026, 2, 28));
  between->ParamByName("B").SetAsDateTime(EncodeDate(2026, 2, 28) + EncodeTime(23, 59, 59, 999));
  between->Open();
  EXPECT_EQ(between->RecordCount(), 1);
}

TEST_F(OrvQueryTypesTest, NullParametersStoreNullAndATypedNullComparesAsIsNull) {
  int id = 0;
  for (const char* column : {"D", "TM", "S"}) {
    SCOPED_TRACE(column);
    auto row = RoundTrip(++id, column, [&](TParam& p) {
      // The declared type is what gives the NULL its engine type; a parameter of unknown type is
      // handed over with its name alone.
      p.SetDataType(std::string(column) == "D" ? ftDate : std::string(column) == "TM" ? ftTime
                                                                                   : ftString);
      p.Clear();
    });
    EXPECT_TRUE(row->FieldByName(column)->IsNull());
  }
  // A parameter of unknown type with no value is NULL too.
  auto row = RoundTrip(++id, "I", [](TParam& p) { p.Clear(); });
  EXPECT_TRUE(row->FieldByName("I")->IsNull());
  // A NULL of a declared type finds the rows whose value is NULL.
  auto insert = NewQuery("INSERT INTO RT (ID, D, S) VALUES (9, :D, 'x')");
  insert->ParamByName("D").SetAsDate(EncodeDate(2026, 1, 31));
  insert->ExecSQL();
  for (const char* column : {"D", "S"}) {
    SCOPED_TRACE(column);
    auto select = NewQuery(std::string("SELECT ID FROM RT WHERE ") + column + " = :P");
    select->ParamByName("P").SetDataType(std::string(column) == "D" ? ftDate : ftString);
    select->Open();
    // Rows 1 to 4 have neither D nor S, either stored as NULL or left out of the insert, and row 9
    // has both, so each column finds 4.
    EXPECT_EQ(select->RecordCount(), 4);
  }
}

TEST_F(OrvQueryTypesTest, ATypeTheEngineLacksOrAValueThatDoesNotConvertIsRefused) {
  struct Case {
    const char* Name;
    TFieldType Type;
    TVariant Value;
    int32_t Code;
    const char* Text;
  };
  const std::vector<Case> cases = {
      {"cursor", ftCursor, TVariant::FromInteger(1), 20540,
       "Parameter 'V' of type Cursor is not supported"},
      {"text into integer", ftInteger, TVariant::FromUString(u"dodici"), 20541,
       "Value of parameter 'V' cannot be converted to Integer"},
      {"beyond smallint", ftSmallint, TVariant::FromInteger(100000), 20541,
       "Value of parameter 'V' cannot be converted to SmallInt"},
      {"beyond integer", ftInteger, TVariant::FromInt64(int64_t{1} << 40), 20541,
       "Value of parameter 'V' cannot be converted to Integer"},
      {"text into date", ftDate, TVariant::FromUString(u"ieri"), 20541,
       "Value of parameter 'V' cannot be converted to Date"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto insert = NewQuery("INSERT INTO RT (ID, I) VALUES (1, :V)");
    TParam& param = insert->ParamByName("V");
    param.SetDataType(c.Type);
    param.SetValue(c.Value);
    // Declares the type again after SetValue, so the run sees the case's type whatever setting the
    // value did to it.
    param.SetDataType(c.Type);
    EOrvException e = Raised([&] { insert->ExecSQL(); });
    EXPECT_EQ(e.NativeError, c.Code);
    EXPECT_NE(std::string(e.what()).find(c.Text), std::string::npos) << e.what();
    EXPECT_EQ(insert->StmtHandle(), nullptr);
  }
  // Every case inserts ID 1, so an empty table proves that each refusal came before a row was
  // stored.
  auto count = NewQuery("SELECT * FROM RT");
  count->Open();
  EXPECT_EQ(count->RecordCount(), 0);
}

}  // namespace
}  // namespace orv
