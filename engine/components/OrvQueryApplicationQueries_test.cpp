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
        param.SetAsDate(EncodeDate(std::stoi(given.Text.substr(0, 4)),
                                   std::stoi(given.Text.substr(5, 2)),
                                   std::stoi(given.Text.substr(8, 2))));
        break;
      case testing::qpText: param.SetAsString(given.Text); break;
      case testing::qpBoolean: param.SetAsBoolean(given.Text == "True"); break;
    }
  }

  void Check(const TApplicationQuery& expected) {
    SCOPED_TRACE(expected.Sql);
    auto query = NewQuery(expected.Sql);
    for (const TQueryParam& param : expected.Params) SetParam(*query, param);
    query->Open();
    std::vector<std::string> names;
    for (int i = 0; i < query->FieldCount(); ++i) names.push_back(query->Fields()[i]->FieldName());
    ASSERT_EQ(names, testing::ExpandedNames(expected.Names));
    const std::vector<std::string>& shown = expected.Shown.empty() ? names : expected.Shown;
    std::vector<std::string> rows;
    for (; !query->Eof(); query->Next()) {
      std::string row;
      for (size_t i = 0; i < shown.size(); ++i)
        row += (i ? "|" : "") + testing::ValueText(*query->FieldByName(shown[i]));
      rows.push_back(row);
    }
    // Rows of one run (equal sort keys) may come in any order.
    std::vector<std::string> want;
    auto next = rows.begin();
    for (std::vector<std::string> run : expected.Runs) {
      const auto count = static_cast<std::ptrdiff_t>(
          std::min(run.size(), static_cast<size_t>(rows.end() - next)));
      std::sort(next, next + count);
      next += count;
      std::sort(run.begin(), run.end());
      want.insert(want.end(), run.begin(), run.end());
    }
    EXPECT_EQ(rows, want);
  }
};

TEST_F(OrvQueryApplicationQueriesTest, EveryQueryGivesItsNamesAndRows) {
  ASSERT_FALSE(testing::ApplicationQueries().empty());
  for (const TApplicationQuery& query : testing::ApplicationQueries()) {
    try {
      Check(query);
    } catch (const Exception& e) {
      ADD_FAILURE() << query.Sql << "\nraised: " << e.Message;
    }
  }
}

}  // namespace
}  // namespace orv
