// The local cursor's filters and searches on a table of a database file, each answer checked
// against every record read plainly; and batches of inserts applied or dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "engine/components/OrvLocalCursor.h"
#include "engine/components/OrvLocalSession.h"
#include "engine/foundations/OrvVariant.h"
#include "engine/storage/OrvConstraintDefs.h"
#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvIndexDefs.h"
#include "testing/MemoryTableCursor.h"
#include "testing/RaisedErrors.h"
#include "testing/ScopedEngineDatabases.h"
#include "testing/ScratchFolder.h"
#include "testing/StaffDatabase.h"
#include "testing/TableDefinitions.h"

namespace orv {
namespace {

using testing::TMemoryTableCursor;

// One inserted row as the test remembers it; the expected answers are worked out from these copies
// without asking the engine.
struct TPerson {
  int32_t Id;
  std::string Cognome;
  int32_t Eta;
};

std::string Lower(std::string text) {
  // The cast to unsigned char is needed because tolower has undefined behaviour for a negative
  // char.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// PEOPLE: ID, COGNOME VARCHAR(20) with an index, ETA; 80 seeded rows of surnames that differ in
// case and length around the prefix "Ro".
class LocalCursorDiskSearch : public ::testing::Test {
protected:
  // A session of its own makes the file first; FSession then connects to it, and only after that
  // can the table be created, opened and filled.
  LocalCursorDiskSearch() {
    TOrvLocalSession creator;
    testing::PrepareStaffSession(creator, FFileName, "", false);
    creator.CreateDatabase();
    Connect();
    TOrvFieldDefs fields;
    TOrvIndexDefs indexes;
    TOrvConstraintDefs constraints;
    // The first row spells out std::tuple, which fixes the element type for the two bare brace
    // lists after it.
    for (const auto& [name, type, size] : {std::tuple{"ID", aftInteger, 0},
                                           {"COGNOME", aftString, 20}, {"ETA", aftInteger, 0}}) {
      testing::AddField(fields, name, type, size);
    }
    testing::AddIndex(indexes, "IX_COGNOME", {"COGNOME"}, {"CASE"}, {"ASC"});
    FTable->CreateTable(fields, indexes, constraints);
    FTable.Open();
    // The filter 'Ro*' takes four of these with case kept (Rossi, Romano, Ro, Rota) and also
    // ROSSI, rossi and rO with case ignored; R and Bianchi match neither way.
    const char* names[] = {"Rossi", "ROSSI", "rossi", "Romano", "Ro", "R", "Bianchi", "rO", "Rota"};
    // The fixed seed and plain remainders give the same rows on each run; a standard distribution
    // could differ between libraries.
    std::mt19937 random(37);
    for (int32_t id = 1; id <= 80; ++id) {
      // Braces evaluate left to right, so the name is drawn before the age. Ages run from 18 to 18
      // + 59 = 77.
      const TPerson person{id, names[random() % std::size(names)],
                           static_cast<int32_t>(18 + random() % 60)};
      Insert(person);
      FPeople.push_back(person);
    }
  }
  ~LocalCursorDiskSearch() override { FTable.Close(); }

  void Connect() {
    testing::PrepareStaffSession(FSession, FFileName, "", false);
    FSession.SetConnected(true);
  }
  // Has to return void, since ASSERT_EQ leaves the function by a plain return.
  void Insert(const TPerson& person) {
    FTable.NewRecord();
    FTable.SetInt("ID", person.Id);
    FTable.SetText("COGNOME", person.Cognome);
    FTable.SetInt("ETA", person.Eta);
    ASSERT_EQ(FTable.Insert(), 0);
  }
  // The IDs of the cursor's view.
  std::vector<int32_t> View() { return FTable.Column("ID"); }
  template <typename Match>
  std::vector<int32_t> Expected(Match match) {
    // Collected in insertion order, so the IDs ascend; comparing with View() checks the order as
    // well as the set.
    std::vector<int32_t> ids;
    for (const TPerson& person : FPeople) {
      if (match(person)) ids.push_back(person.Id);
    }
    return ids;
  }

  // Order matters here: the file name needs the folder and the cursor needs the session, and
  // destruction runs in reverse.
  testing::TScopedEngineDatabases FDatabases;
  testing::TScratchFolder FFolder;
  std::string FFileName = FFolder.File("people.orv");
  TOrvLocalSession FSession;
  TMemoryTableCursor FTable{FSession, "PEOPLE"};
  std::vector<TPerson> FPeople;
};

TEST_F(LocalCursorDiskSearch, PrefixFilterWithEitherCaseOption) {
  for (const bool caseInsensitive : {false, true}) {
    SCOPED_TRACE(caseInsensitive ? "case ignored" : "case kept");
    FTable->ActivateFilters("COGNOME = 'Ro*'", caseInsensitive, true);
    EXPECT_EQ(View(), Expected([&](const TPerson& p) {
                // rfind with position 0 can match only at the start, which makes it a prefix test.
                return caseInsensitive ? Lower(p.Cognome).rfind("ro", 0) == 0
                                       : p.Cognome.rfind("Ro", 0) == 0;
              }));
    EXPECT_EQ(FTable->GetRecordCount(), static_cast<int64_t>(View().size()));
    FTable->DeactivateFilters();
  }
  EXPECT_EQ(View().size(), FPeople.size());

  // A filter that does not parse raises its code and leaves no filter behind.
  EXPECT_NE(testing::NativeErrorOf([&] { FTable->ActivateFilters("COGNOME = ", false, true); }), 0);
  EXPECT_FALSE(FTable->IsFilterApplied());
  EXPECT_EQ(View().size(), FPeople.size());
}

TEST_F(LocalCursorDiskSearch, LocateAndMatchAgainstEveryRecord) {
  const auto first = [&](auto match) -> std::optional<int32_t> {
    const std::vector<int32_t> ids = Expected(match);
    if (ids.empty()) return std::nullopt;
    return ids.front();
  };
  // Index 41 is ID 42, but an earlier row may share the surname, so the expected ID comes from
  // first() instead of being fixed at 42.
  const TPerson& probe = FPeople[41];
  struct TCase {
    const char* Fields;
    std::vector<TVariant> Keys;
    bool IsArray;
    std::optional<int32_t> Id;
  };
  // The last two cases must miss: Verdi is not among the surnames, and 99 lies above the highest
  // age, 77.
  const std::vector<TCase> cases = {
      {"COGNOME", {TVariant::FromString(AnsiString(probe.Cognome))}, false,
       first([&](const TPerson& p) { return p.Cognome == probe.Cognome; })},
      {"COGNOME;ETA",
       {TVariant::FromString(AnsiString(probe.Cognome)), TVariant::FromInteger(probe.Eta)}, true,
       first([&](const TPerson& p) { return p.Cognome == probe.Cognome && p.Eta == probe.Eta; })},
      {"COGNOME", {TVariant::FromString(AnsiString("Verdi"))}, false, std::nullopt},
      {"COGNOME;ETA", {TVariant::FromString(AnsiString("Rossi")), TVariant::FromInteger(99)}, true,
       std::nullopt},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Fields);
    // Each case starts from the same known record, so a failed Locate can be seen to leave the
    // cursor there.
    ASSERT_TRUE(FTable.Find("ID", 7));
    const TOrvPageItemID before = FTable->CurrentRecordID;
    EXPECT_EQ(FTable->Locate(c.Fields, c.Keys, c.IsArray, false, false), c.Id.has_value());
    if (c.Id) {
      EXPECT_EQ(FTable.GetInt("ID"), c.Id);
    } else {
      EXPECT_EQ(FTable->CurrentRecordID, before) << "the cursor stays";
    }
  }
  // 18 matches every row, so ID 1 is expected; 78 is above every age and must find nothing.
  for (const int32_t age : {18, 60, 77, 78}) {
    TOrvVariant value;
    value.SetAsInteger(age);
    const std::optional<int32_t> id = first([&](const TPerson& p) { return p.Eta >= age; });
    EXPECT_EQ(FTable->IsAnyRecordMatchCondition("ETA", doGE, value), id.has_value()) << age;
    if (id) {
      EXPECT_EQ(FTable.GetInt("ID"), id);
    }
  }
}

// A batch of inserts is kept only when it ends; a cancelled one leaves nothing in the file.
TEST_F(LocalCursorDiskSearch, BatchOfInsertsCancelledOrEnded) {
  // The cancelled round comes first because the ended one leaves its rows in the file: 80 stays
  // 80, then 80 + 100 makes 180.
  for (const bool end : {false, true}) {
    FTable->BeginBatchUpdate();
    ASSERT_TRUE(FTable->GetInBatchUpdate());
    for (int32_t id = 1001; id <= 1100; ++id) Insert({id, "Batch", 40});
    if (end) {
      FTable->EndBatchUpdate();
    } else {
      FTable->CancelBatchUpdate();
    }
    // Closing, disconnecting and connecting again makes the counts below come from a newly opened
    // table, not from the cursor that ran the batch.
    FTable.Close();
    FSession.SetConnected(false);
    Connect();
    FTable.Open();
    EXPECT_EQ(FTable->GetRecordCount(), end ? 180 : 80);
    EXPECT_EQ(View().size(), end ? 180u : 80u);
  }
}

}  // namespace
}  // namespace orv
