// BLOB fields: values of any length that never lie in the record buffer. Every access goes
// through a stream that the dataset makes for the field (TDataSet::CreateBlobStream): bmRead to
// read; bmWrite, which empties the value at once, and bmReadWrite to change it. Freeing a write
// stream that changed the value marks the field Modified and tells the dataset of the change.
//
// TBlobField (ftBlob and the other binary BLOB types) and TGraphicField (ftGraphic) hold bytes
// and show "(BLOB)"; TMemoField (ftMemo, ftFmtMemo) holds 8-bit Windows-1252 text and
// TWideMemoField (ftWideMemo) UTF-16 text (two bytes a character, no terminator); memos show
// their text. Every kind shows nothing when NULL.
#pragma once

#include <memory>

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

namespace orv {

class TBlobField : public TField {
public:
  explicit TBlobField(TComponent* owner, TFieldType dataType = ftBlob)
      : TField(owner, dataType, 0) {}
  int DataSize() const override { return 0; }
  bool IsBlob() const override { return true; }

  // The size of the value in bytes.
  int64_t BlobSize() const;
  // Whether a write stream changed the value since Modified was last cleared.
  bool Modified() const { return FModified; }
  void SetModified(bool value) { FModified = value; }
  // Replaces the value with the whole of `stream` (from its start).
  void LoadFromStream(TStream& stream);
  // Writes the value into `stream` at its position.
  void SaveToStream(TStream& stream) const;
  // Copies another BLOB field's bytes through streams; any other field as TField::Assign does.
  void Assign(const TField& source) override;

protected:
  TVariant GetAsVariant() const override;
  void SetVarValue(const TVariant& value) override;
  std::string GetAsString() const override { return AnsiToUtf8(GetAsAnsiString()); }
  void SetAsStringValue(const std::string& value) override {
    SetAsAnsiStringValue(Utf8ToAnsi(value));
  }
  AnsiString GetAsAnsiString() const override { return AnsiString(ReadBytes()); }
  void SetAsAnsiStringValue(const AnsiString& value) override { WriteBytes(value.bytes()); }
  std::string GetText(bool displayText) const override;
  bool KeepsEmptyText() const override { return true; }

  // The whole value as bytes, and its replacement.
  std::string ReadBytes() const;
  void WriteBytes(const std::string& bytes);
  std::unique_ptr<TStream> OpenStream(TBlobStreamMode mode) const;

private:
  bool FModified = false;
};

class TGraphicField : public TBlobField {
public:
  explicit TGraphicField(TComponent* owner) : TBlobField(owner, ftGraphic) {}
};

class TMemoField : public TBlobField {
public:
  explicit TMemoField(TComponent* owner, TFieldType dataType = ftMemo)
      : TBlobField(owner, dataType) {}

protected:
  std::string GetText(bool) const override { return GetAsString(); }
};

class TWideMemoField : public TBlobField {
public:
  explicit TWideMemoField(TComponent* owner) : TBlobField(owner, ftWideMemo) {}

protected:
  TVariant GetAsVariant() const override;
  void SetVarValue(const TVariant& value) override;
  std::string GetAsString() const override { return WideToUtf8(GetAsWideString()); }
  void SetAsStringValue(const std::string& value) override {
    SetAsWideStringValue(Utf8ToWide(value));
  }
  std::u16string GetAsWideString() const override;
  void SetAsWideStringValue(const std::u16string& value) override;
  AnsiString GetAsAnsiString() const override { return WideToAnsi(GetAsWideString()); }
  void SetAsAnsiStringValue(const AnsiString& value) override {
    SetAsWideStringValue(AnsiToWide(value));
  }
  std::string GetText(bool) const override { return GetAsString(); }
};

}  // namespace orv
