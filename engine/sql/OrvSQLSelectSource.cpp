// The FROM clause of one SELECT as operators: table leaves, joins and sub-queries.
#include "engine/foundations/OrvExcept.h"
#include "engine/sql/OrvAOJoin.h"
#include "engine/sql/OrvAOTable.h"
#include "engine/sql/OrvSQLSelect.h"
#include "engine/sql/OrvSQLTable.h"
#include "engine/sql/OrvSQLUnion.h"

namespace orv {

namespace {

// USING's names, qualified by the name the input answers to.
TOrvFields UsingKeys(const std::vector<std::string>& names, const TOrvAO& input) {
  // An alias replaces the table name: for USING (ID), an input T aliased o gives the key o.ID, and
  // without an alias T.ID.
  const std::string& table =
      input.GetTableAlias().empty() ? input.GetTableName() : input.GetTableAlias();
  TOrvFields keys;
  for (const std::string& name : names) {
    TOrvSelectListItem item;
    item.TableName = table;
    item.FieldName = name;
    keys.Append(std::move(item));
  }
  return keys;
}

}  // namespace

// Folds the FROM list from left to right, so A, B, C becomes ((A, B), C). It needs at least one
// entry, because the first is read before the loop.
std::unique_ptr<TOrvAO> TOrvSQLSelect::BuildSourceAO(TDataSet* query, TOrvAO* parentQueryAO,
                                                     TOrvCursor* parentCursor,
                                                     bool allowNotAppliedConditions) {
  // BuildReferenceAO only ever raises this flag, so without the reset a result from an earlier
  // build would remain.
  FSubqueryHasNotAppliedConditions = false;
  std::unique_ptr<TOrvAO> source = BuildReferenceAO(*FromTables[0], query, parentQueryAO,
                                                    parentCursor, allowNotAppliedConditions, true);
  for (size_t i = 1; i < FromTables.size(); ++i) {
    std::unique_ptr<TOrvAO> right = BuildReferenceAO(*FromTables[i], query, parentQueryAO,
                                                     parentCursor, allowNotAppliedConditions, true);
    TOrvFields keys1, keys2;
    if (SearchCondition) {
      // WHERE is matched against everything joined so far, so C can find its partner column in A
      // as well as in B.
      SearchCondition->ExtractJoinConditions(source.get(), right.get(), keys1, keys2);
    }
    // With WHERE A.ID = B.ID the pair has a key and joins as inner; with no key every row meets
    // every row.
    source = std::make_unique<TOrvAOJoin>(std::move(source), std::move(right),
                                          keys1.ItemCount() > 0 ? ajtInner : ajtCross, false,
                                          keys1, keys2, nullptr);
  }
  return source;
}

std::unique_ptr<TOrvAO> TOrvSQLSelect::BuildReferenceAO(TOrvTableReference& reference,
                                                        TDataSet* query, TOrvAO* parentQueryAO,
                                                        TOrvCursor* parentCursor,
                                                        bool allowNotAppliedConditions,
                                                        bool whereMayJoin) {
  switch (reference.TableType) {
    case attTable:
      return std::make_unique<TOrvAOTable>(
          reference.TableName, reference.Pseudonym,
          SQLTableFactory().NewStatementTable(query, reference.DatabaseName, reference.InMemory,
                                              reference.Password, reference.TableName));
    case attSubQuery: {
      std::unique_ptr<TOrvAO> node = reference.SubQuery->BuildAOTree(
          query, true, parentQueryAO, parentCursor, allowNotAppliedConditions);
      // One such sub-query is enough, at whatever depth of nested joins, since all of them report
      // into this one flag.
      if (!reference.SubQuery->AllConditionsApplied()) FSubqueryHasNotAppliedConditions = true;
      node->SetTableAlias(reference.Pseudonym);
      return node;
    }
    case attJoinedTable:
      break;
  }
  return BuildJoinAO(reference, query, parentQueryAO, parentCursor, allowNotAppliedConditions,
                     whereMayJoin);
}

// Builds both inputs first, because key extraction needs the finished operators, then divides the
// conditions into key pairs and a remainder. That remainder is moved out of reference, which no
// longer owns it afterwards.
std::unique_ptr<TOrvAO> TOrvSQLSelect::BuildJoinAO(TOrvTableReference& reference,
                                                   TDataSet* query, TOrvAO* parentQueryAO,
                                                   TOrvCursor* parentCursor,
                                                   bool allowNotAppliedConditions,
                                                   bool whereMayJoin) {
  const TOrvJoinType type = reference.JoinType;
  // A side an outer join pads with NULLs must not lose rows to WHERE's equalities.
  const bool leftPadded = type == ajtRightOuter || type == ajtFullOuter;
  const bool rightPadded = type == ajtLeftOuter || type == ajtFullOuter;
  // Once false, the permission stays false further down. In A LEFT JOIN (B JOIN C), a WHERE
  // equality between B and C must not become a key of the inner join: the B rows it removed would
  // return as A rows padded with NULLs.
  std::unique_ptr<TOrvAO> left =
      BuildReferenceAO(*reference.LeftTable, query, parentQueryAO, parentCursor,
                       allowNotAppliedConditions, whereMayJoin && !leftPadded);
  std::unique_ptr<TOrvAO> right =
      BuildReferenceAO(*reference.RightTable, query, parentQueryAO, parentCursor,
                       allowNotAppliedConditions, whereMayJoin && !rightPadded);
  TOrvFields keys1, keys2;
  std::unique_ptr<TOrvExpression> onRest;
  // Natural and cross joins leave both key lists empty; the natural flag goes to the operator
  // instead.
  if (!reference.NaturalJoin && type != ajtCross) {
    if (!reference.UsingFields.empty()) {
      // Both lists follow the order of UsingFields, so equal positions hold the two sides of one
      // pair.
      keys1 = UsingKeys(reference.UsingFields, *left);
      keys2 = UsingKeys(reference.UsingFields, *right);
    } else if (reference.SearchCondition) {
      reference.SearchCondition->ExtractJoinConditions(left.get(), right.get(), keys1, keys2);
    }
    // Only an inner join may do this: as a key of an outer join, the equality would pad unmatched
    // rows where WHERE has to remove them.
    if (type == ajtInner && whereMayJoin && SearchCondition) {
      SearchCondition->ExtractJoinConditions(left.get(), right.get(), keys1, keys2);
    }
    if (reference.SearchCondition && !reference.SearchCondition->IsEmpty()) {
      onRest = std::move(reference.SearchCondition);
    }
  }
  // An outer join tests the rest of ON on its pairs; an inner one filters by it.
  std::unique_ptr<TOrvExpression> joinCondition;
  if (type == ajtLeftOuter || type == ajtRightOuter || type == ajtFullOuter) {
    // The move leaves onRest null, so the filter step below runs only for joins that are not
    // outer.
    joinCondition = std::move(onRest);
  }
  auto join = std::make_unique<TOrvAOJoin>(std::move(left), std::move(right), type,
                                           reference.NaturalJoin, keys1, keys2,
                                           std::move(joinCondition));
  if (onRest) {
    // For A JOIN B ON A.ID = B.ID AND A.X > 5, the equality serves as key and A.X > 5 is left to
    // filter here.
    onRest->ApplyFilterParts(join.get(), nullptr, nullptr, true, false);
    // A part still left could not be placed, and ignoring it would return too many rows.
    if (!onRest->IsEmpty()) {
      throw EOrvException(20270, "ON condition for JOIN is not applicable");
    }
  }
  return join;
}

}  // namespace orv
