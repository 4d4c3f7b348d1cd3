/*
 * Builds stored pages from arbitrary bytes, runs a fixed sequence of index operations over them
 * and reports whether the engine kept to its own error type and gave its pages back. The first
 * input byte selects the page size and the kind of index; the rest fills the data areas of pages
 * 0, 1, 2 and so on. Each step goes through Try, which accepts EOrvException and puts any other
 * standard exception in the failure text. BTreePagesSeed works the other way round: it builds a
 * real index and writes its pages in the same layout.
 */
#include "fuzz/BTreeFuzz.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvBTreePageIndex.h"
#include "testing/FakePageManager.h"

namespace orv {

namespace {

constexpr int32_t HeaderSize = 40;
constexpr int32_t Session = 0;
// Input beyond this many pages is ignored.
constexpr size_t MaxPages = 64;

// Fake storage that reports its page count, which bounds the walks along the leaf level.
class TFuzzPages : public testing::TFakePageManager {
public:
  using TFakePageManager::TFakePageManager;
  using TOrvPageManager::SetPageCount;
};

// Bit 0 sets the size of a page's data area and bit 1, in MakeIndex, the kind of index: control 3
// means 256 bytes and blobs. The other bits have no effect.
int32_t DataSizeOf(uint8_t control) { return control & 1 ? 256 : 96; }

std::unique_ptr<TOrvBTreePageIndex> MakeIndex(uint8_t control, TOrvPageManager& pages) {
  if (control & 2) return std::make_unique<TOrvBTreeBlobPageIndex>(pages);
  auto records = std::make_unique<TOrvBTreeRecordPageIndex>(pages);
  records->SetMaxRecordsOnPage(40);
  return records;
}

// Runs one step; the engine's errors are expected, anything else breaks the contract.
template <typename Step>
bool Try(Step step, std::string& failure) {
  // The EOrvException handler must stay first, or the general one would report expected errors as
  // failures. A step that raises is cut short, and the next one runs on the state it left.
  try {
    step();
  } catch (const EOrvException&) {
  } catch (const std::exception& e) {
    failure = std::string("unexpected failure: ") + e.what();
    return false;
  }
  return true;
}

}  // namespace

bool FuzzBTreePages(const uint8_t* data, size_t size, std::string& failure) {
  if (size == 0) return true;
  const uint8_t control = data[0];
  const int32_t dataSize = DataSizeOf(control);
  TFuzzPages pages(dataSize + HeaderSize, HeaderSize);
  // Rounds up, so a partial last page counts: 200 bytes with 96 to a page leave 199 after the
  // control byte, which makes 3 pages, the last with 7 bytes of input and zeros after them.
  const size_t pageCount = std::min(MaxPages, (size - 1 + dataSize - 1) / dataSize);
  for (size_t pageNo = 0; pageNo < pageCount; ++pageNo) {
    std::vector<uint8_t>& page = pages.Stored[static_cast<int32_t>(pageNo)];
    page.assign(dataSize + HeaderSize, 0);
    page[8] = TOrvBTreePage::IndexPageType;
    const size_t from = 1 + pageNo * dataSize;
    std::memcpy(page.data() + HeaderSize, data + from, std::min<size_t>(dataSize, size - from));
    pages.InUse.insert(static_cast<int32_t>(pageNo));
  }
  pages.SetPageCount(static_cast<int32_t>(pageCount));
  std::unique_ptr<TOrvBTreePageIndex> index = MakeIndex(control, pages);
  // A cast that does not fit the index gives null; the steps test these pointers, so one sequence
  // serves both kinds.
  auto* records = dynamic_cast<TOrvBTreeRecordPageIndex*>(index.get());
  auto* blobs = dynamic_cast<TOrvBTreeBlobPageIndex*>(index.get());
  const bool ok =
      Try([&] { index->OpenIndex(0); }, failure) &&
      Try([&] { index->CheckIntegrity(Session); }, failure) &&
      Try(
          [&] {
            if (!records) return;
            records->Validate(Session, 0);
          },
          failure) &&
      Try(
          [&] {
            if (!records) return;
            int32_t pageNo = -1, onPage = -1;
            int64_t recNo = 0;
            for (int64_t n : {int64_t{0}, int64_t{7}, int64_t{500}}) {
              records->GetRecordByRecNo(Session, n, pageNo, onPage);
              records->GetRecNoByRecord(Session, pageNo, onPage, recNo);
            }
          },
          failure) &&
      Try(
          [&] {
            if (!records) return;
            int32_t pageNo = -1;
            // The loop has no counter of its own: it ends when a call answers false or raises.
            for (bool more = records->GetFirstRecordPage(Session, pageNo); more;)
              more = records->GetNextRecordPage(Session, pageNo, pageNo);
          },
          failure) &&
      Try(
          [&] {
            int32_t pageNo = -1;
            if (records && records->FindPageForNewRecord(Session, pageNo))
              records->AddRecord(Session, pageNo, 1);
            if (blobs && blobs->FindPageForNewBlob(Session, 10, pageNo))
              blobs->DeleteBlob(Session, blobs->GetBlobPageAllocatedSpace(Session, pageNo), pageNo);
          },
          failure) &&
      Try(
          [&] {
            // Page 3 exists only if the input is long enough, 1000 lies beyond the 64 pages it can
            // supply, and -5 is negative.
            for (int32_t pageNo : {3, 1000, -5}) {
              if (records) records->AddRecord(Session, pageNo, 2);
              if (records) records->DeleteRecord(Session, pageNo, 0);
              if (blobs) blobs->AddBlob(Session, 30, pageNo);
            }
          },
          failure) &&
      Try([&] { index->EmptyIndex(Session); }, failure) &&
      Try([&] { index->DropIndex(Session); }, failure);
  if (!ok) return false;
  // Every page went back: a page still in use would make this raise.
  if (!Try([&] { pages.CancelChanges(Session); }, failure)) return false;
  // Not run through Try, which would accept the EOrvException that here means failure.
  try {
    pages.Close();
  } catch (const EOrvException& e) {
    failure = std::string("pages left behind: ") + e.what();
    return false;
  }
  if (!pages.DoubleFrees.empty()) {
    failure = "a page number was given back twice";
    return false;
  }
  return true;
}

std::vector<uint8_t> BTreePagesSeed(uint8_t control, int32_t pageCount) {
  const int32_t dataSize = DataSizeOf(control);
  testing::TFakePageManager pages(dataSize + HeaderSize, HeaderSize);
  std::unique_ptr<TOrvBTreePageIndex> index = MakeIndex(control, pages);
  index->CreateIndex(Session);
  auto* records = dynamic_cast<TOrvBTreeRecordPageIndex*>(index.get());
  auto* blobs = dynamic_cast<TOrvBTreeBlobPageIndex*>(index.get());
  for (int32_t pageNo = 1; pageNo <= pageCount; ++pageNo) {
    // The remainder keeps the number of records below the 40 that MakeIndex sets as the limit;
    // page 40 gets 0.
    if (records) records->AddRecord(Session, pageNo, pageNo % 40);
    if (blobs) blobs->AddBlob(Session, pageNo % 40, pageNo);
  }
  pages.ApplyChanges(Session);
  std::vector<uint8_t> seed{control};
  // With nothing stored, -1 skips the loop and the seed is the control byte alone.
  const int32_t last = pages.Stored.empty() ? -1 : pages.Stored.rbegin()->first;
  for (int32_t pageNo = 0; pageNo <= last; ++pageNo) {
    const auto stored = pages.Stored.find(pageNo);
    if (stored == pages.Stored.end()) {
      // A gap is filled with zeros because FuzzBTreePages finds page n by its offset, 1 + n *
      // dataSize; leaving it out would shift the later pages.
      seed.insert(seed.end(), dataSize, 0);
    } else {
      // The header is left out, as FuzzBTreePages makes its own.
      seed.insert(seed.end(), stored->second.begin() + HeaderSize, stored->second.end());
    }
  }
  return seed;
}

}  // namespace orv
