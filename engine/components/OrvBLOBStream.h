// TOrvBLOBStream: the stream a dataset hands to the framework's BLOB and memo fields. It wraps the
// cursor's stream over the field of the record the dataset shows in its state, and belongs to its
// caller. Freeing it closes the field's BLOB (a stream open for writing stores its data into the
// record buffer; the record is stored only by the post) and, when it changed the value, marks the
// field changed. When the record cannot be read it holds no stream and behaves as empty. When the
// cursor closes the inner stream first (a post, a cancel, the table's close) the wrapper is left
// empty and freeing it touches nothing.
#pragma once

#include <cstdint>

#include "engine/storage/OrvLocalBLOBStream.h"
#include "platform/data/DataSet.h"

namespace orv {

class TOrvDataSet;

class TOrvBLOBStream : public TOrvBLOBStreamWrapper {
public:
  // A mode other than bmRead on a read-only dataset raises 10106 "Dataset is in read only mode";
  // bmWrite empties the value at once.
  TOrvBLOBStream(TField* field, TBlobStreamMode mode);
  ~TOrvBLOBStream() override;

  using TStream::Seek;
  using TStream::SetSize;
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t newSize) override;
  int64_t GetSize() override;
  // The compressed size of the field's data; 0 without a stream.
  int64_t CompressedSize() const;
  // Size := position.
  void Truncate();
  void DetachBLOBStream() override { FBLOBStream = nullptr; }
  // Whether a stream of the cursor's is wrapped.
  bool HasStream() const { return FBLOBStream != nullptr; }

private:
  TField* FField;
  TOrvDataSet* FDataSet;
  TOrvLocalBLOBStream* FBLOBStream = nullptr;  // the cursor's; nil when none or detached
};

}  // namespace orv
