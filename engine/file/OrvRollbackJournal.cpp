#include "engine/file/OrvRollbackJournal.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/file/OrvDiskFileLayout.h"
#include "engine/foundations/OrvBytes.h"
#include "engine/foundations/OrvCompression.h"
#include "engine/foundations/OrvExcept.h"
#include "platform/os/Exception.h"
#include "platform/os/FileSystem.h"
#include "platform/os/ScopeGuard.h"

namespace orv {
namespace {

// Records are gathered into writes of about this many bytes.
constexpr size_t kWriteChunk = 1 << 20;

void ReadExactly(TFile& file, void* buffer, int32_t count, int64_t position) {
  if (file.ReadAt(buffer, count, position) != count)
    throw Exception("The journal ends before its records do.");
}

void WriteExactly(TFile& file, const void* buffer, int32_t count, int64_t position) {
  if (file.WriteAt(buffer, count, position) != count)
    throw Exception("The journal could not take every byte.");
}

// Ends a journal: a header of zeros, flushed unless told otherwise. The file keeps its blocks,
// so the next journal costs no allocation.
void Invalidate(TFile& file, bool durably = true) {
  const uint8_t zeros[TOrvJournalHeader::StoredSize] = {};
  WriteExactly(file, zeros, sizeof zeros, 0);
  if (durably) file.Flush();
}

// The standard CRC-32 (inverted at both ends), so that leading zero bytes count too: the engine's
// running CRC taken between the two inversions, which folds whole pages on the processor's
// carry-less multiplication.
uint32_t Crc(uint32_t crc, const void* data, size_t count) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  uint32_t running = ~crc;
  constexpr size_t kPiece = std::numeric_limits<uint32_t>::max();
  for (; count > kPiece; bytes += kPiece, count -= kPiece)
    running = UpdateCRC32(running, bytes, static_cast<uint32_t>(kPiece));
  return ~UpdateCRC32(running, bytes, static_cast<uint32_t>(count));
}

}  // namespace

// ---- Stored forms --------------------------------------------------------------------------

void TOrvJournalHeader::Store(void* dest) const {
  auto* bytes = static_cast<uint8_t*>(dest);
  std::memset(bytes, 0, StoredSize);
  std::memcpy(bytes, OrvJournalMagic, 8);
  StoreValue(bytes + 8, PageSize);
  StoreValue(bytes + 12, DBState);
  StoreValue(bytes + 16, DBHeaderOffset);
  StoreValue(bytes + 24, DBFileSize);
  StoreValue(bytes + 32, RecordsSize);
  StoreValue(bytes + 40, RecordCount);
  StoreValue(bytes + 44, RecordsCRC);
  StoreValue(bytes + 48, Crc(0, bytes, CheckedSize));
}

bool TOrvJournalHeader::Load(const void* source, TOrvJournalHeader& header) {
  const auto* bytes = static_cast<const uint8_t*>(source);
  if (std::memcmp(bytes, OrvJournalMagic, 8) != 0 ||
      LoadValue<uint32_t>(bytes + 48) != Crc(0, bytes, CheckedSize))
    return false;
  header.PageSize = LoadValue<int32_t>(bytes + 8);
  header.DBState = LoadValue<int32_t>(bytes + 12);
  header.DBHeaderOffset = LoadValue<int64_t>(bytes + 16);
  header.DBFileSize = LoadValue<int64_t>(bytes + 24);
  header.RecordsSize = LoadValue<int64_t>(bytes + 32);
  header.RecordCount = LoadValue<int32_t>(bytes + 40);
  header.RecordsCRC = LoadValue<uint32_t>(bytes + 44);
  return true;
}

void TOrvJournalRecordHeader::Store(void* dest) const {
  auto* bytes = static_cast<uint8_t*>(dest);
  StoreValue(bytes, Position);
  StoreValue(bytes + 8, Count);
  StoreValue(bytes + 12, CRC);
}

TOrvJournalRecordHeader TOrvJournalRecordHeader::Load(const void* source) {
  const auto* bytes = static_cast<const uint8_t*>(source);
  TOrvJournalRecordHeader record;
  record.Position = LoadValue<int64_t>(bytes);
  record.Count = LoadValue<int32_t>(bytes + 8);
  record.CRC = LoadValue<uint32_t>(bytes + 12);
  return record;
}

std::string JournalFileName(const std::string& databaseFileName) {
  return databaseFileName + OrvJournalFileSuffix;
}

// ---- Writing -------------------------------------------------------------------------------

TOrvRollbackJournal::TOrvRollbackJournal(TOrvDatabaseFile& databaseFile,
                                         int64_t dbHeaderOffset, int64_t lastObjectIDOffset)
    : FDatabaseFile(databaseFile),
      FFileName(JournalFileName(databaseFile.GetFileName())),
      FLastObjectIDOffset(lastObjectIDOffset) {
  FHeader.DBHeaderOffset = dbHeaderOffset;
  ResetCovered();
}

TOrvRollbackJournal::~TOrvRollbackJournal() {
  if (FDatabaseFile.GetChangeListener() == this) FDatabaseFile.SetChangeListener(nullptr);
}

void TOrvRollbackJournal::ResetCovered() {
  FCovered.clear();
  FCovered[FLastObjectIDOffset] = FLastObjectIDOffset + 4;
}

std::vector<std::pair<int64_t, int64_t>> TOrvRollbackJournal::Cover(int64_t start, int64_t end) {
  std::vector<std::pair<int64_t, int64_t>> uncovered;
  if (start >= end) return uncovered;
  // The first region that could overlap starts at or before start.
  auto it = FCovered.upper_bound(start);
  if (it != FCovered.begin()) --it;
  int64_t from = start;
  int64_t mergedStart = start;
  int64_t mergedEnd = end;
  while (it != FCovered.end() && it->first <= end) {
    if (it->second < start) {
      ++it;
      continue;
    }
    if (it->first > from) uncovered.emplace_back(from, it->first);
    from = std::max(from, it->second);
    mergedStart = std::min(mergedStart, it->first);
    mergedEnd = std::max(mergedEnd, it->second);
    it = FCovered.erase(it);
  }
  if (from < end) uncovered.emplace_back(from, end);
  FCovered[mergedStart] = mergedEnd;
  return uncovered;
}

void TOrvRollbackJournal::Save(int64_t position, int64_t count) {
  for (auto [start, end] : Cover(position, position + count)) {
    // Bytes the file gained under the journal have no old contents: restoring the size takes
    // them away.
    if (GetIsActive()) end = std::min(end, FHeader.DBFileSize);
    if (start < end) FPending.emplace_back(start, end);
  }
}

void TOrvRollbackJournal::Skip(int64_t position, int64_t count) {
  Cover(position, position + count);
}

void TOrvRollbackJournal::RaiseJournalError(const std::string& reason) const {
  throw EOrvException(20440, "Cannot write the rollback journal %s. %s", {FFileName, reason});
}

void TOrvRollbackJournal::Begin(std::vector<std::pair<int64_t, int64_t>> regions) {
  TFileSystem& fileSystem = FileSystem();
  const bool created = !fileSystem.FileExists(FFileName);
  std::unique_ptr<TFile> file = created
                                    ? fileSystem.CreateFile(FFileName, false)
                                    : fileSystem.OpenFile(FFileName, fmOpenReadWrite | fmShareDenyNone);
  // Held while the journal is under way, so that no one takes it for the journal of a program
  // that died; the system drops it with the program.
  if (file->LockRange(0, 1, lkExclusive) != lrDone)
    throw Exception("Another program is writing the journal.");
  uint8_t bytes[TOrvDBHeader::StoredSize];
  FDatabaseFile.ReadBuffer(bytes, sizeof bytes, FHeader.DBHeaderOffset, 0);
  const TOrvDBHeader stored = TOrvDBHeader::Load(bytes);
  FHeader.PageSize = stored.PageSize;
  FHeader.DBState = stored.State;
  FHeader.DBFileSize = FDatabaseFile.GetSize();
  FHeader.RecordsSize = 0;
  FHeader.RecordCount = 0;
  FHeader.RecordsCRC = 0;
  FFile = std::move(file);
  // The chain is always saved: a rollback must find the header's counters and mark as they were.
  const auto chain = Cover(FHeader.DBHeaderOffset, FLastObjectIDOffset);
  regions.insert(regions.end(), chain.begin(), chain.end());
  std::sort(regions.begin(), regions.end());
  WriteRecords(regions);
  // One flush is enough here: until it returns the database is untouched, so a crash that
  // keeps the header without every record leaves a journal whose checksum fails, which is
  // rightly ignored.
  WriteHeader();
  FFile->Flush();
  if (created) fileSystem.FlushFolder(FolderOf(FFileName));
}

void TOrvRollbackJournal::WritePending() {
  if (GetIsActive() && FPending.empty()) return;
  const bool beginning = !GetIsActive();
  const TOrvJournalHeader counted = FHeader;
  std::vector<std::pair<int64_t, int64_t>> regions;
  regions.swap(FPending);
  try {
    if (beginning) {
      Begin(std::move(regions));
      return;
    }
    std::sort(regions.begin(), regions.end());
    // The new records are durable before the header that counts them: a crash between the two
    // flushes leaves the header of the records that were already relied on.
    WriteRecords(regions);
    FFile->Flush();
    WriteHeader();
    FFile->Flush();
  } catch (const Exception& e) {
    // What was not saved is not covered: the change that needed it does not happen, and a later
    // one saves it again.
    if (beginning) {
      FFile.reset();
      ResetCovered();
    } else {
      FHeader = counted;
      for (const auto& [start, end] : regions) Uncover(start, end);
    }
    RaiseJournalError(e.Message);
  }
}

void TOrvRollbackJournal::Uncover(int64_t start, int64_t end) {
  auto it = FCovered.upper_bound(start);
  if (it != FCovered.begin()) --it;
  while (it != FCovered.end() && it->first < end) {
    const int64_t from = it->first;
    const int64_t to = it->second;
    if (to <= start) {
      ++it;
      continue;
    }
    it = FCovered.erase(it);
    if (from < start) FCovered[from] = start;
    if (to > end) FCovered[end] = to;
  }
}

void TOrvRollbackJournal::BeforeFileChange(int64_t position, int64_t count) {
  Save(position, count);
  WritePending();
}

void TOrvRollbackJournal::Finish() {
  if (!GetIsActive()) return;
  FDatabaseFile.FlushFileBuffers();
  try {
    // Once the durable header carries another State, a commit completed under the journal and
    // no one takes the journal for a hot one, ended or not: its end need not be flushed.
    uint8_t bytes[TOrvDBHeader::StoredSize] = {};
    const bool committed =
        FDatabaseFile.ReadBuffer(bytes, sizeof bytes, FHeader.DBHeaderOffset) &&
        TOrvDBHeader::Load(bytes).State != FHeader.DBState;
    Invalidate(*FFile, !committed);
    FFile->Close();
  } catch (const Exception& e) {
    RaiseJournalError(e.Message);
  }
  Abandon();
}

void TOrvRollbackJournal::Abandon() noexcept {
  FFile.reset();
  FPending.clear();
  ResetCovered();
}

void TOrvRollbackJournal::WriteRecords(const std::vector<std::pair<int64_t, int64_t>>& regions) {
  std::vector<uint8_t> chunk;
  int64_t chunkPosition = OrvJournalRecordsOffset + FHeader.RecordsSize;
  const auto flushChunk = [&] {
    for (size_t done = 0; done < chunk.size();) {
      const auto count = static_cast<int32_t>(std::min<size_t>(chunk.size() - done, 1 << 30));
      WriteExactly(*FFile, chunk.data() + done, count, chunkPosition + static_cast<int64_t>(done));
      done += static_cast<size_t>(count);
    }
    chunkPosition += static_cast<int64_t>(chunk.size());
    chunk.clear();
  };
  for (const auto& [regionStart, regionEnd] : regions) {
    // Only bytes the file held when the commit began are saved: restoring the size takes away
    // whatever the commit added past them.
    const int64_t end = std::min(regionEnd, FHeader.DBFileSize);
    for (int64_t position = regionStart; position < end;) {
      const auto count =
          static_cast<int32_t>(std::min<int64_t>(end - position, OrvJournalMaxRecordBytes));
      const size_t at = chunk.size();
      chunk.resize(at + TOrvJournalRecordHeader::StoredSize + static_cast<size_t>(count));
      uint8_t* bytes = chunk.data() + at + TOrvJournalRecordHeader::StoredSize;
      FDatabaseFile.ReadBuffer(bytes, count, position, 0);
      TOrvJournalRecordHeader record;
      record.Position = position;
      record.Count = count;
      record.CRC = Crc(0, bytes, static_cast<size_t>(count));
      record.Store(chunk.data() + at);
      FHeader.RecordsCRC = Crc(FHeader.RecordsCRC, chunk.data() + at,
                               TOrvJournalRecordHeader::StoredSize + static_cast<size_t>(count));
      FHeader.RecordsSize += TOrvJournalRecordHeader::StoredSize + count;
      ++FHeader.RecordCount;
      position += count;
      if (chunk.size() >= kWriteChunk) flushChunk();
    }
  }
  flushChunk();
}

void TOrvRollbackJournal::WriteHeader() {
  uint8_t bytes[TOrvJournalHeader::StoredSize];
  FHeader.Store(bytes);
  WriteExactly(*FFile, bytes, sizeof bytes, 0);
}

// ---- Rolling back --------------------------------------------------------------------------

namespace {

// A journal read back and checked record by record; Valid says whether it is whole.
class TJournalReader {
public:
  TJournalReader(TFile& file, int64_t fileSize) : FFile(file), FFileSize(fileSize) {}

  bool ReadHeader(TOrvJournalHeader& header) {
    if (FFileSize < TOrvJournalHeader::StoredSize) return false;
    uint8_t bytes[TOrvJournalHeader::StoredSize];
    ReadExactly(FFile, bytes, sizeof bytes, 0);
    if (!TOrvJournalHeader::Load(bytes, header)) return false;
    return header.PageSize > 0 && header.DBHeaderOffset >= 0 &&
           header.DBFileSize >= header.DBHeaderOffset + TOrvDBHeader::StoredSize &&
           header.RecordsSize >= 0 && header.RecordCount >= 0 &&
           header.RecordsSize <= FFileSize - OrvJournalRecordsOffset;
  }

  // Walks the records in order, checking each against the header's bounds and checksums; calls
  // visit(record, bytes) for each. False at the first fault.
  template <typename Visit>
  bool ForEachRecord(const TOrvJournalHeader& header, Visit visit) {
    std::vector<uint8_t> bytes;
    const int64_t end = OrvJournalRecordsOffset + header.RecordsSize;
    int64_t position = OrvJournalRecordsOffset;
    uint32_t wholeCRC = 0;
    for (int32_t i = 0; i < header.RecordCount; ++i) {
      if (end - position < TOrvJournalRecordHeader::StoredSize) return false;
      uint8_t stored[TOrvJournalRecordHeader::StoredSize];
      ReadExactly(FFile, stored, sizeof stored, position);
      const TOrvJournalRecordHeader record = TOrvJournalRecordHeader::Load(stored);
      position += TOrvJournalRecordHeader::StoredSize;
      if (record.Count < 0 || record.Count > OrvJournalMaxRecordBytes ||
          record.Count > end - position || record.Position < 0 ||
          record.Position > header.DBFileSize - record.Count)
        return false;
      bytes.resize(static_cast<size_t>(record.Count));
      ReadExactly(FFile, bytes.data(), record.Count, position);
      position += record.Count;
      if (Crc(0, bytes.data(), bytes.size()) != record.CRC) return false;
      wholeCRC = Crc(wholeCRC, stored, sizeof stored);
      wholeCRC = Crc(wholeCRC, bytes.data(), bytes.size());
      visit(record, bytes);
    }
    return position == end && wholeCRC == header.RecordsCRC;
  }

private:
  TFile& FFile;
  int64_t FFileSize;
};

// The database header at the journal's offset still describes the commit the journal began.
bool IsHot(TOrvDatabaseFile& databaseFile, const TOrvJournalHeader& header) {
  uint8_t bytes[TOrvDBHeader::StoredSize];
  if (databaseFile.GetSize() < header.DBHeaderOffset + TOrvDBHeader::StoredSize ||
      !databaseFile.ReadBuffer(bytes, sizeof bytes, header.DBHeaderOffset))
    return false;
  const TOrvDBHeader stored = TOrvDBHeader::Load(bytes);
  return std::memcmp(stored.Signature.data(), OrvDatabaseSignature, OrvDatabaseSignatureSize) ==
             0 &&
         stored.PageSize == header.PageSize && stored.State == header.DBState;
}

}  // namespace

bool RollBackJournal(TOrvDatabaseFile& databaseFile) {
  const std::string fileName = JournalFileName(databaseFile.GetFileName());
  try {
    TFileSystem& fileSystem = FileSystem();
    if (!fileSystem.FileExists(fileName)) return false;
    std::unique_ptr<TFile> file = fileSystem.OpenFile(fileName, fmOpenReadWrite | fmShareDenyNone);
    const int64_t size = file->GetSize();
    // A program that is alive and writing the journal holds its first byte.
    if (size == 0 || file->LockRange(0, 1, lkExclusive) != lrDone) return false;
    uint8_t magic[8] = {};
    if (file->ReadAt(magic, sizeof magic, 0) == sizeof magic &&
        std::all_of(std::begin(magic), std::end(magic), [](uint8_t b) { return b == 0; }))
      return false;  // ended
    TJournalReader reader(*file, size);
    TOrvJournalHeader header;
    if (!reader.ReadHeader(header) || !reader.ForEachRecord(header, [](auto&, auto&) {})) {
      // Not whole: it was being written when the program stopped, before the database was
      // touched, so it holds nothing the database needs.
      file->Close();
      fileSystem.DeleteFile(fileName);
      return false;
    }
    const bool hot = IsHot(databaseFile, header);
    if (hot) {
      // Writing the old bytes back is no change to be journaled.
      TOrvFileChangeListener* const listener = databaseFile.GetChangeListener();
      databaseFile.SetChangeListener(nullptr);
      TScopeGuard restoreListener([&] { databaseFile.SetChangeListener(listener); });
      reader.ForEachRecord(
          header, [&](const TOrvJournalRecordHeader& record, const std::vector<uint8_t>& bytes) {
            databaseFile.WriteBuffer(bytes.data(), record.Count, record.Position, 0);
          });
      databaseFile.SetSize(header.DBFileSize);
      databaseFile.FlushFileBuffers();
    }

    Invalidate(*file);
    file->Close();
    return hot;
  } catch (const Exception& e) {
    throw EOrvException(20441, "Cannot roll back the unfinished commit of %s. %s",
                        {databaseFile.GetFileName(), e.Message});
  }
}

}  // namespace orv
