// A one-line text of an expression tree, for tests that check the shape the grammar builds.
//
//   constants    INTEGER:5, VARCHAR:'ab', WIDEVARCHAR:'ab', NULL:INTEGER (the base type's SQL name)
//   columns      NAME or T.NAME
//   operators    the operator's name with its children: AND(...), ADD(...), UPPER(...)
//   comparisons  EQ/2VL/CI/PK(left,right): the flags a comparison carries
//   LIKE         LIKE/CI/ESC=!(value,pattern)
//   aggregates   COUNT DISTINCT(x); CAST:VARCHAR(x,size); CASE kinds SIMPLE, SEARCHED, COALESCE
//   EXTRACT      EXTRACT:MONTH(x)
#pragma once

#include <string>

namespace orv {
class TOrvExprTreeNode;
}

namespace orv::testing {

std::string DumpExprTree(const TOrvExprTreeNode* node);

}  // namespace orv::testing
