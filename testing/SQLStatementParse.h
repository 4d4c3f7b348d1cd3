// Parsing one SQL statement in tests: the object a command parses into, and the error the
// processor's parse of a text raises.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "engine/sql/OrvLexer.h"
#include "engine/sql/OrvSQLCommand.h"
#include "engine/sql/OrvSQLProcessor.h"
#include "testing/RaisedErrors.h"

namespace orv::testing {

// Parses the first command of sql as TStatement, the lexer moved past the wordsToSkip words that
// chose it (as the processor leaves CREATE TABLE on TABLE: 1). The statement lives until the next
// Parse.
template <typename TStatement>
class StatementParse {
public:
  const TStatement& Parse(const std::string& sql, int wordsToSkip,
                          const TOrvSQLParams* params = nullptr) {
    FStatement.reset();
    FLexer = std::make_unique<TOrvLexer>(sql, params, false);
    FLexer->GetNextCommand();
    TToken token;
    for (int i = 0; i < wordsToSkip; ++i) FLexer->GetNextToken(token);
    FStatement = CreateSQLCommand<TStatement>(*FLexer, nullptr);
    return static_cast<const TStatement&>(*FStatement);
  }

private:
  std::unique_ptr<TOrvLexer> FLexer;
  std::unique_ptr<TOrvSQLCommand> FStatement;
};

// The error the processor's parse of sql raises (a test failure when none).
inline EOrvException ParseError(const std::string& sql) {
  TOrvSQLProcessor processor(nullptr);
  processor.PrepareStatement(sql);
  return Raised([&] { processor.ParseStatements(); });
}

// A text, the native code its parse must raise and a part of the message.
struct TParseErrorCase {
  const char* Sql;
  int32_t Code;
  const char* Message;
};

// Checks each case's error code and message.
inline void ExpectParseErrors(std::initializer_list<TParseErrorCase> cases) {
  for (const TParseErrorCase& c : cases) {
    const EOrvException e = ParseError(c.Sql);
    EXPECT_EQ(e.NativeError, c.Code) << c.Sql << ": " << e.Message;
    EXPECT_NE(e.Message.find(c.Message), std::string::npos) << c.Sql << ": " << e.Message;
  }
}

}  // namespace orv::testing
