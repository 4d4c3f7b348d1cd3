// TOrvQuery: the dataset whose rows come from an SQL text with named parameters. It keeps the
// text (SQL) and its parameters (Params), prepares a statement processor for the text, copies the
// parameter values into the engine's parameter list before each run, and then either shows the
// last command's result cursor as its rows (Open) or runs the text without a result (ExecSQL).
//
// Params is one collection for the query's whole life: a change of the text rebuilds its items in
// the order the text names them, a surviving name (ASCII case ignored) keeping its item and value,
// so a TParam& taken before the change stays valid while its name does.
//
// Each run parses and builds the text again with the values bound at that run, so it meets the
// tables as they are then; the scan of the text into tokens is kept from run to run while the
// text stays, the tokens taking the new values.
//
// The processor (owned while prepared) owns the result cursor of its last statement; the query
// only borrows it, and drops every reference to it before the processor goes: on close,
// unprepare, a change of the text, a failed run and destruction. A result is editable only with
// RequestLive, a live answer from the processor and a writable database; a read-only result
// refuses Edit, Insert and Delete ("Cannot modify a read-only dataset").
//
// Errors of its own:
//   20034 "No SQL statement available"   a run with no SQL lines
//   30141 "Cannot perform this operation on an open dataset"   preparing while a cursor is open
//   30142 "No SQL statement available"   preparing a text shorter than two characters
//   20540 "Parameter '%s' of type %s is not supported"          a declared type the engine lacks
//   20541 "Value of parameter '%s' cannot be converted to %s"   a value that does not convert
//   "Circular datalinks are not allowed"  a master source that shows this query
// and every engine error of the run, after which the query is closed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/components/OrvDataSet.h"
#include "engine/components/OrvStringList.h"
#include "engine/sql/OrvSQLProcessor.h"
#include "platform/data/DataSource.h"
#include "platform/data/Params.h"

namespace orv {

class TOrvQuery;

// The query's link to its master data source: a scroll of the master, or its opening, re-runs an
// open query against the master's current row.
class TOrvQueryDataLink : public TDetailDataLink {
public:
  explicit TOrvQueryDataLink(TOrvQuery& query) : FQuery(query) {}
  TDataSet* GetDetailDataSet() const override;

protected:
  void ActiveChanged() override;
  void RecordChanged(TField* field) override;
  void CheckBrowseMode() override;

private:
  TOrvQuery& FQuery;
};

class TOrvQuery : public TOrvDataSet {
public:
  // The usage flags a query adds: prepared, and running ExecSQL.
  static constexpr int DBFlagPrepared = 1;
  static constexpr int DBFlagExecSQL = 2;

  explicit TOrvQuery(TComponent* owner = nullptr);
  // Closes and unprepares, then frees the text, the parameters and the link.
  ~TOrvQuery() override;

  // ---- The text ----
  // The lines; each change closes and unprepares the query and rebuilds Params (QueryChanged).
  TOrvStringList& SQL() { return FSQL; }
  const TOrvStringList& SQL() const { return FSQL; }
  // When the text differs from the current one: closes, unprepares and sets the lines, firing
  // one change.
  void SetSQL(const std::string& text);

  // ---- Parameters ----
  TParams& Params() { return FParams; }
  // "Parameter '%s' not found" when none has the name (ASCII case ignored).
  TParam& ParamByName(const std::string& name) { return FParams.ParamByName(name); }
  int GetParamCount() const { return FParams.Count(); }
  // Each parameter that value has by name takes its value, type and Bound.
  void SetParams(const TParams& value) { FParams.AssignValues(value); }
  // With ParamCheck (default True) a change of the text rebuilds Params; without it Params stays
  // as it is.
  bool GetParamCheck() const { return FParamCheck; }
  void SetParamCheck(bool value) { FParamCheck = value; }

  // ---- Preparing and running ----
  // Prepare holds the database (usage flag 1) and makes the processor; UnPrepare frees it and
  // lets the flag go.
  void Prepare();
  void UnPrepare();
  bool GetPrepared() const { return FPrepared; }
  void SetPrepared(bool value);
  // Runs the text without a result; the query must be closed. A query not prepared explicitly
  // ends unprepared.
  void ExecSQL();
  // The rows the last run changed: the processor's count while prepared, else the count kept at
  // unprepare; -1 until known. Beyond 32 bits it reads 2147483647.
  int32_t GetRowsAffected() const;
  bool GetRequestLive() const { return FRequestLive; }
  void SetRequestLive(bool value);
  // The processor while prepared; nil otherwise.
  TOrvSQLProcessor* StmtHandle() const { return FStmtHandle.get(); }

  // ---- Master source ----
  TDataSource* GetDataSource() const override { return FDataLink.DataSource(); }
  // "Circular datalinks are not allowed" for a source that shows this query, directly or not.
  void SetDataSource(TDataSource* value);

  // ---- Dataset overrides ----
  // Clearing the last usage flag also unprepares.
  void SetDBFlag(int flag, bool value) override;
  // Closes and unprepares.
  void CloseDataSet() override;
  bool ClosesFirst() const override { return true; }
  // An open read-only query runs its text again; a live one refreshes as any dataset.
  void Refresh() override;

protected:
  // Runs the text with its result, whose cursor the processor lends (FExternalHandle); the
  // database is silent meanwhile.
  std::unique_ptr<TOrvCursor> CreateHandle() override;
  // Also forgets the lent cursor, so the next open runs the text again.
  void CloseCursor() override;
  bool GetCanModify() const override;

private:
  friend class TOrvQueryDataLink;

  // The change event of SQL.
  void QueryChanged();
  // Makes (prepare True) or frees the processor.
  void SetPrepState(bool prepare);
  // Prepares, binds the parameters and runs; answers the result cursor (nil without one).
  TOrvCursor* ExecuteStatement(bool withResult);
  // Copies Params into the processor's parameter list.
  void BindParams();
  // Unbound parameters take the values of the master's fields of their names.
  void SetParamsFromCursor();
  // Closes and opens again against the master's current row.
  void RefreshParams();

  std::unique_ptr<TOrvSQLProcessor> FStmtHandle;
  // The text as the last processor scanned it, kept while the text stays (closed and unprepared
  // too), so that the next processor binds the new values to its tokens instead of scanning it.
  std::shared_ptr<TOrvLexer> FScannedText;
  TOrvStringList FSQL;
  bool FPrepared = false;
  TParams FParams{this};
  TOrvQueryDataLink FDataLink{*this};
  int32_t FRowsAffected = -1;
  bool FRequestLive = false;
  bool FParamCheck = true;
  bool FExecSQL = false;
  bool FCheckRowsAffected = false;
  bool FResultReadOnly = true;
};

// A row count as RowsAffected answers it: 32 bits, a count beyond them read as the largest
// (2147483647) or smallest value, never wrapped.
int32_t ClampRowsAffected(int64_t rows);

}  // namespace orv
