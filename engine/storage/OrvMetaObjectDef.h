// The base of every schema definition (field, index, constraint) and of their ordered
// collections. A definition has a name, a database-wide object id (-1 until the table data gives
// one) and a schema name and id that are never stored. A collection owns its definitions, keeps
// them in insertion order and stores itself as a 32-bit count followed by the definitions.
//
// Stored header of every definition: the name's length (1 byte), its Windows-1252 bytes, the
// object id (32-bit). Names are refused, never cut, when longer than 255 bytes (20322).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

class TStream;

class TOrvMetaObjectDef {
public:
  TOrvMetaObjectDef() = default;
  virtual ~TOrvMetaObjectDef() = default;
  TOrvMetaObjectDef(const TOrvMetaObjectDef&) = delete;
  TOrvMetaObjectDef& operator=(const TOrvMetaObjectDef&) = delete;

  // Copies the name, the object id and the schema name and id.
  virtual void Assign(const TOrvMetaObjectDef& source);
  // The header; write codes 10164 (length), 10165 (name), 10168 (object id), read codes 10166,
  // 10167, 10169.
  virtual void LoadFromStream(TStream& stream);
  virtual void SaveToStream(TStream& stream) const;

  const std::string& GetName() const { return FName; }
  void SetName(std::string_view value);
  int32_t GetObjectID() const { return FObjectID; }
  void SetObjectID(int32_t value) { FObjectID = value; }
  const std::string& GetSchemaName() const { return FSchemaName; }
  void SetSchemaName(std::string_view value) { FSchemaName = value; }
  int32_t GetSchemaID() const { return FSchemaID; }
  void SetSchemaID(int32_t value) { FSchemaID = value; }

private:
  std::string FName;
  int32_t FObjectID = -1;
  std::string FSchemaName;
  int32_t FSchemaID = -1;
};

// An ordered collection of definitions of one kind. Positions outside 0..Count-1 raise
// ERangeError. Names are found by the locale's upper case, the first match winning.
class TOrvMetaObjectDefs {
public:
  TOrvMetaObjectDefs() = default;
  virtual ~TOrvMetaObjectDefs() = default;
  TOrvMetaObjectDefs(const TOrvMetaObjectDefs&) = delete;
  TOrvMetaObjectDefs& operator=(const TOrvMetaObjectDefs&) = delete;

  virtual int32_t GetCount() const { return static_cast<int32_t>(FItems.size()); }
  // Appends an item and answers its position.
  virtual int32_t InternalAdd(std::unique_ptr<TOrvMetaObjectDef> item);
  // Appends a new empty definition of the collection's kind. Raises 30339 "The method '%s' is
  // not overrided in class '%s'" in a collection that cannot make one.
  virtual TOrvMetaObjectDef* InternalAddCreated();
  // Clears the collection and reads the item count (read code 10159) into FLoadedItemCount; the
  // kinds then read the items. A failure leaves the items appended so far.
  virtual void LoadFromStream(TStream& stream);
  // Writes the item count (write code 10158); the kinds then write the items.
  virtual void SaveToStream(TStream& stream) const;
  // Replaces the items by copies of source's, made through InternalAddCreated. Two source items
  // of the same name raise 10424 "Duplicate field name %s".
  virtual void Assign(const TOrvMetaObjectDefs& source);
  // Assign for a source whose names were checked when it was made or loaded (a table's own
  // definitions, or a copy of them): no name is compared.
  virtual void AssignChecked(const TOrvMetaObjectDefs& source);
  // Raises 10424 "Duplicate field name %s" for the second of two items of the same name.
  void CheckNamesUnique() const;
  virtual void Delete(int32_t index);
  virtual void Insert(int32_t index, std::unique_ptr<TOrvMetaObjectDef> item);
  virtual void Move(int32_t curIndex, int32_t newIndex);
  virtual void Clear();

  TOrvMetaObjectDef* GetDef(int32_t index) const {
    if (static_cast<size_t>(index) >= FItems.size()) CheckIndex(index, GetCount());
    return FItems[index].get();
  }
  // Replaces (and frees) the item at index.
  void SetDef(int32_t index, std::unique_ptr<TOrvMetaObjectDef> value);
  int32_t GetDefNumberByName(std::string_view name) const;  // -1 when none
  TOrvMetaObjectDef* GetDefByName(std::string_view name) const;
  int32_t GetDefNumberByObjectId(int32_t id) const;  // -1 when none
  TOrvMetaObjectDef* GetDefByObjectId(int32_t id) const;
  int32_t GetLoadedItemCount() const { return FLoadedItemCount; }

protected:
  // The class name that error messages give.
  virtual const char* GetClassName() const { return "TOrvMetaObjectDefs"; }
  // Clears the collection and reads the item count (negative: readCode).
  int32_t LoadCount(TStream& stream, int32_t readCode);
  void CheckIndex(int32_t index, int32_t count) const;
  // Appends a new empty definition of the kind and answers it.
  template <typename T>
  T* AddNew() {
    auto item = std::make_unique<T>();
    T* added = item.get();
    InternalAdd(std::move(item));
    return added;
  }

  std::vector<std::unique_ptr<TOrvMetaObjectDef>> FItems;
  int32_t FLoadedItemCount = 0;
};

}  // namespace orv
