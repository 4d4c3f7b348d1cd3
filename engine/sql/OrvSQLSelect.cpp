/*
 * Turns the tokens of one SELECT into the fields the later planning step reads, by recursive
 * descent over a lexer shared with the expression parser and with sub-queries. Parse runs the
 * clause methods in a fixed order, and each leaves Token on the first token it didn't consume,
 * which is how the next clause or its absence is recognised. The select list must be read before
 * FROM, since ON, WHERE and HAVING conditions have its aliases replaced. Whenever an expression or
 * sub-query has advanced the lexer itself, ReadCurrentToken brings Token back in step. A table
 * reference that can't be read comes back as nil, and the caller picks the error.
 */
#include "engine/sql/OrvSQLSelect.h"

#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvVariant.h"
#include "platform/os/AsciiCase.h"
#include "platform/os/Format.h"
#include "platform/os/NumberText.h"

namespace orv {
namespace {

// Reserved words count as names here, so a table may bear a keyword's name; it also lets MEMORY
// and IMMEDIATE through the type check before they are tested for.
constexpr TTokenTypes NameTypes = {tktString, tktQuotedString, tktBracketedString,
                                   tktReservedWord, tktParameter};
constexpr TTokenTypes ReferenceTypes = {tktString,    tktQuotedString, tktBracketedString,
                                        tktReservedWord, tktParameter, tktLeftParenthesis};
// Without reserved words, because an alias may follow its item with no AS: in "SELECT A FROM T"
// the word FROM must end the item, not name it.
constexpr TTokenTypes AliasTypes = {tktString, tktQuotedString, tktBracketedString};

constexpr const char* TableNameExpected =
    "Table name expected, but '%s' found at line %d, column %d";
constexpr const char* UnexpectedToken = "Unexpected token '%s' found at line %d, column %d";
constexpr const char* IntegerExpected = "Integer expected, but '%s' found at line %d, column %d";

// A repeated column is stored with IsExpression set, so it fails this test and later repeats are
// matched against the first occurrence.
bool IsPlainColumn(const TOrvSelectListItem& item) { return !item.IsExpression && !item.AllFields; }

// The first "%s_%d" name from 1 that no item qualified by the same table uses as column or alias.
std::string DuplicateAlias(const std::vector<TOrvSelectListItem>& items,
                           const TOrvSelectListItem& item) {
  const std::string table = AsciiUpperCase(item.TableName);
  // Ends because the list is finite and each item can block at most two numbers, one by its column
  // name and one by its alias. For "SELECT A, A_1, A" the third item finds A_1 taken by a column
  // and becomes A_2.
  for (int32_t number = 1;; ++number) {
    const std::string name = Format("%s_%d", {item.FieldName, number});
    const std::string upper = AsciiUpperCase(name);
    bool used = false;
    for (const TOrvSelectListItem& other : items) {
      if (AsciiUpperCase(other.TableName) != table) continue;
      if (AsciiUpperCase(other.FieldName) == upper || AsciiUpperCase(other.Pseudonym) == upper) {
        used = true;
        break;
      }
    }
    if (!used) return name;
  }
}

// A table name given by a parameter whose value begins with a double quote: the quoted part and
// the one character after it are dropped.
std::string TableNameOfParameter(std::string value) {
  if (value.empty() || value[0] != '"') return value;
  const size_t closing = value.find('"', 1);
  if (closing == std::string::npos) return value;
  // For the value "db".T1 with its quotes, closing is 3 and the name starts at index 5, giving T1.
  // The size test keeps substr from being called with a start past the end.
  return closing + 2 <= value.size() ? value.substr(closing + 2) : std::string();
}

}  // namespace

TOrvSQLSelect::TOrvSQLSelect(TOrvLexer& lexer, TDataSet* query, int32_t nestingLevel)
    : TOrvSQLCursorCommand(lexer, query, nestingLevel) {}

TOrvSQLSelect::~TOrvSQLSelect() = default;

void TOrvSQLSelect::Parse() {
  if (!ReadCurrentToken()) throw EOrvException(30155, "Blank SQL command");
  if (!IsReservedWord(Token, rwSELECT)) {
    RaiseAtToken(30156, "SQL token expected, but '%s' found at line %d, column %d", Token);
  }
  CheckNesting();
  ExpectNextToken({}, 0, "");
  if (IsReservedWord(Token, rwALL)) {
    ReadNextToken();
  } else if (IsReservedWord(Token, rwDISTINCT)) {
    Distinct = true;
    ReadNextToken();
  }
  if (IsReservedWord(Token, rwTOP)) ParseTop();
  ParseSelectList();
  if (IsReservedWord(Token, rwINTO)) ParseInto();
  if (!IsReservedWord(Token, rwFROM)) RaiseTokenExpected(30184, "FROM", Token);
  ParseFrom();
  if (IsReservedWord(Token, rwWHERE)) {
    ReadNextToken();
    SearchCondition = ParseCondition();
  }
  if (IsReservedWord(Token, rwGROUP)) {
    ReadNextToken();
    if (!IsReservedWord(Token, rwBY)) RaiseTokenExpected(30185, "BY", Token);
    ReadNextToken();
    ParseFieldList(GroupByFields);
  }
  if (IsReservedWord(Token, rwHAVING)) {
    ReadNextToken();
    HavingCondition = ParseCondition();
  }
  // Called for every SELECT, with or without ORDER BY, so the absence of the clause is left to
  // ParseOrderBy.
  ParseOrderBy();
}

void TOrvSQLSelect::ParseTop() {
  constexpr TTokenTypes integerTypes = {tktInt, tktParameter};
  ExpectNextToken(integerTypes, 30158, IntegerExpected);
  TopRowCount = IntegerOfToken(30158);
  // Only a parameter can give a negative count; it is an error, not "no limit".
  if (TopRowCount < 0) throw EOrvException(20471, "Invalid TOP row count %d", {TopRowCount});
  ReadNextToken();
  // With no comma FirstRowNo keeps its -1, which stands for "not given".
  if (Token.TokenType != tktComma) return;
  ExpectNextToken(integerTypes, 30159, IntegerExpected);
  FirstRowNo = IntegerOfToken(30159);
  ReadNextToken();
}

int32_t TOrvSQLSelect::IntegerOfToken(int32_t errorCode) const {
  // A parameter without a value counts as 0, so it passes the negative check in ParseTop and
  // differs from the -1 of an absent TOP.
  if (Token.TokenType == tktParameter) return Token.ParamValue ? Token.ParamValue->GetAsInteger() : 0;
  int32_t value = 0;
  // Text that doesn't fit 32 bits is refused as well: "TOP 2147483648" raises the error code of
  // its position.
  if (!TryStrToInt(Token.Text, value)) RaiseAtToken(errorCode, IntegerExpected, Token);
  return value;
}

void TOrvSQLSelect::ParseSelectList() {
  // A lone "*" is the whole list and leaves SelectList empty. In "SELECT *, A FROM T" the comma
  // stays current, so Parse raises 30184 for the missing FROM. "T.*" doesn't match here and goes
  // through ParseSelectItem.
  if (Token.TokenType == tktString && Token.Text == "*") {
    AllFields = true;
    ReadNextToken();
    return;
  }
  while (true) {
    ParseSelectItem();
    if (Token.TokenType != tktComma) return;
    ReadNextToken();
  }
}

void TOrvSQLSelect::ParseSelectItem() {
  auto expression = NewExpression();
  expression->ParseForValueExpression(LLex);
  // The expression parser worked on the lexer directly, so Token is still the item's first token
  // until it is read again; the alias test below needs the token after the expression.
  ReadCurrentToken();
  if (expression->IsEmpty()) {
    RaiseAtToken(30160, "Expression expected, but '%s' found at line %d, column %d", Token);
  }
  TOrvSelectListItem item;
  bool hasAlias = false;
  if (IsReservedWord(Token, rwAS)) {
    ExpectNextToken(AliasTypes, 30162,
                    "Field pseudonym expected, but '%s' found at line %d, column %d");
    hasAlias = true;
  } else {
    hasAlias = AliasTypes.Contains(Token.TokenType);
  }
  if (hasAlias) {
    item.Pseudonym = Token.Text;
    ReadNextToken();
  }
  if (!expression->IsField()) {
    item.IsExpression = true;
    item.ValueExpr = std::move(expression);
    SelectList.push_back(std::move(item));
    return;
  }
  // The names must be taken before the expression is moved away. A plain column keeps just these
  // names and no ValueExpr.
  expression->GetFieldInfo(item.TableName, item.FieldName);
  if (item.FieldName == "*") {
    item.AllFields = true;
    SelectList.push_back(std::move(item));
    return;
  }
  // The qualifier is compared as written, ignoring case: "T.A" and "t.a" repeat each other, while
  // "A" and "T.A" count as different columns even if they name the same one.
  const std::string table = AsciiUpperCase(item.TableName);
  const std::string field = AsciiUpperCase(item.FieldName);
  for (const TOrvSelectListItem& earlier : SelectList) {
    if (!IsPlainColumn(earlier) || AsciiUpperCase(earlier.TableName) != table ||
        AsciiUpperCase(earlier.FieldName) != field) {
      continue;
    }
    // A repeat is turned into a computed item so that it can carry a name of its own. "SELECT A,
    // A, A" gives A, A_1 and A_2, whereas "SELECT A, A AS B" keeps B.
    item.IsExpression = true;
    item.IsDuplicatedField = true;
    item.ValueExpr = std::move(expression);
    // Must run before the item joins SelectList, since the search covers the items already stored
    // there.
    if (!hasAlias) item.Pseudonym = DuplicateAlias(SelectList, item);
    break;
  }
  SelectList.push_back(std::move(item));
}

void TOrvSQLSelect::ParseInto() {
  ExpectNextToken(NameTypes, 30165, TableNameExpected);
  if (IsReservedWord(Token, rwMEMORY)) {
    IntoMemory = true;
    ExpectNextToken(NameTypes, 30165, TableNameExpected);
    if (IsReservedWord(Token, rwIMMEDIATE)) {
      FInto.Immediate = true;
      ExpectNextToken(NameTypes, 30165, TableNameExpected);
    }
  }
  FInto.Table = NameOfToken();
  ReadNextToken();
  // Whether the first name was a table or a database is known only once the next token is seen, so
  // it is stored as the table and moved over if a dot follows.
  if (Token.TokenType == tktDot) {
    FInto.Database = std::move(FInto.Table);
    ExpectNextToken(NameTypes, 30166, TableNameExpected);
    FInto.Table = NameOfToken();
    ReadNextToken();
  }
}

void TOrvSQLSelect::ParseFrom() {
  ExpectNextToken(ReferenceTypes, 30180, TableNameExpected);
  while (true) {
    // Noted before the call because it selects the error: 30183 for the first reference of FROM,
    // 30182 for a later one.
    const bool first = FromTables.empty();
    auto reference = ParseTableReference();
    if (!reference) RaiseAtToken(first ? 30183 : 30182, TableNameExpected, Token);
    FromTables.push_back(std::move(reference));
    if (Token.TokenType != tktComma) return;
    ExpectNextToken(ReferenceTypes, 30181, TableNameExpected);
  }
}

std::unique_ptr<TOrvTableReference> TOrvSQLSelect::ParseTableReference() {
  auto reference = ParseTablePrimary();
  if (reference) ParseJoins(*reference);
  return reference;
}

std::unique_ptr<TOrvTableReference> TOrvSQLSelect::ParseTablePrimary() {
  auto reference = std::make_unique<TOrvTableReference>();
  if (IsReservedWord(Token, rwSELECT)) {
    reference->MakeSubQuery(LLex, LQuery, FNestingLevel);
    ReadCurrentToken();
    return reference;
  }
  if (Token.TokenType == tktLeftParenthesis) {
    // Each "(" recurses through ParseTableReference, so it counts towards the nesting limit;
    // otherwise a long run of parentheses could exhaust the stack.
    EnterNesting();
    ReadNextToken();
    reference = ParseTableReference();
    if (!reference) {
      RaiseAtToken(30179, "Field name expected, but '%s' found at line %d, column %d", Token);
    }
    if (Token.TokenType == tktRightParenthesis) ReadNextToken();
    // Read after the ")", so an alias there belongs to the whole parenthesised reference, joins
    // included.
    CheckPseudonym(reference->Pseudonym);
    LeaveNesting();
    return reference;
  }
  // Nil leaves the error to the caller, which knows the context: 30182 or 30183 in a FROM list,
  // 30176 after JOIN, 30179 after "(".
  if (!NameTypes.Contains(Token.TokenType)) return nullptr;
  if (IsReservedWord(Token, rwMEMORY)) {
    reference->InMemory = true;
    ReadNextToken();
    if (!NameTypes.Contains(Token.TokenType)) return nullptr;
  }
  // Only this first name has a quoted prefix removed from a parameter's value; a name after a dot
  // is taken as NameOfToken gives it.
  reference->TableName = Token.TokenType == tktParameter ? TableNameOfParameter(NameOfToken())
                                                         : NameOfToken();
  ReadNextToken();
  if (Token.TokenType == tktDot) {
    ReadNextToken();
    if (!NameTypes.Contains(Token.TokenType)) return nullptr;
    reference->DatabaseName = std::move(reference->TableName);
    reference->TableName = NameOfToken();
    ReadNextToken();
  }
  CheckPseudonym(reference->Pseudonym);
  ParsePassword(reference->Password, 30178);
  return reference;
}

void TOrvSQLSelect::ParseJoins(TOrvTableReference& left) {
  constexpr TTokenTypes wordTypes = {tktReservedWord};
  while (true) {
    bool natural = false;
    // Set once a word that must lead to JOIN has been read. Without one, a token other than JOIN
    // simply ends the chain and stays current for the caller; with one, as in "A LEFT B", it is an
    // error.
    bool keyword = false;
    TOrvJoinType joinType = ajtInner;
    if (IsReservedWord(Token, rwCROSS)) {
      joinType = ajtCross;
      keyword = true;
      ExpectNextToken(wordTypes, 30168, UnexpectedToken);
    } else {
      if (IsReservedWord(Token, rwNATURAL)) {
        natural = keyword = true;
        ExpectNextToken(wordTypes, 30169, UnexpectedToken);
      }
      if (IsReservedWord(Token, rwINNER)) {
        keyword = true;
        ExpectNextToken(wordTypes, 30170, UnexpectedToken);
      } else if (IsReservedWord(Token, rwLEFT) || IsReservedWord(Token, rwRIGHT) ||
                 IsReservedWord(Token, rwFULL)) {
        const TReservedWord word = Token.ReservedWord;
        joinType = word == rwLEFT ? ajtLeftOuter : word == rwRIGHT ? ajtRightOuter : ajtFullOuter;
        keyword = true;
        ExpectNextToken(wordTypes, word == rwLEFT ? 30171 : word == rwRIGHT ? 30172 : 30173,
                        UnexpectedToken);
        if (IsReservedWord(Token, rwOUTER)) ExpectNextToken(wordTypes, 30174, UnexpectedToken);
      }
    }
    if (!IsReservedWord(Token, rwJOIN)) {
      if (keyword) RaiseTokenExpected(30175, "JOIN", Token);
      return;
    }
    ExpectNextToken(ReferenceTypes, 30176, TableNameExpected);
    // A primary and not a full reference: joins that follow belong to left, so "A JOIN B JOIN C"
    // becomes (A JOIN B) JOIN C. Grouping to the right takes parentheses.
    auto right = ParseTablePrimary();
    if (!right) RaiseAtToken(30176, TableNameExpected, Token);
    std::vector<std::string> usingFields;
    std::unique_ptr<TOrvExpression> onCondition;
    // A cross join takes no condition, so an ON or USING after it is left unread as the current
    // token.
    if (joinType != ajtCross) {
      if (IsReservedWord(Token, rwON)) {
        ReadNextToken();
        onCondition = ParseCondition();
      } else if (IsReservedWord(Token, rwUSING)) {
        ReadNextToken();
        if (Token.TokenType != tktLeftParenthesis) RaiseTokenExpected(30167, "(", Token);
        ReadNextToken();
        ParseFieldNameList(usingFields);
        if (Token.TokenType == tktRightParenthesis) ReadNextToken();
      }
    }
    // Left itself becomes the join, so the next turn of the loop joins onto the result so far.
    left.MakeJoin(std::move(right), joinType, natural, std::move(usingFields),
                  std::move(onCondition));
  }
}

std::unique_ptr<TOrvExpression> TOrvSQLSelect::ParseCondition() {
  auto condition = NewExpression();
  condition->ParseForBooleanExpression(LLex);
  ReadCurrentToken();
  // With "*" the list is empty and there are no aliases to replace. Otherwise, in "SELECT X+1 AS Y
  // FROM T WHERE Y > 5" the condition's Y is matched to the item X+1.
  if (!AllFields) condition->ReplacePseudonyms(SelectList);
  return condition;
}

}  // namespace orv
