// Damage done to one page of a closed database file, found through its own structures: the
// first page of the table list, a table's definitions page, or a table's first record page.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/file/OrvSystemDirectory.h"
#include "engine/storage/OrvDiskPageHeader.h"
#include "testing/FileBytes.h"
#include "testing/TestDatabase.h"

namespace orv::testing {

// Sets count bytes of the file from offset on to value.
inline void FillFileBytes(const std::string& fileName, int64_t offset, int32_t count,
                          uint8_t value) {
  std::vector<uint8_t> bytes = ReadFileBytes(fileName);
  ASSERT_LE(offset + count, static_cast<int64_t>(bytes.size()));
  std::fill_n(bytes.begin() + offset, count, value);
  WriteFileBytes(fileName, bytes);
}

// Overwrites with bytes no page holds the first page of the table list file (table empty), or the
// page of a table's definitions.
inline void DamagePage(const std::string& fileName, const std::string& table) {
  int64_t offset = 0;
  int32_t pageSize = 0;
  {
    auto manager = OpenDatabaseFile(fileName, false);
    TOrvSystemDirectory directory(*manager);
    directory.LoadDirectory();
    int32_t pageNo = directory.GetFileFirstPageNo(dbftTablesList);
    if (!table.empty()) {
      TOrvTableListFile list(*manager);
      list.OpenFile(pageNo);
      pageNo = list.OpenTable(table).MetaDataFilePageNo;
      list.CloseFile();
    }
    offset = manager->GetPageOffset(pageNo);
    pageSize = manager->GetPageSize();
    manager->CloseDatabase();
  }
  FillFileBytes(fileName, offset, pageSize, 0xA5);
}

// Zeroes the record page of the table that comes first in the file.
inline void ZeroFirstRecordPage(const std::string& fileName, const std::string& table) {
  const std::vector<uint8_t> bytes = ReadFileBytes(fileName);
  int64_t offset = -1;
  int32_t pageSize = 0;
  {
    auto manager = OpenDatabaseFile(fileName, false);
    TOrvSystemDirectory directory(*manager);
    directory.LoadDirectory();
    TOrvTableListFile list(*manager);
    list.OpenFile(directory.GetFileFirstPageNo(dbftTablesList));
    const int32_t tableID = list.OpenTable(table).TableID;
    list.CloseFile();
    pageSize = manager->GetPageSize();
    for (int32_t pageNo = 1;
         offset < 0 && manager->GetPageOffset(pageNo) + pageSize <= int64_t(bytes.size());
         ++pageNo) {
      const TOrvDiskPageHeader header =
          TOrvDiskPageHeader::Load(&bytes[size_t(manager->GetPageOffset(pageNo))]);
      if (header.PageType == ptTableRecord && header.ObjectID == tableID)
        offset = manager->GetPageOffset(pageNo);
    }
    manager->CloseDatabase();
  }
  ASSERT_GE(offset, 0) << "no record page of " << table;
  FillFileBytes(fileName, offset, pageSize, 0);
}

}  // namespace orv::testing
