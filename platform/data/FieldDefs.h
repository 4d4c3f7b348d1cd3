// The field definitions of a dataset: what columns its cursor offers (name, type, size, whether a
// value is required, and the 1-based number by which the dataset reads the column). The dataset
// fills them in its InitFieldDefs; its fields are made from them and bound to them by name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/data/FieldType.h"

namespace orv {

class TDataSet;

class TFieldDef {
public:
  TFieldDef(std::string name, TFieldType dataType, int size, bool required, int fieldNo)
      : FName(std::move(name)), FDataType(dataType), FSize(size), FRequired(required),
        FFieldNo(fieldNo) {}

  const std::string& Name() const { return FName; }
  TFieldType DataType() const { return FDataType; }
  // Characters of a text column, bytes of a bytes column; 0 for the fixed-size types.
  int Size() const { return FSize; }
  void SetSize(int size) { FSize = size; }
  bool Required() const { return FRequired; }
  void SetRequired(bool required) { FRequired = required; }
  int FieldNo() const { return FFieldNo; }

private:
  std::string FName;
  TFieldType FDataType;
  int FSize;
  bool FRequired;
  int FFieldNo;
};

class TFieldDefs {
public:
  // `dataSet` answers Update; it may be null for a free-standing list.
  explicit TFieldDefs(TDataSet* dataSet) : FDataSet(dataSet) {}

  // Adds a definition numbered Count + 1. An empty name raises "Field name missing", a name
  // already present (ignoring case) "Duplicate field name '%s'".
  TFieldDef& Add(const std::string& name, TFieldType dataType, int size = 0,
                 bool required = false);
  int Count() const { return static_cast<int>(FItems.size()); }
  TFieldDef& Items(int index) const { return *FItems.at(index); }
  // The index of the definition of that name (case ignored), -1 when none.
  int IndexOf(const std::string& name) const;
  // The definition of that name; none raises "Field '%s' not found".
  TFieldDef& Find(const std::string& name) const;
  void Clear();
  // Copies the definitions of another list.
  void Assign(const TFieldDefs& source);

  // Whether the list holds the dataset's current definitions. Any change clears it; Update sets it.
  bool Updated() const { return FUpdated; }
  void SetUpdated(bool updated) { FUpdated = updated; }
  // Unless Updated, asks the dataset for its definitions (InitFieldDefs) and marks them updated.
  void Update();

private:
  TDataSet* FDataSet;
  std::vector<std::unique_ptr<TFieldDef>> FItems;
  bool FUpdated = false;
};

}  // namespace orv
