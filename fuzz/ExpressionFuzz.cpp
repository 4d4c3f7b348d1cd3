/*
 * Parses one text as a condition, a value and a filter, puts each result that parses through the
 * same checks over a small table, and then tries the text as a DEFAULT. FuzzExpression builds a
 * new TFuzzTable and parameter list for each call, and CheckExpression binds, evaluates,
 * aggregates and splits the expression over the table's three raw record buffers. Calls whose
 * errors are an expected answer go through Step, which turns an Exception into false; other
 * exceptions pass on to the handler in FuzzExpression. An empty failure text means the checks
 * passed.
 */
#include "fuzz/ExpressionFuzz.h"

#include <cstring>
#include <exception>
#include <functional>
#include <vector>

#include "engine/foundations/OrvContainers.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/sql/OrvExpressions.h"
#include "engine/sql/OrvLexer.h"
#include "engine/sql/OrvSQLParams.h"
#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvIndexDefs.h"
#include "engine/storage/OrvScanConditions.h"
#include "fuzz/FuzzParams.h"

namespace orv {
namespace {

struct TFuzzTable {
  TFuzzTable() {
    Add("ID", aftInteger);
    Add("ANNO", aftInteger);
    Add("MESE", aftInteger);
    Add("COGNOME", aftString, 20);
    Add("ATTIVO", aftBoolean);
    Add("DATA_CESSAZIONE", aftDate);
    Add("IMPORTO", aftDouble);
    Add("CODICE", aftString, 8);
    // Has to come after the last Add and before the records: the buffer size below and the offsets
    // Set writes to depend on the layout.
    Fields.RecalcFieldOffsets();
    AddIndex(1, {"ID"}, {"ASC"}, {"CASE"});
    AddIndex(2, {"ANNO", "MESE"}, {"ASC", "ASC"}, {"CASE", "CASE"});
    AddIndex(3, {"COGNOME"}, {"ASC"}, {"NO_CASE"});
    AddIndex(4, {"DATA_CESSAZIONE"}, {"DESC"}, {"CASE"});
    // Three records: every field NULL; the first values; the second values.
    const int32_t size = Fields.GetMemoryRecordBufferSize();
    for (int32_t r = 0; r < 3; ++r) {
      Records.emplace_back(static_cast<size_t>(size), uint8_t{0});
      // The null bitmap lies at the start of the buffer and a set bit means NULL, so each field
      // starts NULL until Set clears its flag.
      std::memset(Records.back().data(), 0xFF, NullBitmapSize(Fields.GetCount()));
    }
    const char* texts[2][2] = {{"Rossi", "LIQ_1"}, {"bianchi", "STR25"}};
    // Record 1 gets ID 5, ANNO 2024, MESE 6, day 45001 and 12.5; record 2 gets 10, 2025, 12, day
    // 45002 and 25. With the parameters of FillFuzzParams, ID=:ID holds for the first and not for
    // the second.
    for (int32_t r = 1; r < 3; ++r) {
      TOrvVariant v(bftSignedInt32);
      v.SetAsInteger(r * 5);
      Set(r, "ID", v);
      v.SetAsInteger(2023 + r);
      Set(r, "ANNO", v);
      v.SetAsInteger(r * 6);
      Set(r, "MESE", v);
      TOrvVariant text(bftVarchar);
      text.SetAsAnsiString(AnsiString(texts[r - 1][0]));
      Set(r, "COGNOME", text);
      text.SetAsAnsiString(AnsiString(texts[r - 1][1]));
      Set(r, "CODICE", text);
      TOrvVariant flag(bftLogical);
      flag.SetAsBoolean(r == 1);
      Set(r, "ATTIVO", flag);
      TOrvVariant date(bftDate);
      date.SetAsTDate(45000 + r);
      Set(r, "DATA_CESSAZIONE", date);
      TOrvVariant amount(bftDouble);
      amount.SetAsDouble(r * 12.5);
      Set(r, "IMPORTO", amount);
    }
  }
  void Add(const char* name, TOrvAdvancedFieldType type, int32_t size = 0) {
    TOrvFieldDef* field = Fields.AddCreated();
    field->SetName(name);
    field->SetObjectID(Fields.GetCount());
    field->SetFieldDefDataType(type, size);
  }
  void AddIndex(int32_t id, const std::vector<std::string>& names,
                const std::vector<std::string>& order, const std::vector<std::string>& cases) {
    TOrvIndexDef* index = Indexes.AddCreated();
    index->SetName("I" + std::to_string(id));
    index->SetObjectID(id);
    index->AssignByNames(names, order, cases);
  }
  void Set(int32_t record, const char* name, const TOrvVariant& value) {
    const int32_t fieldNo = Fields.GetDefNumberByName(name);
    const TOrvFieldDef& field = *Fields.GetDef(fieldNo);
    TOrvVariant cast;
    cast.Assign(value, true);
    cast.Cast(field.GetBaseFieldType());
    cast.CopyDataToAddress(Records[record].data() + field.GetMemoryOffset(),
                           field.GetMemoryDataSize());
    SetNullFlag(false, fieldNo, Records[record].data());
  }

  TOrvFieldDefs Fields;
  TOrvIndexDefs Indexes;
  std::vector<std::vector<uint8_t>> Records;
};

// The nodes of the tree in order, to see that a give-back restores it.
void Walk(const TOrvExprTreeNode* node, std::vector<const TOrvExprTreeNode*>& nodes) {
  if (!node) return;
  nodes.push_back(node);
  for (const auto& child : node->Children) Walk(child.get(), nodes);
}

// Runs a step whose engine and platform errors are an expected answer.
bool Step(const std::function<void()>& step) {
  try {
    step();
    return true;
  } catch (const Exception&) {
    return false;
  }
}

std::string CheckExpression(TOrvExpression& expression, TFuzzTable& table) {
  if (!Step([&] { expression.AssignFieldDefs(table.Fields); })) return {};
  for (auto& record : table.Records) {
    expression.AssignCursorBuffer(record.data(), false);
    bool noValue = false;
    // If GetValue throws, noValue stays false, so only an evaluation that ends normally with no
    // value is a failure. An expression without a root is not evaluated here.
    Step([&] { noValue = expression.GetRoot() && !expression.GetValue(true); });
    if (noValue) return "an evaluation without a value";
    Step([&] { expression.GetResult(); });
  }
  Step([&] { expression.GetDataType(); });
  Step([&] { expression.GetDataSize(); });
  // Init comes before the first Accumulate, and the value is read after the last; an error at one
  // record ends the whole step.
  Step([&] {
    expression.Init();
    for (auto& record : table.Records) {
      expression.AssignCursorBuffer(record.data(), false);
      expression.Accumulate();
    }
    expression.GetValue(true);
  });
  std::vector<const TOrvExprTreeNode*> before, after;
  // Taken after the evaluations, so only what comes between the two walks is compared. The lists
  // hold node addresses, so a node replaced by an equal copy counts as a difference too.
  Walk(expression.GetRoot(), before);
  TOrvScanSearchConditionArray conditions;
  conditions.AddExpression(&expression);
  if (!Step([&] { conditions.CreateIndexScanConditionsFromExpressions(table.Indexes, 0); }))
    return {};
  // Position 1 needs two conditions and position 2 needs three; -1 stands for none. With two
  // conditions scan is 1 and scanEnd is -1.
  const int32_t scan = conditions.GetCount() > 1 ? 1 : -1;
  const int32_t scanEnd = conditions.GetCount() > 2 ? 2 : -1;
  conditions.ExtractChosenConditionsFromExpressions(scan, scanEnd);
  // Evaluates what is left in the tree while the chosen nodes are out. Step keeps an engine error
  // here from skipping the give-back.
  Step([&] {
    expression.AssignCursorBuffer(table.Records[1].data(), false);
    if (!expression.IsEmpty()) expression.GetResult();
  });
  conditions.ReturnExtractedConditionsToExpressions(scan, scanEnd);
  Walk(expression.GetRoot(), after);
  if (before != after) return "the given-back tree differs from the tree before";
  return {};
}

}  // namespace

bool FuzzExpression(const uint8_t* data, size_t size, std::string& failure) {
  if (size == 0) return true;
  const bool caseInsensitive = (data[0] & 1) != 0;
  const bool partialKey = (data[0] & 2) != 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    TFuzzTable table;
    TOrvSQLParams params;
    FillFuzzParams(params);
    for (const bool condition : {true, false}) {
      TOrvExpression expression;
      const bool parsed = Step([&] {
        TOrvLexer lexer(text, &params, false);
        // A text with no command counts as parsed, and CheckExpression then gets an expression
        // nothing was parsed into.
        if (!lexer.GetNextCommand()) return;
        if (condition) expression.ParseForBooleanExpression(lexer);
        else expression.ParseForValueExpression(lexer);
      });
      if (!parsed) continue;
      failure = CheckExpression(expression, table);
      if (!failure.empty()) return false;
    }
    TOrvExpression filter;
    if (Step([&] { filter.ParseForFilter(table.Fields, text, caseInsensitive, partialKey); })) {
      failure = CheckExpression(filter, table);
      if (!failure.empty()) return false;
    }
    TOrvExpression defaultValue;
    Step([&] {
      if (defaultValue.ParseForDefaultValueExpression(text)) defaultValue.GetValue(true);
    });
    InstallSQLExpressionServices();
    TOrvVariant value(bftVarchar);
    Step([&] { value.SetAsAnsiString(Utf8ToAnsi(text)); });
    Step([&] { IsDefaultValueExpression(value); });
    return true;
  } catch (const std::exception& e) {
    failure = std::string("unexpected exception: ") + e.what();
    return false;
  }
}

}  // namespace orv
