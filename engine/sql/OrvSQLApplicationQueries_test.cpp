// The program's own queries run by the processor over a database file holding the program's
// schema and a small copy of its data (testing/ApplicationQueries.h): each query's result names
// and rows against the ones written out for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/components/OrvTable.h"
#include "engine/sql/OrvSQLProcessor.h"
#include "platform/data/Field.h"
#include "platform/os/DateTime.h"
#include "platform/os/Exception.h"
#include "testing/ApplicationQueries.h"
#include "testing/ApplicationSchema.h"
#include "testing/DataSetTables.h"

namespace orv {
namespace {

using testing::TApplicationQuery;
using testing::TQueryParam;

void SetParam(TOrvSQLParams& params, const TQueryParam& given) {
  TOrvSQLParam& param = params.AddCreated();
  param.Name = given.Name;
  switch (given.Type) {
    case testing::qpInteger:
      param.SetAsInteger(std::stoi(given.Text));
      break;
    case testing::qpFloat:
      param.SetAsDouble(std::stod(given.Text));
      break;
    case testing::qpDate:
      param.SetAsTDate(EncodeDate(std::stoi(given.Text.substr(0, 4)),
                                  std::stoi(given.Text.substr(5, 2)),
                                  std::stoi(given.Text.substr(8, 2))));
      break;
    case testing::qpText:
      param.SetAsAnsiString(AnsiString(given.Text));
      break;
    case testing::qpBoolean:
      param.SetAsBoolean(given.Text == "True");
      break;
  }
}

class ApplicationQueriesTest : public testing::TDataSetTablesTest {
protected:
  ApplicationQueriesTest() {
    Query.SetDatabaseName("DB");
    for (const testing::TSchemaTable& table : testing::ApplicationSchema())
      Run(testing::CreateTableStatement(table), {});
    for (const std::string& statement : testing::ApplicationData()) Run(statement, {});
  }

  TDataSet& Run(const std::string& sql, const std::vector<TQueryParam>& params) {
    Processor = std::make_unique<TOrvSQLProcessor>(&Query);
    for (const TQueryParam& param : params) SetParam(Processor->GetSQLParams(), param);
    Processor->PrepareStatement(sql);
    Processor->ExecuteQuery();
    TDataSet* result = Processor->GetResultDataset();
    return result ? *result : Query;
  }

  // Runs the query and compares its names and rows with the expected ones.
  void Check(const TApplicationQuery& query) {
    const std::string text = testing::QueryText(query);
    SCOPED_TRACE(query.Nome + ": " + text);
    testing::ExpectResult(Run(text, query.Params), query);
  }

  TOrvTable Query{nullptr};
  std::unique_ptr<TOrvSQLProcessor> Processor;
};

TEST_F(ApplicationQueriesTest, EveryQueryGivesItsNamesAndRows) {
  for (const TApplicationQuery& query : testing::ApplicationQueries()) {
    try {
      Check(query);
    } catch (const Exception& e) {
      ADD_FAILURE() << query.Nome << "\nraised: " << e.Message;
    }
  }
}

}  // namespace
}  // namespace orv
