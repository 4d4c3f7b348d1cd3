// The two system files of a database that are read whole and rewritten through the page cache by
// the engine's own session (-2), uncompressed:
//
//  - TOrvSystemDirectory, always starting at page 2 (the first page a new file allocates), maps
//    each kind of system file to its first page: an array of 5-byte items, FileID (1 byte) then
//    FirstPageNo (int32).
//  - TOrvTableListFile lists every table in the order tables were added: 272-byte items, the name
//    as a ShortString (a length byte and up to 255 Windows-1252 characters) then the table id and
//    the first pages of the table's metadata, most-updated and locks files.
//
// Table names are UTF-8 in memory and are found ignoring case (the locale's upper case); the first
// match wins. The list in memory is only a copy: every find, add, remove and rename reads it again
// from the file first, so a table another program (or another database object here) created or
// dropped is seen. Callers hold the database's tables lock around those operations and Save right
// after each change.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/file/OrvInternalTransactedFile.h"
#include "platform/os/AnsiString.h"

namespace orv {

class TOrvDiskPageManager;

// dbftCollationVersion: the collator the text indexes were built under (OrvCollationGuard.h).
enum TOrvDBFileType : uint8_t {
  dbftUnknown = 0,
  dbftTablesList = 1,
  dbftActiveSessionsList = 2,
  dbftCollationVersion = 3,
};

struct TOrvSystemDirectoryListItem {
  static constexpr int32_t StoredSize = 5;

  TOrvDBFileType FileID = dbftUnknown;
  int32_t FirstPageNo = -1;

  void Store(void* dest) const;
  static TOrvSystemDirectoryListItem Load(const void* source);
};

struct TOrvTableListItem {
  static constexpr int32_t StoredSize = 272;

  AnsiString TableName;  // stored form, at most 255 bytes
  int32_t TableID = 0;
  int32_t MetaDataFilePageNo = -1;
  int32_t MostUpdatedFilePageNo = -1;
  int32_t LocksFilePageNo = -1;  // also names the table to the lock manager

  void Store(void* dest) const;
  static TOrvTableListItem Load(const void* source);
};

class TOrvSystemDirectory {
public:
  explicit TOrvSystemDirectory(TOrvDiskPageManager& pageManager);

  // Creates the directory's file; 30392 when its first page is not page 2.
  void CreateDirectory();
  // Opens the file at page 2 and reads the items.
  void LoadDirectory();
  void SaveDirectory();
  // Appends an item in memory; SaveDirectory writes it.
  void CreateFile(TOrvDBFileType fileType, int32_t firstPageNo);
  // The first page of the first item of that type; -1 when there is none.
  int32_t GetFileFirstPageNo(TOrvDBFileType fileType) const;
  const std::vector<TOrvSystemDirectoryListItem>& GetFileList() const { return FFileList; }

private:
  TOrvDiskPageManager* LPageManager;
  TOrvInternalDBTransactedAccessFile FHandle;
  std::vector<TOrvSystemDirectoryListItem> FFileList;
};

class TOrvTableListFile {
public:
  explicit TOrvTableListFile(TOrvDiskPageManager& pageManager);

  // Makes an empty list file and answers its first page; the object stays closed.
  int32_t CreateFile();
  // 30393 when a file is open.
  void OpenFile(int32_t startPageNo);
  void CloseFile();
  int32_t GetStartPageNo() const;

  // Reads the list from the file; Save writes it.
  void Load();
  void Save();
  // 30395 when a table of that name (in any case) is listed.
  void AddTable(int32_t tableID, const std::string& tableName, int32_t metadataFilePageNo,
                int32_t mostUpdatedFilePageNo, int32_t locksFilePageNo);
  // The item of the table; 30396 when it is not listed.
  TOrvTableListItem OpenTable(const std::string& tableName);
  // Removes the item, later ones moving up; 30405 when it is not listed.
  void RemoveTable(const std::string& tableName);
  // 30397 when it is not listed. The new name is not checked for being free.
  void RenameTable(const std::string& tableName, const std::string& newTableName);
  bool TableExists(const std::string& tableName);
  // Every table name in list order.
  std::vector<std::string> GetTablesList();
  const std::vector<TOrvTableListItem>& GetTableList() const { return FTableList; }

private:
  TOrvInternalDBTransactedAccessFile& Handle() const;
  // The index of the table in the list as just read; -1 when it is not listed.
  int32_t FindTable(const std::string& tableName);

  TOrvDiskPageManager* LPageManager;
  std::unique_ptr<TOrvInternalDBTransactedAccessFile> FHandle;  // nil while closed
  std::vector<TOrvTableListItem> FTableList;
};

}  // namespace orv
