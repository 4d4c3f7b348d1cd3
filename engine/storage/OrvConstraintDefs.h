// Constraint definitions of a table: PRIMARY KEY and UNIQUE over an index's columns, NOT NULL and
// CHECK (a minimum and a maximum; a NULL bound is not tested) on one column. Foreign keys have no
// class.
//
// Stored forms, after the definition header:
//   NOT NULL, CHECK  TableSchemaObjectID, TableObjectID, ColumnObjectID (4 bytes each); then
//                    TableSchemaName, TableName, ColumnName, each as a count byte L = length + 1
//                    followed by L bytes (the length byte again and the characters); CHECK then
//                    adds MinValue and MaxValue in the typed value's stream form.
//   UNIQUE, PK       TableSchemaObjectID, TableObjectID, IndexObjectID (4 bytes each); then
//                    TableSchemaName, TableName, IndexName, each as a 4-byte count L = length + 1
//                    and L bytes as above; the column count K (4 bytes); K times the column's
//                    object id (4 bytes) and its name in the same 4-byte counted form.
// So the table and column names of NOT NULL and CHECK hold at most 254 bytes and are refused
// (20322) when longer; every other name at most 255.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundations/OrvVariant.h"
#include "engine/storage/OrvMetaObjectDef.h"

namespace orv {

enum TOrvConstraintType : uint8_t { ctPK = 0, ctFK = 1, ctUnique = 2, ctNotNull = 3, ctCheck = 4 };

struct TOrvConstraintColumn {
  std::string ColumnName;
  int32_t ColumnObjectID = 0;
};

class TOrvConstraintDef : public TOrvMetaObjectDef {
public:
  explicit TOrvConstraintDef(TOrvConstraintType constraintType)
      : FConstraintType(constraintType) {}
  // Copies the base and the type.
  void Assign(const TOrvMetaObjectDef& source) override;
  TOrvConstraintType GetConstraintType() const { return FConstraintType; }

private:
  TOrvConstraintType FConstraintType;
};

// The table a constraint belongs to, which every constraint class names. maxNameLength is the
// longest stored name its stored form takes.
class TOrvTableConstraintDef : public TOrvConstraintDef {
public:
  // Copies the base, the type and the table's names and ids.
  void Assign(const TOrvMetaObjectDef& source) override;

  const std::string& GetTableSchemaName() const { return FTableSchemaName; }
  void SetTableSchemaName(std::string_view value);
  int32_t GetTableSchemaObjectID() const { return FTableSchemaObjectID; }
  void SetTableSchemaObjectID(int32_t value) { FTableSchemaObjectID = value; }
  const std::string& GetTableName() const { return FTableName; }
  void SetTableName(std::string_view value);
  int32_t GetTableObjectID() const { return FTableObjectID; }
  void SetTableObjectID(int32_t value) { FTableObjectID = value; }

protected:
  TOrvTableConstraintDef(TOrvConstraintType constraintType, int32_t maxNameLength)
      : TOrvConstraintDef(constraintType), FMaxNameLength(maxNameLength) {}
  // A name is checked against the stored form's limit before it is taken.
  void SetCheckedName(std::string& target, std::string_view value) const;

  int32_t FMaxNameLength;
  std::string FTableSchemaName;
  int32_t FTableSchemaObjectID = 0;
  std::string FTableName;
  int32_t FTableObjectID = 0;
};

// What NOT NULL and CHECK share: the one column they constrain, and the stored form of both (each
// with its own error codes).
class TOrvColumnConstraintDef : public TOrvTableConstraintDef {
public:
  // The write and read codes of each stored field, in stored order: the three object ids, then
  // the count and the bytes of each of the three names.
  struct TStoredCodes {
    int32_t Write[9];
    int32_t Read[9];
  };

  // Copies every name and id (and, for CHECK, the bounds).
  void Assign(const TOrvMetaObjectDef& source) override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) const override;

  // Sets ColumnName, TableName and the definition's SchemaName; TableSchemaName stays.
  void SetNames(std::string_view columnName, std::string_view tableName,
                std::string_view schemaName);

  const std::string& GetColumnName() const { return FColumnName; }
  void SetColumnName(std::string_view value);
  int32_t GetColumnObjectID() const { return FColumnObjectID; }
  void SetColumnObjectID(int32_t value) { FColumnObjectID = value; }

protected:
  TOrvColumnConstraintDef(TOrvConstraintType constraintType, const TStoredCodes& codes);

private:
  const TStoredCodes& FCodes;
  std::string FColumnName;
  int32_t FColumnObjectID = 0;
};

class TOrvConstraintDefNotNull : public TOrvColumnConstraintDef {
public:
  TOrvConstraintDefNotNull();
};

class TOrvConstraintDefCheck : public TOrvColumnConstraintDef {
public:
  TOrvConstraintDefCheck();
  void Assign(const TOrvMetaObjectDef& source) override;
  // The column part, then MinValue and MaxValue (the typed value's codes).
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) const override;

  TOrvVariant& GetMinValue() { return FMinValue; }
  const TOrvVariant& GetMinValue() const { return FMinValue; }
  TOrvVariant& GetMaxValue() { return FMaxValue; }
  const TOrvVariant& GetMaxValue() const { return FMaxValue; }

private:
  TOrvVariant FMinValue;
  TOrvVariant FMaxValue;
};

class TOrvConstraintDefUnique : public TOrvTableConstraintDef {
public:
  TOrvConstraintDefUnique() : TOrvConstraintDefUnique(ctUnique) {}
  void Assign(const TOrvMetaObjectDef& source) override;
  // Read codes 30303, 30304, 30317 (index id), 30305/30306, 30307/30308, 30321/30322 (names),
  // 30309 (column count) and per column 30310, 30311/30312. A count outside 1..256 or a length
  // byte that disagrees with it, or a negative column count, raises its read code.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) const override;

  const std::string& GetIndexName() const { return FIndexName; }
  void SetIndexName(std::string_view value);
  int32_t GetIndexObjectID() const { return FIndexObjectID; }
  void SetIndexObjectID(int32_t value) { FIndexObjectID = value; }
  const std::vector<TOrvConstraintColumn>& GetColumns() const { return FColumns; }
  // Every column name is checked before any is taken.
  void SetColumns(std::vector<TOrvConstraintColumn> value);
  void AddColumn(std::string_view columnName, int32_t columnObjectID);

protected:
  explicit TOrvConstraintDefUnique(TOrvConstraintType constraintType);

private:
  std::string FIndexName;
  int32_t FIndexObjectID = 0;
  std::vector<TOrvConstraintColumn> FColumns;
};

class TOrvConstraintDefPrimary : public TOrvConstraintDefUnique {
public:
  TOrvConstraintDefPrimary() : TOrvConstraintDefUnique(ctPK) {}
};

class TOrvConstraintDefs : public TOrvMetaObjectDefs {
public:
  // The count (read code 10159), then per constraint its type byte (10220) and the definition,
  // appended before it is read. Type 0 makes a PRIMARY KEY, 2 a UNIQUE, 3 a NOT NULL and 4 a
  // CHECK definition; any other raises 30316 "Unknown Constraint Type: '%d'".
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) const override;
  // Copies each constraint by its type, without a name check; a type without a class raises 30035
  // "Not implemented yet".
  void Assign(const TOrvMetaObjectDefs& source) override;
  void AssignChecked(const TOrvMetaObjectDefs& source) override;

  TOrvConstraintDefNotNull* AddNotNull();
  TOrvConstraintDefCheck* AddCheck();
  TOrvConstraintDefPrimary* AddPK();
  TOrvConstraintDefUnique* AddUnique();
  TOrvConstraintDef* GetDef(int32_t index) const {
    return static_cast<TOrvConstraintDef*>(TOrvMetaObjectDefs::GetDef(index));
  }

protected:
  const char* GetClassName() const override { return "TOrvConstraintDefs"; }

private:
  // Appends a new definition of the type; nil, appending nothing, for a type without a class.
  TOrvConstraintDef* AddOfType(uint8_t constraintType);
};

}  // namespace orv
