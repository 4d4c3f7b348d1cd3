#include "engine/sql/OrvSQLCommand.h"

#include "engine/components/OrvDatabase.h"
#include "engine/components/OrvTable.h"
#include "engine/foundations/OrvVariant.h"
#include "platform/data/DatabaseError.h"
#include "platform/os/AnsiString.h"
#include "platform/os/SystemServices.h"

namespace orv {
namespace {

constexpr TTokenTypes TableNameTypes = {tktString, tktQuotedString, tktBracketedString,
                                        tktReservedWord, tktParameter};
constexpr TTokenTypes FieldNameTypes = {tktString, tktQuotedString, tktBracketedString};

constexpr const char* TableNameExpected =
    "Table name expected, but '%s' found at line %d, column %d";

}  // namespace

void TOrvSQLCommand::ExpectNextToken(TTokenTypes tokenTypes, int32_t errorCode,
                                     std::string_view errorMessage) {
  const bool found = ReadNextToken();
  if (errorCode == -1) return;
  if (!found) RaiseUnexpectedEnd(30161, Token);
  if (!tokenTypes.IsEmpty() && !tokenTypes.Contains(Token.TokenType)) {
    RaiseAtToken(errorCode, errorMessage, Token);
  }
}

void TOrvSQLCommand::ParseTableName(std::string& databaseFileName, std::string& tableName,
                                    bool& inMemory, std::string& password,
                                    std::string& pseudonym) {
  databaseFileName.clear();
  password.clear();
  inMemory = false;
  if (!TableNameTypes.Contains(Token.TokenType)) RaiseAtToken(30230, TableNameExpected, Token);
  if (IsReservedWord(Token, rwMEMORY)) {
    inMemory = true;
    ReadNextToken();
    if (!TableNameTypes.Contains(Token.TokenType)) RaiseAtToken(30231, TableNameExpected, Token);
  }
  tableName = NameOfToken();
  ReadNextToken();
  if (Token.TokenType == tktDot) {
    databaseFileName = std::move(tableName);
    ReadNextToken();
    if (!TableNameTypes.Contains(Token.TokenType)) RaiseAtToken(30230, TableNameExpected, Token);
    tableName = NameOfToken();
    ReadNextToken();
  }
  pseudonym.clear();
  CheckPseudonym(pseudonym);
  ParsePassword(password, 30238);
}

void TOrvSQLCommand::ParsePassword(std::string& password, int32_t errorCode) {
  if (!IsReservedWord(Token, rwPASSWORD)) return;
  ReadNextToken();
  if (Token.TokenType != tktQuotedString && Token.TokenType != tktParameter) {
    RaiseAtToken(errorCode,
                 "Quoted password expected (for PASSWORD \"passwordData\"), but '%s' found at "
                 "line %d, column %d",
                 Token);
  }
  password = NameOfToken();
  ReadNextToken();
}

bool TOrvSQLCommand::CheckPseudonym(std::string& pseudonym) {
  if (IsReservedWord(Token, rwAS)) {
    ReadNextToken();
    constexpr TTokenTypes aliasTypes = {tktString, tktQuotedString, tktBracketedString,
                                        tktParameter};
    if (!aliasTypes.Contains(Token.TokenType)) {
      RaiseAtToken(30177, "Field pseudonym expected, but '%s' found at line %d, column %d", Token);
    }
  } else {
    constexpr TTokenTypes bareAliasTypes = {tktString, tktBracketedString, tktParameter};
    if (!bareAliasTypes.Contains(Token.TokenType)) return false;
  }
  pseudonym = NameOfToken();
  ReadNextToken();
  return true;
}

void TOrvSQLCommand::ParseFieldNameList(std::vector<std::string>& list) {
  if (!FieldNameTypes.Contains(Token.TokenType)) {
    RaiseAtToken(10408, "Field name expected, but expression '%s...' found at line %d, column %d",
                 Token);
  }
  while (true) {
    list.push_back(Token.Text);
    ReadNextToken();
    if (Token.TokenType != tktComma) return;
    ExpectNextToken(FieldNameTypes, 10406, "Unexpected token '%s' found at line %d, column %d");
  }
}

void TOrvSQLCommand::ParseFieldList(TOrvFields& fields) {
  constexpr TTokenTypes afterComma = {tktString, tktQuotedString, tktBracketedString,
                                      tktReservedWord};
  while (true) {
    const TToken first = Token;
    TOrvExpression expression;
    expression.ParseForValueExpression(LLex);
    ReadCurrentToken();
    if (!expression.IsField()) {
      RaiseAtToken(10409,
                   "Field name expected, but expression '%s...' found at line %d, column %d",
                   first);
    }
    TOrvSelectListItem item;
    expression.GetFieldInfo(item.TableName, item.FieldName);
    fields.Append(std::move(item));
    if (Token.TokenType != tktComma) return;
    ExpectNextToken(afterComma, 10410, "Unexpected token '%s' found at line %d, column %d");
  }
}

void TOrvSQLCommand::CreateTableObjects(TDataSet* query, const std::string& databaseFileName,
                                        std::unique_ptr<TOrvDatabase>& database,
                                        std::unique_ptr<TOrvTable>& table, bool inMemory,
                                        const std::string& password,
                                        const std::string& tableName,
                                        const std::function<std::string()>& newGuid) {
  auto* dataset = dynamic_cast<TOrvDataSet*>(query);
  database = std::make_unique<TOrvDatabase>(nullptr);
  if (dataset && dataset->GetDatabase()) {
    database->SetMultiUser(dataset->GetDatabase()->GetMultiUser());
    database->SetDisableTempFiles(dataset->GetDatabase()->GetDisableTempFiles());
  }
  database->SetDatabaseFileName(databaseFileName);
  if (dataset) database->SetSessionName(dataset->GetSessionName());
  for (int32_t attempt = 1;; ++attempt) {
    try {
      database->SetDatabaseName("TEMP_DB" + (newGuid ? newGuid() : NewGUIDString()));
      break;
    } catch (const EDatabaseError& e) {
      const bool duplicate = e.Message.find("Duplicate database name") != std::string::npos;
      if (!duplicate || attempt == TemporaryNameTries) throw;
    }
  }
  database->SetPassword(password);
  database->SetSilentMode(true);
  table = std::make_unique<TOrvTable>(nullptr);
  if (dataset) table->SetSessionName(dataset->GetSessionName());
  table->SetDatabaseName(!databaseFileName.empty() ? database->GetDatabaseName()
                         : dataset ? dataset->GetDatabaseName()
                                   : std::string());
  table->SetTableName(tableName);
  if (inMemory || (dataset && dataset->GetInMemory())) table->SetInMemory(true);
}

void TOrvSQLCommand::FreeTableObjects(std::unique_ptr<TOrvTable>& table,
                                      std::unique_ptr<TOrvDatabase>& database) noexcept {
  table.reset();
  database.reset();
}

std::string TOrvSQLCommand::NameOfToken() const {
  if (Token.TokenType == tktParameter && Token.ParamValue) {
    return AnsiToUtf8(Token.ParamValue->GetAsAnsiString());
  }
  return Token.Text;
}

}  // namespace orv
