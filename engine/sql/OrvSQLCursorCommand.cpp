#include "engine/sql/OrvSQLCursorCommand.h"

#include "engine/foundations/OrvExcept.h"
#include "engine/sql/OrvAO.h"
#include "platform/os/NumberText.h"

namespace orv {

void TOrvSQLCursorCommand::ExecSQL(TDataSet*, bool, bool, bool&, TOrvAO*, TOrvCursor*) {
  throw EOrvException(20470, "Query feature '%s' is not supported", {"query execution"});
}

void TOrvSQLCursorCommand::ParseOrderBy() {
  if (!IsReservedWord(Token, rwORDER)) return;
  ReadNextToken();
  if (!IsReservedWord(Token, rwBY)) RaiseTokenExpected(30188, "BY", Token);
  constexpr TTokenTypes firstTypes = {tktString,       tktQuotedString, tktBracketedString,
                                      tktInt,          tktReservedWord, tktParameter};
  constexpr TTokenTypes afterDot = {tktString, tktQuotedString, tktBracketedString,
                                    tktReservedWord, tktParameter};
  constexpr TTokenTypes afterComma = {tktString, tktQuotedString, tktBracketedString, tktInt,
                                      tktReservedWord};
  ExpectNextToken(firstTypes, 30187, "Field name expected, but '%s' found at line %d, column %d");
  while (true) {
    TOrvSortSpecification spec;
    spec.ColumnName = NameOfToken();
    ReadNextToken();
    if (Token.TokenType == tktDot) {
      spec.TableName = std::move(spec.ColumnName);
      ExpectNextToken(afterDot, 30186, "Unexpected token '%s' found at line %d, column %d");
      spec.ColumnName = NameOfToken();
      ReadNextToken();
    }
    if (IsReservedWord(Token, rwASC)) {
      ReadNextToken();
    } else if (IsReservedWord(Token, rwDESC)) {
      spec.Descending = true;
      ReadNextToken();
    }
    OrderBySpecs.push_back(std::move(spec));
    if (Token.TokenType != tktComma) return;
    ExpectNextToken(afterComma, 30189, "Unexpected token '%s' found at line %d, column %d");
  }
}

void TOrvSQLCursorCommand::ApplyOrderBy(TOrvAO& ao) const {
  if (OrderBySpecs.empty()) return;
  std::string sortFields;
  std::string descendingFields;
  const auto append = [](std::string& list, const std::string& name) {
    if (!list.empty()) list += ';';
    list += name;
  };
  for (const TOrvSortSpecification& spec : OrderBySpecs) {
    std::string column = spec.ColumnName;
    int32_t position = 0;
    if (spec.TableName.empty() && TryStrToInt(column, position) && position != -1) {
      column = ao.GetFieldNameByVisibleNumber(static_cast<int64_t>(position) - 1);
    }
    std::vector<int32_t> found;
    if (ao.FieldExists(column, spec.TableName, !ao.IsAOGroupBy(), &found, false, false) == 0) {
      throw EOrvException(30195, "Column '%s' from ORDER BY clause not found", {column});
    }
    const std::string name = ao.GetFieldName(found[0], true);
    append(sortFields, name);
    if (spec.Descending) append(descendingFields, name);
  }
  ao.SetIndex(sortFields, descendingFields, "");
}

void TOrvSQLCursorCommand::CheckNesting() const {
  if (FNestingLevel > MaxQueryNesting) {
    throw EOrvException(20473, "Query nesting too deep at line %d, column %d",
                        {Token.LineNum, Token.ColumnNum});
  }
}

}  // namespace orv
