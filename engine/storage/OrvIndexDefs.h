// Index definitions of a table, and the choice of an index for a list of columns.
//
// Stored form of an index definition: the definition header, then IndexType, Unique, Primary
// (1 byte each), the column count C and RootPageNo (4 bytes each), then C columns: field name
// (length byte and Windows-1252 bytes), Descending, CaseInsensitive (1 byte each), MaxIndexedSize
// (4 bytes). Temporary indexes belong to one session and are never stored; Temporary, SessionID,
// TableState and NeedRebuild are not stored.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/OrvMetaObjectDef.h"

namespace orv {

class TOrvFieldDefs;

enum TOrvIndexType : uint8_t { itBTree, itAnotherOne };

// One column of an index.
struct TOrvIndexColumn {
  std::string FieldName;
  bool Descending = false;
  bool CaseInsensitive = false;
  // The longest prefix of a value kept in a key.
  int32_t MaxIndexedSize = 0;
};

class TOrvIndexDef : public TOrvMetaObjectDef {
public:
  // MaxIndexedSize of the columns that AssignByNames builds.
  static constexpr int32_t NamedColumnMaxIndexedSize = 20;

  // Copies the base, the stored settings, Temporary, SessionID, TableState, NeedRebuild and every
  // column.
  void Assign(const TOrvMetaObjectDef& source) override;
  // Read codes 10349 (type), 10350, 10351, 10352 (column count), 10353 and per column 10358,
  // 10359, 10360, 10361, 20168. A type above itAnotherOne, a negative column count or a negative
  // MaxIndexedSize raises its read code. A loaded index is not temporary, has SessionID -1 and
  // TableState 0.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) const override;

  // Builds the columns from three lists of equal length: DESC in ascDescList makes a column
  // descending, NO_CASE in caseSensitivityList case-insensitive (exact, case-sensitive matches);
  // MaxIndexedSize is 20. Lists of other lengths raise 10278 (ascDescList) or 10279
  // (caseSensitivityList) "Error - different list lengths. L1 = %d, L2 = %d".
  void AssignByNames(const std::vector<std::string>& fieldNames,
                     const std::vector<std::string>& ascDescList,
                     const std::vector<std::string>& caseSensitivityList);

  // Whether one of the first columnCount columns is a text whose longest value the keys keep
  // only in part. Such an index orders its keys by the kept bytes first, which is not the order
  // of the whole values, and tells a condition on that column only as far as the kept bytes go.
  bool CutsTextWithin(int32_t columnCount, const TOrvFieldDefs& fieldDefs) const;
  // Lets every text column keep its whole value when the keys then still fit pages of
  // pageDataSize bytes; otherwise changes nothing.
  void KeepWholeTexts(const TOrvFieldDefs& fieldDefs, int32_t pageDataSize);

  TOrvIndexType GetIndexType() const { return FIndexType; }
  void SetIndexType(TOrvIndexType value) { FIndexType = value; }
  int32_t GetColumnCount() const { return static_cast<int32_t>(FColumns.size()); }
  // New positions get empty columns; columns beyond the new count are freed. A negative count
  // raises ERangeError.
  void SetColumnCount(int32_t value);
  // The column at a position (ERangeError outside 0..ColumnCount-1); valid until the count
  // changes.
  TOrvIndexColumn* GetIndexColumn(int32_t index) const;
  bool GetUnique() const { return FUnique; }
  void SetUnique(bool value) { FUnique = value; }
  bool GetPrimary() const { return FPrimary; }
  void SetPrimary(bool value) { FPrimary = value; }
  // -1 while the tree has no page.
  int32_t GetRootPageNo() const { return FRootPageNo; }
  void SetRootPageNo(int32_t value) { FRootPageNo = value; }
  bool GetTemporary() const { return FTemporary; }
  void SetTemporary(bool value) { FTemporary = value; }
  // The session that owns a temporary index.
  int32_t GetSessionID() const { return FSessionID; }
  void SetSessionID(int32_t value) { FSessionID = value; }
  // The table state the index reflects.
  int32_t GetTableState() const { return FTableState; }
  void SetTableState(int32_t value) { FTableState = value; }
  bool GetNeedRebuild() const { return FNeedRebuild; }
  void SetNeedRebuild(bool value) { FNeedRebuild = value; }

private:
  TOrvIndexType FIndexType = itBTree;
  std::vector<std::unique_ptr<TOrvIndexColumn>> FColumns;
  bool FUnique = false;
  bool FPrimary = false;
  int32_t FRootPageNo = -1;
  bool FTemporary = false;
  int32_t FSessionID = -1;
  int32_t FTableState = 0;
  bool FNeedRebuild = false;
};

class TOrvIndexDefs : public TOrvMetaObjectDefs {
public:
  TOrvIndexDef* InternalAddCreated() override;
  // The count (read code 10159) and the definitions.
  void LoadFromStream(TStream& stream) override;
  // The count of the indexes that are not temporary (write code 10343), then those indexes in
  // collection order.
  void SaveToStream(TStream& stream) const override;
  virtual TOrvIndexDef* GetIndexDef(int32_t index) const {
    return static_cast<TOrvIndexDef*>(GetDef(index));
  }
  virtual void SetIndexDef(int32_t index, std::unique_ptr<TOrvIndexDef> value) {
    SetDef(index, std::move(value));
  }

  TOrvIndexDef* AddCreated() { return InternalAddCreated(); }
  TOrvIndexDef* GetIndexDefByName(std::string_view name) const {
    return static_cast<TOrvIndexDef*>(GetDefByName(name));
  }

  // The object id of the first index, in collection order, whose leading columns serve the
  // requested fields; -1 when none. An index is skipped when it has fewer columns than requested,
  // is a temporary index of another session or keeps a text of the requested columns in part
  // (CutsTextWithin: it does not order the whole values). Column i serves request i when its field name
  // equals name i in ASCII upper case; "ASC" asks for an ascending, "DESC" a descending column
  // (other entries take either); "NO_CASE" asks for a case-insensitive column, and "CASE" for a
  // case-sensitive one when the field (found in fieldDefs) is text. List entries match exactly.
  // Nil lists raise 10389, 10390, 10391 "Nil pointer occured"; lists of another length than
  // fieldNames raise 10276 (ascDescList) or 10277 (caseSensitivityList) "Error - different list
  // lengths. L1 = %d, L2 = %d".
  int32_t FindIndex(const std::vector<std::string>* fieldNames,
                    const std::vector<std::string>* ascDescList,
                    const std::vector<std::string>* caseSensitivityList, int32_t sessionID,
                    const TOrvFieldDefs& fieldDefs) const;
  bool IsIndexExists(const std::vector<std::string>* fieldNames,
                     const std::vector<std::string>* ascDescList,
                     const std::vector<std::string>* caseSensitivityList, int32_t sessionID,
                     const TOrvFieldDefs& fieldDefs) const {
    return FindIndex(fieldNames, ascDescList, caseSensitivityList, sessionID, fieldDefs) != -1;
  }

protected:
  const char* GetClassName() const override { return "TOrvIndexDefs"; }
};

// Raises code with "Error - different list lengths. L1 = %d, L2 = %d" unless the lengths agree.
void CheckListLengths(size_t length1, size_t length2, int32_t code);

}  // namespace orv
