/*
 * Builds index keys from records and orders them. Assign lays out the key parts, short keys with
 * long text and bytes cut are made from record buffers, and comparisons go part by part. When two
 * cut values tie, the full values decide: the search key's comes from the record buffer remembered
 * with the last short key, or by its reference if one is given, and the other's from a record read
 * by its reference. Setting the part count clears the compare lengths, so a partial comparison has
 * to be set up after the layout. Page-number keys need none of this and compare as plain integers.
 */
#include "engine/storage/OrvBTreeKeyRef.h"

#include <cstring>
#include <string>
#include <string_view>

#include "engine/foundations/OrvBytes.h"
#include "engine/foundations/OrvContainers.h"
#include "engine/foundations/OrvConverts.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvWideText.h"
#include "engine/storage/OrvIndexDefs.h"
#include "engine/storage/OrvTableData.h"
#include "platform/os/Collation.h"

namespace orv {

namespace {

// Key making stores this in a part's first byte, while comparisons take any nonzero byte there as
// NULL.
constexpr uint8_t NullMarker = 1;

bool IsWideText(TOrvBaseFieldType type) { return type == bftWideChar || type == bftWideVarchar; }

// Relies on the enumeration keeping the text types together from bftChar to bftWideVarchar.
bool IsText(TOrvBaseFieldType type) { return type >= bftChar && type <= bftWideVarchar; }

// Only values of a variable length are kept cut in a short key: a fixed-size value cut short could
// not be compared at all.
bool CanBeCut(TOrvBaseFieldType type) { return IsText(type) || type == bftBytes; }

bool IsBlob(TOrvBaseFieldType type) {
  return type == bftBlob || type == bftClob || type == bftWideClob;
}

// The bytes of a part's data that a short key keeps and comparisons read: whole UTF-16 units for
// wide text.
int32_t KeptSize(const TOrvKeyPart& part) {
  // A column indexed to 21 bytes has ShortSize 24 and AddedSize 2, which leaves 21 kept bytes, or
  // 20 for wide text, where the odd byte would be half a unit.
  const int32_t kept = part.ShortSize - part.AddedSize - 1;
  return IsWideText(part.DataType) ? kept / 2 * 2 : kept;
}

// Whether a cut value fills its kept bytes, so that the stored prefix alone cannot tell it apart.
bool RunsToCut(const uint8_t* data, const TOrvKeyPart& part) {
  const int32_t kept = KeptSize(part);
  // A zero byte in a bytes value is not taken as its end, so such a part counts as running on
  // whatever it holds.
  if (part.DataType == bftBytes) return true;
  if (IsWideText(part.DataType)) {
    // Both bytes of a unit must be zero, since a Latin letter has one zero byte in UTF-16.
    for (int32_t i = 0; i < kept; i += 2)
      if (data[i] == 0 && data[i + 1] == 0) return false;
    return true;
  }
  return std::memchr(data, 0, kept) == nullptr;
}

// Whether a compare length already stops within the kept characters, so the cut cannot matter.
bool LimitWithinCut(int32_t compareLength, const TOrvKeyPart& part) {
  // A negative length means no limit. With 20 kept bytes of wide text a limit of 10 characters
  // stays within the cut and 11 does not.
  if (compareLength < 0) return false;
  const int32_t keptChars = IsWideText(part.DataType) ? KeptSize(part) / 2 : KeptSize(part);
  return compareLength <= keptChars;
}

// One part of two keys as CompareValueSign orders it (the part's NULL markers already read).
// Text of the code page and whole numbers, dates and times, the commonest keys, go straight to the
// comparison CompareValues would reach for them; every other type takes CompareValues itself.
int ComparePart(const TOrvKeyPart& part, const uint8_t* data1, const uint8_t* data2, bool null1,
                bool null2, int32_t kept, int32_t compareLength) {
  // NULLs are equal to each other and sort before values. The caller turns the sign for a
  // descending part, which puts them last.
  if (null1 || null2) return null1 == null2 ? 0 : null1 ? -1 : 1;
  const TOrvBaseFieldType type = part.DataType;
  if (type == bftChar || type == bftVarchar)
    return CompareAnsiTextSign(data1, data2, kept, kept, compareLength, part.CaseInsensitive);
  const int32_t ordinalSize = OrdinalSize(type);
  // The size test keeps the load within the part's bytes. The values are compared rather than
  // subtracted, as the difference of two 64-bit numbers can overflow.
  if (ordinalSize != 0 && kept >= ordinalSize) {
    const int64_t value1 = LoadOrdinal(data1, type);
    const int64_t value2 = LoadOrdinal(data2, type);
    return value1 < value2 ? -1 : value1 > value2 ? 1 : 0;
  }
  return CompareValueSign(data1, data2, kept, kept, type, type, false, false, compareLength,
                          part.CaseInsensitive);
}

// Two kept text parts compared by their letters only (neither case nor accents count), each up
// to its terminator within the kept bytes. Letters that differ there order the whole values as
// the kept bytes do, whatever follows.
int CompareKeptLetters(const uint8_t* data1, const uint8_t* data2, int32_t kept, bool wide) {
  if (!wide) {
    const auto text = [kept](const uint8_t* data) {
      const void* end = std::memchr(data, 0, static_cast<size_t>(kept));
      return std::string_view(reinterpret_cast<const char*>(data),
                              end ? static_cast<const uint8_t*>(end) - data : kept);
    };
    return LocaleCompareLettersAnsi(text(data1), text(data2));
  }
  return LocaleCompareLetters(WideTextOf(data1, kept), WideTextOf(data2, kept));
}

}  // namespace

void TOrvBTreeKeyRef::SetPartCount(int32_t value) { Parts.resize(value); }

TOrvMemoryBlock TOrvBTreeKeyRef::AllocShortKeyBuffer() const {
  return TOrvMemoryBlock(FShortKeySize, true);
}

TOrvMemoryBlock TOrvBTreeKeyRef::AllocFullKeyBuffer() const {
  return TOrvMemoryBlock(FFullKeySize, true);
}

int TOrvBTreeKeyRef::CompareReferences(const uint8_t* reference1, const uint8_t* reference2,
                                       int32_t size) {
  // Page item IDs order by page number and then by item number, so item 9 of page 3 comes before
  // item 0 of page 4. References of another size order by their bytes, from the first on.
  if (size == TOrvPageItemID::StoredSize) {
    const TOrvPageItemID id1 = TOrvPageItemID::Load(reference1);
    const TOrvPageItemID id2 = TOrvPageItemID::Load(reference2);
    if (id1.PageNo != id2.PageNo) return id1.PageNo < id2.PageNo ? -1 : 1;
    if (id1.PageItemNo != id2.PageItemNo) return id1.PageItemNo < id2.PageItemNo ? -1 : 1;
    return 0;
  }
  for (int32_t i = 0; i < size; ++i)
    if (reference1[i] != reference2[i]) return reference1[i] < reference2[i] ? -1 : 1;
  return 0;
}

// Record keys

void TOrvRecordKeyRef::SetPartCount(int32_t value) {
  TOrvBTreeKeyRef::SetPartCount(value);
  FCompareLengths.assign(value, -1);
}

void TOrvRecordKeyRef::Assign(const TOrvIndexDef& indexDef, TOrvTableData* aTableData) {
  // The table data is only referred to and is used again when a comparison reads records, so it
  // has to outlive those comparisons.
  LTableData = aTableData;
  SetPartCount(indexDef.GetColumnCount());
  FCompareFieldCount = GetPartCount();
  FShortKeySize = 0;
  FFullKeySize = 0;
  TOrvBaseFieldManager* fieldManager = aTableData ? aTableData->GetFieldManager() : nullptr;
  if (!fieldManager) throw EOrvException(20044, "Pointer is nil");
  const TOrvFieldDefs& fieldDefs = fieldManager->GetFieldDefs();
  // Each part starts where the one before it ended, in both layouts. A 4-byte integer takes 5
  // bytes in each; a text of 51 bytes in memory, indexed to 20, then starts at offset 5 and takes
  // 23 bytes in the short key and 52 in the full one, which makes 28 and 57 in total.
  for (int32_t i = 0; i < GetPartCount(); ++i) {
    const TOrvIndexColumn& column = *indexDef.GetIndexColumn(i);
    TOrvKeyPart& part = Parts[i];
    part.OffsetInShortKeyBuffer = FShortKeySize;
    part.OffsetInFullKeyBuffer = FFullKeySize;
    const TOrvFieldDef* field = fieldDefs.GetFieldDefByName(column.FieldName);
    if (!field)
      throw EOrvException(20043, "Cannot find index field '%s'", {column.FieldName});
    if (IsBlob(field->GetBaseFieldType()))
      throw EOrvException(
          20295,
          "Cannot index BLOB field '%s'. Direct indexing of BLOB fields is not supported yet, "
          "please use CAST(blob_field, string) function to convert BLOB field to a string "
          "expression before indexing.",
          {column.FieldName});
    part.OffsetInRecordBuffer = field->GetMemoryOffset();
    part.FieldNo = fieldDefs.GetDefNumberByName(column.FieldName);
    const int32_t dataSize = field->GetMemoryDataSize();
    part.FullSize = dataSize + 1;
    if (CanBeCut(field->GetBaseFieldType()) && column.MaxIndexedSize < dataSize) {
      // The 3 is made up of the NULL marker and the two bytes of AddedSize, into which no value
      // bytes are copied.
      part.ShortSize = column.MaxIndexedSize + 3;
      part.AddedSize = 2;
    } else {
      part.ShortSize = dataSize + 1;
      part.AddedSize = 0;
    }
    FShortKeySize += part.ShortSize;
    FFullKeySize += part.FullSize;
    part.DataType = field->GetBaseFieldType();
    part.Descending = column.Descending;
    part.CaseInsensitive = column.CaseInsensitive;
  }
}

void TOrvRecordKeyRef::MakeShortKeyFromRecordBuffer(const uint8_t* recordBuffer,
                                                    uint8_t* keyBuffer) {
  // Only the pointer is kept. The buffer must stay valid and unchanged while this key is searched
  // for, as a tie between cut values reads the full value from it.
  LRecordBuffer = recordBuffer;
  for (const TOrvKeyPart& part : Parts) {
    uint8_t* dest = keyBuffer + part.OffsetInShortKeyBuffer;
    if (GetNullFlag(part.FieldNo, recordBuffer)) {
      // The bytes behind the marker keep what the buffer held before; comparisons do not look at
      // them.
      dest[0] = NullMarker;
      continue;
    }
    dest[0] = 0;
    std::memcpy(dest + 1, recordBuffer + part.OffsetInRecordBuffer,
                part.ShortSize - part.AddedSize - 1);
  }
}

void TOrvRecordKeyRef::MakeFullKeyFromRecordBuffer(const uint8_t* recordBuffer,
                                                   uint8_t* keyBuffer) const {
  for (const TOrvKeyPart& part : Parts) {
    uint8_t* dest = keyBuffer + part.OffsetInFullKeyBuffer;
    if (GetNullFlag(part.FieldNo, recordBuffer)) {
      dest[0] = NullMarker;
      continue;
    }
    dest[0] = 0;
    std::memcpy(dest + 1, recordBuffer + part.OffsetInRecordBuffer, part.FullSize - 1);
  }
}

// Reads the whole record into a buffer of its own, so each call costs a record access. A record
// that cannot be had raises an error, as the key could not be ordered without it.
void TOrvRecordKeyRef::MakeFullKeyFromRecordID(const uint8_t* recordID, uint8_t* keyBuffer,
                                               int32_t sessionID) {
  TOrvBaseRecordManager* recordManager = LTableData ? LTableData->GetRecordManager() : nullptr;
  if (!recordManager) throw EOrvException(20044, "Pointer is nil");
  TOrvMemoryBlock record(LTableData->GetFieldManager()->GetFieldDefs().GetMemoryRecordBufferSize(),
                         true);
  TOrvNavigationInfo navigationInfo;
  navigationInfo.GetRecordMode = grmCurrent;
  navigationInfo.RecordID = TOrvPageItemID::Load(recordID);
  navigationInfo.RecordBuffer = record.Get();
  recordManager->GetRecordBuffer(sessionID, navigationInfo);
  if (navigationInfo.GetRecordResult != grrOK)
    throw EOrvException(20170, "Cannot retrieve record for index");
  MakeFullKeyFromRecordBuffer(record.Get(), keyBuffer);
}

// Without reference1 the first key comes from the record last given to
// MakeShortKeyFromRecordBuffer, which must have run before. There is no such substitute for
// reference2.
int TOrvRecordKeyRef::CompareOnFullKeys(const uint8_t* reference1, const uint8_t* reference2,
                                        int32_t sessionID) {
  TOrvMemoryBlock fullKey1 = AllocFullKeyBuffer();
  TOrvMemoryBlock fullKey2 = AllocFullKeyBuffer();
  if (reference1)
    MakeFullKeyFromRecordID(reference1, fullKey1.Get(), sessionID);
  else
    MakeFullKeyFromRecordBuffer(LRecordBuffer, fullKey1.Get());
  MakeFullKeyFromRecordID(reference2, fullKey2.Get(), sessionID);
  return CompareFullKeys(fullKey1.Get(), fullKey2.Get());
}

bool TOrvBTreeKeyRef::HasCollatedParts() const {
  for (const TOrvKeyPart& part : Parts)
    if (IsText(part.DataType)) return true;
  return false;
}

int TOrvRecordKeyRef::CompareShortKeys(const uint8_t* key1, const uint8_t* key2,
                                       bool mayUseFullKeys, int32_t sessionID,
                                       const uint8_t* reference1, const uint8_t* reference2) {
  for (int32_t i = 0; i < FCompareFieldCount; ++i) {
    const TOrvKeyPart& part = Parts[i];
    const uint8_t* part1 = key1 + part.OffsetInShortKeyBuffer;
    const uint8_t* part2 = key2 + part.OffsetInShortKeyBuffer;
    const bool null1 = part1[0] != 0;
    const bool null2 = part2[0] != 0;
    const int32_t kept = KeptSize(part);
    if (FTiesAtKeptLetters && part.AddedSize != 0 && IsText(part.DataType) && !null1 && !null2 &&
        !LimitWithinCut(FCompareLengths[i], part) && RunsToCut(part1 + 1, part)) {
      // Letters that differ within the kept bytes order the whole values as they order the kept
      // bytes; equal letters leave the whole values in any order.
      const int c = CompareKeptLetters(part1 + 1, part2 + 1, kept, IsWideText(part.DataType));
      // Returns even on 0, without looking at the next part: later parts matter only between
      // values known to be equal here.
      return part.Descending ? -c : c;
    }
    int c = ComparePart(part, part1 + 1, part2 + 1, null1, null2, kept, FCompareLengths[i]);
    // Values equal over their kept bytes are equal when both end within them, and the next part
    // decides; when one runs on to the cut only the full values can order them.
    if (c == 0 && part.AddedSize != 0 && !null1 && !null2 &&
        !LimitWithinCut(FCompareLengths[i], part) &&
        (RunsToCut(part1 + 1, part) || RunsToCut(part2 + 1, part))) {
      // With 5 kept bytes, abcde1 and abcde2 both store abcde. Without full keys they tie, and the
      // caller has to take 0 as a possible match only. Later parts are not asked, since they would
      // be ordering values that may already differ here.
      if (!mayUseFullKeys) return 0;
      // The full comparison starts again from the first part and applies the descending order
      // itself, so its result is returned unturned.
      if (reference2 && (reference1 || LRecordBuffer))
        return CompareOnFullKeys(reference1, reference2, sessionID);
    }
    if (part.Descending) c = -c;
    if (c != 0) return c;
  }
  return 0;
}

int TOrvRecordKeyRef::CompareFullKeys(const uint8_t* key1, const uint8_t* key2) {
  for (int32_t i = 0; i < FCompareFieldCount; ++i) {
    const TOrvKeyPart& part = Parts[i];
    const uint8_t* part1 = key1 + part.OffsetInFullKeyBuffer;
    const uint8_t* part2 = key2 + part.OffsetInFullKeyBuffer;
    int c = ComparePart(part, part1 + 1, part2 + 1, part1[0] != 0, part2[0] != 0,
                        part.FullSize - 1, FCompareLengths[i]);
    if (part.Descending) c = -c;
    if (c != 0) return c;
  }
  return 0;
}

// Limits each text part to the length of the value searched for: Smi sets 3, and a stored Smith is
// then compared over its first three characters. NULL parts get no limit. A call without
// partialCompare removes the limits, which otherwise stay for later comparisons.
void TOrvRecordKeyRef::SetPartialCompare(const uint8_t* recordBuffer, bool partialCompare) {
  for (int32_t i = 0; i < GetPartCount(); ++i) {
    const TOrvKeyPart& part = Parts[i];
    FCompareLengths[i] = -1;
    if (!partialCompare || !IsText(part.DataType) || GetNullFlag(part.FieldNo, recordBuffer))
      continue;
    const uint8_t* value = recordBuffer + part.OffsetInRecordBuffer;
    const int32_t size = part.FullSize - 1;
    int32_t length = 0;
    // Wide text is measured in units, not bytes, and the bound keeps the second byte of a unit
    // within the value.
    if (IsWideText(part.DataType)) {
      while (length * 2 + 1 < size && (value[length * 2] || value[length * 2 + 1])) ++length;
    } else {
      while (length < size && value[length]) ++length;
    }
    FCompareLengths[i] = length;
  }
}

// Page-number keys

TOrvPageKeyRef::TOrvPageKeyRef() {
  // The four bytes are the page number itself. Unlike a part of a record key, this one has no NULL
  // marker in front, so the sizes do not count one.
  SetPartCount(1);
  Parts[0].ShortSize = 4;
  Parts[0].FullSize = 4;
  Parts[0].DataType = bftSignedInt32;
  FShortKeySize = 4;
  FFullKeySize = 4;
  FReferenceSize = 2;
  FCompareFieldCount = 1;
}

int TOrvPageKeyRef::CompareShortKeys(const uint8_t* key1, const uint8_t* key2, bool, int32_t,
                                     const uint8_t*, const uint8_t*) {
  const int32_t pageNo1 = LoadValue<int32_t>(key1);
  const int32_t pageNo2 = LoadValue<int32_t>(key2);
  return pageNo1 < pageNo2 ? -1 : pageNo1 > pageNo2 ? 1 : 0;
}

int TOrvPageKeyRef::CompareFullKeys(const uint8_t* key1, const uint8_t* key2) {
  // Short and full page keys have the same four bytes, and the comparison ignores the session and
  // references, so placeholders will do.
  return CompareShortKeys(key1, key2, false, -1, nullptr, nullptr);
}

}  // namespace orv
