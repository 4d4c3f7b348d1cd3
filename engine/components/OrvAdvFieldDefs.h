// TOrvAdvFieldDef and TOrvAdvFieldDefs: a table's columns in the form a program fills, with all
// the engine stores of a column: NOT NULL, a range (kept as a CHECK constraint), a default, the
// auto-increment settings and the BLOB compression. Tables are created and restructured from
// them; the converters (OrvDefsConverters.h) turn them into the engine's definitions and back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/components/OrvAdvDefList.h"
#include "engine/foundations/OrvTypes.h"
#include "engine/foundations/OrvVariant.h"

namespace orv {

// The BLOB compression of a column as the components name it.
enum TCompressionAlgorithm : uint8_t { caNone, caZLIB, caBZIP, caPPM };

class TOrvAdvFieldDef {
public:
  static constexpr int32_t DefaultBLOBBlockSize = 102400;

  TOrvAdvFieldDef() = default;
  TOrvAdvFieldDef(const TOrvAdvFieldDef&) = delete;
  TOrvAdvFieldDef& operator=(const TOrvAdvFieldDef&) = delete;

  // Copies every setting, the three values by value.
  void Assign(const TOrvAdvFieldDef& source);

  const std::string& GetName() const { return FName; }
  void SetName(std::string_view value) { FName = value; }
  // The engine's object id of the column; -1 until the column is stored.
  int32_t GetObjectID() const { return FObjectID; }
  void SetObjectID(int32_t value) { FObjectID = value; }
  TOrvAdvancedFieldType GetDataType() const { return FDataType; }
  void SetDataType(TOrvAdvancedFieldType value) { FDataType = value; }
  bool GetRequired() const { return FRequired; }
  void SetRequired(bool value) { FRequired = value; }
  // Characters of a text column, bytes of a bytes column.
  int32_t GetSize() const { return FSize; }
  void SetSize(int32_t value) { FSize = value; }
  // NULL means none; the bounds are tested by a CHECK constraint, a NULL bound not at all.
  TOrvVariant& GetDefaultValue() { return FDefaultValue; }
  const TOrvVariant& GetDefaultValue() const { return FDefaultValue; }
  TOrvVariant& GetMinValue() { return FMinValue; }
  const TOrvVariant& GetMinValue() const { return FMinValue; }
  TOrvVariant& GetMaxValue() { return FMaxValue; }
  const TOrvVariant& GetMaxValue() const { return FMaxValue; }
  int64_t GetAutoincIncrement() const { return FAutoincIncrement; }
  void SetAutoincIncrement(int64_t value) { FAutoincIncrement = value; }
  int64_t GetAutoincInitialValue() const { return FAutoincInitialValue; }
  void SetAutoincInitialValue(int64_t value) { FAutoincInitialValue = value; }
  int64_t GetAutoincMinValue() const { return FAutoincMinValue; }
  void SetAutoincMinValue(int64_t value) { FAutoincMinValue = value; }
  int64_t GetAutoincMaxValue() const { return FAutoincMaxValue; }
  void SetAutoincMaxValue(int64_t value) { FAutoincMaxValue = value; }
  bool GetAutoincCycled() const { return FAutoincCycled; }
  void SetAutoincCycled(bool value) { FAutoincCycled = value; }
  TCompressionAlgorithm GetBLOBCompressionAlgorithm() const { return FBLOBCompressionAlgorithm; }
  void SetBLOBCompressionAlgorithm(TCompressionAlgorithm value) {
    FBLOBCompressionAlgorithm = value;
  }
  uint8_t GetBLOBCompressionMode() const { return FBLOBCompressionMode; }
  void SetBLOBCompressionMode(uint8_t value) { FBLOBCompressionMode = value; }
  // Bytes; 0 or less stands for the default when the engine definition is made.
  int32_t GetBLOBBlockSize() const { return FBLOBBlockSize; }
  void SetBLOBBlockSize(int32_t value) { FBLOBBlockSize = value; }

private:
  std::string FName;
  int32_t FObjectID = -1;
  TOrvAdvancedFieldType FDataType = aftUnknown;
  bool FRequired = false;
  int32_t FSize = 0;
  TOrvVariant FDefaultValue;
  TOrvVariant FMinValue;
  TOrvVariant FMaxValue;
  int64_t FAutoincIncrement = 1;
  int64_t FAutoincInitialValue = 0;
  int64_t FAutoincMinValue = 0;
  int64_t FAutoincMaxValue = INT64_MAX;
  bool FAutoincCycled = false;
  TCompressionAlgorithm FBLOBCompressionAlgorithm = caNone;
  uint8_t FBLOBCompressionMode = 0;
  int32_t FBLOBBlockSize = DefaultBLOBBlockSize;
};

class TOrvAdvFieldDefs : public TOrvAdvDefList<TOrvAdvFieldDef> {
public:
  // Clears, then appends a copy of every definition of source.
  void Assign(const TOrvAdvFieldDefs& source);
  // Appends a definition with the defaults.
  TOrvAdvFieldDef* AddFieldDef() { return Append(); }
  TOrvAdvFieldDef* Add(std::string_view name, TOrvAdvancedFieldType dataType, int32_t size,
                       bool required,
                       TCompressionAlgorithm blobCompressionAlgorithm = caNone,
                       uint8_t blobCompressionMode = 0);
  // Frees the first definition of that name; none raises 30349 "Field '%s' not found".
  void DeleteFieldDef(std::string_view fieldName);
};

}  // namespace orv
