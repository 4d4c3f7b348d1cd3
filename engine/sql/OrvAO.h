// TOrvAO: a node of a query's tree of relational operators (a table leaf, a join, a union, a
// projection, a grouping or a TOP node). This base holds what every node shares: its output
// columns (TOrvFieldLink), its children, its row filter, its TOP and first row, its DISTINCT
// list and its result index lists (ORDER BY), and the column operations by which names are
// resolved against a node and its subtree.
//
// Execution: children run first; then an inner node is materialised: its rows are copied into
// its result table (a temporary table of TEMP named "TEMPORARY_TABLE_" and a GUID, or the root's
// INTO IMMEDIATE table) through its filter, TOP, first row and DISTINCT, its columns are relinked
// to that table and its children are freed. ORDER BY is served by indexes named
// "TEMPORARY_INDEX_" and a GUID.
//
// Ownership: a node owns its children, its filter, the expressions of its expression columns and
// its result table. Freeing a tree unlocks its leaves, closes every table and deletes the
// temporary result tables, and never throws.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundations/OrvTypes.h"
#include "engine/sql/OrvSelectList.h"

namespace orv {

class TDataSet;
class TOrvAO;
class TOrvCursor;
class TOrvSQLTable;
class TOrvVariant;

// One output column of a node: where its value comes from (a child's column, a field of a
// dataset, or an expression), the name under which it is found and shown, and whether it is
// visible.
struct TOrvFieldLink {
  std::string FieldName;    // the column's name inside the tree
  std::string DisplayName;  // the name shown (alias); empty when none
  TOrvAdvancedFieldType FieldType = aftUnknown;
  int32_t FieldPrecision = 0;
  int32_t FieldSize = 0;
  uint8_t BLOBCompressionAlgorithm = 0;
  uint8_t BLOBCompressionMode = 0;
  int32_t BLOBBlockSize = 0;
  TOrvAO* AO = nullptr;          // the child the value comes from; nil for Dataset and Expr
  TDataSet* Dataset = nullptr;   // the table the value is read from directly
  bool IsHidden = false;         // not part of the visible result
  int32_t FieldNo = 0;           // the column number in AO, or the field number in Dataset
  bool IsExpression = false;
  bool IsAggregate = false;
  std::unique_ptr<TOrvExpression> Expr;  // while IsExpression
  // Kept when the node is materialised and its children go: the table (name and alias) the
  // column came from through them and its names there, so a reference qualified by that table
  // still finds it.
  std::string SourceTableName;
  std::string SourceTableAlias;
  std::string SourceFieldName;
  std::string SourceDisplayName;
};

class TOrvAO {
public:
  // A node over the given children (either may be nil), answering to tableName and tableAlias.
  // Temporary tables keep their data in memory when either child asks for it.
  TOrvAO(std::unique_ptr<TOrvAO> leftAO, std::unique_ptr<TOrvAO> rightAO, std::string tableAlias,
         std::string tableName);
  virtual ~TOrvAO();
  TOrvAO(const TOrvAO&) = delete;
  TOrvAO& operator=(const TOrvAO&) = delete;

  // ---- Rows ----
  // A materialised node reads its result table; another node streams through the Internal
  // operations of its kind.
  void First();
  void Next();
  bool GetEof();
  int64_t GetRecordCount();

  // Runs the node: its children first (as non-roots), then its materialisation, then its
  // result index. parentQueryAO and parentCursor give the outer query of a correlated
  // sub-query (nil otherwise).
  virtual void Execute(bool isRootAO, TOrvAO* parentQueryAO, TOrvCursor* parentCursor);

  // ---- Tables of the leaves ----
  // Leaves open their tables; inner nodes left, then right when left succeeded.
  virtual bool OpenTables();
  // Leaves close their tables (False instead of raising when a close fails); every leaf is
  // tried.
  virtual bool CloseTables();
  // Leaves take the session's shared table lock (2 tries 20 ms apart); inner nodes left, then
  // right when left succeeded. True when all are held.
  virtual bool LockTables();
  // Leaves release what they hold (True when they hold nothing); inner nodes left, then right
  // when left succeeded.
  virtual bool UnlockTables();

  // ---- Values of the current row ----
  // The column's value: 10307 out of range, 10309 "Invalid field link: table name = %s, FieldNo
  // = %d" for a column without source, 10310 (the text of 10312) for a hidden column without
  // accessToHidden; NULL on the side an outer row lacks and for an empty table.
  void GetFieldValue(TOrvVariant& value, int32_t fieldNo, bool accessToHidden);
  // Copies the column's value into field destFieldNo of the record being inserted into this
  // node's result table: directly from the table it comes from when it can, else through its
  // value.
  void CopyFieldValue(int32_t fieldNo, int32_t destFieldNo);

  // The result table (a leaf's own table); nil before it exists.
  TOrvSQLTable* GetResultTable() const { return FResultTable.get(); }
  bool IsMaterialized() const { return FIsMaterialized; }

  // The node's result columns: the select-list items resolved against the node (all columns for
  // none). An expression item becomes a visible column of its own, named by its alias or "Expr"
  // and a new GUID, and (unless it is an aggregate, or the node groups) the item becomes a plain
  // reference to that column. A field item is looked up with unhiding; 10305 "Cannot find field
  // %s" when nothing matches, and only the first match of a name other than "*" is kept, shown
  // under the item's alias or its name as written. With distinct, DISTINCT over every visible
  // column is applied.
  virtual void SetResultFields(std::span<TOrvSelectListItem> fieldRefs, bool distinct);
  // The number of columns matching fieldName ("*" for all) qualified by tableName (empty: any
  // table), each appended to fieldNumbers (when given) once. Children are searched first and this
  // node's columns linked to the matches count; then this node's own first column of that name.
  // unhide makes matches visible here and below (unhideChildrenOnly: below only);
  // scanOnlyVisibleFields ignores hidden columns of this node. A table leaf asked for another
  // table answers 0.
  virtual int32_t FieldExists(const std::string& fieldName, const std::string& tableName,
                              bool unhide, std::vector<int32_t>* fieldNumbers,
                              bool unhideChildrenOnly, bool scanOnlyVisibleFields);
  // Every column takes its name through the tree (an empty one "Expr" and a new GUID); then,
  // hidden columns first and all columns after, a name equal (case ignored) to an earlier one's
  // grows: X, X_1, X_12, X_123.
  virtual void MakeUniqueFieldNames();
  // Keeps at most topRowCount rows (-1: no limit) from row firstRowNo on (a negative first row is
  // 1). Ignored while DISTINCT or a result index is in force: the node above applies the limit.
  // A count below -1 raises 20471 "Invalid TOP row count %d".
  virtual void SetTopRowCount(int64_t firstRowNo, int64_t topRowCount);
  // The result order: ";"-separated field names, and those of them descending and compared
  // without case. Applies DISTINCT again when it is in force.
  virtual void SetIndex(const std::string& indexFieldNames, const std::string& descFields,
                        const std::string& caseInsensitiveFields);

  // The first filter is taken over; a further one is ANDed into it.
  void SetFilter(std::unique_ptr<TOrvExpression> filter);
  void SetResultTable(bool inMemory, bool immediate, std::string tableName,
                      std::string databaseName);
  // DISTINCT over the ";"-separated names (in force when at least one name results); each is
  // mapped to the first column of that name.
  void ApplyDistinct(const std::string& distinctFields);

  // Whether the column came, through the children the node had before it was materialised,
  // from a table answering to tableName, where it is named upperName (both upper-case).
  static bool CameFrom(const TOrvFieldLink& link, const std::string& upperTableName,
                       const std::string& upperName);
  // The first column whose FieldName or DisplayName equals name (case ignored).
  bool FindFieldInFieldLinks(const std::string& name, int32_t& fieldNo) const;
  // The column's name: a dataset column's field name (its own FieldName when the dataset is this
  // node's result), a child column's name in the child (its own with applyOrderBy). 10306
  // "Invalid field number - FieldNo = %d, FieldCount = %d" out of range.
  std::string GetFieldName(int32_t fieldNo, bool applyOrderBy) const;
  // The FieldName of the first column named so (FieldName or DisplayName); empty when none.
  std::string GetFieldNameByColumnName(const std::string& name) const;
  std::string GetFieldNameByColumnNo(int32_t fieldNo) const { return Link(fieldNo, 10306).FieldName; }
  // The DisplayName of the column at a 0-based visible position; 20243 "Invalid field number in
  // ORDER BY clause: %d" with the position plus 1 for a position outside the visible columns.
  std::string GetFieldNameByVisibleNumber(int64_t position) const;
  // The column number at a visible position, or the position itself without a visible order.
  int32_t GetFieldNoByVisibleNumber(int32_t position) const;
  // 10376, 10377, 10378 (the text of 10306) out of range.
  TOrvAdvancedFieldType GetFieldType(int32_t fieldNo) const { return Link(fieldNo, 10376).FieldType; }
  int32_t GetFieldSize(int32_t fieldNo) const { return Link(fieldNo, 10377).FieldSize; }
  int32_t GetFieldPrecision(int32_t fieldNo) const { return Link(fieldNo, 10378).FieldPrecision; }
  // Follows the column through the children to the dataset it is read from: False when a side
  // on the way is NULL for the current row or the chain ends without a dataset.
  bool GetFieldDatsetAndFieldNo(TDataSet*& dataset, int32_t& fieldNo) const;
  // Appends a column reading the left child's column childFieldNo (nothing when the child set its
  // result fields, the column is hidden there and skipHidden is asked).
  void AddChildFieldLink(int32_t childFieldNo, bool skipHidden);

  // "A;B" and "B" give (A ASC, B DESC); names upper-cased and trimmed.
  static void ParseIndexFieldLists(const std::string& indexFieldNames,
                                   const std::string& descFields,
                                   const std::string& caseInsensitiveFields,
                                   std::vector<std::string>& fields,
                                   std::vector<std::string>& ascDesc,
                                   std::vector<std::string>& caseIns);
  // The reverse: the names, the descending ones, the case-insensitive ones, each ";"-joined.
  static void BuildIndexFieldTexts(const std::vector<std::string>& fields,
                                   const std::vector<std::string>& ascDesc,
                                   const std::vector<std::string>& caseIns, std::string& names,
                                   std::string& descNames, std::string& caseInsNames);

  int32_t GetFieldCount() const { return static_cast<int32_t>(FFieldLinks.size()); }
  const TOrvFieldLink& GetFieldLink(int32_t fieldNo) const { return Link(fieldNo, 10306); }
  const std::string& GetTableAlias() const { return FTableAlias; }
  void SetTableAlias(std::string tableAlias) { FTableAlias = std::move(tableAlias); }
  const std::string& GetTableName() const { return FTableName; }
  bool IsAOTable() const { return FIsAOTable; }
  bool IsAOGroupBy() const { return FIsAOGroupBy; }
  // A left, right or full outer join: conditions are not pushed below it.
  virtual bool IsOuterJoin() const { return false; }
  bool HasSetResultFields() const { return FHasSetResultFields; }
  TOrvAO* GetLeftAO() const { return FLeftAO.get(); }
  TOrvAO* GetRightAO() const { return FRightAO.get(); }
  TOrvExpression* GetFilter() const { return FFilterExpr.get(); }
  int64_t GetTopRowCount() const { return FTopRowCount; }
  int64_t GetFirstRowNo() const { return FFirstRowNo; }
  const std::vector<int32_t>& GetResultFieldsOrder() const { return FResultFieldsOrder; }
  bool GetDistinctApplied() const { return FDistinctApplied; }
  const std::vector<int32_t>& GetDistinctFieldsMap() const { return FDistinctFieldsMap; }
  const std::vector<std::string>& GetResultIndexFields() const { return FResultIndexFieldsList; }
  const std::vector<std::string>& GetResultIndexAscDesc() const {
    return FResultIndexAscDescFieldsList;
  }
  const std::vector<std::string>& GetResultIndexCaseIns() const {
    return FResultIndexCaseInsFieldsList;
  }

protected:
  // The streaming operations of a node kind: nothing, nothing, False and the result table's
  // count when materialised (else 0) here.
  virtual void InternalFirst() {}
  virtual void InternalNext() {}
  virtual bool InternalGetEof() { return false; }
  virtual int64_t InternalGetRecordCount();
  // Called by Execute once the children have run, before the node is materialised: a node kind
  // may look at its children's results here (nothing here).
  virtual void ChildrenExecuted() {}

  // Materialisation (OrvAOMaterialize.cpp): creates, fills and relinks the result table, then
  // frees the children. Nothing when already materialised.
  void Materialize();
  // Its fill: the rows read through First and Next, through the filter, first row, TOP and
  // DISTINCT, each copied by PostCurrentRow; the TOP is spent afterwards.
  virtual void FillResultTable();
  // Appends the current row's visible columns to the result table; True when its constraints
  // (the DISTINCT index) accepted it.
  bool PostCurrentRow();
  // Index over the result index lists named "TEMPORARY_INDEX_" and a GUID: declared with the
  // table to create, or added to the existing table; answers its name.
  std::string AddResultIndex(bool declared);
  // Selects an index over the result index lists on the result table when none is selected
  // (10308 "Nil pointer occured" without a result table); the lists are freed afterwards when
  // asked, also on failure.
  void ApplyResultIndex(bool freeListsAfter);
  // DISTINCT read through the table's own index: the result index fields with their marks,
  // then every DISTINCT field not among them.
  void ApplyDistinctToResultTable();
  // The ";"-separated names DISTINCT compares: the select list's columns (each once) when the
  // node has one, else every visible column.
  std::string DistinctColumnNames() const;
  // 20472 "DISTINCT cannot compare BLOB field '%s'" for a BLOB or memo DISTINCT column.
  void CheckDistinctComparable() const;
  void FreeResultIndexLists();
  // The table a column reading a dataset reads: this node's result table or a child's.
  TOrvSQLTable* TableOfDataset(const TDataSet* dataset) const;
  // Takes the table over as the result table (a leaf's table).
  void SetResultTableObject(std::unique_ptr<TOrvSQLTable> table);

  // A column of the source's type, size, precision and BLOB settings, linked to nothing.
  static TOrvFieldLink ColumnLike(const TOrvFieldLink& source);
  // The column, or raises errorCode with the text of 10306 when fieldNo is out of range.
  const TOrvFieldLink& Link(int32_t fieldNo, int32_t errorCode) const;
  TOrvFieldLink& Link(int32_t fieldNo, int32_t errorCode);
  // Whether the node answers to the name: its table name or alias (case ignored).
  bool AnswersTo(const std::string& tableName) const;

  bool FIsRootAO = false;
  bool FIsAOTable = false;
  bool FIsAOGroupBy = false;
  std::unique_ptr<TOrvExpression> FFilterExpr;
  int64_t FTopRowCount = -1;
  int64_t FFirstRowNo = -1;
  bool FHasSetResultFields = false;
  std::string FResultTableName;
  bool FResultInMemory = false;
  bool FResultImmediate = false;
  std::string FResultDatabaseName;
  std::string FTableName;
  std::string FTableAlias;
  bool FIsMaterialized = true;
  TDataSet* FResultDataset = nullptr;  // this node's result table
  // First, Next and GetEof read the result table from its last record to its first: its index
  // serves the node's order reversed.
  bool FReadBackwards = false;
  std::vector<int32_t> FResultFieldsOrder;  // visible columns in select-list order
  bool FLeftAONull = false;   // the current row has no left partner: its columns read NULL
  bool FRightAONull = false;
  bool FDistinctApplied = false;
  std::string FDistinctFields;
  std::vector<int32_t> FDistinctFieldsMap;  // the column of each DISTINCT field
  // The result index (ORDER BY): names; "ASC" or "DESC"; "CASE" or "NO_CASE". Empty: none.
  std::vector<std::string> FResultIndexFieldsList;
  std::vector<std::string> FResultIndexAscDescFieldsList;
  std::vector<std::string> FResultIndexCaseInsFieldsList;
  bool FExpressionsExists = false;
  bool FDisableTempFiles = false;
  std::vector<TOrvFieldLink> FFieldLinks;
  std::unique_ptr<TOrvAO> FLeftAO;
  std::unique_ptr<TOrvAO> FRightAO;
  std::unique_ptr<TOrvSQLTable> FResultTable;  // FResultDataset's table
  bool FResultTableCreated = false;  // this node created its result table (deleted with it)
  bool FIsLocked = false;            // leaf: the shared table lock is held
  // The root's columns were relinked to the result table's visible fields (the projection's
  // order), which its values are then read by.
  bool FRelinkedToVisibleFields = false;

private:
  // The steps of Materialize.
  void CreateResultTable(std::vector<std::string>& names, std::vector<std::string>& aliases);
  // Whether every DISTINCT column reads a stored field through the children, no expression.
  bool DistinctColumnsAreStored() const;
  void FinishMaterialization(const std::vector<std::string>& names,
                             const std::vector<std::string>& aliases);
  // Keeps in the column the table it comes from through the children, and its names there.
  void KeepColumnSource(TOrvFieldLink& link) const;
  // The temporary result table's name: "TEMPORARY_TABLE_" and a GUID no table has.
  void NameTemporaryResultTable();
  // The node and column that read the dataset column fieldNo leads to, following the children
  // (nil when a side on the way is NULL for the row or the chain ends without a dataset).
  const TOrvAO* FollowToDataset(int32_t& fieldNo) const;

  // FieldExists for a name other than "*", and for "*".
  int32_t FieldExistsByName(const std::string& fieldName, const std::string& tableName,
                            bool unhide, std::vector<int32_t>& found, bool unhideChildrenOnly,
                            bool scanOnlyVisibleFields);
  int32_t FieldExistsAll(const std::string& tableName, bool unhide, std::vector<int32_t>& found,
                         bool unhideChildrenOnly);
  // SetResultFields for one expression item and for one field item.
  void AddExpressionColumn(TOrvSelectListItem& item);
  void ResolveFieldItem(TOrvSelectListItem& item);
  // A second column reading what column reads, named by the item's alias (or name) made unique;
  // answers its number (column itself for an expression column).
  int32_t AddRepeatedColumn(int32_t column, const TOrvSelectListItem& item);
};

}  // namespace orv
