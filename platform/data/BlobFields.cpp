/*
 * Carries a BLOB field's value between callers and the stream its dataset makes, as one whole
 * transfer per call. Text and variant getters come down to ReadBytes and the setters to
 * WriteBytes, and both get their stream from OpenStream. A wide memo turns those bytes into UTF-16
 * units and back. Loading, saving and BLOB assignment go from stream to stream instead and build
 * no string.
 */
#include "platform/data/BlobFields.h"

#include <cstring>

#include "platform/data/DataTexts.h"
#include "platform/data/DatabaseError.h"
#include "platform/data/VariantConvert.h"

namespace orv {

// ---- TBlobField ----

std::unique_ptr<TStream> TBlobField::OpenStream(TBlobStreamMode mode) const {
  if (!DataSet()) DatabaseErrorFmt(DataTexts::SDataSetMissing, {DisplayName()});
  // Reading is const but CreateBlobStream takes a mutable field, hence the cast.
  return DataSet()->CreateBlobStream(const_cast<TBlobField*>(this), mode);
}

std::string TBlobField::ReadBytes() const {
  std::unique_ptr<TStream> stream = OpenStream(bmRead);
  int64_t size = stream->GetSize();
  // ReadBuffer is given a 32-bit count, so a longer value is refused before memory is taken for
  // it.
  if (size > INT32_MAX) DatabaseErrorFmt(DataTexts::SFieldAccessError, {DisplayName(), "String"});
  std::string bytes(static_cast<size_t>(size), '\0');
  stream->SetPosition(0);
  stream->ReadBuffer(bytes.data(), static_cast<int32_t>(size));
  return bytes;
}

void TBlobField::WriteBytes(const std::string& bytes) {
  // Checked before the stream opens, because bmWrite would already have emptied the old value.
  if (bytes.size() > INT32_MAX)
    DatabaseErrorFmt(DataTexts::SFieldAccessError, {DisplayName(), "String"});
  std::unique_ptr<TStream> stream = OpenStream(bmWrite);
  stream->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
}

int64_t TBlobField::BlobSize() const { return IsNull() ? 0 : OpenStream(bmRead)->GetSize(); }

void TBlobField::LoadFromStream(TStream& stream) {
  std::unique_ptr<TStream> blob = OpenStream(bmWrite);
  blob->CopyFrom(stream, 0);
}

void TBlobField::SaveToStream(TStream& stream) const {
  std::unique_ptr<TStream> blob = OpenStream(bmRead);
  if (blob->GetSize() > 0) stream.CopyFrom(*blob, 0);
}

void TBlobField::Assign(const TField& source) {
  if (!source.IsBlob()) {
    TField::Assign(source);
    return;
  }
  if (source.IsNull()) {
    Clear();
    return;
  }
  // Bytes cross without text conversion, so a wide memo holding "1" gives its target 2 bytes. The
  // cast relies on IsBlob being true for TBlobField descendants only.
  std::unique_ptr<TStream> from = static_cast<const TBlobField&>(source).OpenStream(bmRead);
  LoadFromStream(*from);
}

TVariant TBlobField::GetAsVariant() const {
  return IsNull() ? TVariant::Null() : TVariant::FromString(GetAsAnsiString());
}

void TBlobField::SetVarValue(const TVariant& value) {
  if (!ClearedBy(value)) SetAsAnsiStringValue(VarToAnsi(value));
}

std::string TBlobField::GetText(bool) const { return "(BLOB)"; }

// ---- TWideMemoField ----

std::u16string TWideMemoField::GetAsWideString() const {
  std::string bytes = ReadBytes();
  // An odd last byte is dropped: 5 bytes give 2 characters, and the copy takes 4.
  std::u16string text(bytes.size() / 2, u'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * 2);
  return text;
}

void TWideMemoField::SetAsWideStringValue(const std::u16string& value) {
  WriteBytes(std::string(reinterpret_cast<const char*>(value.data()), value.size() * 2));
}

TVariant TWideMemoField::GetAsVariant() const {
  return IsNull() ? TVariant::Null() : TVariant::FromUString(GetAsWideString());
}

void TWideMemoField::SetVarValue(const TVariant& value) {
  if (!ClearedBy(value)) SetAsWideStringValue(VarToWide(value));
}

}  // namespace orv
