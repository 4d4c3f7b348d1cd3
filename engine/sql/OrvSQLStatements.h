// The statement kinds a command can start, and the table from kind to the factory that makes the
// statement. The processor chooses the kind from the command's first words and calls the factory
// the table holds; an empty entry is a kind this engine cannot run yet.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace orv {

class TDataSet;
class TOrvLexer;
class TOrvSQLCommand;

enum TOrvSQLStatementKind : uint8_t {
  skAlterTable,        // ALTER TABLE
  skCommit,            // COMMIT
  skCreateTable,       // CREATE TABLE
  skCreateIndex,       // CREATE UNIQUE ..., CREATE INDEX
  skDelete,            // DELETE
  skDropTable,         // DROP TABLE
  skDropIndex,         // DROP INDEX
  skInsert,            // INSERT
  skRenameTable,       // RENAME [TABLE]
  skRollback,          // ROLLBACK
  skQuery,             // SELECT or "("
  skStartTransaction,  // START
  skTruncateTable,     // TRUNCATE
  skUpdate             // UPDATE
};

constexpr size_t SQLStatementKindCount = skUpdate + 1;

// Makes the statement of a command and has it parse itself (CreateSQLCommand); the lexer's read
// position stands on the statement's first word.
using TOrvSQLStatementFactory = std::unique_ptr<TOrvSQLCommand> (*)(TOrvLexer& lexer,
                                                                    TDataSet* query);
using TOrvSQLStatementTable = std::array<TOrvSQLStatementFactory, SQLStatementKindCount>;

// The statements of the engine.
const TOrvSQLStatementTable& EngineSQLStatements();

}  // namespace orv
