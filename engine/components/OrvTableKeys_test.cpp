// Key searches and ranges of the table against a sorted model, on an index of two columns (NAME
// case-insensitive, N descending); the key edit's own rules; master and detail tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "engine/components/OrvTable.h"
#include "platform/data/DataSource.h"
#include "platform/os/AnsiString.h"
#include "testing/DataSetTables.h"
#include "testing/ErrorText.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using testing::MakeTable;
using testing::MessageOf;
using testing::NativeErrorOf;
using testing::NewTable;

// Several spellings of one word make keys that are equal under the case-insensitive column, so
// duplicates are frequent.
const char* const Words[] = {"alfa", "Alfa", "ALFA", "beta", "Beta", "delta", "gamma", "Gamma"};

std::string Lower(std::string text) {
  // Passing a negative char to tolower is undefined, hence the cast to unsigned char.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A record as the index orders it: NAME ignoring case, then N from the largest.
struct TKey {
  std::string Name;  // lower case
  int N;
  bool operator<(const TKey& other) const {
    // N and other.N change sides, which turns the order of the second column around: ("beta", 4)
    // comes before ("beta", 2).
    return std::tie(Name, other.N) < std::tie(other.Name, N);
  }
  bool operator==(const TKey& other) const = default;
};

class OrvTableKeysTest : public testing::TDataSetTablesTest,
                         public ::testing::WithParamInterface<const char*> {
protected:
  // Fills table K with rows in random key order and builds FModel from the same values, then sorts
  // it as IX should. The same seed gives the same rows. ID is left out of the model because the
  // index does not order records whose NAME and N are equal.
  void MakeKeys(uint32_t seed, int rows) {
    MakeTable(GetParam(), "K", {{"ID", ftInteger}, {"NAME", ftString, 10}, {"N", ftInteger}},
              {{"IX", "NAME;N", 0, "N", "NAME"}});
    FTable = NewTable(GetParam(), "K");
    FTable->Open();
    std::mt19937 random(seed);
    for (int id = 1; id <= rows; ++id) {
      const std::string name = Words[random() % std::size(Words)];
      const int n = static_cast<int>(random() % 5);
      FTable->Append();
      FTable->FieldByName("ID")->SetAsInteger(id);
      FTable->FieldByName("NAME")->SetAsString(name);
      FTable->FieldByName("N")->SetAsInteger(n);
      FTable->Post();
      // The name goes in lower case, as Current() reads it back, so table and model compare
      // without regard to spelling.
      FModel.push_back({Lower(name), n});
    }
    std::sort(FModel.begin(), FModel.end());
    // From here on the table is walked in index order, the order of the sorted model.
    FTable->SetIndexName("IX");
  }
  TKey Current() const {
    return {Lower(FTable->FieldByName("NAME")->AsString()), FTable->FieldByName("N")->AsInteger()};
  }
  // Leaves the table at its end, so a test that needs a position must set it again.
  std::vector<TKey> Walk() const {
    std::vector<TKey> keys;
    for (FTable->First(); !FTable->Eof(); FTable->Next()) keys.push_back(Current());
    return keys;
  }
  // The model's position of the first key at or after (after when exclusive) the search key.
  size_t Nearest(const TKey& key, bool exclusive, bool nameOnly) const {
    // The model is sorted, so the first record not before the key is the answer, and FModel.size()
    // means there is none. With (alfa, 3), (alfa, 1), (beta, 2) and the key (alfa, 1), the result
    // is 1, or 2 when exclusive; by name alone it is 0, or 2 when exclusive.
    auto before = [&](const TKey& record) {
      if (nameOnly) return exclusive ? record.Name <= key.Name : record.Name < key.Name;
      return exclusive ? !(key < record) : record < key;
    };
    return static_cast<size_t>(std::find_if_not(FModel.begin(), FModel.end(), before) -
                               FModel.begin());
  }

  std::unique_ptr<TOrvTable> FTable;
  std::vector<TKey> FModel;
};

TEST_P(OrvTableKeysTest, SearchesAndRangesAgreeWithTheModel) {
  // Setting ORV_FULL_CAMPAIGNS, to whatever value, runs 40 seeds in place of 3.
  const int seeds = std::getenv("ORV_FULL_CAMPAIGNS") ? 40 : 3;
  for (int seed = 1; seed <= seeds; ++seed) {
    SCOPED_TRACE(seed);
    // MakeKeys appends to the model and makes table K anew, so the rows and the open table of the
    // previous seed must go first.
    FModel.clear();
    FTable.reset();
    MakeKeys(static_cast<uint32_t>(seed), 60);
    // The searches below compare positions with the model, so they mean nothing unless the plain
    // order agrees.
    ASSERT_EQ(Walk(), FModel);
    std::mt19937 random(static_cast<uint32_t>(seed) * 7919);
    for (int step = 0; step < 20; ++step) {
      // N reaches 5 here while the rows stop at 4, so some keys surely match no record on both
      // columns.
      const TKey key{Lower(Words[random() % std::size(Words)]), static_cast<int>(random() % 6)};
      // FindKey on the leading column, then on both.
      const size_t byName = Nearest(key, false, true);
      // Nearest gives a position even when the name is absent, so the name found there has to be
      // compared.
      const bool nameFound = byName < FModel.size() && FModel[byName].Name == key.Name;
      EXPECT_EQ(FTable->FindKey({TVariant::FromString(AnsiString(key.Name))}), nameFound);
      if (nameFound) {
        // Among several records of one name the search must stop on the first; RecNo counts from 1
        // and the model from 0.
        EXPECT_EQ(FTable->RecNo(), static_cast<int>(byName) + 1);
      }
      const size_t byBoth = Nearest(key, false, false);
      const bool bothFound = byBoth < FModel.size() && FModel[byBoth] == key;
      EXPECT_EQ(FTable->FindKey({TVariant::FromString(AnsiString(key.Name)),
                                 TVariant::FromInteger(key.N)}),
                bothFound);
      if (bothFound) {
        // Only the key is compared, since records with the same NAME and N are interchangeable in
        // the model.
        EXPECT_EQ(Current(), key);
      }
      // GotoNearest with and without KeyExclusive: none greater stands on the last record.
      for (bool exclusive : {false, true}) {
        FTable->SetKey();
        FTable->FieldByName("NAME")->SetAsString(key.Name);
        FTable->FieldByName("N")->SetAsInteger(key.N);
        FTable->SetKeyExclusive(exclusive);
        // Post ends the key edit and keeps the key and its exclusive flag for GotoNearest.
        FTable->Post();
        FTable->GotoNearest();
        const size_t at = Nearest(key, exclusive, false);
        // With 60 rows, a position of 60 means none was found and is clamped to 59, which is RecNo
        // 60, the last record.
        EXPECT_EQ(FTable->RecNo(), static_cast<int>(std::min(at, FModel.size() - 1)) + 1);
      }
      // A range with exclusive bounds on the leading column.
      const std::string low = Lower(Words[random() % std::size(Words)]);
      const std::string high = Lower(Words[random() % std::size(Words)]);
      FTable->SetRangeStart();
      FTable->FieldByName("NAME")->SetAsString(low);
      FTable->SetKeyExclusive(true);
      // Only NAME counts in the bound, so an exclusive bound shuts out every record of that name
      // whatever its N.
      FTable->SetKeyFieldCount(1);
      // The start bound is still being edited here; the browse-mode check in StartKeyEdit has to
      // end that edit and keep its values. ApplyRange does the same for the end bound.
      FTable->SetRangeEnd();
      FTable->FieldByName("NAME")->SetAsString(high);
      FTable->SetKeyExclusive(true);
      FTable->SetKeyFieldCount(1);
      FTable->ApplyRange();
      std::vector<TKey> expected;
      // Equal or reversed bounds, such as beta to beta, leave the expected list empty, so empty
      // ranges are covered too.
      for (const TKey& record : FModel)
        if (record.Name > low && record.Name < high) expected.push_back(record);
      EXPECT_EQ(FTable->RecordCount(), static_cast<int>(expected.size()));
      EXPECT_EQ(Walk(), expected);
      int recNo = 0;
      // Inside a range the record numbers start again from 1.
      for (FTable->First(); !FTable->Eof(); FTable->Next()) EXPECT_EQ(FTable->RecNo(), ++recNo);
      FTable->CancelRange();
      EXPECT_EQ(FTable->RecordCount(), static_cast<int>(FModel.size()));
    }
  }
}

TEST_P(OrvTableKeysTest, KeyEditRules) {
  MakeKeys(5, 12);
  int scrolls = 0;
  FTable->SetAfterScroll([&](TDataSet&) { ++scrolls; });
  FTable->SetRange({TVariant::FromString(AnsiString("beta"))},
                   {TVariant::FromString(AnsiString("gamma"))});
  FTable->Next();
  const int recNo = FTable->RecNo();
  // SetRange and Next have scrolled already; only what the repeated ApplyRange does is to be
  // counted. Its bounds equal those in force, so the record must stay and no event come.
  scrolls = 0;
  FTable->ApplyRange();
  EXPECT_EQ(scrolls, 0);
  EXPECT_EQ(FTable->RecNo(), recNo);

  FTable->SetKey();
  FTable->FieldByName("NAME")->SetAsString("delta");
  FTable->Post();
  // EditKey opens the posted key without clearing it, so delta is still there; the Cancel after
  // gamma must restore delta from the saved copy.
  FTable->EditKey();
  EXPECT_EQ(FTable->FieldByName("NAME")->AsString(), "delta");
  FTable->FieldByName("NAME")->SetAsString("gamma");
  FTable->Cancel();
  EXPECT_EQ(FTable->State(), dsBrowse);
  FTable->EditKey();
  EXPECT_EQ(FTable->FieldByName("NAME")->AsString(), "delta");
  // ID is no column of IX, so it has no place in the key buffer.
  const EOrvException notInIndex =
      testing::Raised([&] { FTable->FieldByName("ID")->SetAsInteger(1); });
  EXPECT_EQ(notInIndex.NativeError, 20019);
  EXPECT_EQ(notInIndex.Message, "Field ID is not in the current index - Native error: 20019");
  FTable->Cancel();
  EXPECT_EQ(MessageOf([&] { FTable->SetKeyExclusive(true); }),
            "Dataset not in edit or insert mode");
  // Without an index there are no key columns, and SetKeyFields refuses the values.
  FTable->SetIndexName("");
  EXPECT_EQ(MessageOf([&] { FTable->FindKey({TVariant::FromInteger(1)}); }),
            "No index currently active");
}

TEST_P(OrvTableKeysTest, IndexChangesKeepTheCurrentRecord) {
  MakeKeys(9, 20);
  FTable->SetIndexName("");
  FTable->SetRecNo(7);
  const int id = FTable->FieldByName("ID")->AsInteger();
  FTable->SetIndexFieldNames("NAME;N");
  EXPECT_EQ(FTable->FieldByName("ID")->AsInteger(), id);
  // An index chosen by its fields leaves the index name empty.
  EXPECT_EQ(FTable->GetIndexName(), "");
  FTable->SetIndexName("IX");
  EXPECT_EQ(FTable->FieldByName("ID")->AsInteger(), id);
  EXPECT_EQ(MessageOf([&] { FTable->SetIndexFieldNames("ID"); }), "No index for fields 'ID'");
  // The refused change just above must not have moved the record either.
  FTable->SetIndexFieldNames("");
  EXPECT_EQ(FTable->FieldByName("ID")->AsInteger(), id);
  FTable->First();
  EXPECT_EQ(FTable->FieldByName("ID")->AsInteger(), 1);
}

// Each test of the fixture runs once for each database name, which GetParam() returns.
INSTANTIATE_TEST_SUITE_P(Databases, OrvTableKeysTest, ::testing::Values("DB", "MEMORY"));

// Employers and their relationships, linked on IDDATORE.
class OrvTableMasterDetailTest : public testing::TDataSetTablesTest {
protected:
  OrvTableMasterDetailTest() {
    MakeTable("DB", "DATORI", {{"ID", ftInteger}, {"NOME", ftString, 20}}, {{"PK", "ID", ixPrimary}});
    MakeTable("DB", "RAPPORTI", {{"ID", ftInteger}, {"IDDATORE", ftInteger}},
              {{"PK", "ID", ixPrimary}, {"BYDATORE", "IDDATORE"}, {"BYDATOREID", "IDDATORE;ID"}});
    FMaster = NewTable("DB", "DATORI");
    FMaster->Open();
    for (int id = 1; id <= 4; ++id) {
      FMaster->Append();
      FMaster->FieldByName("ID")->SetAsInteger(id);
      FMaster->Post();
    }
    FDetail = NewTable("DB", "RAPPORTI");
    FDetail->Open();
    // Relationships 1 to 6 in order: employer 1 gets 2 and 6, employer 2 gets 1, 3 and 5, employer
    // 4 gets 4, and employer 3 none.
    const int employers[] = {2, 1, 2, 4, 2, 1};
    for (int i = 0; i < 6; ++i) {
      FDetail->Append();
      FDetail->FieldByName("ID")->SetAsInteger(i + 1);
      FDetail->FieldByName("IDDATORE")->SetAsInteger(employers[i]);
      FDetail->Post();
      FModel[employers[i]].push_back(i + 1);
    }
    // The rows are entered unlinked; the link is set up on the closed table and takes effect when
    // it opens again.
    FDetail->Close();
    FSource.SetDataSet(FMaster.get());
    FDetail->SetIndexFieldNames("IDDATORE");
    FDetail->SetMasterSource(&FSource);
    FDetail->SetMasterFields("ID");
    FDetail->Open();
  }
  std::vector<int> DetailIDs() {
    std::vector<int> ids;
    for (FDetail->First(); !FDetail->Eof(); FDetail->Next())
      ids.push_back(FDetail->FieldByName("ID")->AsInteger());
    // An index on IDDATORE alone promises no order among one employer's rows, so the IDs are
    // sorted before comparing.
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  std::unique_ptr<TOrvTable> FMaster;
  std::unique_ptr<TOrvTable> FDetail;
  TDataSource FSource;
  std::vector<int> FModel[6];
};

TEST_F(OrvTableMasterDetailTest, TheDetailFollowsTheMaster) {
  for (FMaster->First(); !FMaster->Eof(); FMaster->Next()) {
    const int id = FMaster->FieldByName("ID")->AsInteger();
    SCOPED_TRACE(id);
    EXPECT_EQ(DetailIDs(), FModel[id]);
    EXPECT_EQ(FDetail->RecordCount(), static_cast<int>(FModel[id].size()));
  }
  // Employer 3 has no rows, so the detail range is empty.
  ASSERT_TRUE(FMaster->Locate("ID", TVariant::FromInteger(3), 0));
  EXPECT_TRUE(DetailIDs().empty());
  // IDDATORE is not set here: the link must supply the master's 3, which also puts the new row
  // inside the current range.
  FDetail->Append();
  FDetail->FieldByName("ID")->SetAsInteger(7);
  FDetail->Post();
  EXPECT_EQ(FDetail->FieldByName("IDDATORE")->AsInteger(), 3);
  EXPECT_EQ(DetailIDs(), std::vector<int>{7});

  ASSERT_TRUE(FMaster->Locate("ID", TVariant::FromInteger(2), 0));
  // Changing to another index that begins with the linked column must keep the detail limited to
  // employer 2.
  FDetail->SetIndexFieldNames("IDDATORE;ID");
  EXPECT_EQ(DetailIDs(), FModel[2]);
  FMaster->Close();
  // A closed master no longer limits the detail: the 6 first rows and the one added are all there.
  EXPECT_EQ(FDetail->RecordCount(), 7);
}

TEST_F(OrvTableMasterDetailTest, CircularLinksAreRefused) {
  TDataSource detailSource;
  detailSource.SetDataSet(FDetail.get());
  // The shortest circle: the detail would be its own master.
  EXPECT_EQ(MessageOf([&] { FDetail->SetMasterSource(&detailSource); }),
            "Circular datalinks are not allowed");
  // A circle of two: the detail already follows FMaster, which would now follow the detail.
  EXPECT_EQ(MessageOf([&] { FMaster->SetMasterSource(&detailSource); }),
            "Circular datalinks are not allowed");
  EXPECT_EQ(FMaster->GetMasterSource(), nullptr);
}

}  // namespace
}  // namespace orv
