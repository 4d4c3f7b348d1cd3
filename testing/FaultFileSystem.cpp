#include "testing/FaultFileSystem.h"

#include "platform/os/Exception.h"

namespace orv::testing {

// Passes every call to the real file and asks its file system first whether a transfer may go.
class TFaultFile : public TFile {
public:
  TFaultFile(std::unique_ptr<TFile> file, TFaultFileSystem& owner)
      : FFile(std::move(file)), FOwner(owner) {}

  const std::string& GetFileName() const override { return FFile->GetFileName(); }
  uint16_t GetMode() const override { return FFile->GetMode(); }
  bool IsOpen() const override { return FFile->IsOpen(); }

  int32_t Read(void* buffer, int32_t count) override {
    if (count < 1) return 0;
    FOwner.AdmitRead();
    return FFile->Read(buffer, count);
  }
  int32_t Write(const void* buffer, int32_t count) override {
    if (count < 1) return 0;
    return Written(FFile->Write(buffer, FOwner.AdmitWrite(count)));
  }
  int32_t ReadAt(void* buffer, int32_t count, int64_t position) override {
    if (count < 1) return 0;
    FOwner.AdmitRead();
    return FFile->ReadAt(buffer, count, position);
  }
  int32_t WriteAt(const void* buffer, int32_t count, int64_t position) override {
    if (count < 1) return 0;
    return Written(FFile->WriteAt(buffer, FOwner.AdmitWrite(count), position));
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override { return FFile->Seek(offset, origin); }
  int64_t GetSize() override { return FFile->GetSize(); }
  void SetSize(int64_t size) override { FFile->SetSize(size); }
  void Flush() override { FFile->Flush(); }
  void Close() override { FFile->Close(); }

  TLockResult LockRange(int64_t offset, int64_t count, TLockKind kind) override {
    return FFile->LockRange(offset, count, kind);
  }
  TLockResult UnlockRange(int64_t offset, int64_t count) override {
    return FFile->UnlockRange(offset, count);
  }
  TLockResult TestRange(int64_t offset, int64_t count) override {
    return FFile->TestRange(offset, count);
  }

private:
  int32_t Written(int32_t n) {
    FOwner.FBytesWritten += n;
    return n;
  }

  std::unique_ptr<TFile> FFile;
  TFaultFileSystem& FOwner;
};

int32_t TFaultFileSystem::AdmitWrite(int32_t count) {
  ++FWriteCount;
  if (BeforeWrite) BeforeWrite(FWriteCount);
  if (FFailWritesFrom > 0 && FWriteCount >= FFailWritesFrom)
    throw EOSError::FromErrno(FWriteErrno);
  if (FDiskSpace < 0) return count;
  const int64_t room = FDiskSpace - FBytesWritten;
  if (room <= 0) throw EOSError::FromErrno(ENOSPC);
  return room < count ? static_cast<int32_t>(room) : count;
}

void TFaultFileSystem::AdmitRead() {
  ++FReadCount;
  if (FFailReadsFrom > 0 && FReadCount >= FFailReadsFrom) throw EOSError::FromErrno(FReadErrno);
}

std::unique_ptr<TFile> TFaultFileSystem::CreateFile(const std::string& fileName, bool temporary) {
  return std::make_unique<TFaultFile>(PosixFileSystem().CreateFile(fileName, temporary), *this);
}

std::unique_ptr<TFile> TFaultFileSystem::OpenFile(const std::string& fileName, uint16_t mode) {
  return std::make_unique<TFaultFile>(PosixFileSystem().OpenFile(fileName, mode), *this);
}

bool TFaultFileSystem::FileExists(const std::string& fileName) {
  return PosixFileSystem().FileExists(fileName);
}

bool TFaultFileSystem::FileIsReadOnly(const std::string& fileName) {
  return PosixFileSystem().FileIsReadOnly(fileName);
}

void TFaultFileSystem::DeleteFile(const std::string& fileName) {
  PosixFileSystem().DeleteFile(fileName);
}

void TFaultFileSystem::RenameFile(const std::string& oldName, const std::string& newName,
                                  bool replaceExisting) {
  PosixFileSystem().RenameFile(oldName, newName, replaceExisting);
}

bool TFaultFileSystem::SameFile(const std::string& first, const std::string& second) {
  return PosixFileSystem().SameFile(first, second);
}

void TFaultFileSystem::CopyFile(const std::string& source, const std::string& target,
                                bool failIfExists) {
  PosixFileSystem().CopyFile(source, target, failIfExists);
}

}  // namespace orv::testing
