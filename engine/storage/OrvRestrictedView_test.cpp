// Restricted views against brute force: random tables with records deleted in between, viewed in
// physical or index order through filters, ranges, DISTINCT and a data set's record filter. Walks
// from either end, record counts, record numbers and SetRecNo agree with the model. A slice of
// seeds runs in the suite; ORV_FULL_CAMPAIGNS=1 runs the long campaign.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "engine/storage/OrvTableData.h"
#include "testing/TestSearchTable.h"

namespace orv {
namespace {

using testing::TTestDataSet;
using testing::TTestSearchCursor;
using testing::TTestSearchTable;

struct TModelRecord {
  TOrvPageItemID RecordID;
  int32_t ID = 0;
  int32_t N = 0;
  std::string Name;
};

// The values double as subscripts of FIndexes; the entry of voPhysical stays -1, the index id for
// physical order.
enum TViewOrder { voPhysical, voN, voName, voNName };

// The key of a record in a view's order, first column first; the record id settles ties.
std::tuple<int32_t, std::string, int32_t, int32_t> OrderKey(const TModelRecord& r,
                                                            TViewOrder order) {
  // Columns outside the order are filled with constants so that they cannot influence it. In order
  // voN, two records with N = 3 in slots 7 and 2 come out as slot 2, then slot 7.
  switch (order) {
    case voN: return {r.N, "", r.RecordID.PageNo, 0};
    case voName: return {0, r.Name, r.RecordID.PageNo, 0};
    case voNName: return {r.N, r.Name, r.RecordID.PageNo, 0};
    default: return {0, "", r.RecordID.PageNo, 0};
  }
}

// Whether two records share the view's first column (DISTINCT over one field).
bool SameFirstColumn(const TModelRecord& a, const TModelRecord& b, TViewOrder order) {
  // The orders voN and voNName both begin with N, so under voNName the records (4, a) and (4, c)
  // count as one.
  return order == voName ? a.Name == b.Name : a.N == b.N;
}

// One condition in two forms: the text the cursor parses and the predicate the model applies. Both
// must accept the same records, or the comparison fails without a fault in the table.
struct TFilter {
  std::string Text;
  std::function<bool(const TModelRecord&)> Accepts;
};

class ViewCampaign {
public:
  // Every choice is drawn from FRandom, so a seed always gives the same table and views. The
  // indexes exist before the first insert. The one on ID is not remembered, as no view is ordered
  // by it.
  explicit ViewCampaign(uint32_t seed) : FRandom(seed) {
    FIndexes[voN] = FTable.IndexOn("N");
    FIndexes[voName] = FTable.IndexOn("NAME");
    FIndexes[voNName] = FTable.IndexOn("N;NAME");
    FTable.IndexOn("ID", true);
    // Insert draws N from 0..FMaxN, so this must be set first. At most 26 different values over up
    // to 400 records make ties common.
    FMaxN = Pick(2, 25);
    const int32_t count = Pick(1, 400);
    for (int32_t i = 0; i < count; ++i) Insert();
    DeleteSome();
  }

  // One view of the table, checked, then checked again after records went.
  void CheckOneView() {
    // The order comes first because the range helpers below read FOrder to tell whether the first
    // column is N or NAME.
    FOrder = static_cast<TViewOrder>(Pick(0, 3));
    TTestSearchCursor cursor(FTable);
    cursor.SetIndexID(FOrder == voPhysical ? -1 : FIndexes[FOrder]);
    const TFilter filter = RandomFilter();
    cursor.SetFilter(filter.Text);
    std::vector<uint8_t> low = KeyRecord(), high = KeyRecord();
    int32_t lowBound = -1, highBound = -1;  // bounds on the first column; -1: open
    bool lowExclusive = false, highExclusive = false;
    if (FOrder != voPhysical && Pick(0, 2) == 0) {
      // The two bounds are drawn independently, so the low one may exceed the high one; the view
      // is then empty, which must come out right as well.
      lowBound = Pick(-1, FirstColumnDomain());
      highBound = Pick(-1, FirstColumnDomain());
      lowExclusive = Pick(0, 1) == 1;
      highExclusive = Pick(0, 1) == 1;
      // An open bound writes a meaningless -1 into its buffer, but ApplyRange then gets a null
      // pointer in its place.
      SetFirstColumn(low, lowBound);
      SetFirstColumn(high, highBound);
      cursor.ApplyRange(lowBound < 0 ? nullptr : low.data(), highBound < 0 ? nullptr : high.data(),
                        1, 1, lowExclusive, highExclusive);
    }
    const bool distinct = FOrder != voPhysical && Pick(0, 3) == 0;
    if (distinct) cursor.SetDistinctFieldCount(1);
    TTestDataSet dataSet(FTable);
    const bool recordFilter = Pick(0, 3) == 0;
    if (recordFilter) {
      const int32_t idOffset = FTable.GetFieldManager()->GetFieldDefs().GetDef(0)->GetMemoryOffset();
      // Rejects the ids divisible by 3, the same rule the model applies below. The id is copied
      // out with memcpy because its offset need not be aligned.
      dataSet.Filter = [idOffset](const uint8_t* buffer) {
        int32_t id;
        std::memcpy(&id, buffer + idOffset, sizeof id);
        return id % 3 != 0;
      };
      cursor.Dataset = &dataSet;
      cursor.FilterRecord = &TTestDataSet::FilterRecord;
    }
    SCOPED_TRACE(::testing::Message()
                 << "order " << FOrder << ", filter '" << filter.Text << "', range " << lowBound
                 << (lowExclusive ? "(" : "[") << ".." << highBound << (highExclusive ? ")" : "]")
                 << ", distinct " << distinct << ", record filter " << recordFilter);

    // Works from FRecords at each call, so the second check expects the table as it is after the
    // deletions.
    const auto expected = [&] {
      std::vector<TModelRecord> view;
      for (const TModelRecord& r : FRecords) {
        if (!filter.Accepts(r) || (recordFilter && r.ID % 3 == 0)) continue;
        const int32_t first = FirstColumn(r);
        // With a low bound of 2, the exclusive form drops 2 and starts at 3, while the inclusive
        // form keeps 2.
        if (lowBound >= 0 && (lowExclusive ? first <= lowBound : first < lowBound)) continue;
        if (highBound >= 0 && (highExclusive ? first >= highBound : first > highBound)) continue;
        view.push_back(r);
      }
      std::sort(view.begin(), view.end(), [&](const TModelRecord& a, const TModelRecord& b) {
        return OrderKey(a, FOrder) < OrderKey(b, FOrder);
      });
      if (distinct) {
        // This removes only neighbours that are equal, so it relies on the sort above. The record
        // kept is the first of its run in view order, and its ID is what SetRecNo is later checked
        // against.
        view.erase(std::unique(view.begin(), view.end(),
                               [&](const TModelRecord& a, const TModelRecord& b) {
                                 return SameFirstColumn(a, b, FOrder);
                               }),
                   view.end());
      }
      return view;
    };
    Check(cursor, expected(), distinct);
    // A failed ASSERT leaves only Check itself, so the failure must be asked for here before going
    // on.
    if (::testing::Test::HasFatalFailure()) return;
    // The same cursor is used again, so a bitmap filled during the first check is outdated once
    // records go, and the second check sees whether it is refreshed.
    DeleteSome();
    Check(cursor, expected(), distinct);
  }

private:
  int32_t Pick(int32_t low, int32_t high) {
    return std::uniform_int_distribution<int32_t>(low, high)(FRandom);
  }
  int32_t FirstColumnDomain() const { return FOrder == voName ? 5 : FMaxN; }
  // Maps either kind of first column to a small number, so that one pair of bounds serves both:
  // the name c becomes 2. Names are always one letter, so reading the first character is enough.
  int32_t FirstColumn(const TModelRecord& r) const {
    return FOrder == voName ? r.Name[0] - 'a' : r.N;
  }

  void Insert() {
    TTestSearchCursor writer(FTable);
    TModelRecord r;
    // Numbers run from 1 and are not reused after a deletion, so an ID stands for one record
    // throughout the campaign.
    r.ID = ++FLastID;
    r.N = Pick(0, FMaxN);
    r.Name = std::string(1, static_cast<char>('a' + Pick(0, 5)));
    writer.NewRecord();
    writer.SetInt("ID", r.ID);
    writer.SetInt("N", r.N);
    writer.SetText("NAME", r.Name);
    r.RecordID = writer.Add();
    FRecords.push_back(r);
  }
  void DeleteSome() {
    TTestSearchCursor writer(FTable);
    // At most a quarter goes in one call, rounded down, so the table never becomes empty: 8
    // records lose up to 2, and 3 lose none. This also keeps the range of the victim's index
    // valid.
    for (int32_t k = Pick(0, static_cast<int32_t>(FRecords.size()) / 4); k > 0; --k) {
      const auto victim = FRecords.begin() + Pick(0, static_cast<int32_t>(FRecords.size()) - 1);
      // The record leaves the table before the model, because erasing invalidates the iterator
      // that supplies its id.
      writer.Remove(victim->RecordID);
      FRecords.erase(victim);
    }
  }

  TFilter RandomFilter() {
    // All values are drawn whichever filter is chosen. The id can be 0, which no record has, so ID
    // = 0 accepts nothing and ID > 0 accepts everything.
    const int32_t a = Pick(0, FMaxN), b = Pick(0, FMaxN), id = Pick(0, FLastID);
    const char name = static_cast<char>('a' + Pick(0, 5));
    const std::string n = std::to_string(a), m = std::to_string(b), i = std::to_string(id);
    const std::string c(1, name);
    switch (Pick(0, 8)) {
      case 0: return {"", [](const TModelRecord&) { return true; }};
      case 1: return {"N > " + n, [a](const TModelRecord& r) { return r.N > a; }};
      case 2:
        return {"N <= " + n + " AND NAME <> '" + c + "'",
                [a, c](const TModelRecord& r) { return r.N <= a && r.Name != c; }};
      case 3: return {"NAME = '" + c + "'", [c](const TModelRecord& r) { return r.Name == c; }};
      case 4:
        return {"N = " + n + " OR N = " + m,
                [a, b](const TModelRecord& r) { return r.N == a || r.N == b; }};
      case 5: return {"ID > " + i, [id](const TModelRecord& r) { return r.ID > id; }};
      case 6: return {"ID = " + i, [id](const TModelRecord& r) { return r.ID == id; }};
      case 7:
        // When the first value is not below the second, no N can satisfy both comparisons, and the
        // view is empty.
        return {"N >= " + n + " AND N < " + m + " AND NAME >= '" + c + "'",
                [a, b, c](const TModelRecord& r) { return r.N >= a && r.N < b && r.Name >= c; }};
      default: return {"N = " + n, [a](const TModelRecord& r) { return r.N == a; }};
    }
  }

  // A record buffer with every field NULL, then the view's first column set.
  std::vector<uint8_t> KeyRecord() const {
    std::vector<uint8_t> record(FTable.RecordSize());
    for (int32_t i = 0; i < 3; ++i) SetNullFlag(true, i, record.data());
    return record;
  }
  void SetFirstColumn(std::vector<uint8_t>& record, int32_t value) const {
    const TOrvFieldDefs& fields = FTable.GetFieldManager()->GetFieldDefs();
    // Field numbers follow the table's columns: ID is 0, N is 1 and NAME is 2.
    const int32_t fieldNo = FOrder == voName ? 2 : 1;
    SetNullFlag(false, fieldNo, record.data());
    uint8_t* data = record.data() + fields.GetDef(fieldNo)->GetMemoryOffset();
    if (FOrder == voName) {
      // One byte makes the whole name, since the rest of the buffer is zero from KeyRecord; the
      // value 2 gives the name c.
      data[0] = static_cast<uint8_t>('a' + value);
    } else {
      std::memcpy(data, &value, sizeof value);
    }
  }

  // The view's records as the cursor shows them: record ids, or first columns for DISTINCT,
  // whose runs may be represented by any of their records when walked backwards by a search.
  std::vector<int32_t> Shown(const std::vector<TModelRecord>& records, bool distinct) const {
    std::vector<int32_t> shown;
    for (const TModelRecord& r : records) shown.push_back(distinct ? FirstColumn(r) : r.ID);
    return shown;
  }
  std::vector<int32_t> WalkShown(TTestSearchCursor& cursor, bool forward, bool distinct) {
    std::vector<int32_t> shown;
    forward ? cursor.First() : cursor.Last();
    while (FTable.GetRecordBuffer(cursor, forward ? grmNext : grmPrior) == grrOK) {
      TModelRecord r;
      r.ID = cursor.GetInt("ID");
      r.N = cursor.GetInt("N");
      r.Name = cursor.GetText("NAME");
      shown.push_back(distinct ? FirstColumn(r) : r.ID);
      // A view cannot hold more records than the table. One too many ends the loop, so a cursor
      // that goes round in circles fails the comparison instead of hanging the test.
      if (shown.size() > FRecords.size()) break;
    }
    if (!forward) std::reverse(shown.begin(), shown.end());
    return shown;
  }

  // The order of these steps matters. The first two walks run before a record count is asked for
  // and so go by search; GetRecordCount fills the bitmap, and the same walks are then repeated
  // over it. Counting earlier would leave the search path untested.
  void Check(TTestSearchCursor& cursor, const std::vector<TModelRecord>& view, bool distinct) {
    const std::vector<int32_t> expected = Shown(view, distinct);
    ASSERT_EQ(WalkShown(cursor, true, distinct), expected) << "forward by search";
    ASSERT_EQ(WalkShown(cursor, false, distinct), expected) << "backward by search";
    ASSERT_EQ(FTable.GetRecordCount(cursor), static_cast<int64_t>(view.size()));
    ASSERT_EQ(WalkShown(cursor, true, distinct), expected) << "forward by bitmap";
    ASSERT_EQ(WalkShown(cursor, false, distinct), expected) << "backward by bitmap";
    if (view.empty()) return;
    const int64_t count = static_cast<int64_t>(view.size());
    // Starts below the first record number and takes about eight samples however large the view
    // is: 20 records give a step of 3, so 0, 3, 6 and on to 21.
    for (int64_t recNo = 0; recNo <= count + 1; recNo += 1 + count / 7) {
      FTable.SetRecNo(cursor, recNo);
      // Numbers outside the view land on its nearest end: 0 on the first record and count + 1 on
      // the last.
      const int64_t landed = std::clamp<int64_t>(recNo, 1, count);
      ASSERT_EQ(FTable.GetRecordBuffer(cursor, grmCurrent), grrOK) << recNo;
      // Compares the ID even for DISTINCT, so the cursor must land on the first record of the run,
      // which is stricter than the walks above.
      ASSERT_EQ(cursor.GetInt("ID"), view[landed - 1].ID) << "SetRecNo " << recNo;
      ASSERT_EQ(FTable.GetRecNo(cursor), landed);
    }
  }

  std::mt19937 FRandom;
  TTestSearchTable FTable;
  int32_t FIndexes[4] = {-1, -1, -1, -1};
  std::vector<TModelRecord> FRecords;
  int32_t FLastID = 0;
  int32_t FMaxN = 0;
  TViewOrder FOrder = voPhysical;
};

TEST(RestrictedViews, NavigationAgreesWithBruteForce) {
  // Only the presence of the variable counts, so setting it to 0 also runs the long campaign.
  const bool full = std::getenv("ORV_FULL_CAMPAIGNS") != nullptr;
  const uint32_t seeds = full ? 400 : 12;
  for (uint32_t seed = 1; seed <= seeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    ViewCampaign campaign(seed);
    // The six views share one table, and each may delete records, so later views work on a table
    // with more gaps.
    for (int32_t view = 0; view < 6; ++view) {
      campaign.CheckOneView();
      // A fatal failure inside the campaign returns only from its own function; stopping here
      // keeps later views and seeds from running on after it.
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace orv
