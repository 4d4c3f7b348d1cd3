// The index definitions of a dataset: name, the fields in key order ("A;B"), which of them sort
// descending or ignore case, and the options. The dataset fills them in its UpdateIndexDefs.
#pragma once

#include <cstdint>
#include <string>

#include "platform/data/DefinitionList.h"

namespace orv {

class TDataSet;

enum TIndexOption : uint8_t {
  ixPrimary = 1,
  ixUnique = 2,
  ixDescending = 4,
  ixCaseInsensitive = 8,
};
using TIndexOptions = uint8_t;

class TIndexDef {
public:
  TIndexDef(std::string name, std::string fields, TIndexOptions options)
      : FName(std::move(name)), FFields(std::move(fields)), FOptions(options) {}

  const std::string& Name() const { return FName; }
  const std::string& Fields() const { return FFields; }
  void SetFields(const std::string& fields) { FFields = fields; }
  const std::string& DescFields() const { return FDescFields; }
  void SetDescFields(const std::string& fields) { FDescFields = fields; }
  const std::string& CaseInsFields() const { return FCaseInsFields; }
  void SetCaseInsFields(const std::string& fields) { FCaseInsFields = fields; }
  TIndexOptions Options() const { return FOptions; }
  void SetOptions(TIndexOptions options) { FOptions = options; }

private:
  std::string FName;
  std::string FFields;
  std::string FDescFields;
  std::string FCaseInsFields;
  TIndexOptions FOptions;
};

class TIndexDefs : public TDefinitionList<TIndexDef> {
public:
  // `dataSet` answers Update; it may be null for a free-standing list.
  explicit TIndexDefs(TDataSet* dataSet) : FDataSet(dataSet) {}

  TIndexDef& Add(const std::string& name, const std::string& fields, TIndexOptions options = 0);
  // The index of that name (case ignored); none raises "Index '%s' not found".
  TIndexDef& Find(const std::string& name) const;
  // Unless Updated, asks the dataset for its indexes (UpdateIndexDefs) and marks them updated.
  void Update();

  // An ascending index for `fields` ("A;B"): first one whose fields are exactly those, else one
  // whose fields begin with them; its ixCaseInsensitive as asked (a case-sensitive search never
  // goes through a case-insensitive index, nor the reverse).
  // None raises "No index for fields '%s'".
  TIndexDef& GetIndexForFields(const std::string& fields, bool caseInsensitive) const;

private:
  TDataSet* FDataSet;
};

}  // namespace orv
