// The statements that control the transaction of the query's database component:
//   START TRANSACTION      COMMIT [WORK] [FLUSH]      ROLLBACK [WORK]
// The component's errors (a transaction already running, none to end) pass through unchanged;
// none of them changes RowsAffected.
#pragma once

#include "engine/sql/OrvSQLCommand.h"

namespace orv {

class TOrvSQLStartTransaction : public TOrvSQLCommand {
public:
  using TOrvSQLCommand::TOrvSQLCommand;

  // 30457 "Blank SQL command"; 30458 naming START; 30459 "Unexpected end ..." after START;
  // 30460 naming TRANSACTION. What follows TRANSACTION is not read.
  void Parse() override;
  void ExecSQL(TDataSet* query, bool isRoot, bool requestLive, bool& readOnly,
               TOrvAO* parentQueryAO, TOrvCursor* parentCursor) override;
};

class TOrvSQLCommit : public TOrvSQLCommand {
public:
  using TOrvSQLCommand::TOrvSQLCommand;

  // 30461 "Blank SQL command"; 30462 naming COMMIT. FLUSH anywhere after COMMIT flushes the
  // database's buffers on commit; other words are passed over.
  void Parse() override;
  void ExecSQL(TDataSet* query, bool isRoot, bool requestLive, bool& readOnly,
               TOrvAO* parentQueryAO, TOrvCursor* parentCursor) override;

  bool GetFlush() const { return FFlush; }

private:
  bool FFlush = false;
};

class TOrvSQLRollback : public TOrvSQLCommand {
public:
  using TOrvSQLCommand::TOrvSQLCommand;

  // 30463 "Blank SQL command"; 30464 naming ROLLBACK; 20481 "Unexpected token '%s' found at
  // line %d, column %d" for anything after it but WORK (ROLLBACK TO SAVEPOINT would otherwise
  // end the whole transaction).
  void Parse() override;
  void ExecSQL(TDataSet* query, bool isRoot, bool requestLive, bool& readOnly,
               TOrvAO* parentQueryAO, TOrvCursor* parentCursor) override;
};

}  // namespace orv
