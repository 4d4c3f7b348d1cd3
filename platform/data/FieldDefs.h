// The field definitions of a dataset: what columns its cursor offers (name, type, size, whether a
// value is required, and the 1-based number by which the dataset reads the column). The dataset
// fills them in its InitFieldDefs; its fields are made from them and bound to them by name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/data/DefinitionList.h"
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

class TFieldDefs : public TDefinitionList<TFieldDef> {
public:
  // `dataSet` answers Update; it may be null for a free-standing list.
  explicit TFieldDefs(TDataSet* dataSet) : FDataSet(dataSet) {}

  // Adds a definition numbered Count + 1. An empty name raises "Field name missing", a name
  // already present (ignoring case) "Duplicate field name '%s'".
  TFieldDef& Add(const std::string& name, TFieldType dataType, int size = 0,
                 bool required = false);
  // The index of the definition of that name (case ignored), -1 when none.
  int IndexOf(const std::string& name) const;
  // The definition of that name; none raises "Field '%s' not found".
  TFieldDef& Find(const std::string& name) const;
  // Unless Updated, asks the dataset for its definitions (InitFieldDefs) and marks them updated.
  void Update();

private:
  TDataSet* FDataSet;
};

}  // namespace orv
