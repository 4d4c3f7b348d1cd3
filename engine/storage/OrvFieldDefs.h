// Field definitions of a table and the record layout they give.
//
// A record has a null bitmap of B = ceil(n / 8) bytes for n fields, then the fields in definition
// order without gaps. In the memory form each field takes MemoryDataSize bytes (its base type's
// size for FieldSize); in the disk form DiskDataSize bytes, which differs only for BLOB, CLOB and
// wide CLOB fields: 6 bytes on disk (the stored BLOB's id) against 10 in memory (the id and a
// 4-byte handle of the cached value).
//
// Stored form of a field definition: the definition header, then base type (1 byte), advanced
// type (1), FieldSize (4); for the three BLOB types the compression algorithm (1), mode (1) and
// block size (4); the autoinc increment, initial, minimum and maximum values (8 each) and the
// cycled flag (1); then the default value in the typed value's stream form. A definition read
// from a stream is checked before it is trusted: a type outside the type table, an advanced type
// whose base type is another, a size whose value would not fit one memory block, an unknown
// compression algorithm or a mode above 9 raises the read code of that field.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/foundations/OrvCompression.h"
#include "engine/foundations/OrvTypes.h"
#include "engine/foundations/OrvVariant.h"
#include "engine/storage/OrvExpression.h"
#include "engine/storage/OrvMetaObjectDef.h"

namespace orv {

class TOrvFieldDef : public TOrvMetaObjectDef {
public:
  static constexpr int32_t DefaultBLOBBlockSize = 102400;

  TOrvFieldDef();
  ~TOrvFieldDef() override;

  // Copies everything but FieldNoReference, then rebuilds the default expression.
  void Assign(const TOrvMetaObjectDef& source) override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) const override;

  // Sets the declared type, its base type from the SQL type table (30007 "Unsupported data type
  // '%s'" when it has none) and the size, and recalculates the data sizes.
  void SetFieldDefDataType(TOrvAdvancedFieldType advancedFieldType, int32_t fieldSize);
  // Sets the base type and size and derives the declared type (30008 when none), then
  // recalculates the data sizes.
  void SetFieldDefDataType(TOrvBaseFieldType baseFieldType, int32_t fieldSize);
  // MemoryDataSize from the base type and FieldSize; DiskDataSize 6 for the BLOB types, else the
  // same. A negative size, or one whose value would not fit a memory block, raises 20323 "Invalid
  // size %d of field '%s'".
  void RecalcDataSizes();
  // Drops the parsed default expression and, when the default is an expression by the SQL
  // engine's test, parses it anew into DefaultValueExpr.
  void RebuildDefaultValueExpression();

  TOrvBaseFieldType GetBaseFieldType() const { return FBaseFieldType; }
  TOrvAdvancedFieldType GetAdvancedFieldType() const { return FAdvancedFieldType; }
  int32_t GetFieldSize() const { return FFieldSize; }
  int32_t GetDiskDataSize() const { return FDiskDataSize; }
  int32_t GetMemoryDataSize() const { return FMemoryDataSize; }
  int32_t GetDiskOffset() const { return FDiskOffset; }
  void SetDiskOffset(int32_t value) { FDiskOffset = value; }
  int32_t GetMemoryOffset() const { return FMemoryOffset; }
  void SetMemoryOffset(int32_t value) { FMemoryOffset = value; }
  int32_t GetFieldNoReference() const { return FFieldNoReference; }
  void SetFieldNoReference(int32_t value) { FFieldNoReference = value; }

  // NULL means no default. Setting it copies the value and rebuilds the default expression.
  const TOrvVariant& GetDefaultValue() const { return FDefaultValue; }
  void SetDefaultValue(const TOrvVariant& value);
  // The parsed default, present only when the default's text is an expression.
  TOrvBaseExpression* GetDefaultValueExpr() const { return FDefaultValueExpr.get(); }

  TOrvCompressionAlgorithm GetBLOBCompressionAlgorithm() const { return FBLOBCompressionAlgorithm; }
  void SetBLOBCompressionAlgorithm(TOrvCompressionAlgorithm value) {
    FBLOBCompressionAlgorithm = value;
  }
  uint8_t GetBLOBCompressionMode() const { return FBLOBCompressionMode; }
  void SetBLOBCompressionMode(uint8_t value) { FBLOBCompressionMode = value; }
  int32_t GetBLOBBlockSize() const { return FBLOBBlockSize; }
  void SetBLOBBlockSize(int32_t value) { FBLOBBlockSize = value; }

  // Used only by the autoinc types; the counter lives in the field manager.
  int64_t GetAutoincIncrement() const { return FAutoincIncrement; }
  void SetAutoincIncrement(int64_t value) { FAutoincIncrement = value; }
  int64_t GetAutoincInitialValue() const { return FAutoincInitialValue; }
  void SetAutoincInitialValue(int64_t value) { FAutoincInitialValue = value; }
  int64_t GetAutoincMinValue() const { return FAutoincMinValue; }
  void SetAutoincMinValue(int64_t value) { FAutoincMinValue = value; }
  // 0 means unbounded.
  int64_t GetAutoincMaxValue() const { return FAutoincMaxValue; }
  void SetAutoincMaxValue(int64_t value) { FAutoincMaxValue = value; }
  bool GetAutoincCycled() const { return FAutoincCycled; }
  void SetAutoincCycled(bool value) { FAutoincCycled = value; }

private:
  TOrvBaseFieldType FBaseFieldType = bftUnknown;
  TOrvAdvancedFieldType FAdvancedFieldType = aftUnknown;
  int32_t FFieldSize = 0;
  int32_t FDiskDataSize = 0;
  int32_t FMemoryDataSize = 0;
  int32_t FDiskOffset = 0;
  int32_t FMemoryOffset = 0;
  int32_t FFieldNoReference = 0;  // in a cursor's visible fields: the table field shown
  TOrvVariant FDefaultValue;
  std::unique_ptr<TOrvBaseExpression> FDefaultValueExpr;
  TOrvCompressionAlgorithm FBLOBCompressionAlgorithm = acaNone;
  uint8_t FBLOBCompressionMode = 0;
  int32_t FBLOBBlockSize = DefaultBLOBBlockSize;
  int64_t FAutoincIncrement = 1;
  int64_t FAutoincInitialValue = 0;
  int64_t FAutoincMinValue = 0;
  int64_t FAutoincMaxValue = INT64_MAX;
  bool FAutoincCycled = false;
};

// The null bitmap's size for a number of fields: ceil(fieldCount / 8).
int32_t NullBitmapSize(int32_t fieldCount);

// How a record's two forms share their bytes, worked out once from the fields' offsets: the runs
// of bytes copied between the forms (the null bitmap and each field's disk bytes, neighbours that
// lie side by side in both forms joined into one run, so that a table without BLOB fields is a
// single run), the sizes of both forms, and whether the runs fill each form wholly (the memory
// form is not filled where BLOB fields keep their cache handles).
struct TOrvRecordLayout {
  struct TRun {
    int32_t MemoryOffset;
    int32_t DiskOffset;
    int32_t Size;
  };
  std::vector<TRun> Runs;
  int32_t FieldCount = -1;
  int32_t MemoryRecordBufferSize = 0;
  int32_t DiskRecordBufferSize = 0;
  bool RunsFillMemoryForm = false;
  bool RunsFillDiskForm = false;
};

class TOrvFieldDefs : public TOrvMetaObjectDefs {
public:
  TOrvFieldDef* InternalAddCreated() override;
  // The count (read code 10159) and the definitions in order.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) const override;
  // Gives every field its memory and disk offset: both start after the null bitmap and grow by
  // each field's size in definition order. A record larger than one memory block raises 20324
  // "Record buffer of %d fields is larger than %d bytes".
  virtual void RecalcFieldOffsets();

  TOrvFieldDef* AddCreated() { return InternalAddCreated(); }
  TOrvFieldDef* GetDef(int32_t index) const {
    return static_cast<TOrvFieldDef*>(TOrvMetaObjectDefs::GetDef(index));
  }
  TOrvFieldDef* GetFieldDefByName(std::string_view name) const {
    return static_cast<TOrvFieldDef*>(GetDefByName(name));
  }
  // Copies the definitions with their offsets.
  void AssignChecked(const TOrvMetaObjectDefs& source) override;
  // The null bitmap and every field's size (memory or disk form); 20324 as above.
  int32_t GetMemoryRecordBufferSize() const;
  int32_t GetDiskRecordBufferSize() const;
  // The layout of the offsets the fields hold, worked out again only after the offsets were
  // recalculated or copied, or the number of fields changed.
  const TOrvRecordLayout& GetRecordLayout() const;

protected:
  const char* GetClassName() const override { return "TOrvFieldDefs"; }

private:
  int32_t RecordBufferSize(bool memoryForm) const;

  mutable TOrvRecordLayout FLayout;
  mutable bool FLayoutCurrent = false;
};

}  // namespace orv
