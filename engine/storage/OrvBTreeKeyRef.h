// Key layouts of B-trees ("key references"): how a key is laid out, built and compared.
//
// A key is the concatenation of its parts, one per index column: a marker byte (1 = NULL, the data
// left as the zero-filled buffer has it; 0 = a value follows) and the data. A full key holds each
// column's whole memory value. A short key, the one stored in the tree's pages, holds a text
// column longer than its MaxIndexedSize cut to MaxIndexedSize bytes, followed by 2 added bytes that
// stay 0; every other column as in the full key.
//
// Cut keys: two values equal over their kept bytes are decided by their full values when either
// runs to the cut (no terminator within its kept bytes, or kept UTF-16 units for wide text); two
// values that both end before the cut are equal. A wide text cut at an odd MaxIndexedSize keeps
// MaxIndexedSize div 2 units. Comparisons never modify the keys they are given.
//
// A key layout object is shared by every operation on one tree and is changed by them (the compare
// field count, the compare lengths and the last record buffer), so operations on a tree never
// overlap.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/foundations/OrvMemory.h"
#include "engine/foundations/OrvTypes.h"
#include "engine/storage/OrvFieldManager.h"

namespace orv {

class TOrvIndexDef;
class TOrvTableData;

struct TOrvKeyPart {
  int32_t OffsetInShortKeyBuffer = 0;
  int32_t OffsetInFullKeyBuffer = 0;
  int32_t OffsetInRecordBuffer = 0;  // the column's MemoryOffset
  int32_t FieldNo = 0;               // the column's position in the field definitions
  int32_t ShortSize = 0;             // marker and data in a short key
  int32_t FullSize = 0;              // marker and data in a full key
  int32_t AddedSize = 0;             // 2 when the short key holds a cut value, else 0
  TOrvBaseFieldType DataType = bftUnknown;
  bool Descending = false;
  bool CaseInsensitive = false;
};

class TOrvBTreeKeyRef {
public:
  virtual ~TOrvBTreeKeyRef() = default;
  TOrvBTreeKeyRef() = default;
  TOrvBTreeKeyRef(const TOrvBTreeKeyRef&) = delete;
  TOrvBTreeKeyRef& operator=(const TOrvBTreeKeyRef&) = delete;

  int32_t GetShortKeySize() const { return FShortKeySize; }
  int32_t GetFullKeySize() const { return FFullKeySize; }
  // Bytes of a leaf entry's reference.
  uint16_t GetReferenceSize() const { return FReferenceSize; }
  void SetReferenceSize(uint16_t value) { FReferenceSize = value; }
  bool GetKeyIsReference() const { return FKeyIsReference; }
  // How many leading parts a comparison looks at.
  int32_t GetCompareFieldCount() const { return FCompareFieldCount; }
  void SetCompareFieldCount(int32_t value) { FCompareFieldCount = value; }
  int32_t GetPartCount() const { return static_cast<int32_t>(Parts.size()); }
  virtual void SetPartCount(int32_t value);
  // Whether some part of a short key holds a cut value.
  bool HasCutParts() const { return FShortKeySize != FFullKeySize; }
  // Whether some part is text, ordered by the locale's collator (whose order may differ from the
  // one a stored tree was built under).
  bool HasCollatedParts() const;

  // Zero-filled key buffers of the engine memory manager.
  TOrvMemoryBlock AllocShortKeyBuffer() const;
  TOrvMemoryBlock AllocFullKeyBuffer() const;

  // Orders two references: size 6 (record ids) by PageNo signed, then PageItemNo unsigned; any
  // other size unsigned byte by byte. -1, 0 or 1.
  static int CompareReferences(const uint8_t* reference1, const uint8_t* reference2, int32_t size);

  // key1 is the key searched for, key2 an entry's key; reference2 that entry's reference (or
  // nil), reference1 the reference of the key searched for (or nil). -1, 0 or 1.
  virtual int CompareShortKeys(const uint8_t* key1, const uint8_t* key2, bool mayUseFullKeys,
                               int32_t sessionID, const uint8_t* reference1,
                               const uint8_t* reference2) = 0;
  virtual int CompareFullKeys(const uint8_t* key1, const uint8_t* key2) = 0;

  std::vector<TOrvKeyPart> Parts;

protected:
  int32_t FShortKeySize = 0;
  int32_t FFullKeySize = 0;
  uint16_t FReferenceSize = 0;
  bool FKeyIsReference = false;
  int32_t FCompareFieldCount = 0;
};

// Keys built from record buffers; leaf references are record ids (6 bytes, set by the record
// index after Assign).
class TOrvRecordKeyRef : public TOrvBTreeKeyRef {
public:
  void SetPartCount(int32_t value) override;

  // Builds the layout from an index definition over the table's fields; full keys are read from
  // the table's records. 20044 "Pointer is nil" without a field manager, 20043 "Cannot find index
  // field '%s'" for an unknown column, 20295 for a BLOB column; the layout is then incomplete and
  // not usable.
  void Assign(const TOrvIndexDef& indexDef, TOrvTableData* aTableData);

  // Short key of a record; remembers the record buffer, whose full values a later comparison of
  // this key may need.
  void MakeShortKeyFromRecordBuffer(const uint8_t* recordBuffer, uint8_t* keyBuffer);
  void MakeFullKeyFromRecordBuffer(const uint8_t* recordBuffer, uint8_t* keyBuffer) const;

  int CompareShortKeys(const uint8_t* key1, const uint8_t* key2, bool mayUseFullKeys,
                       int32_t sessionID, const uint8_t* reference1,
                       const uint8_t* reference2) override;
  int CompareFullKeys(const uint8_t* key1, const uint8_t* key2) override;

  // With partialCompare, every non-NULL text column of recordBuffer compares only as many
  // characters as its value there has, so a search matches every key that begins with those
  // texts; otherwise (and for other columns) whole values.
  void SetPartialCompare(const uint8_t* recordBuffer, bool partialCompare);
  const std::vector<int32_t>& GetCompareLengths() const { return FCompareLengths; }

  // With tiesAtKeptLetters, a searched text that runs to its cut ties with every key whose kept
  // bytes hold the same letters (neither case nor accents counting), and the parts after it are
  // not looked at: the run of keys that may hold values on either side of the whole searched
  // value, however the kept bytes order them. Keys with other letters are ordered as always.
  void SetTiesAtKeptLetters(bool tiesAtKeptLetters) { FTiesAtKeptLetters = tiesAtKeptLetters; }

private:
  // Reads the record through the table's record manager and makes its full key; 20170 "Cannot
  // retrieve record for index" when it cannot be read.
  void MakeFullKeyFromRecordID(const uint8_t* recordID, uint8_t* keyBuffer, int32_t sessionID);
  // Full keys of both sides of a tie at the cut, compared from part 0.
  int CompareOnFullKeys(const uint8_t* reference1, const uint8_t* reference2, int32_t sessionID);

  const uint8_t* LRecordBuffer = nullptr;  // the record the last short key was made from
  TOrvTableData* LTableData = nullptr;
  std::vector<int32_t> FCompareLengths;  // per part: -1 the whole value, n the first n characters
  bool FTiesAtKeptLetters = false;
};

// Keys that are page numbers (signed 32-bit); leaf references are 16-bit values kept per page.
class TOrvPageKeyRef : public TOrvBTreeKeyRef {
public:
  TOrvPageKeyRef();

  int CompareShortKeys(const uint8_t* key1, const uint8_t* key2, bool mayUseFullKeys,
                       int32_t sessionID, const uint8_t* reference1,
                       const uint8_t* reference2) override;
  int CompareFullKeys(const uint8_t* key1, const uint8_t* key2) override;
};

}  // namespace orv
