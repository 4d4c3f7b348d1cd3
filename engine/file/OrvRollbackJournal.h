// TOrvRollbackJournal: the file beside a database that makes its changes all-or-nothing across a
// crash. Before the database file is changed in place, the bytes about to be overwritten (the
// header chain and the pages, as stored: encrypted pages stay encrypted) and the file's size are
// saved in the journal and flushed. When the changes are complete and durable (a commit) the
// journal is ended: its header becomes zeros. Changes interrupted by a crash leave a hot journal, which
// RollBackJournal writes back before anyone reads a page.
//
// The journal is "<database file name>-journal". Its stored form, little-endian, every checksum
// the standard CRC-32 (zlib's crc32):
//   header at 0, 56 bytes: Magic "ORVJRNL1" (8), PageSize (4), DBState (4: the database header's
//   State when the journal began), DBHeaderOffset (8), DBFileSize (8: the database's size when the
//   journal began), RecordsSize (8), RecordCount (4), RecordsCRC (4: CRC-32 over every record
//   byte in order), HeaderCRC (4: CRC-32 over bytes 0..47), 4 zero bytes;
//   records from offset 512, each Position (8), Count (4), CRC (4: CRC-32 of the bytes) and the
//   Count old bytes of the database at Position.
// The header counts only records that are already durable: records appended later are
// flushed before the header that counts them is written, so a journal whose checksums fail was
// never relied on and the database had not been touched under it.
//
// A journal is hot when no program holds the lock on its first byte (its writer holds it while
// the journal is under way, and the system drops it when the writer dies), it is whole, and the
// database header at DBHeaderOffset still carries the signature, the page size and the State it
// names: a complete commit has advanced the State.
//
// Every file operation goes through the platform file system. On a file others may open every
// call is made under the database's header lock; a program holding the file exclusively is its
// only writer.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/file/OrvDatabaseFile.h"

namespace orv {

inline constexpr char OrvJournalFileSuffix[] = "-journal";
inline constexpr char OrvJournalMagic[] = "ORVJRNL1";
inline constexpr int64_t OrvJournalRecordsOffset = 512;
// No record holds more bytes than this (a page holds at most 65535).
inline constexpr int32_t OrvJournalMaxRecordBytes = 65536;

struct TOrvJournalHeader {
  static constexpr int32_t StoredSize = 56;
  static constexpr int32_t CheckedSize = 48;  // the bytes HeaderCRC covers

  int32_t PageSize = 0;
  int32_t DBState = 0;
  int64_t DBHeaderOffset = 0;
  int64_t DBFileSize = 0;
  int64_t RecordsSize = 0;
  int32_t RecordCount = 0;
  uint32_t RecordsCRC = 0;

  // Writes the stored form with the magic and HeaderCRC.
  void Store(void* dest) const;
  // False when the magic or HeaderCRC does not match.
  static bool Load(const void* source, TOrvJournalHeader& header);
};

struct TOrvJournalRecordHeader {
  static constexpr int32_t StoredSize = 16;

  int64_t Position = 0;
  int32_t Count = 0;
  uint32_t CRC = 0;

  void Store(void* dest) const;
  static TOrvJournalRecordHeader Load(const void* source);
};

std::string JournalFileName(const std::string& databaseFileName);

// The journal of a database file open for writing, listening to it (the page manager installs
// it as the file's change listener). The first change after the last durable point begins a
// journal: the header chain and the file's size are saved with the old bytes of the change. Each
// later change saves the old bytes of the part not saved yet (appended, flushed, then counted).
// Finish makes the database durable and ends the journal: a new durable point. So a
// crash at any moment leaves the file as at the last durable point, after a rollback.
// The last object id (4 bytes after the chain) is never saved: ids are handed out under a lock
// byte of their own, also by other programs while this one holds the header lock, and only grow,
// so a rollback leaves the id as it stands rather than handing the same ids out again.
// Failures of the journal raise 20440 "Cannot write the rollback journal %s. %s".
class TOrvRollbackJournal : public TOrvFileChangeListener {
public:
  // The chain runs from dbHeaderOffset to lastObjectIDOffset.
  TOrvRollbackJournal(TOrvDatabaseFile& databaseFile, int64_t dbHeaderOffset,
                      int64_t lastObjectIDOffset);
  // Closes the journal file quietly; an unfinished journal stays hot.
  ~TOrvRollbackJournal() override;
  TOrvRollbackJournal(const TOrvRollbackJournal&) = delete;
  TOrvRollbackJournal& operator=(const TOrvRollbackJournal&) = delete;

  // Regions whose old bytes the next WritePending saves; bytes past the size the file had when
  // the journal under way began are not saved.
  void Save(int64_t position, int64_t count);
  // Regions whose old bytes never matter until Finish (pages the session took from the free
  // pages: nothing refers to them, and after a rollback they are lost to the maps but harmless).
  void Skip(int64_t position, int64_t count);
  // Saves what Save named and flushes the journal (and its folder when the journal is new),
  // beginning a journal when none is under way.
  void WritePending();
  // Saves the old bytes of the region, beginning a journal when none is under way.
  void BeforeFileChange(int64_t position, int64_t count) override;
  // Flushes the database, then ends the journal (a header of zeros) and flushes it; the end is
  // not flushed when the database header's State is no longer the journal's (a commit completed,
  // so the journal is not hot in any case). Nothing when no journal is under way.
  void Finish();
  // Forgets the journal under way without touching its file (after it was rolled back, or when
  // it could not be).
  void Abandon() noexcept;
  bool GetIsActive() const { return FFile != nullptr; }

private:
  // Opens or creates the journal and writes the chain and the regions, with one flush.
  void Begin(std::vector<std::pair<int64_t, int64_t>> regions);
  // Appends the old bytes of the regions as records and advances the header's counts in memory.
  void WriteRecords(const std::vector<std::pair<int64_t, int64_t>>& regions);
  void WriteHeader();
  // Marks [start, end) as taken care of; answers the parts of it that were not.
  std::vector<std::pair<int64_t, int64_t>> Cover(int64_t start, int64_t end);
  void Uncover(int64_t start, int64_t end);
  void ResetCovered();
  [[noreturn]] void RaiseJournalError(const std::string& reason) const;

  TOrvDatabaseFile& FDatabaseFile;
  std::string FFileName;
  int64_t FLastObjectIDOffset;
  std::unique_ptr<TFile> FFile;  // nil while no journal is under way
  TOrvJournalHeader FHeader;
  std::map<int64_t, int64_t> FCovered;  // start -> end of the regions saved or skipped, disjoint
  std::vector<std::pair<int64_t, int64_t>> FPending;  // named by Save, not yet written
};

// Rolls back the hot journal of an open, writable database file (its change listener is not
// told): writes every record back, restores the size, flushes the database, then ends the
// journal. True when it rolled back. A journal that is not whole is removed; a whole one that is
// not hot is ended; a missing, empty or ended one, or one a living program writes, is left as it
// is. Failures raise 20441 "Cannot roll back the unfinished commit of %s. %s".
bool RollBackJournal(TOrvDatabaseFile& databaseFile);

}  // namespace orv
