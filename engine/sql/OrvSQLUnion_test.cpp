// The query grammar: SELECT clauses, table references and joins, query expressions, ORDER BY and
// INTO, through the statement the processor makes for a query.
#include "engine/sql/OrvSQLUnion.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/sql/OrvAO.h"
#include "engine/sql/OrvSQLParams.h"
#include "engine/sql/OrvSQLProcessor.h"
#include "engine/sql/OrvSQLSelect.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using orv::testing::Raised;

// Parameters: TOPN = 5, FIRST = 2, TAB = 'DATORI', COL = 'COGNOME', NEG = -2.
class QueryGrammarTest : public ::testing::Test {
protected:
  QueryGrammarTest() {
    AddParam("TOPN").SetAsInteger(5);
    AddParam("FIRST").SetAsInteger(2);
    AddParam("TAB").SetAsAnsiString(AnsiString("DATORI"));
    AddParam("COL").SetAsAnsiString(AnsiString("COGNOME"));
    AddParam("NEG").SetAsInteger(-2);
  }

  TOrvSQLParam& AddParam(const char* name) {
    TOrvSQLParam& param = Params.AddCreated();
    param.Name = name;
    return param;
  }

  // The old statement is dropped before its lexer is replaced, because it was made with a
  // reference to that lexer. The returned reference, and anything reached through it, is good
  // until the next call of Parsed or Select. Errors raised while parsing pass through to the
  // caller.
  const TOrvSQLUnion& Parsed(const std::string& sql) {
    Statement.reset();
    // The lexer is given the parameters, and names such as :TOPN become values while the text is
    // parsed, so a test must add its parameters before calling this.
    Lexer = std::make_unique<TOrvLexer>(sql, &Params, false);
    Lexer->GetNextCommand();
    Statement = CreateSQLCommand<TOrvSQLUnion>(*Lexer, nullptr);
    return static_cast<const TOrvSQLUnion&>(*Statement);
  }

  // The SELECT of a one-leaf query.
  const TOrvSQLSelect& Select(const std::string& sql) {
    const TOrvQueryExprNode& root = Parsed(sql).GetRootNode();
    // A set operation's root has a null SelectCommand, so the text passed here must be a single
    // SELECT.
    EXPECT_EQ(root.NodeType, qetSelect) << sql;
    return *root.SelectCommand;
  }

  // The token the parse left current.
  TToken LeftOver() {
    TToken token;
    Lexer->GetCurrentToken(token);
    return token;
  }

  TOrvSQLParams Params;
  std::unique_ptr<TOrvLexer> Lexer;
  std::unique_ptr<TOrvSQLCommand> Statement;
};

TEST_F(QueryGrammarTest, SelectListItemsTakeNamesAliasesAndDuplicateNames) {
  const TOrvSQLSelect& select =
      Select("SELECT ID, COGNOME AS C, T.NOME N, ID, ID, ID_1, T.*, A+1, [X] 'Q' FROM T");
  // This has to stop the test on a mismatch, since the loop below indexes the nine expected
  // entries by the length of the parsed list.
  ASSERT_EQ(select.SelectList.size(), 9u);
  struct TExpected {
    std::string Table, Field, Alias;
    bool IsExpression, IsDuplicated, AllFields;
  } expected[] = {
      {"", "ID", "", false, false, false},
      {"", "COGNOME", "C", false, false, false},
      {"T", "NOME", "N", false, false, false},
      // A repeated column becomes computed under the first free "%s_%d" name.
      {"", "ID", "ID_1", true, true, false},
      {"", "ID", "ID_2", true, true, false},
      // A plain column that happens to carry a name like that stays plain.
      {"", "ID_1", "", false, false, false},
      {"T", "*", "", false, false, true},
      {"", "", "", true, false, false},
      {"", "X", "Q", false, false, false},
  };
  for (size_t i = 0; i < select.SelectList.size(); ++i) {
    const TOrvSelectListItem& item = select.SelectList[i];
    const TExpected& e = expected[i];
    EXPECT_EQ(item.TableName, e.Table) << i;
    EXPECT_EQ(item.FieldName, e.Field) << i;
    EXPECT_EQ(item.Pseudonym, e.Alias) << i;
    EXPECT_EQ(item.IsExpression, e.IsExpression) << i;
    EXPECT_EQ(item.IsDuplicatedField, e.IsDuplicated) << i;
    EXPECT_EQ(item.AllFields, e.AllFields) << i;
    // A value expression exists exactly where the item is marked as computed: for A+1 and the two
    // repeats of ID, but not for T.* or the bracketed X.
    EXPECT_EQ(item.ValueExpr != nullptr, e.IsExpression) << i;
  }
  // ID_1 is taken by the fourth item's alias, so a third ID after it would be ID_2 again only
  // if free: the numbering looks at the names of the items before.
  const TOrvSQLSelect& other = Select("SELECT a, A, t.A FROM T");
  // Repeats are found whatever the case of the letters: A repeats a and is named A_1. t.A carries
  // a table name, which the first two items do not, so it is left plain.
  EXPECT_EQ(other.SelectList[1].Pseudonym, "A_1");
  EXPECT_TRUE(other.SelectList[1].IsDuplicatedField);
  EXPECT_FALSE(other.SelectList[2].IsExpression) << "another table's column is no repeat";
}

TEST_F(QueryGrammarTest, HeadClausesDistinctTopIntoAndStar) {
  // In the expected values -1 means that the number was not written, so TOP 0 is a real value and
  // differs from no TOP. After TOP the first number is the row count and the second the first row:
  // TOP 5, 3 gives 5 and 3. A first row of -2 from :NEG is kept as it is by the parser, whereas a
  // negative row count is refused in the error test below.
  struct TCase {
    std::string Sql;
    bool Distinct;
    int32_t Top, First;
    bool AllFields;
    std::string IntoDatabase, IntoTable;
    bool IntoMemory, IntoImmediate;
  } cases[] = {
      {"SELECT * FROM T", false, -1, -1, true, "", "", false, false},
      {"SELECT ALL A FROM T", false, -1, -1, false, "", "", false, false},
      {"SELECT DISTINCT TOP 5 A FROM T", true, 5, -1, false, "", "", false, false},
      {"SELECT TOP 5, 3 * FROM T", false, 5, 3, true, "", "", false, false},
      {"SELECT TOP :TOPN, :FIRST * FROM T", false, 5, 2, true, "", "", false, false},
      {"SELECT TOP 2, :NEG * FROM T", false, 2, -2, true, "", "", false, false},
      {"SELECT TOP 0 * INTO R FROM T", false, 0, -1, true, "", "R", false, false},
      {"SELECT * INTO MEMORY IMMEDIATE R FROM T", false, -1, -1, true, "", "R", true, true},
      {"SELECT * INTO MEMORY R FROM T", false, -1, -1, true, "", "R", true, false},
      {"SELECT * INTO 'f.orv'.R FROM T", false, -1, -1, true, "f.orv", "R", false, false},
      {"SELECT * INTO :TAB FROM T", false, -1, -1, true, "", "DATORI", false, false},
  };
  for (const TCase& c : cases) {
    // Parsed is used rather than Select because the INTO values are read from the query, while the
    // other clauses are read from its one SELECT.
    const TOrvSQLUnion& query = Parsed(c.Sql);
    const TOrvSQLSelect& select = *query.GetRootNode().SelectCommand;
    EXPECT_EQ(select.Distinct, c.Distinct) << c.Sql;
    EXPECT_EQ(select.TopRowCount, c.Top) << c.Sql;
    EXPECT_EQ(select.FirstRowNo, c.First) << c.Sql;
    EXPECT_EQ(select.AllFields, c.AllFields) << c.Sql;
    // A single SELECT hands its INTO target to the query.
    EXPECT_EQ(query.GetInto().Database, c.IntoDatabase) << c.Sql;
    EXPECT_EQ(query.GetInto().Table, c.IntoTable) << c.Sql;
    EXPECT_EQ(query.GetIntoMemory(), c.IntoMemory) << c.Sql;
    EXPECT_EQ(query.GetInto().Immediate, c.IntoImmediate) << c.Sql;
  }
}

TEST_F(QueryGrammarTest, FromReferencesReadTablesFilesAliasesPasswordsAndSubQueries) {
  const TOrvSQLSelect& select = Select(
      "SELECT * FROM MEMORY T1 X, 'a.orv'.T2 AS Y PASSWORD 'pw', :TAB, (SELECT A FROM U) S, "
      "(T3) Z");
  // Four commas separate the five references, and the SELECT in parentheses counts as one of them.
  // The test stops on another count, as the checks below index up to 4.
  ASSERT_EQ(select.FromTables.size(), 5u);
  const auto& refs = select.FromTables;
  EXPECT_TRUE(refs[0]->InMemory);
  EXPECT_EQ(refs[0]->TableName, "T1");
  EXPECT_EQ(refs[0]->Pseudonym, "X");
  EXPECT_EQ(refs[1]->DatabaseName, "a.orv");
  EXPECT_EQ(refs[1]->TableName, "T2");
  EXPECT_EQ(refs[1]->Pseudonym, "Y");
  EXPECT_EQ(refs[1]->Password, "pw");
  // The reference was written as :TAB; the parameter's text has taken the place of the table name.
  EXPECT_EQ(refs[2]->TableName, "DATORI");
  EXPECT_EQ(refs[3]->TableType, attSubQuery);
  EXPECT_EQ(refs[3]->Pseudonym, "S");
  ASSERT_NE(refs[3]->SubQuery, nullptr);
  // A sub-query in FROM is held as a query expression of its own, so its SELECT is reached through
  // a root node, as for the outer statement.
  EXPECT_EQ(refs[3]->SubQuery->GetRootNode().SelectCommand->SelectList[0].FieldName, "A");
  // Parentheses around a plain table leave no trace: (T3) Z is an ordinary table, and the alias
  // after the closing parenthesis is attached to it.
  EXPECT_EQ(refs[4]->TableType, attTable);
  EXPECT_EQ(refs[4]->TableName, "T3");
  EXPECT_EQ(refs[4]->Pseudonym, "Z");
}

TEST_F(QueryGrammarTest, JoinsNestToTheLeftWithTheirKindsAndConditions) {
  const TOrvSQLSelect& select = Select(
      "SELECT * FROM A NATURAL LEFT OUTER JOIN B JOIN C ON C.X = A.X "
      "CROSS JOIN D RIGHT JOIN E USING (K, L) FULL JOIN F INNER JOIN G WHERE 1 = 1");
  ASSERT_EQ(select.FromTables.size(), 1u);
  // ((((((A, B), C), D), E), F), G), the latest join on top.
  const TOrvTableReference* node = select.FromTables[0].get();
  // Listed from the last join written to the first, which is the order of the walk below. A bare
  // JOIN counts as inner, and RIGHT and FULL mean the outer joins even without the word OUTER.
  // NATURAL is a flag beside the type, so the first join is both natural and left outer.
  struct TLevel {
    TOrvJoinType Type;
    bool Natural;
    std::string Right;
    bool HasOn;
    std::vector<std::string> Using;
  } levels[] = {
      {ajtInner, false, "G", false, {}},      {ajtFullOuter, false, "F", false, {}},
      {ajtRightOuter, false, "E", false, {"K", "L"}}, {ajtCross, false, "D", false, {}},
      {ajtInner, false, "C", true, {}},       {ajtLeftOuter, true, "B", false, {}},
  };
  // Each round checks the right table and goes down to the left one: G, F, E, D, C and B in turn,
  // until the plain table A is left. A tree nested to the right would fail in the second round at
  // the latest.
  for (const TLevel& level : levels) {
    ASSERT_EQ(node->TableType, attJoinedTable) << level.Right;
    EXPECT_EQ(node->JoinType, level.Type) << level.Right;
    EXPECT_EQ(node->NaturalJoin, level.Natural) << level.Right;
    EXPECT_EQ(node->RightTable->TableName, level.Right);
    EXPECT_EQ(node->SearchCondition != nullptr, level.HasOn) << level.Right;
    EXPECT_EQ(node->UsingFields, level.Using) << level.Right;
    node = node->LeftTable.get();
  }
  EXPECT_EQ(node->TableType, attTable);
  EXPECT_EQ(node->TableName, "A");
  // WHERE belongs to the SELECT and not to the last join, which is why G is expected to have no
  // condition although WHERE follows it directly.
  EXPECT_NE(select.SearchCondition, nullptr);
}

TEST_F(QueryGrammarTest, ConditionsNameSelectListColumnsByTheirAliases) {
  const TOrvSQLSelect& select =
      Select("SELECT T.ID AS K, A+1 AS E FROM T WHERE K = 1 AND E = 2 AND T.K = 3 AND U.K = 4");
  // K is an alias of the plain column T.ID; E names a computed item and stays; a qualified K
  // takes the column only when its table is the item's.
  std::vector<std::string> names;
  // The AND chain is one node with the four comparisons as its direct children, and the first
  // child of each comparison is the field. The cast to a reference throws if that operand is
  // anything but a field.
  for (auto& child : select.SearchCondition->GetRoot()->Children) {
    const auto& field = dynamic_cast<const TOrvExprNodeField&>(*child->Children[0]);
    names.push_back(field.FTableName + "." + field.FFieldName);
  }
  // The first K becomes T.ID and so does T.K, since T is the item's table. E has no table name,
  // hence the leading dot, and U.K is left as written.
  EXPECT_EQ(names, (std::vector<std::string>{"T.ID", ".E", "T.ID", "U.K"}));
  // With "*" nothing is replaced.
  const TOrvSQLSelect& star = Select("SELECT * FROM T WHERE K = 1");
  // With a single comparison there is no AND node: the root is the comparison itself, so the field
  // is one level higher than in the loop above.
  const auto& field =
      dynamic_cast<const TOrvExprNodeField&>(*star.SearchCondition->GetRoot()->Children[0]);
  EXPECT_EQ(field.FFieldName, "K");
}

TEST_F(QueryGrammarTest, GroupByHavingAndOrderBy) {
  const TOrvSQLSelect& select = Select(
      "SELECT MESE, MAX(X) AS M FROM T GROUP BY MESE, T.ANNO HAVING MAX(X) > 1 "
      "ORDER BY :COL, 2 DESC, T.MESE ASC, [Order]");
  // The grouping column T.ANNO is not in the select list, and the parser takes it all the same.
  ASSERT_EQ(select.GroupByFields.ItemCount(), 2);
  EXPECT_EQ(select.GroupByFields.Items[1].TableName, "T");
  EXPECT_EQ(select.GroupByFields.Items[1].FieldName, "ANNO");
  EXPECT_NE(select.HavingCondition, nullptr);
  const auto& specs = select.GetOrderBySpecs();
  ASSERT_EQ(specs.size(), 4u);
  // The text in :COL is used as a column name. The position 2 in the next item is also kept as
  // text at this stage; it is turned into a column when the ORDER BY is applied.
  EXPECT_EQ(specs[0].ColumnName, "COGNOME");
  EXPECT_EQ(specs[1].ColumnName, "2");
  EXPECT_TRUE(specs[1].Descending);
  EXPECT_EQ(specs[2].TableName, "T");
  EXPECT_EQ(specs[2].ColumnName, "MESE");
  EXPECT_FALSE(specs[2].Descending);
  // The brackets let a reserved word serve as a column name and keep its letters as written.
  EXPECT_EQ(specs[3].ColumnName, "Order");
  // Nothing is left over, so every clause was read to its end.
  EXPECT_EQ(LeftOver().TokenType, tktNone);
}

TEST_F(QueryGrammarTest, QueryExpressionsNestToTheLeftAndIntersectBindsTighter) {
  const TOrvSQLUnion& query = Parsed(
      "SELECT A FROM T UNION ALL SELECT A FROM U INTERSECT CORRESPONDING BY (A, B) SELECT A FROM V "
      "MINUS (SELECT A FROM W EXCEPT CORRESPONDING SELECT A FROM X)");
  // The tables group as (T UNION ALL (U INTERSECT V)) EXCEPT (W EXCEPT X). INTERSECT is taken
  // before the UNION around it, and MINUS gives the same node type as EXCEPT.
  const TOrvQueryExprNode& root = query.GetRootNode();
  ASSERT_EQ(root.NodeType, qetExcept);
  // The ALL was written for the UNION, so it must be found on that node below and not on the root.
  EXPECT_FALSE(root.All);
  // The parentheses keep W EXCEPT X together as the right side. Without them X would be subtracted
  // in a second step and the root's right child would be a plain SELECT.
  ASSERT_EQ(root.Right->NodeType, qetExcept);
  EXPECT_TRUE(root.Right->Corresponding);
  // CORRESPONDING without BY sets the flag and leaves the list empty; the flag is what tells it
  // apart from a set operation without the word.
  EXPECT_TRUE(root.Right->CorrespondingFields.empty());
  const TOrvQueryExprNode& unionNode = *root.Left;
  ASSERT_EQ(unionNode.NodeType, qetUnion);
  EXPECT_TRUE(unionNode.All);
  EXPECT_EQ(unionNode.Left->NodeType, qetSelect);
  const TOrvQueryExprNode& intersect = *unionNode.Right;
  ASSERT_EQ(intersect.NodeType, qetIntersect);
  EXPECT_TRUE(intersect.Corresponding);
  EXPECT_EQ(intersect.CorrespondingFields, (std::vector<std::string>{"A", "B"}));
  // AddNode moves the SELECT of an existing node to the left, so V, read last, must be the right
  // operand and U the left one.
  EXPECT_EQ(intersect.Right->SelectCommand->FromTables[0]->TableName, "V");
  EXPECT_FALSE(root.HasInto());
}

TEST_F(QueryGrammarTest, TheLastSelectsOrderByMovesToTheUnion) {
  const TOrvSQLUnion& query = Parsed("SELECT A FROM T UNION SELECT A FROM U ORDER BY A DESC");
  ASSERT_EQ(query.GetOrderBySpecs().size(), 1u);
  EXPECT_TRUE(query.GetOrderBySpecs()[0].Descending);
  // The clause must be gone from the SELECT, or the right operand would be sorted as well as the
  // whole result.
  EXPECT_TRUE(query.GetRootNode().Right->SelectCommand->GetOrderBySpecs().empty());
  // An ORDER BY of the union's own, after a parenthesis, keeps the SELECT's.
  const TOrvSQLUnion& own =
      Parsed("SELECT A FROM T UNION (SELECT A FROM U ORDER BY A) ORDER BY 1");
  // The statement behind query was replaced by the second call of Parsed, so from here on query
  // must not be used.
  EXPECT_EQ(own.GetOrderBySpecs()[0].ColumnName, "1");
  EXPECT_EQ(own.GetRootNode().Right->SelectCommand->GetOrderBySpecs().size(), 1u);
  // A single SELECT keeps its own.
  const TOrvSQLUnion& single = Parsed("SELECT A FROM T ORDER BY A");
  // Parse returns before the move when the root is a single SELECT. BuildAOTree relies on this
  // empty list when it decides whether the SELECT's result may be read in place.
  EXPECT_TRUE(single.GetOrderBySpecs().empty());
  EXPECT_EQ(single.GetRootNode().SelectCommand->GetOrderBySpecs().size(), 1u);
}

TEST_F(QueryGrammarTest, ParseStopsAtTheFirstTokenItCannotTake) {
  // Text after the query raises nothing here: the parse leaves the first token it has no use for
  // as the current one, and the caller judges it. In T, U V W the V is taken as the alias of U, so
  // W is left. A quoted 'q' is not taken as a table alias, and after DESC a second direction is
  // not read.
  struct TCase {
    std::string Sql;
    std::string LeftText;
  } cases[] = {
      {"SELECT A FROM T 'q'", "q"},
      {"SELECT A FROM T, U V W", "W"},
      {"(SELECT A FROM T) ORDER BY A X", "X"},
      {"SELECT A FROM T ORDER BY A DESC ASC", "ASC"},
  };
  for (const TCase& c : cases) {
    Parsed(c.Sql);
    EXPECT_EQ(LeftOver().Text, c.LeftText) << c.Sql;
  }
}

TEST_F(QueryGrammarTest, ErrorsNameTheirTokenAndPlace) {
  // Columns count from 1 and name the start of the offending token: in SELECT TOP X the words fill
  // 1 to 6 and 8 to 10, so X stands at 12. When the text ends too early the place is that of the
  // last token, so a lone SELECT reports column 1. A number beyond 32 bits, such as 99999999999,
  // gets the same error as a word.
  struct TCase {
    std::string Sql;
    int32_t Code;
    std::string Message;
  } cases[] = {
      {"SELECT", 30161, "Unexpected end of SQL command found at line 1, column 1"},
      {"UPDATE T", 30194, "Token 'SELECT' expected, but 'UPDATE' found at line 1, column 1"},
      {"SELECT TOP X * FROM T", 30158, "Integer expected, but 'X' found at line 1, column 12"},
      {"SELECT TOP 99999999999 * FROM T", 30158,
       "Integer expected, but '99999999999' found at line 1, column 12"},
      {"SELECT TOP :NEG * FROM T", 20471, "Invalid TOP row count -2"},
      {"SELECT TOP 1, 'a' * FROM T", 30159, "Integer expected, but 'a' found at line 1, column 15"},
      {"SELECT A, FROM T", 30160, "Expression expected, but 'FROM' found at line 1, column 11"},
      {"SELECT A AS FROM T", 30162,
       "Field pseudonym expected, but 'FROM' found at line 1, column 13"},
      {"SELECT A INTO , FROM T", 30165, "Table name expected, but ',' found at line 1, column 15"},
      {"SELECT A INTO d., FROM T", 30166,
       "Table name expected, but ',' found at line 1, column 17"},
      {"SELECT A WHERE B", 30184, "Token 'FROM' expected, but 'WHERE' found at line 1, column 10"},
      {"SELECT A FROM ,", 30180, "Table name expected, but ',' found at line 1, column 15"},
      {"SELECT A FROM T, ,", 30181, "Table name expected, but ',' found at line 1, column 18"},
      {"SELECT A FROM MEMORY ,", 30183, "Table name expected, but ',' found at line 1, column 22"},
      {"SELECT A FROM T, MEMORY 5", 30182,
       "Table name expected, but '5' found at line 1, column 25"},
      {"SELECT A FROM T PASSWORD X", 30178,
       "Quoted password expected (for PASSWORD \"passwordData\"), but 'X' found at line 1, column "
       "26"},
      {"SELECT A FROM ( )", 30179, "Field name expected, but ')' found at line 1, column 17"},
      {"SELECT A FROM T CROSS U", 30168, "Unexpected token 'U' found at line 1, column 23"},
      {"SELECT A FROM T NATURAL U", 30169, "Unexpected token 'U' found at line 1, column 25"},
      {"SELECT A FROM T INNER U", 30170, "Unexpected token 'U' found at line 1, column 23"},
      {"SELECT A FROM T LEFT U", 30171, "Unexpected token 'U' found at line 1, column 22"},
      {"SELECT A FROM T RIGHT U", 30172, "Unexpected token 'U' found at line 1, column 23"},
      {"SELECT A FROM T FULL U", 30173, "Unexpected token 'U' found at line 1, column 22"},
      {"SELECT A FROM T LEFT OUTER U", 30174, "Unexpected token 'U' found at line 1, column 28"},
      {"SELECT A FROM T LEFT ON", 30175, "Token 'JOIN' expected, but 'ON' found at line 1, column 22"},
      {"SELECT A FROM T JOIN ,", 30176, "Table name expected, but ',' found at line 1, column 22"},
      {"SELECT A FROM T JOIN U USING K", 30167,
       "Token '(' expected, but 'K' found at line 1, column 30"},
      {"SELECT A FROM T GROUP A", 30185, "Token 'BY' expected, but 'A' found at line 1, column 23"},
      {"SELECT A FROM T GROUP BY A+1", 10409,
       "Field name expected, but expression 'A...' found at line 1, column 26"},
      {"SELECT A FROM T GROUP BY A, 5", 10410, "Unexpected token '5' found at line 1, column 29"},
      {"SELECT A FROM T ORDER A", 30188, "Token 'BY' expected, but 'A' found at line 1, column 23"},
      {"SELECT A FROM T ORDER BY ,", 30187, "Field name expected, but ',' found at line 1, column 26"},
      {"SELECT A FROM T ORDER BY T.,", 30186, "Unexpected token ',' found at line 1, column 28"},
      {"SELECT A FROM T ORDER BY A, :TOPN", 30189,
       "Unexpected token 'TOPN' found at line 1, column 29"},
      {"SELECT A FROM T UNION CORRESPONDING BY A SELECT A FROM U", 30193,
       "Token '(' expected, but 'A' found at line 1, column 40"},
      {"SELECT A FROM T UNION 5", 30194, "Token 'SELECT' expected, but '5' found at line 1, column 23"},
      {"SELECT A INTO R FROM T UNION SELECT A FROM U", 20272,
       "UNION subselect cannot contain INTO caluse. Use SELECT * INTO table FROM (select ... union "
       "select ...) instead"},
      {"SELECT A FROM T UNION SELECT A INTO MEMORY R FROM U", 20272,
       "UNION subselect cannot contain INTO caluse. Use SELECT * INTO table FROM (select ... union "
       "select ...) instead"},
  };
  // The code tells apart places that share a message: "Table name expected" is 30180 after FROM,
  // 30181 after a comma, 30176 after JOIN and 30183 after MEMORY. That is why code and text are
  // both compared.
  for (const TCase& c : cases) {
    const EOrvException e = Raised([&] { Parsed(c.Sql); });
    EXPECT_EQ(e.NativeError, c.Code) << c.Sql;
    // The exception's message ends with the native error number, so the table holds the bare text
    // and the ending is built from the code.
    EXPECT_EQ(e.Message, c.Message + " - Native error: " + std::to_string(c.Code)) << c.Sql;
  }
}

TEST_F(QueryGrammarTest, NestingIsBounded) {
  // Writes the opening text levels times, then the inner text, then as many closings: two levels
  // of parentheses around T give ((T)). With levels 0 the inner text is returned alone.
  auto nested = [](int32_t levels, const std::string& open, const std::string& inner,
                   const std::string& close) {
    std::string sql;
    for (int32_t i = 0; i < levels; ++i) sql += open;
    sql += inner;
    for (int32_t i = 0; i < levels; ++i) sql += close;
    return sql;
  };
  const int32_t bound = TOrvSQLCursorCommand::MaxQueryNesting;
  // Parentheses around a query, around a table reference, and sub-queries in FROM (a parenthesis
  // and a query level each).
  EXPECT_NO_THROW(Parsed(nested(bound - 1, "(", "SELECT A FROM T", ")")));
  EXPECT_NO_THROW(Parsed("SELECT A FROM " + nested(bound - 1, "(", "T", ")")));
  // Each round costs two levels, so bound / 2 - 1 rounds use at most bound - 2 of them, which
  // leaves room for the innermost query.
  EXPECT_NO_THROW(Parsed(nested(bound / 2 - 1, "SELECT A FROM (", "SELECT A FROM T", ")")));
  const std::string deepFrom = "SELECT A FROM " + nested(bound, "(", "T", ")");
  // These texts go past the limit by different amounts: one parenthesis too many around a query,
  // and twice as many levels as allowed for the sub-queries. The exact edge is not tried for each
  // form; plain parentheses are tested at bound - 1 and bound + 1.
  for (const std::string& sql :
       {nested(bound + 1, "(", "SELECT A FROM T", ")"), deepFrom,
        nested(bound, "SELECT A FROM (", "SELECT A FROM T", ")")}) {
    const EOrvException e = Raised([&] { Parsed(sql); });
    // The texts repeat their opening part many times, so a failure shows just the first 40
    // characters.
    EXPECT_EQ(e.NativeError, 20473) << sql.substr(0, 40);
    // The column depends on how long the repeated text is, so the message is compared up to that
    // point and the number is left out.
    EXPECT_NE(e.Message.find("Query nesting too deep at line 1, column "), std::string::npos);
  }
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

TEST(QueryThroughProcessorTest, TheEngineTableParsesQueriesAndJudgesWhatIsLeft) {
  TOrvSQLProcessor processor(nullptr);
  // The second command begins with a parenthesis instead of SELECT, so this also checks that the
  // processor recognises such a text as a query.
  processor.PrepareStatement("SELECT A FROM T; (SELECT B FROM U) UNION SELECT C FROM V");
  EXPECT_NO_THROW(processor.ParseStatements());
  // X is read as the alias of T and the query's parse ends without an error at Y. It is the
  // processor that then refuses the leftover token, which stands at column 19.
  processor.PrepareStatement("SELECT A FROM T X Y");
  EXPECT_EQ(orv::testing::Raised([&] { processor.ParseStatements(); }).Message,
            "End of SQL command expected, but 'Y' found at line 1, column 19 - Native error: "
            "20260");
  processor.PrepareStatement("SELECT A FROM T UNION SELECT B FROM U");
  EXPECT_EQ(orv::testing::Raised([&] { processor.OpenQuery(); }).Message,
            "Query feature 'UNION' is not supported - Native error: 20470");
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// A leaf over the columns ID, COGNOME, NOME of table T.
class TOrderLeaf : public TOrvAO {
public:
  // The leaf answers to two qualifiers, X and T; the ORDER BY tests use both, as in X.NOME and
  // t.nome.
  TOrderLeaf() : TOrvAO(nullptr, nullptr, "X", "T") {
    FIsAOTable = true;
    // The order of the names matters, since a test below asks for the field link with index 2 and
    // expects NOME.
    for (const char* name : {"ID", "COGNOME", "NOME"}) {
      TOrvFieldLink link;
      link.FieldName = name;
      link.FieldType = aftInteger;
      // Columns start hidden, so that a test can see which ones are made visible later; a column
      // visible from the start would prove nothing.
      link.IsHidden = true;
      FFieldLinks.push_back(std::move(link));
    }
  }
};

// The leaf's result columns: the SELECT's plain items with their aliases.
void SetSelectList(TOrderLeaf& leaf, const TOrvSQLSelect& select) {
  std::vector<TOrvSelectListItem> items;
  // Just the name and the alias are carried over. Table names, "*" and computed values are lost,
  // so the texts used with this helper may select plain columns only.
  for (const TOrvSelectListItem& item : select.SelectList) {
    TOrvSelectListItem copy;
    copy.FieldName = item.FieldName;
    copy.Pseudonym = item.Pseudonym;
    items.push_back(std::move(copy));
  }
  leaf.SetResultFields(items, false);
}

TEST_F(QueryGrammarTest, OrderByNamesPositionsAndAliasesBecomeTheResultIndex) {
  // A position counts select list items from 1: with ID, COGNOME AS C the 2 means COGNOME, and ID
  // without a direction gets ASC. An alias gives the name of the column behind it, so C also
  // becomes COGNOME. In t.nome the letters' case does not matter, and the result holds the name as
  // the leaf spells it.
  struct TCase {
    std::string Sql;
    std::string Fields, Directions;
  } cases[] = {
      {"SELECT ID, COGNOME AS C FROM T ORDER BY 2 DESC, ID", "COGNOME;ID", "DESC;ASC"},
      {"SELECT ID, COGNOME AS C FROM T ORDER BY C", "COGNOME", "ASC"},
      {"SELECT ID FROM T ORDER BY X.NOME DESC", "NOME", "DESC"},
      {"SELECT ID FROM T ORDER BY t.nome", "NOME", "ASC"},
  };
  for (const TCase& c : cases) {
    const TOrvSQLSelect& select = Select(c.Sql);
    // A new leaf for each text, so that the index fields of one case cannot show up in the next.
    TOrderLeaf leaf;
    SetSelectList(leaf, select);
    select.ApplyOrderBy(leaf);
    std::string fields, directions;
    // Names and directions are two parallel lists; they are joined with semicolons, so that one
    // text comparison checks number, order and content.
    for (size_t i = 0; i < leaf.GetResultIndexFields().size(); ++i) {
      fields += (i ? ";" : "") + leaf.GetResultIndexFields()[i];
      directions += (i ? ";" : "") + leaf.GetResultIndexAscDesc()[i];
    }
    EXPECT_EQ(fields, c.Fields) << c.Sql;
    EXPECT_EQ(directions, c.Directions) << c.Sql;
  }
  // A column ordered by but not selected becomes visible for the sort.
  TOrderLeaf leaf;
  std::vector<TOrvSelectListItem> items(1);
  items[0].FieldName = "ID";
  leaf.SetResultFields(items, false);
  // NOME was hidden in the leaf and is not among the selected items, so the ORDER BY is what makes
  // it visible.
  Select("SELECT ID FROM T ORDER BY NOME").ApplyOrderBy(leaf);
  EXPECT_FALSE(leaf.GetFieldLink(2).IsHidden);
}

TEST_F(QueryGrammarTest, OrderByErrors) {
  // Added before any text is parsed, because :ZERO is looked up while parsing.
  AddParam("ZERO").SetAsInteger(0);
  // With three selected items the valid positions are 1 to 3, so 4 and 0 are both refused, the 0
  // also when it comes from a parameter. ETA is no column of the leaf. ID is one, but U is neither
  // of the leaf's two names, and the message then gives the column without its qualifier.
  struct TCase {
    std::string Sql;
    std::string Message;
  } cases[] = {
      {"SELECT ID, COGNOME, NOME FROM T ORDER BY 4",
       "Invalid field number in ORDER BY clause: 4 - Native error: 20243"},
      {"SELECT ID, COGNOME, NOME FROM T ORDER BY 0",
       "Invalid field number in ORDER BY clause: 0 - Native error: 20243"},
      {"SELECT ID, COGNOME, NOME FROM T ORDER BY :ZERO",
       "Invalid field number in ORDER BY clause: 0 - Native error: 20243"},
      {"SELECT ID FROM T ORDER BY ETA",
       "Column 'ETA' from ORDER BY clause not found - Native error: 30195"},
      {"SELECT ID FROM T ORDER BY U.ID",
       "Column 'ID' from ORDER BY clause not found - Native error: 30195"},
  };
  for (const TCase& c : cases) {
    // Parsing stands outside the check for the error, because these texts are all valid grammar:
    // positions and names are judged when the ORDER BY is applied to a tree whose columns are
    // known.
    const TOrvSQLSelect& select = Select(c.Sql);
    TOrderLeaf leaf;
    SetSelectList(leaf, select);
    EXPECT_EQ(orv::testing::Raised([&] { select.ApplyOrderBy(leaf); }).Message, c.Message)
        << c.Sql;
  }
}

}  // namespace
}  // namespace orv
