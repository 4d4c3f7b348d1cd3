/*
 * Copies a field's value by first settling the source types that have rules of their own, then
 * choosing by whether the two fields are BLOBs. Conversions between wide text and BLOB bytes, and
 * plain BLOB copies, run through streams that the owning dataset creates; the remaining cases use
 * the fields' own accessors. NULL is tested before a value is converted wherever the conversion
 * would lose it.
 */
#include "engine/foundations/OrvFieldValue.h"

#include "engine/foundations/OrvBytes.h"
#include "engine/foundations/OrvTypes.h"
#include "platform/data/DataSet.h"
#include "platform/data/NumericFields.h"

namespace orv {

namespace {

constexpr int kGraphicHeaderSize = 8;

// The cast is needed because CreateBlobStream takes a mutable field even for bmRead. The caller
// owns the stream.
std::unique_ptr<TStream> BlobStream(const TField& field, TBlobStreamMode mode) {
  return field.DataSet()->CreateBlobStream(const_cast<TField*>(&field), mode);
}

// Where the bytes of a BLOB begin: after a graphic header whose count matches, else at 0.
int64_t DataStart(TStream& stream, int64_t size) {
  if (size < kGraphicHeaderSize) return 0;
  uint8_t header[kGraphicHeaderSize];
  stream.SetPosition(0);
  stream.ReadBuffer(header, kGraphicHeaderSize);
  // For the 11 bytes 01 00 00 01 03 00 00 00 "xyz" the words are 1 and 0x0100 and the count is 3 =
  // 11 - 8, so the data starts at 8. The count is compared in 64 bits, so a very large size cannot
  // match through truncation.
  bool graphic = LoadValue<uint16_t>(header) == 1 && LoadValue<uint16_t>(header + 2) == 0x0100 &&
                 LoadValue<uint32_t>(header + 4) == static_cast<uint64_t>(size - 8);
  return graphic ? kGraphicHeaderSize : 0;
}

void CopyBlob(const TField& source, TField& dest) {
  std::unique_ptr<TStream> from = BlobStream(source, bmRead);
  std::unique_ptr<TStream> to = BlobStream(dest, bmWrite);
  int64_t size = from->GetSize();
  int64_t start = DataStart(*from, size);
  // DataStart may have moved the stream past the header bytes, so the position is set again even
  // when the start is 0.
  from->SetPosition(start);
  CopyStreamData(*from, *to, size - start);
}

void WriteWideToBlob(const TField& source, TField& dest) {
  std::u16string text = source.AsWideString();
  std::unique_ptr<TStream> to = BlobStream(dest, bmWrite);
  for (char16_t unit : text) {
    uint8_t bytes[2];
    StoreValue<uint16_t>(bytes, unit);
    to->WriteBuffer(bytes, 2);
  }
}

std::u16string ReadBlobAsWide(const TField& source) {
  std::unique_ptr<TStream> from = BlobStream(source, bmRead);
  int64_t size = from->GetSize();
  // The text grows with the bytes actually read: the size a damaged value claims is no
  // allocation to trust.
  std::u16string text;
  uint8_t bytes[2];
  from->SetPosition(0);
  // Dividing by two drops an odd last byte: 5 bytes give 2 units.
  for (int64_t i = 0; i < size / 2; ++i) {
    from->ReadBuffer(bytes, 2);
    text.push_back(static_cast<char16_t>(LoadValue<uint16_t>(bytes)));
  }
  return text;
}

void AssignWide(const TField& source, TField& dest) {
  // Keeps NULL distinct from an empty text.
  if (source.IsNull())
    dest.Clear();
  else
    dest.SetValue(TVariant::FromUString(source.AsWideString()));
}

}  // namespace

void AssignFieldValue(const TField& source, TField& dest) {
  bool destLargeint = dynamic_cast<TLargeintField*>(&dest) != nullptr;
  switch (source.DataType()) {
    case ftVarBytes:
      // The comparison keeps an equal value from marking Dest's dataset as modified.
      if (!(dest.Value() == source.Value())) dest.SetValue(source.Value());
      return;
    case ftLargeint:
      if (source.IsNull())
        dest.Clear();
      else if (destLargeint)
        dest.SetAsLargeInt(source.AsLargeInt());
      else
        dest.Assign(source);
      return;
    case ftWideMemo:
      AssignWide(source, dest);
      return;
    default:
      break;
  }
  // The branch order matters: the NULL tests come before the reads they guard, and Assign takes
  // only what no earlier branch claimed.
  if (!(source.IsBlob() && dest.IsBlob())) {
    if (source.DataType() == ftWideString && dest.IsBlob())
      WriteWideToBlob(source, dest);
    else if (source.IsBlob() && dest.DataType() == ftWideString && source.IsNull())
      dest.Clear();
    else if (source.IsBlob() && dest.DataType() == ftWideString)
      dest.SetValue(TVariant::FromUString(ReadBlobAsWide(source)));
    else if (destLargeint && source.IsNull())
      dest.Clear();
    else if (destLargeint)
      dest.SetAsLargeInt(source.AsInteger());
    else
      dest.Assign(source);
    return;
  }
  // A source of type ftWideMemo has already returned above, so this source holds other bytes,
  // which must be converted to text and not copied raw.
  if (dest.DataType() == ftWideMemo)
    AssignWide(source, dest);
  else
    CopyBlob(source, dest);
}

}  // namespace orv
