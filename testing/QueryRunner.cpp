/*
 * Runs SQL texts through the processor and turns its results into plain strings for tests to
 * compare. Columns and Rows read through Result whatever dataset the processor currently holds, so
 * a query has to be opened first. AddRow bypasses the processor and writes through a table of its
 * own.
 */
#include "testing/QueryRunner.h"

#include <gtest/gtest.h>

#include "platform/data/Field.h"

namespace orv::testing {

TQueryTest::TQueryTest() { Query.SetDatabaseName("DB"); }

TOrvCursor* TQueryTest::Open(const std::string& sql, bool requestLive) {
  // Set on each call, before preparing, so that a live request does not carry over to the next
  // query.
  Processor.SetRequestLive(requestLive);
  Processor.PrepareStatement(sql);
  return Processor.OpenQuery();
}

void TQueryTest::SetIntegerParam(const std::string& name, int32_t value) {
  TOrvSQLParam* param = Processor.GetSQLParams().GetParamByName(name);
  if (!param) {
    param = &Processor.GetSQLParams().AddCreated();
    // The name lets a later call find this parameter and overwrite its value instead of adding
    // another.
    param->Name = name;
  }
  param->SetAsInteger(value);
}

TDataSet& TQueryTest::Result() {
  TDataSet* result = Processor.GetResultDataset();
  if (!result) throw std::logic_error("the last command has no result");
  return *result;
}

std::vector<std::string> TQueryTest::Columns() {
  std::vector<std::string> names;
  const TFields& fields = Result().Fields();
  for (int i = 0; i < fields.Count(); ++i) names.push_back(fields[i]->FieldName());
  return names;
}

std::vector<std::string> TQueryTest::Rows() {
  std::vector<std::string> rows;
  TDataSet& result = Result();
  // Rewinding lets Rows be called repeatedly; it leaves the dataset at its end.
  result.First();
  while (!result.Eof()) {
    std::string row;
    const TFields& fields = result.Fields();
    for (int i = 0; i < fields.Count(); ++i) {
      if (i > 0) row += '|';
      row += fields[i]->IsNull() ? std::string("NULL") : fields[i]->AsString();
    }
    rows.push_back(row);
    result.Next();
  }
  return rows;
}

void TQueryTest::AddRow(const std::string& tableName, const std::vector<std::string>& values) {
  std::unique_ptr<TOrvTable> table = NewTable("DB", tableName);
  table->Open();
  table->Append();
  for (size_t i = 0; i < values.size(); ++i) {
    TField* field = table->Fields()[static_cast<int>(i)];
    // Skipped values still take up their position, so an auto-increment column needs a placeholder
    // text.
    if (values[i] == "NULL" || field->DataType() == ftAutoInc) continue;
    field->SetAsString(values[i]);
  }
  table->Post();
}

}  // namespace orv::testing
