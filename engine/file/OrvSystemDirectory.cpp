/*
 * Keeps two lists in internal database files: the first page of each registered file by type, and
 * the tables with their ids and file pages. Both are read whole into a vector, changed in memory
 * and written back whole by SaveDirectory or Save. The directory sits at a fixed page number,
 * while the table list is opened at a start page the caller supplies. The table list is read again
 * on every lookup by name, so a change has to be saved before the next lookup or it is lost.
 */
#include "engine/file/OrvSystemDirectory.h"

#include <algorithm>
#include <cstring>

#include "engine/file/OrvDiskFileLayout.h"
#include "engine/file/OrvDiskPageManager.h"
#include "engine/foundations/OrvBytes.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvNames.h"
#include "platform/data/SameName.h"

namespace orv {
namespace {

constexpr int32_t kEngineSession = -2;
// The longest name whose length still fits the single length byte in front of it.
constexpr size_t kMaxTableName = 255;

// Items are stored one after the other; a trailing part too short for an item is ignored.
template <typename Item>
std::vector<Item> LoadItems(const std::vector<uint8_t>& content) {
  std::vector<Item> items(content.size() / Item::StoredSize);
  for (size_t i = 0; i < items.size(); ++i)
    items[i] = Item::Load(content.data() + i * Item::StoredSize);
  return items;
}

template <typename Item>
void SaveItems(TOrvInternalDBTransactedAccessFile& file, const std::vector<Item>& items) {
  // The content is sized from the list, so each save writes every item again and a removed item is
  // simply absent from it.
  std::vector<uint8_t> content(items.size() * Item::StoredSize);
  for (size_t i = 0; i < items.size(); ++i) items[i].Store(content.data() + i * Item::StoredSize);
  file.WriteFile(kEngineSession, content.data(), static_cast<int32_t>(content.size()), acaNone, 0);
}

// Cuts the name to what Store can write, so the entry in memory matches the one read back later.
AnsiString StoredTableName(const std::string& tableName) {
  AnsiString stored = NameToStored(tableName);
  return stored.size() > kMaxTableName ? stored.substr(0, kMaxTableName) : stored;
}

}  // namespace

// Takes 5 bytes: the type in byte 0 and the page number in bytes 1 to 4, which leaves the number
// unaligned.
void TOrvSystemDirectoryListItem::Store(void* dest) const {
  auto* d = static_cast<uint8_t*>(dest);
  d[0] = FileID;
  StoreValue(d + 1, FirstPageNo);
}

TOrvSystemDirectoryListItem TOrvSystemDirectoryListItem::Load(const void* source) {
  const auto* s = static_cast<const uint8_t*>(source);
  return {static_cast<TOrvDBFileType>(s[0]), LoadValue<int32_t>(s + 1)};
}

void TOrvTableListItem::Store(void* dest) const {
  auto* d = static_cast<uint8_t*>(dest);
  // Clears the 256-byte name field so that nothing left in the buffer ends up behind a short name.
  // "abc" is stored as a 3, the three characters and 252 zero bytes.
  std::memset(d, 0, 256);
  const size_t length = std::min(TableName.size(), kMaxTableName);
  d[0] = static_cast<uint8_t>(length);
  std::memcpy(d + 1, TableName.data(), length);
  // Four 32-bit numbers follow the name field, so an item ends after 272 bytes. Load reads the
  // same offsets, and the two must change together.
  StoreValue(d + 256, TableID);
  StoreValue(d + 260, MetaDataFilePageNo);
  StoreValue(d + 264, MostUpdatedFilePageNo);
  StoreValue(d + 268, LocksFilePageNo);
}

TOrvTableListItem TOrvTableListItem::Load(const void* source) {
  const auto* s = static_cast<const uint8_t*>(source);
  TOrvTableListItem item;
  // The length comes from one byte, so even a damaged item cannot make the name read beyond its
  // 256-byte field.
  item.TableName = AnsiString(reinterpret_cast<const char*>(s + 1), s[0]);
  item.TableID = LoadValue<int32_t>(s + 256);
  item.MetaDataFilePageNo = LoadValue<int32_t>(s + 260);
  item.MostUpdatedFilePageNo = LoadValue<int32_t>(s + 264);
  item.LocksFilePageNo = LoadValue<int32_t>(s + 268);
  return item;
}

// ---- System directory ----------------------------------------------------------------------

TOrvSystemDirectory::TOrvSystemDirectory(TOrvDiskPageManager& pageManager)
    : LPageManager(&pageManager), FHandle(pageManager, ptFileSystemDirectory) {}

void TOrvSystemDirectory::CreateDirectory() {
  FHandle.CreateFile(kEngineSession);
  // LoadDirectory opens the directory at this constant without searching for it, so a file that
  // starts on another page could not be found again.
  if (FHandle.GetStartPageNo() != OrvSystemDirectoryPageNo)
    throw EOrvException(30392,
                        "Error creating SystemDirectory. SystemDirectoryPageNo=%d. Real PageNo=%d.",
                        {FHandle.GetStartPageNo(), OrvSystemDirectoryPageNo});
}

void TOrvSystemDirectory::LoadDirectory() {
  FHandle.OpenFile(OrvSystemDirectoryPageNo);
  // Replaces the list in memory; entries added since the last SaveDirectory are dropped.
  FFileList = LoadItems<TOrvSystemDirectoryListItem>(FHandle.ReadContent(kEngineSession, true));
}

void TOrvSystemDirectory::SaveDirectory() { SaveItems(FHandle, FFileList); }

// Only registers the file in memory; SaveDirectory makes the entry lasting. Types are not checked
// for duplicates, and GetFileFirstPageNo answers the entry added first.
void TOrvSystemDirectory::CreateFile(TOrvDBFileType fileType, int32_t firstPageNo) {
  FFileList.push_back({fileType, firstPageNo});
}

int32_t TOrvSystemDirectory::GetFileFirstPageNo(TOrvDBFileType fileType) const {
  for (const TOrvSystemDirectoryListItem& item : FFileList)
    if (item.FileID == fileType) return item.FirstPageNo;
  return -1;
}

// ---- Table list ----------------------------------------------------------------------------

TOrvTableListFile::TOrvTableListFile(TOrvDiskPageManager& pageManager)
    : LPageManager(&pageManager) {}

// Works through a handle of its own and leaves this object closed. The caller keeps the returned
// page number and passes it to OpenFile.
int32_t TOrvTableListFile::CreateFile() {
  TOrvInternalDBTransactedAccessFile file(*LPageManager, ptTableList);
  file.CreateFile(kEngineSession);
  return file.GetStartPageNo();
}

// Opens the file without reading the list; that happens on Load or the first lookup. Another file
// can be opened only after CloseFile.
void TOrvTableListFile::OpenFile(int32_t startPageNo) {
  if (FHandle) throw EOrvException(30393, "Table list file already opened.");
  FHandle = std::make_unique<TOrvInternalDBTransactedAccessFile>(*LPageManager, ptTableList);
  FHandle->OpenFile(startPageNo);
}

// Forgets the list along with the handle, so changes not yet saved are gone.
void TOrvTableListFile::CloseFile() {
  FHandle.reset();
  FTableList.clear();
}

// Loading and saving go through here, so using the list while the file is closed raises 20413
// instead of following a null pointer.
TOrvInternalDBTransactedAccessFile& TOrvTableListFile::Handle() const {
  if (!FHandle) throw EOrvException(20413, "Table list file is not opened.");
  return *FHandle;
}

int32_t TOrvTableListFile::GetStartPageNo() const { return Handle().GetStartPageNo(); }

void TOrvTableListFile::Load() {
  FTableList = LoadItems<TOrvTableListItem>(Handle().ReadContent(kEngineSession, true));
}

void TOrvTableListFile::Save() { SaveItems(Handle(), FTableList); }

// Reloads the list first, which discards unsaved changes: adding A and then B without a Save
// between them leaves only B added. The index returned holds until the list is next loaded or
// changed.
int32_t TOrvTableListFile::FindTable(const std::string& tableName) {
  Load();
  for (size_t i = 0; i < FTableList.size(); ++i)
    if (SameName(StoredToName(FTableList[i].TableName), tableName))
      return static_cast<int32_t>(i);
  return -1;
}

void TOrvTableListFile::AddTable(int32_t tableID, const std::string& tableName,
                                 int32_t metadataFilePageNo, int32_t mostUpdatedFilePageNo,
                                 int32_t locksFilePageNo) {
  // Besides refusing a duplicate, this lookup brings the list up to date, so the new entry is
  // appended to what the file holds now.
  if (FindTable(tableName) >= 0)
    throw EOrvException(30395, "Cannot create table. Table '%s' already exists", {tableName});
  FTableList.push_back({StoredTableName(tableName), tableID, metadataFilePageNo,
                        mostUpdatedFilePageNo, locksFilePageNo});
}

TOrvTableListItem TOrvTableListFile::OpenTable(const std::string& tableName) {
  const int32_t index = FindTable(tableName);
  if (index < 0) throw EOrvException(30396, "Table '%s' does not exist.", {tableName});
  // Returns a copy, which later reloads of the list do not touch.
  return FTableList[index];
}

void TOrvTableListFile::RemoveTable(const std::string& tableName) {
  const int32_t index = FindTable(tableName);
  if (index < 0) throw EOrvException(30405, "Table '%s' does not exist.", {tableName});
  // Takes the entry out of the list in memory only; the caller still has to call Save.
  FTableList.erase(FTableList.begin() + index);
}

void TOrvTableListFile::RenameTable(const std::string& tableName, const std::string& newTableName) {
  const int32_t index = FindTable(tableName);
  if (index < 0) throw EOrvException(30397, "Table '%s' does not exist.", {tableName});
  // Only the name changes; the table id and the page numbers stay, so the table's files are still
  // reached through the same entry.
  FTableList[index].TableName = StoredTableName(newTableName);
}

bool TOrvTableListFile::TableExists(const std::string& tableName) {
  return FindTable(tableName) >= 0;
}

std::vector<std::string> TOrvTableListFile::GetTablesList() {
  // The names come from the file, so a table added but not yet saved is missing here and is
  // dropped from memory as well.
  Load();
  std::vector<std::string> names;
  for (const TOrvTableListItem& item : FTableList) names.push_back(StoredToName(item.TableName));
  return names;
}

}  // namespace orv
