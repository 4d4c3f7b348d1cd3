// TOrvAdvIndexDef and TOrvAdvIndexDefs: a table's indexes in the form a program fills. The field
// lists are ";"-separated column names; MaxIndexedSizes holds one entry per column, the bytes of
// the column's value a key keeps (an empty entry takes the default).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/components/OrvAdvDefList.h"
#include "platform/data/IndexDefs.h"

namespace orv {

class TDataSet;

class TOrvAdvIndexDef {
public:
  TOrvAdvIndexDef() = default;
  TOrvAdvIndexDef(const TOrvAdvIndexDef&) = delete;
  TOrvAdvIndexDef& operator=(const TOrvAdvIndexDef&) = delete;

  // Copies the name, the three field lists, the options, the temporary mark and MaxIndexedSizes.
  void Assign(const TOrvAdvIndexDef& source);

  const std::string& GetName() const { return FName; }
  void SetName(std::string_view value) { FName = value; }
  const std::string& GetFields() const { return FFields; }
  void SetFields(std::string_view value) { FFields = value; }
  // The descending and the case-insensitive columns among Fields.
  const std::string& GetDescFields() const { return FDescFields; }
  void SetDescFields(std::string_view value) { FDescFields = value; }
  const std::string& GetCaseInsFields() const { return FCaseInsFields; }
  void SetCaseInsFields(std::string_view value) { FCaseInsFields = value; }
  TIndexOptions GetOptions() const { return FOptions; }
  void SetOptions(TIndexOptions value) { FOptions = value; }
  const std::string& GetMaxIndexedSizes() const { return FMaxIndexedSizes; }
  void SetMaxIndexedSizes(std::string_view value) { FMaxIndexedSizes = value; }
  bool GetTemporary() const { return FTemporary; }
  void SetTemporary(bool value) { FTemporary = value; }

private:
  std::string FName;
  std::string FFields;
  std::string FDescFields;
  std::string FCaseInsFields;
  TIndexOptions FOptions = 0;
  std::string FMaxIndexedSizes;
  bool FTemporary = false;
};

class TOrvAdvIndexDefs : public TOrvAdvDefList<TOrvAdvIndexDef> {
public:
  // dataSet answers Update; nil for a free-standing list. Not owned.
  explicit TOrvAdvIndexDefs(TDataSet* dataSet = nullptr) : FDataset(dataSet) {}

  // Clears, then copies every definition of source; with skipTemporaryIndexes an index marked
  // temporary, or whose upper-cased name holds "TEMPORARY", is left out, so the engine's own
  // temporary indexes never travel with a table's structure.
  void Assign(const TOrvAdvIndexDefs& source, bool skipTemporaryIndexes = false);
  TOrvAdvIndexDef* AddIndexDef() { return Append(); }
  TOrvAdvIndexDef* Add(std::string_view name, std::string_view fields, TIndexOptions options,
                       bool temporary = false, std::string_view descFields = {},
                       std::string_view caseInsFields = {},
                       std::string_view maxIndexedSizes = {});
  // Frees the first definition of that name; none raises 20190 "Index '%s' not found".
  void DeleteIndexDef(std::string_view indexName);
  // Asks the data set, when there is one, to refresh its index definitions.
  void Update();

  TDataSet* GetDataset() const { return FDataset; }

private:
  TDataSet* FDataset;
};

}  // namespace orv
