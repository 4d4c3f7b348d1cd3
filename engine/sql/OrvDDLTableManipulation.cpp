/*
 * Reads the table name and the column-definition list for the table statements and collects
 * columns in SQLFieldDefs and indexes in Indexes. ParseColumnDefinitions looks at the first word
 * of an item and hands it to ParseIndexClause or ParseColumn; a column then goes through its type,
 * the auto-increment options if it has them, and its column options. The methods share the member
 * Token, and each relies on the one before it to leave the right token current. The new... flags
 * set along the way record which properties a column definition declared, apart from their values.
 */
#include "engine/sql/OrvDDLTableManipulation.h"

#include <limits>

#include "engine/foundations/OrvExcept.h"
#include "engine/sql/OrvExpressions.h"
#include "platform/os/NumberText.h"
#include "platform/os/AnsiString.h"
#include "platform/os/AsciiCase.h"

namespace orv {
namespace {

// Includes reserved words, so PRIMARY, UNIQUE, INDEX and IF pass as the start of an item and are
// told apart afterwards.
constexpr TTokenTypes NameTypes = {tktString, tktQuotedString, tktBracketedString,
                                   tktReservedWord};
constexpr const char* UnexpectedToken = "Unexpected token '%s' found at line %d, column %d";
constexpr const char* SymbolExpected = "')' or ',' symbol expected, but '%s' found at line %d, "
                                       "column %d";
constexpr const char* IndexKeywordExpected =
    "'INDEX' keyword expected, but '%s' found at line %d, column %d";

// The end of the command also ends an item, so the loops that run until an item ends stop there
// too. The caller has to check which of the three tokens it got.
bool EndsItem(const TToken& token) {
  return token.TokenType == tktComma || token.TokenType == tktRightParenthesis ||
         token.TokenType == tktNone;
}

// The auto-increment type a width word chooses for plain AUTOINC; aftUnknown for a type that is
// no integer. An auto-increment type name keeps its own type.
TOrvAdvancedFieldType AutoincTypeOfWidth(TOrvAdvancedFieldType width) {
  if (IsAutoincType(width)) return width;
  // A 16-bit width, aftSmallint, becomes aftAutoIncSmallint, while aftInteger gives aftAutoInc,
  // the type that plain AUTOINC already has.
  switch (width) {
    case aftShortint: return aftAutoIncShortint;
    case aftSmallint: return aftAutoIncSmallint;
    case aftInteger: return aftAutoInc;
    case aftLargeint: return aftAutoIncLargeint;
    case aftByte: return aftAutoIncByte;
    case aftWord: return aftAutoIncWord;
    case aftCardinal: return aftAutoIncCardinal;
    default: return aftUnknown;
  }
}

// Compares exactly, so the text must be in upper case already; ParseDefault converts it before the
// call.
bool IsCurrentTimeWord(const std::string& upperText) {
  return upperText == "NOW" || upperText == "CURRENT_TIMESTAMP" || upperText == "CURRENT_TIME" ||
         upperText == "CURRENT_DATE" || upperText == "SYSDATE";
}

}  // namespace

// Token must already be the one after the statement; nothing is read here.
void TOrvDDLTableManipulation::CheckCommandEnd() const {
  if (Token.TokenType != tktNone) RaiseAtToken(30246, UnexpectedToken, Token);
}

void TOrvDDLTableManipulation::ParseTable() {
  ParseTableName(DatabaseName, TableName, IntoMemory, Password, TableAlias);
}

// Only the message of the caught error is carried over; its own code is replaced by the given one.
// Errors that are not of type Exception pass through unchanged.
void TOrvDDLTableManipulation::WrapErrors(int32_t code, const char* message,
                                          const std::function<void()>& work) {
  try {
    work();
  } catch (const Exception& e) {
    throw EOrvException(code, message, {e.Message});
  }
}

// Uses the names stored by ParseTable, which must have run before. The caller owns the new
// component.
std::unique_ptr<TOrvSQLDefinitionTable> TOrvDDLTableManipulation::CreateTableComponent() const {
  return SQLTableServices().MakeDefinitionTable(
      LQuery, TOrvSQLTableName{DatabaseName, TableName, Password, IntoMemory});
}

void TOrvDDLTableManipulation::ParseColumnDefinitions() {
  if (Token.TokenType != tktLeftParenthesis) RaiseTokenExpected(30226, "(", Token);
  // The left parenthesis starts the first item and a comma each further one. Every branch has to
  // leave the token after its item current, or the loop would end early or skip an item.
  while (Token.TokenType == tktLeftParenthesis || Token.TokenType == tktComma) {
    ExpectNextToken(NameTypes, 30227, "Field name expected, but '%s' found at line %d, column %d");
    if (IsReservedWord(Token, rwPRIMARY)) {
      ParseIndexClause(true, false);
    } else if (IsReservedWord(Token, rwUNIQUE)) {
      ReadNextToken();
      if (Token.TokenType != tktReservedWord) RaiseAtToken(30267, IndexKeywordExpected, Token);
      if (Token.ReservedWord != rwINDEX) RaiseAtToken(30268, IndexKeywordExpected, Token);
      ParseIndexClause(false, true);
    } else if (IsReservedWord(Token, rwINDEX)) {
      ParseIndexClause(false, false);
    } else {
      ParseColumn();
    }
  }
  if (Token.TokenType != tktRightParenthesis && Token.TokenType != tktNone) {
    RaiseAtToken(30229, SymbolExpected, Token);
  }
}

// PRIMARY [KEY] [name] (...) or INDEX [name] (...), the current token PRIMARY or INDEX; the token
// after the index columns is left current.
void TOrvDDLTableManipulation::ParseIndexClause(bool primary, bool unique) {
  ddl::TOrvIndex index;
  index.Primary = primary;
  index.Unique = unique;
  ReadNextToken();
  // KEY must be skipped before the name test, because as a reserved word it would be taken for the
  // index name.
  if (primary && IsReservedWord(Token, rwKEY)) ReadNextToken();
  if (NameTypes.Contains(Token.TokenType)) {
    index.IndexName = Token.Text;
    // An index name may be left out if the parenthesis follows at once. INDEX 5 raises 30269 here,
    // while PRIMARY 5 goes on to the check below and raises 30226.
    ReadNextToken();
  } else if (!primary && Token.TokenType != tktLeftParenthesis) {
    RaiseAtToken(30269, "index name expected, but '%s' found at line %d, column %d", Token);
  }
  if (Token.TokenType != tktLeftParenthesis) RaiseTokenExpected(30226, "(", Token);
  ParseIndexColumns(index);
  Indexes.push_back(std::move(index));
}

// Reads the columns from the left parenthesis on. Of two words of the same kind the last one wins,
// so A DESC ASC is ascending.
void TOrvDDLTableManipulation::ParseIndexColumns(ddl::TOrvIndex& index) {
  while (Token.TokenType == tktLeftParenthesis || Token.TokenType == tktComma) {
    ExpectNextToken(NameTypes, 30274, "Field name expected, but '%s' found at line %d, column %d");
    ddl::TOrvIndexField field;
    field.FieldName = Token.Text;
    ReadNextToken();
    while (!EndsItem(Token)) {
      if (IsReservedWord(Token, rwASC)) {
        field.desc = false;
      } else if (IsReservedWord(Token, rwDESC)) {
        field.desc = true;
      } else if (IsReservedWord(Token, rwCASE)) {
        field.nocase = false;
      } else if (IsReservedWord(Token, rwNOCASE)) {
        field.nocase = true;
      } else {
        RaiseAtToken(30246, UnexpectedToken, Token);
      }
      ReadNextToken();
    }
    index.IndexFields.push_back(std::move(field));
  }
  // The item loop ends on a comma, a right parenthesis or the end of the command. A comma
  // continues the list, so after this check Token can only be the right parenthesis, which is then
  // passed so that the caller sees what follows the clause.
  if (Token.TokenType == tktNone) RaiseUnexpectedEnd(30161, Token);
  ReadNextToken();
}

void TOrvDDLTableManipulation::ParseColumn() {
  // The definition is filled in place through this reference by the type and option methods, so no
  // other column may be added until this one is done.
  TSQLFieldDef& def = SQLFieldDefs.AddCreated();
  if (IsReservedWord(Token, rwIF)) {
    ExpectNextToken({}, 30488, "");
    if (!IsReservedWord(Token, rwNOT)) RaiseTokenExpected(30488, "NOT", Token);
    ExpectNextToken({}, 30489, "");
    if (!IsReservedWord(Token, rwEXISTS)) RaiseTokenExpected(30489, "EXISTS", Token);
    ExpectNextToken(NameTypes, 30227, "Field name expected, but '%s' found at line %d, column %d");
    def.CreateIfNotExists = true;
  }
  def.FieldName = Token.Text;
  // A quoted text is refused as a type with 30228, although it is accepted as a column name.
  // Reserved words are let through because the lookup in ParseFieldType decides whether they name
  // a type.
  ExpectNextToken({tktString, tktBracketedString, tktReservedWord}, 30228,
                  "Field type expected, but '%s' found at line %d, column %d");
  ParseFieldType(def);
  ParseColumnOptions(def);
}

void TOrvDDLTableManipulation::ParseFieldType(TSQLFieldDef& def) {
  def.FieldType = SQLTypeNameToAdvancedFieldType(Token.Text);
  if (def.FieldType == aftUnknown) {
    RaiseAtToken(30232, "Unknown field type '%s' at line %d, column %d", Token);
  }
  def.newFieldType = true;
  // Set for every type, including those for which no length is read below.
  def.newLength = true;
  ReadNextToken();
  // String and byte types must have a length in parentheses. Other types, apart from the
  // auto-increment ones, leave a parenthesis unread, so an integer type followed by (5) fails in
  // ParseColumnOptions with 30229.
  if (IsStringOrBytesAdvancedType(def.FieldType)) {
    if (Token.TokenType != tktLeftParenthesis) {
      RaiseAtToken(30233, "'(' symbol expected, but '%s' found at line %d, column %d", Token);
    }
    ExpectNextToken({tktInt}, 30235, "Decimal constant expected, but '%s' found at line %d, "
                                     "column %d");
    // An integer token may still fail to convert; it gets the same code as a token of the wrong
    // kind.
    if (!TryStrToInt(Token.Text, def.Length)) {
      RaiseAtToken(30235, "Decimal constant expected, but '%s' found at line %d, column %d",
                   Token);
    }
    ExpectNextToken({tktRightParenthesis}, 30236, SymbolExpected);
    ReadNextToken();
  } else if (IsAutoincType(def.FieldType) && Token.TokenType == tktLeftParenthesis) {
    ParseAutoincOptions(def);
  }
}

// "(" option {[,] option} ")", the current token "("; the token after ")" is left current.
void TOrvDDLTableManipulation::ParseAutoincOptions(TSQLFieldDef& def) {
  // Only plain aftAutoInc accepts a width word. This is fixed before the loop because a width word
  // changes FieldType, and a second one would otherwise be judged by the changed type.
  const bool widthChoosable = def.FieldType == aftAutoInc;
  ReadNextToken();
  while (Token.TokenType != tktRightParenthesis) {
    if (Token.TokenType == tktNone) RaiseUnexpectedEnd(30290, Token);
    // Commas are skipped wherever they stand, so options may also follow each other with just a
    // space, and an empty pair of parentheses is accepted.
    if (Token.TokenType == tktComma) {
      ReadNextToken();
      continue;
    }
    if (IsReservedWord(Token, rwINCREMENT)) {
      def.AutoincIncrement = ParseNextInteger();
      def.newAutoincIncrement = true;
    } else if (IsReservedWord(Token, rwINITIALVALUE) || IsReservedWord(Token, rwSTARTVALUE)) {
      // Both words write the same field, so the later one wins.
      def.AutoincLastValue = ParseNextInteger();
      def.newAutoincLastValue = true;
    } else if (IsReservedWord(Token, rwMINVALUE)) {
      def.AutoincMinValue = ParseNextInteger();
      def.newAutoincMinValue = true;
    } else if (IsReservedWord(Token, rwMAXVALUE)) {
      def.AutoincMaxValue = ParseNextInteger();
      def.newAutoincMaxValue = true;
    } else if (IsReservedWord(Token, rwNOMINVALUE)) {
      // The limits here are plain integers without a null, so no minimum is stored as 0 and no
      // maximum as the largest 64-bit value. The column options of the same name store a null
      // instead.
      def.AutoincMinValue = 0;
      def.newAutoincMinValue = true;
    } else if (IsReservedWord(Token, rwNOMAXVALUE)) {
      def.AutoincMaxValue = std::numeric_limits<int64_t>::max();
      def.newAutoincMaxValue = true;
    } else if (IsReservedWord(Token, rwCYCLED) || IsReservedWord(Token, rwNOCYCLED)) {
      def.AutoincCycled = IsReservedWord(Token, rwCYCLED);
      def.newAutoincCycled = true;
    } else {
      const TOrvAdvancedFieldType width = widthChoosable && Token.TokenType != tktQuotedString
                                              ? SQLTypeNameToAdvancedFieldType(Token.Text)
                                              : aftUnknown;
      // 30294 is for a word that names no type, or for any such word when the width is already
      // fixed by the type; 30295 is for a known type that is no integer.
      if (width == aftUnknown) RaiseAtToken(30294, UnexpectedToken, Token);
      def.FieldType = AutoincTypeOfWidth(width);
      if (def.FieldType == aftUnknown) {
        RaiseAtToken(30295, "Unsupported Autoinc DataType (%s) found at line %d, column %d",
                     Token);
      }
    }
    // Each option leaves its last token current, for example the 2 of INCREMENT 2, and this read
    // moves past it.
    ReadNextToken();
  }
  ReadNextToken();
}

void TOrvDDLTableManipulation::ParseColumnOptions(TSQLFieldDef& def) {
  // Apart from DEFAULT, each option leaves its own last token current, and the read at the end of
  // the loop moves on to the next option.
  while (!EndsItem(Token)) {
    if (IsReservedWord(Token, rwNOT)) {
      ExpectNextToken({tktReservedWord}, 30237,
                      "'NULL' expected (for NOT NULL), but '%s' found at line %d, column %d");
      // 30237 above is for a token that is no reserved word, 2011 for a reserved word other than
      // NULL.
      if (Token.ReservedWord != rwNULL) {
        RaiseAtToken(2011, "'NULL' expected (for NOT NULL), but '%s' found at line %d, column %d",
                     Token);
      }
      def.Required = true;
      def.newRequired = true;
    } else if (IsReservedWord(Token, rwNULL)) {
      def.Required = false;
      // Also set for a plain NULL, so that a column declared nullable differs from one that says
      // nothing about it.
      def.newRequired = true;
    } else if (IsReservedWord(Token, rwDEFAULT)) {
      ParseDefault(def);
      continue;  // the expression left the token after it current
    } else if (IsReservedWord(Token, rwMINVALUE)) {
      def.MinValue.SetAsInt64(ParseNextInteger());
      def.newMinValue = true;
    } else if (IsReservedWord(Token, rwNOMINVALUE)) {
      // A null value together with the flag means the limit was explicitly removed; without the
      // flag it was not mentioned.
      def.MinValue.SetNull();
      def.newMinValue = true;
    } else if (IsReservedWord(Token, rwMAXVALUE)) {
      def.MaxValue.SetAsInt64(ParseNextInteger());
      def.newMaxValue = true;
    } else if (IsReservedWord(Token, rwNOMAXVALUE)) {
      def.MaxValue.SetNull();
      def.newMaxValue = true;
    } else if (IsReservedWord(Token, rwPRIMARY)) {
      TToken next;
      // KEY is optional, so the next token is only looked at. Reading it outright would lose the
      // NOT of PRIMARY NOT NULL, because the read at the end of the loop moves on once more.
      if (LLex.LookNextToken(next) && IsReservedWord(next, rwKEY)) ReadNextToken();
      AddColumnIndex(def.FieldName, true);
    } else if (IsReservedWord(Token, rwUNIQUE)) {
      AddColumnIndex(def.FieldName, false);
    } else if (IsReservedWord(Token, rwBLOBBLOCKSIZE)) {
      const int64_t size = ParseNextInteger();
      // Checked before the cast, which would otherwise change the value silently: 2147483647 is
      // kept, 2147483648 raises 30291.
      if (size < std::numeric_limits<int32_t>::min() ||
          size > std::numeric_limits<int32_t>::max()) {
        RaiseAtToken(30291, "Integer expected, but '%s' found at line %d, column %d", Token);
      }
      def.BlobBlockSize = static_cast<int32_t>(size);
      def.newBlobBlockSize = true;
    } else if (IsReservedWord(Token, rwBLOBCOMPRESSIONMODE)) {
      const int64_t mode = ParseNextInteger();
      // The mode is stored in one byte, so 256 would become 0 in the cast without this check.
      if (mode < 0 || mode > 255) {
        RaiseAtToken(30291, "Integer expected, but '%s' found at line %d, column %d", Token);
      }
      def.BlobCompressionMode = static_cast<uint8_t>(mode);
      def.newBlobCompressionMode = true;
    } else if (IsReservedWord(Token, rwBLOBCOMPRESSIONALGORITHM)) {
      ExpectNextToken({}, 0, "");
      def.BlobCompressionAlgorithm = CompressionAlgorithmFromName(Token.Text);
      def.newBlobCompressionAlgorithm = true;
    } else {
      RaiseAtToken(30229, SymbolExpected, Token);
    }
    ReadNextToken();
  }
}

// DEFAULT value, the current token DEFAULT; the token after the value is left current.
void TOrvDDLTableManipulation::ParseDefault(TSQLFieldDef& def) {
  // The flag also serves as the guard against a second DEFAULT: in DEFAULT 1 DEFAULT 2 the first
  // one sets it and the second raises 30299.
  if (def.newDefaultValue) {
    throw EOrvException(30299, "Default value for column '%s' declared twice",
                        {def.FieldName});
  }
  ExpectNextToken({}, 0, "");
  // Copied because Token moves on, while the kind of the first token and its position for the
  // error are still needed.
  const TToken first = Token;
  def.newDefaultValue = true;
  const std::string upper = AsciiUpperCase(first.Text);
  // The word itself is stored in upper case, not a time. Quoted or not makes no difference, so
  // 'now' is stored as NOW; this test therefore has to come before the one for quoted text.
  if ((first.TokenType == tktReservedWord || first.TokenType == tktQuotedString) &&
      IsCurrentTimeWord(upper)) {
    def.DefaultValue.SetAsWideString(Utf8ToWide(upper));
    ReadNextToken();
    return;
  }
  if (first.TokenType == tktQuotedString) {
    // The added double quotes keep a text apart from the current-time words stored above.
    def.DefaultValue.SetAsWideString(Utf8ToWide("\"" + first.Text + "\""));
    ReadNextToken();
    return;
  }
  const int32_t firstNo = LLex.GetCurrentTokenNo();
  // Declared outside the try block so that it is still alive when value, which was obtained from
  // it, is read below.
  TOrvExpression expression;
  const TOrvVariant* value = nullptr;
  try {
    expression.ParseForValueExpression(LLex);
    if (!expression.IsEmpty()) value = expression.GetValue(true);
  } catch (const EOrvException&) {
    // A failed evaluation and an empty expression both end with no value, and both are reported as
    // 30297 at the first token of the default.
    value = nullptr;
  }
  if (!value) RaiseAtToken(30297, "Error parsing parameter '%s' at line %d, column %d", first);
  // The expression was read through LLex, so Token is out of date until it is refreshed here; the
  // option loop continues from it.
  ReadCurrentToken();
  // True when the expression used exactly one token. DEFAULT 5 moves the number on by one and is
  // stored as a 64-bit integer; DEFAULT 2 + 3 moves it on by three, so its result is stored as
  // wide text.
  const bool bare = LLex.GetCurrentTokenNo() == firstNo + 1;
  if (value->IsNull() || (bare && IsReservedWord(first, rwNULL))) {
    def.DefaultValue.SetNull();
  } else if (bare && first.TokenType == tktInt) {
    def.DefaultValue.SetAsInt64(value->GetAsInt64());
  } else if (bare && first.TokenType == tktFloat) {
    def.DefaultValue.SetAsDouble(value->GetAsDouble());
  } else {
    def.DefaultValue.SetAsWideString(value->GetAsWideString());
  }
}

// 30292 is for a token that is no integer, 30291 for an integer text that cannot be converted. The
// integer stays current, so callers can name it in their own range errors and must read on
// themselves.
int64_t TOrvDDLTableManipulation::ParseNextInteger() {
  ExpectNextToken({tktInt}, 30292, "Integer expected, but '%s' found at line %d, column %d");
  int64_t value = 0;
  if (!TryStrToInt64(Token.Text, value)) {
    RaiseAtToken(30291, "Integer expected, but '%s' found at line %d, column %d", Token);
  }
  return value;
}

void TOrvDDLTableManipulation::AddColumnIndex(const std::string& column, bool primary) {
  ddl::TOrvIndex index;
  index.Primary = primary;
  // A primary index is marked by Primary alone, and Unique is set only for the UNIQUE option. The
  // index gets no name, and both false values mean ascending and case-sensitive.
  index.Unique = !primary;
  index.IndexFields.push_back(ddl::TOrvIndexField{column, false, false});
  Indexes.push_back(std::move(index));
}

}  // namespace orv
