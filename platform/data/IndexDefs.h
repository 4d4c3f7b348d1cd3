// The index definitions of a dataset: name, the fields in key order ("A;B"), which of them sort
// descending or ignore case, and the options. The dataset fills them in its UpdateIndexDefs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

class TIndexDefs {
public:
  // `dataSet` answers Update; it may be null for a free-standing list.
  explicit TIndexDefs(TDataSet* dataSet) : FDataSet(dataSet) {}

  TIndexDef& Add(const std::string& name, const std::string& fields, TIndexOptions options = 0);
  int Count() const { return static_cast<int>(FItems.size()); }
  TIndexDef& Items(int index) const { return *FItems.at(index); }
  // The index of that name (case ignored); none raises "Index '%s' not found".
  TIndexDef& Find(const std::string& name) const;
  void Clear();
  void Assign(const TIndexDefs& source);

  // Whether the list holds the dataset's current indexes. Any change clears it; Update sets it.
  bool Updated() const { return FUpdated; }
  void SetUpdated(bool updated) { FUpdated = updated; }
  // Unless Updated, asks the dataset for its indexes (UpdateIndexDefs) and marks them updated.
  void Update();

  // An ascending index for `fields` ("A;B"): first one whose fields are exactly those, else one
  // whose fields begin with them. Asked case-insensitive, only a case-insensitive index serves.
  // None raises "No index for fields '%s'".
  TIndexDef& GetIndexForFields(const std::string& fields, bool caseInsensitive) const;

private:
  TDataSet* FDataSet;
  std::vector<std::unique_ptr<TIndexDef>> FItems;
  bool FUpdated = false;
};

}  // namespace orv
