/*
 * Forwards stream calls to the cursor's stream over one field, answering 0 or doing nothing when
 * there is none. Write and SetSize record changes in a flag kept on that inner stream, which the
 * destructor reads to decide whether to announce a field change.
 */
#include "engine/components/OrvBLOBStream.h"

#include "engine/components/OrvDataSet.h"
#include "engine/foundations/OrvExcept.h"

namespace orv {

TOrvBLOBStream::TOrvBLOBStream(TField* field, TBlobStreamMode mode)
    : FField(field), FDataSet(static_cast<TOrvDataSet*>(field->DataSet())) {
  // Checked before the inner stream is opened, since a throwing constructor runs no destructor to
  // close it.
  if (mode != bmRead && FDataSet->GetReadOnly())
    throw EOrvException(10106, "Dataset is in read only mode");
  FBLOBStream = static_cast<TOrvLocalBLOBStream*>(FDataSet->OpenFieldBlobStream(field, mode));
  if (!FBLOBStream) return;
  SetBlockSize(FBLOBStream->GetBlockSize());
  FBLOBStream->SetUserBLOBStream(this);
  if (mode == bmWrite) Truncate();
}

TOrvBLOBStream::~TOrvBLOBStream() {
  if (!FBLOBStream) return;
  // Taken while the inner stream is still attached; the pointer is dropped before CloseBlob.
  const bool modified = FBLOBStream->GetModified();
  FBLOBStream->SetUserBLOBStream(nullptr);
  FBLOBStream = nullptr;
  // An exception leaving a destructor would end the program, so errors go to the data set's
  // handler.
  try {
    FDataSet->CloseBlob(FField);
    if (modified) FDataSet->DataEvent(deFieldChange, reinterpret_cast<intptr_t>(FField));
  } catch (...) {
    FDataSet->InternalHandleException();
  }
}

int32_t TOrvBLOBStream::Read(void* buffer, int32_t count) {
  return FBLOBStream ? FBLOBStream->Read(buffer, count) : 0;
}

int32_t TOrvBLOBStream::Write(const void* buffer, int32_t count) {
  if (!FBLOBStream) return 0;
  const int32_t written = FBLOBStream->Write(buffer, count);
  if (written > 0) FBLOBStream->SetModified(true);
  return written;
}

int64_t TOrvBLOBStream::Seek(int64_t offset, TSeekOrigin origin) {
  return FBLOBStream ? FBLOBStream->Seek(offset, origin) : 0;
}

void TOrvBLOBStream::SetSize(int64_t newSize) {
  if (!FBLOBStream) return;
  FBLOBStream->SetSize(newSize);
  // An unchanged size counts too: bmWrite on an already empty value still marks it modified.
  if (FBLOBStream->GetSize() == newSize) FBLOBStream->SetModified(true);
}

int64_t TOrvBLOBStream::GetSize() { return FBLOBStream ? FBLOBStream->GetSize() : 0; }

int64_t TOrvBLOBStream::CompressedSize() const {
  return FBLOBStream ? FBLOBStream->GetTemporaryStream().GetCompressedSize() : 0;
}

// At position 10 of 25 bytes, the first 10 stay.
void TOrvBLOBStream::Truncate() { SetSize(GetPosition()); }

}  // namespace orv
