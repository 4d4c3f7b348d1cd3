#include "engine/sql/OrvSQLStatements.h"

#include "engine/sql/OrvDDLAlterTable.h"
#include "engine/sql/OrvDDLIndex.h"
#include "engine/sql/OrvDDLTable.h"
#include "engine/sql/OrvSQLCommand.h"
#include "engine/sql/OrvSQLInsert.h"
#include "engine/sql/OrvSQLTransaction.h"
#include "engine/sql/OrvSQLUpdate.h"
#include "engine/sql/OrvSQLUnion.h"

namespace orv {

const TOrvSQLStatementTable& EngineSQLStatements() {
  // In the order of TOrvSQLStatementKind; each statement fills its entry with
  // &CreateSQLCommand<its class>.
  static const TOrvSQLStatementTable statements = {
      &CreateSQLCommand<TOrvDDLAlterTable>,  // skAlterTable
      &CreateSQLCommand<TOrvSQLCommit>,  // skCommit
      &CreateSQLCommand<TOrvDDLCreateTable>,  // skCreateTable
      &CreateSQLCommand<TOrvDDLCreateIndex>,  // skCreateIndex
      &CreateSQLCommand<TOrvSQLDelete>,  // skDelete
      &CreateSQLCommand<TOrvDDLDropTable>,  // skDropTable
      &CreateSQLCommand<TOrvDDLDropIndex>,  // skDropIndex
      &CreateSQLCommand<TOrvSQLInsert>,  // skInsert
      &CreateSQLCommand<TOrvDDLRenameTable>,  // skRenameTable
      &CreateSQLCommand<TOrvSQLRollback>,  // skRollback
      &CreateSQLCommand<TOrvSQLUnion>,  // skQuery
      &CreateSQLCommand<TOrvSQLStartTransaction>,  // skStartTransaction
      &CreateSQLCommand<TOrvDDLTruncateTable>,  // skTruncateTable
      &CreateSQLCommand<TOrvSQLUpdate>,  // skUpdate
  };
  return statements;
}

}  // namespace orv
