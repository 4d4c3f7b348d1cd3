// A page cache over storage held in a map, for tests of the cache and of code built on pages. It
// counts every storage operation, keeps the set of page numbers in use, notes a number given back
// that was not in use (a double free), and lets a test fail any operation through a fault hook.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvPageManager.h"

namespace orv::testing {

class TFakePageManager : public TOrvPageManager {
public:
  enum TOperation { opAdd, opRemove, opRead, opWrite };

  explicit TFakePageManager(int32_t pageSize = 64, int32_t pageHeaderSize = 40,
                            int32_t cacheCapacity = 1000) {
    SetPageSizes(pageSize, pageHeaderSize);
    SetCacheCapacity(cacheCapacity);
  }

  // Called before each storage operation with its page number (-1 for an add); may raise.
  std::function<void(TOperation, int32_t pageNo)> Fault;
  // Makes InternalReadPage answer false for this number.
  int32_t UnreadablePageNo = -2;
  // The State InternalReadPageState answers for every page.
  int32_t StoredState = OrvUnknownPageState;

  int32_t Adds = 0, Removes = 0, Reads = 0, Writes = 0;
  int32_t UpToDateQueries = 0, UpToDateMarks = 0;
  std::set<int32_t> InUse;                         // numbers handed out and not given back
  std::map<int32_t, std::vector<uint8_t>> Stored;  // the bytes last written of each number
  std::vector<int32_t> DoubleFrees;                // numbers given back while not in use

  using TOrvPageManager::SetPageCount;

protected:
  void InternalAddPage(TOrvPage& page) override {
    Hook(opAdd, -1);
    ++Adds;
    int32_t pageNo = 0;
    while (InUse.count(pageNo)) ++pageNo;
    page.AllocPageBuffer();
    page.SetPageNo(pageNo);
    InUse.insert(pageNo);
  }
  void InternalRemovePage(int32_t pageNo) override {
    Hook(opRemove, pageNo);
    ++Removes;
    if (!InUse.erase(pageNo)) DoubleFrees.push_back(pageNo);
    Stored.erase(pageNo);
  }
  bool InternalReadPage(TOrvPage& page) override {
    Hook(opRead, page.GetPageNo());
    ++Reads;
    const auto stored = Stored.find(page.GetPageNo());
    if (page.GetPageNo() == UnreadablePageNo || stored == Stored.end()) return false;
    if (!page.GetPageBuffer()) page.AllocPageBuffer();
    std::memcpy(page.GetPageBuffer(), stored->second.data(), stored->second.size());
    return true;
  }
  void InternalWritePage(TOrvPage& page) override {
    Hook(opWrite, page.GetPageNo());
    ++Writes;
    Stored[page.GetPageNo()].assign(page.GetPageBuffer(), page.GetPageBuffer() + GetPageSize());
  }
  int32_t InternalReadPageState(TOrvPage&) override { return StoredState; }
  bool IsPageUpToDate(int32_t, TOrvPage&) override {
    ++UpToDateQueries;
    return false;
  }
  void MarkPageUpToDate(int32_t, TOrvPage&) override { ++UpToDateMarks; }

private:
  void Hook(TOperation operation, int32_t pageNo) {
    if (Fault) Fault(operation, pageNo);
  }
};

}  // namespace orv::testing
