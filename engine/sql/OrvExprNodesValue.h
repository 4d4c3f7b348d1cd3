// Aggregates, CAST, CASE and COALESCE, date functions and MIMETOBIN.
#pragma once

#include <memory>
#include <vector>

#include "engine/sql/OrvExprNode.h"

namespace orv {

class TDateFormater;

// What an aggregate has accumulated over one group: the count (COUNT, COUNT(*), AVG's divisor),
// the running value (SUM's sum, MIN's or MAX's value, AVG's sum as a double) and, with DISTINCT,
// the values met so far.
struct TOrvAggregateState {
  int32_t Count = 0;
  TOrvVariant Total;
  std::vector<std::unique_ptr<TOrvVariant>> Seen;
};

// COUNT(*), COUNT, SUM, AVG, MIN, MAX over a group: Init before the group, Accumulate per record,
// GetDataValue after it. Integer SUM adds in 64 bits and COUNT in 32; a sum or count beyond them
// raises 20310 "Integer overflow". With distinct, each distinct non-NULL value counts once.
// The node accumulates into its own state, or into one its caller lends it (UseState): a grouping
// that reads its groups interleaved keeps a state per group and lends the row's group's.
class TOrvExprNodeAggregated : public TOrvExprTreeNode {
public:
  // COUNT(*).
  explicit TOrvExprNodeAggregated(TOrvDataOperator op);
  TOrvExprNodeAggregated(TOrvDataOperator op, bool distinct,
                         std::unique_ptr<TOrvExprTreeNode> argument);
  std::unique_ptr<TOrvExprTreeNode> Clone() const override;

  bool IsAggregated() const override { return true; }
  bool IsAggregatedCountAll() const override { return Operator == doCOUNTALL; }
  bool CanBeUsedInGroupBy(const std::string&) override { return true; }
  // Only a grouping operator evaluates an aggregate; its argument may read any of the grouping's
  // columns, also in HAVING.
  bool CanBeAssigned(TOrvAO* ao, TOrvAO* parentQueryAO, TOrvCursor* parentCursor,
                     bool forHavingClause) override;
  void Init() override;
  // 30132 / 30133 "Non-numeric argument in numeric operator '%s'" for SUM / AVG over a value that
  // is no number; 30134 "Unknown operator: '%s'" for another operator.
  void Accumulate() override;
  void SetCountAll(int32_t recordCount) override { FState->Count = recordCount; }
  TOrvAdvancedFieldType GetDataType() override;
  int32_t GetDataSize() override;
  // Init, Accumulate, SetCountAll and the value work on state from now on (nullptr: the node's
  // own); the state must outlive its use.
  void UseState(TOrvAggregateState* state) { FState = state ? state : &FOwnState; }

  bool distinct;

protected:
  TOrvVariant& Evaluate() override;
  TOrvExprNodeAggregated(const TOrvExprNodeAggregated& source);

private:
  // False when the value was met before in this group (distinct only).
  bool IsFirstOccurrence(const TOrvVariant& value);

  TOrvAggregateState FOwnState;
  TOrvAggregateState* FState = &FOwnState;
};

// CAST(value AS type [(size)]). A text target cuts the text to the size (4096 without one); a size
// below 0 raises 20465 "Invalid size %d in CAST".
class TOrvExprNodeCast : public TOrvExprTreeNode {
public:
  TOrvExprNodeCast(std::unique_ptr<TOrvExprTreeNode> node, TOrvAdvancedFieldType castType,
                   std::unique_ptr<TOrvExprTreeNode> castSizeNode);
  std::unique_ptr<TOrvExprTreeNode> Clone() const override;

  TOrvAdvancedFieldType GetDataType() override { return FCastType; }
  // The size expression's value; else the source's display width for a text target (30466
  // "Unsupported data type '%s'" for a source of unknown type), 0 for another target.
  int32_t GetDataSize() override;

  TOrvAdvancedFieldType FCastType;
  bool HasSizeNode() const { return ChildCount() > 1; }

protected:
  TOrvVariant& Evaluate() override;
  TOrvExprNodeCast(const TOrvExprNodeCast& source) = default;
};

// Simple CASE, searched CASE and COALESCE. Every operand is a child; the lists hold child numbers.
class TOrvExprNodeCase : public TOrvExprTreeNode {
public:
  static std::unique_ptr<TOrvExprNodeCase> CreateSimpleCase(
      std::unique_ptr<TOrvExprTreeNode> inputExpression);
  static std::unique_ptr<TOrvExprNodeCase> CreateSearchedCase();
  static std::unique_ptr<TOrvExprNodeCase> CreateCoalesce(
      std::vector<std::unique_ptr<TOrvExprTreeNode>> nodes);
  std::unique_ptr<TOrvExprTreeNode> Clone() const override;

  void AddWhenExpression(std::unique_ptr<TOrvExprTreeNode> node);
  void AddResultExpression(std::unique_ptr<TOrvExprTreeNode> node);
  void SetElseResultExpression(std::unique_ptr<TOrvExprTreeNode> node);

  TOrvAdvancedFieldType GetDataType() override;
  // Also casts every result (or COALESCE operand) of another type than the node's to it.
  int32_t GetDataSize() override;

  bool IsCoalesce() const { return FIsCoalesceExpression; }
  bool IsSimple() const { return FInputExpression >= 0; }
  const std::vector<int32_t>& WhenExpressions() const { return FWhenExpressions; }
  const std::vector<int32_t>& ResultExpressions() const { return FResultExpressions; }
  int32_t ElseResultExpression() const { return FElseResultExpression; }

protected:
  TOrvVariant& Evaluate() override;
  TOrvExprNodeCase() : TOrvExprTreeNode(doUNDEFINED, true, false) {}
  TOrvExprNodeCase(const TOrvExprNodeCase& source) = default;

private:
  // The child numbers whose types the node unifies.
  std::vector<int32_t> ValueExpressions() const;

  std::vector<int32_t> FWhenExpressions;
  std::vector<int32_t> FResultExpressions;
  int32_t FElseResultExpression = -1;
  int32_t FInputExpression = -1;
  std::vector<int32_t> FCoalesceNodes;
  bool FIsCoalesceExpression = false;
};

// SYSDATE, CURRENT_DATE, CURRENT_TIME, TODATE, TOSTRING, EXTRACT.
class TOrvExprNodeDateFunction : public TOrvExprTreeNode {
public:
  // SYSDATE, CURRENT_DATE, CURRENT_TIME.
  explicit TOrvExprNodeDateFunction(TOrvDataOperator op);
  // TODATE and TOSTRING; the template's errors pass through.
  TOrvExprNodeDateFunction(TOrvDataOperator op, std::unique_ptr<TOrvExprTreeNode> node,
                           std::string_view formatStr);
  // EXTRACT.
  TOrvExprNodeDateFunction(TOrvDateTimeExtractField extractField,
                           std::unique_ptr<TOrvExprTreeNode> extractSource);
  ~TOrvExprNodeDateFunction() override;
  std::unique_ptr<TOrvExprTreeNode> Clone() const override;

  // TODATE: the template's type (a date, a time or a date-time); 30287 for another operator.
  TOrvAdvancedFieldType GetDataType() override;
  int32_t GetDataSize() override;

  std::shared_ptr<const TDateFormater> DateFormater;  // immutable, so copies share it
  TOrvDateTimeExtractField ExtractDateTimeField = dtefYear;

protected:
  // 30130 "Unknown operator: '%s'" for an operator of another node class.
  TOrvVariant& Evaluate() override;
  TOrvExprNodeDateFunction(const TOrvExprNodeDateFunction& source) = default;
};

// MIMETOBIN: its text operand decoded from base 64 into a BLOB.
class TOrvExprNodeBlob : public TOrvExprTreeNode {
public:
  explicit TOrvExprNodeBlob(std::unique_ptr<TOrvExprTreeNode> node);
  std::unique_ptr<TOrvExprTreeNode> Clone() const override;

  TOrvAdvancedFieldType GetDataType() override { return aftBlob; }
  int32_t GetDataSize() override { return 0; }

protected:
  TOrvVariant& Evaluate() override;
  TOrvExprNodeBlob(const TOrvExprNodeBlob& source) = default;
};

}  // namespace orv
