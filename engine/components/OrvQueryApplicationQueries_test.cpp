// The program's own queries replayed as the program runs them: a query component on the data
// module's database, parameters set by name in the program's types, rows read field by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/components/OrvQuery.h"
#include "platform/data/Field.h"
#include "platform/os/DateTime.h"
#include "platform/os/Exception.h"
#include "testing/ApplicationQueries.h"
#include "testing/ApplicationSchema.h"
#include "testing/QueryComponentTests.h"

namespace orv {
namespace {

using testing::TApplicationQuery;
using testing::TQueryParam;

// Creates the application's tables and then fills them with its data, in that order, for each
// test. Check runs one listed query and compares its result with the expected one.
class OrvQueryApplicationQueriesTest : public testing::TQueryComponentTest {
protected:
  OrvQueryApplicationQueriesTest() {
    for (const testing::TSchemaTable& table : testing::ApplicationSchema())
      Exec(testing::CreateTableStatement(table));
    for (const std::string& statement : testing::ApplicationData()) Exec(statement);
  }
  static void SetParam(TOrvQuery& query, const TQueryParam& given) {
    TParam& param = query.ParamByName(given.Name);
    switch (given.Type) {
      case testing::qpInteger: param.SetAsInteger(std::stoi(given.Text)); break;
      case testing::qpFloat: param.SetAsFloat(std::stod(given.Text)); break;
      case testing::qpDate:
        // Year, month and day are read at positions 0, 5 and 8, so 2026-03-09 gives 2026, 3 and 9;
        // the separators are not looked at.
        param.SetAsDate(EncodeDate(std::stoi(given.Text.substr(0, 4)),
                                   std::stoi(given.Text.substr(5, 2)),
                                   std::stoi(given.Text.substr(8, 2))));
        break;
      case testing::qpText: param.SetAsString(given.Text); break;
      // Only the exact text True gives true; any other spelling is set as false.
      case testing::qpBoolean: param.SetAsBoolean(given.Text == "True"); break;
    }
  }

  void Check(const TApplicationQuery& expected) {
    const std::string text = testing::QueryText(expected);
    SCOPED_TRACE(expected.Nome + ": " + text);
    auto query = NewQuery(text);
    // Set before Open, which binds the values as they are at that moment.
    for (const TQueryParam& param : expected.Params) SetParam(*query, param);
    query->Open();
    testing::ExpectResult(*query, expected);
  }
};

TEST_F(OrvQueryApplicationQueriesTest, EveryQueryGivesItsNamesAndRows) {
  // With an empty list the loop would check nothing and the test would still pass.
  ASSERT_FALSE(testing::ApplicationQueries().empty());
  for (const TApplicationQuery& query : testing::ApplicationQueries()) {
    // Caught for each query, so one that raises is recorded as a failure and the rest still run.
    // The trace set in Check is gone once the exception leaves it, so the message names the query
    // again.
    try {
      Check(query);
    } catch (const Exception& e) {
      ADD_FAILURE() << query.Nome << "\nraised: " << e.Message;
    }
  }
}

}  // namespace
}  // namespace orv
