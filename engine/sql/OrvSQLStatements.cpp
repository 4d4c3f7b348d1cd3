#include "engine/sql/OrvSQLStatements.h"

#include "engine/sql/OrvSQLCommand.h"
#include "engine/sql/OrvSQLUnion.h"

namespace orv {

const TOrvSQLStatementTable& EngineSQLStatements() {
  // In the order of TOrvSQLStatementKind; each statement fills its entry with
  // &CreateSQLCommand<its class>.
  static const TOrvSQLStatementTable statements = {
      nullptr,  // skAlterTable
      nullptr,  // skCommit
      nullptr,  // skCreateTable
      nullptr,  // skCreateIndex
      nullptr,  // skDelete
      nullptr,  // skDropTable
      nullptr,  // skDropIndex
      nullptr,  // skInsert
      nullptr,  // skRenameTable
      nullptr,  // skRollback
      &CreateSQLCommand<TOrvSQLUnion>,  // skQuery
      nullptr,  // skStartTransaction
      nullptr,  // skTruncateTable
      nullptr,  // skUpdate
  };
  return statements;
}

}  // namespace orv
