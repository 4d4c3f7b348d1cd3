// The advanced definitions and the converters between the three forms of a table's structure:
// their errors, and a table of every column type with its settings and indexes made in MEMORY and
// in a database file, opened again and converted back.
#include "engine/components/OrvDefsConverters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/storage/OrvIndexConstraint.h"
#include "engine/components/OrvLocalCursor.h"
#include "engine/components/OrvLocalSession.h"
#include "engine/storage/OrvConstraintDefs.h"
#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvIndexDefs.h"
#include "platform/data/FieldDefs.h"
#include "testing/MemoryTableCursor.h"
#include "testing/RaisedErrors.h"
#include "testing/ScopedEngineDatabases.h"
#include "testing/ScratchFolder.h"
#include "testing/TableDefinitions.h"

namespace orv {
namespace {

using testing::Raised;
using TNames = std::vector<std::string>;

// The message an engine error composes from its text and code.
std::string Composed(const std::string& text, int32_t code) {
  // For example, the text "Field 'NONE' not found" with code 30349 gives "Field 'NONE' not found -
  // Native error: 30349", so the cases can hold the bare text and the code apart.
  return text + " - Native error: " + std::to_string(code);
}

// A null value becomes a word of its own, so an unset limit stands out in the compared lines and
// cannot pass for an empty text.
std::string Text(const TOrvVariant& value) {
  return value.IsNull() ? "NULL" : AnsiToUtf8(value.GetAsAnsiString());
}

// Two columns A (integer) and B (text) as the framework describes them.
struct TTwoFields {
  TFieldDefs Fields{nullptr};
  TTwoFields() {
    Fields.Add("A", ftInteger);
    Fields.Add("B", ftString, 10);
  }
};

TEST(AdvancedDefinitions, StartWithTheEngineDefaults) {
  TOrvAdvFieldDef def;
  // With an object id of -1 a constraint finds its column by name instead, as
  // ConstraintsFindTheirColumnByIdOrName checks.
  EXPECT_EQ(def.GetObjectID(), -1);
  EXPECT_EQ(def.GetAutoincIncrement(), 1);
  EXPECT_EQ(def.GetAutoincMaxValue(), INT64_MAX);
  EXPECT_EQ(def.GetBLOBBlockSize(), 102400);
  EXPECT_TRUE(def.GetDefaultValue().IsNull());
}

// Find and the delete calls must ignore case beyond ASCII too: folding only A to Z would leave
// "città" and "CITTÀ" different. For an absent name Find returns nullptr, while the delete calls
// raise, as the error table below checks.
TEST(AdvancedDefinitions, FindAndDeleteByTheEngineNameRule) {
  TOrvAdvFieldDefs fields;
  fields.Add("città", aftString, 10, false);
  fields.Add("ID", aftInteger, 0, true);
  EXPECT_EQ(fields.Find("CITTÀ"), fields.GetDef(0)) << "the locale's upper case";
  EXPECT_EQ(fields.Find("id"), fields.GetDef(1));
  EXPECT_EQ(fields.Find("ABSENT"), nullptr);
  fields.DeleteFieldDef("CITTÀ");
  ASSERT_EQ(fields.GetCount(), 1);
  EXPECT_EQ(fields.GetDef(0)->GetName(), "ID");

  // Storing the entry already there keeps it; another one replaces it.
  TOrvAdvFieldDef* kept = fields.GetDef(0);
  // This unique_ptr wraps a pointer the list still owns, so SetDef has to notice that it is the
  // same object. Freeing the old entry first would leave the list holding a deleted definition.
  fields.SetDef(0, std::unique_ptr<TOrvAdvFieldDef>(kept));
  EXPECT_EQ(fields.GetDef(0)->GetName(), "ID");
  auto other = std::make_unique<TOrvAdvFieldDef>();
  other->SetName("NEW");
  fields.SetDef(0, std::move(other));
  EXPECT_EQ(fields.GetDef(0)->GetName(), "NEW");

  TOrvAdvIndexDefs indexes;
  indexes.Add("Ix_Città", "A", ixUnique);
  EXPECT_NE(indexes.Find("IX_CITTÀ"), nullptr);
  indexes.DeleteIndexDef("ix_città");
  EXPECT_EQ(indexes.GetCount(), 0);
}

TEST(AdvancedDefinitions, AssignCopiesValuesAndSkipsTemporaryIndexes) {
  TOrvAdvFieldDefs fields;
  TOrvAdvFieldDef* source = fields.Add("N", aftInteger, 0, true);
  source->GetMinValue().Clear(bftSignedInt32);
  source->GetMinValue().SetAsInteger(1);
  TOrvAdvFieldDefs copy;
  copy.Assign(fields);
  source->GetMinValue().SetAsInteger(5);
  EXPECT_EQ(copy.GetDef(0)->GetMinValue().GetAsInteger(), 1) << "copied by value";
  EXPECT_TRUE(copy.GetDef(0)->GetRequired());

  TOrvAdvIndexDefs indexes;
  // An index counts as temporary by its name or by its flag. Two of these carry the word in the
  // name, in different case and position, and MARKED has only the flag set, so a filtered Assign
  // keeps 1 of the 4.
  indexes.Add("KEEP", "A", 0);
  indexes.Add("MY_TEMPORARY_IDX", "A", 0);
  indexes.Add("Temporary_Index_1", "A", 0);
  indexes.Add("MARKED", "A", 0, true);
  TOrvAdvIndexDefs all;
  all.Assign(indexes);
  EXPECT_EQ(all.GetCount(), 4);
  TOrvAdvIndexDefs kept;
  kept.Assign(indexes, true);
  ASSERT_EQ(kept.GetCount(), 1);
  EXPECT_EQ(kept.GetDef(0)->GetName(), "KEEP");
}

// Every error of the definitions and converters, with its exact text.
TEST(DefsConverters, ErrorsAsATable) {
  struct TCase {
    const char* What;
    std::function<void()> Call;
    int32_t Code;
    const char* Message;
  };
  // The lambdas below capture these objects by reference and run only in the loop at the end, so
  // they must be declared here and outlive the case table.
  TTwoFields two;
  TOrvIndexDef index;
  TOrvAdvFieldDefs adv;
  TOrvAdvIndexDefs advIndexes;
  TOrvFieldDefs engineFields;
  // The only column has object id 11, so constraints that ask for id 99, or for the name GONE,
  // find nothing.
  testing::AddField(engineFields, "A", aftInteger).SetObjectID(11);
  const auto convert = [&](TOrvConstraintDefs& constraints) {
    TOrvAdvFieldDefs out;
    EngineDefsToAdvFieldDefs(engineFields, engineFields, constraints, out);
  };
  const auto describe = [&](const char* name, const char* fields, const char* sizes) {
    IndexDescriptionToEngineIndexDef(index, name, fields, two.Fields, sizes, "", "", false, 0);
  };
  // Where a list has several entries, the message quotes just the faulty one: 'C' out of "A;C",
  // 'x1' out of "10;x1". Sizes are quoted as written, so 99999999999, which does not fit in 32
  // bits, appears unchanged.
  const std::vector<TCase> cases = {
      {"no index name", [&] { describe("", "A", ""); }, 20048, "Invalid index name ''"},
      {"no fields", [&] { describe("IX", "", ""); }, 20049, "Cannot find index field ''"},
      {"unknown field", [&] { describe("IX", "A;C", ""); }, 20050, "Cannot find index field 'C'"},
      {"size 0", [&] { describe("IX", "A", "0"); }, 20510,
       "Invalid maximum indexed size '0' of index 'IX'"},
      {"size not a number", [&] { describe("IX", "A;B", "10;x1"); }, 20510,
       "Invalid maximum indexed size 'x1' of index 'IX'"},
      {"negative size", [&] { describe("IX", "A", "-4"); }, 20510,
       "Invalid maximum indexed size '-4' of index 'IX'"},
      {"size too large", [&] { describe("IX", "A", "99999999999"); }, 20510,
       "Invalid maximum indexed size '99999999999' of index 'IX'"},
      {"delete absent field", [&] { adv.DeleteFieldDef("NONE"); }, 30349,
       "Field 'NONE' not found"},
      {"delete absent index", [&] { advIndexes.DeleteIndexDef("NONE"); }, 20190,
       "Index 'NONE' not found"},
      {"NOT NULL on no column",
       [&] {
         TOrvConstraintDefs constraints;
         constraints.AddNotNull()->SetColumnObjectID(99);
         convert(constraints);
       },
       30032, "Field #99 not found"},
      {"CHECK on no column",
       [&] {
         TOrvConstraintDefs constraints;
         TOrvConstraintDefCheck* check = constraints.AddCheck();
         // The id -1 sends the search to the name, yet the message still reports the id, hence
         // "Field #-1 not found" and no mention of GONE.
         check->SetColumnObjectID(-1);
         check->SetColumnName("GONE");
         convert(constraints);
       },
       30031, "Field #-1 not found"},
      {"foreign key",
       [&] {
         TOrvConstraintDefs constraints;
         constraints.InternalAdd(std::make_unique<TOrvConstraintDef>(ctFK));
         convert(constraints);
       },
       30039, "Not implemented yet"},
      {"data-set type without a row",
       [&] {
         TFieldDefs fields(nullptr);
         fields.Add("X", ftCursor);
         FieldDefsToAdvFieldDefs(fields, adv);
       },
       30289, ""},
      {"index name over 255 bytes",
       [&] { describe(std::string(256, 'N').c_str(), "A", ""); }, 20322, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const EOrvException e = Raised(c.Call);
    EXPECT_EQ(e.NativeError, c.Code);
    // An empty message in the table means that just the code is compared.
    if (*c.Message) {
      EXPECT_EQ(e.Message, Composed(c.Message, c.Code));
    }
  }
}

// Tests how the options and the three lists settle each column's direction, case rule and size. An
// option with an empty list applies to every column; a list that is given narrows it to the
// columns named there, whatever their case, order or surrounding spaces.
TEST(DefsConverters, IndexDescriptionColumns) {
  TTwoFields two;
  two.Fields.Add("C", ftString, 40);
  struct TCase {
    const char* Fields;
    TIndexOptions Options;
    const char* Desc;
    const char* CaseIns;
    const char* Sizes;
    std::vector<bool> Descending;
    std::vector<bool> CaseInsensitive;
    std::vector<int32_t> MaxSizes;
  };
  // Sizes go by position, and a missing or empty entry becomes 20 whatever the column's own size:
  // "10;;30" gives 10, 20, 30 and "7" gives 7, 20, 20. In the third case ixDescending comes with
  // the list "b", so B alone is descending.
  const std::vector<TCase> cases = {
      {"A, B", 0, "", "", "", {false, false}, {false, false}, {20, 20}},
      {"A;B;C", ixDescending | ixCaseInsensitive, "", "", "10;;30", {true, true, true},
       {true, true, true}, {10, 20, 30}},
      {"A;B", ixDescending, "b", "", "", {false, true}, {false, false}, {20, 20}},
      {"A;B;C", ixCaseInsensitive, "", " c ;a", "7", {false, false, false}, {true, false, true},
       {7, 20, 20}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Fields);
    TOrvIndexDef index;
    // The converter takes sizes, case-insensitive fields and descending fields in that order, the
    // reverse of the order in TCase. All three are strings, so a swap would still compile.
    IndexDescriptionToEngineIndexDef(index, "IX", c.Fields, two.Fields, c.Sizes, c.CaseIns,
                                     c.Desc, false, c.Options | ixUnique);
    EXPECT_TRUE(index.GetUnique());
    EXPECT_FALSE(index.GetPrimary());
    ASSERT_EQ(index.GetColumnCount(), static_cast<int32_t>(c.MaxSizes.size()));
    for (int32_t i = 0; i < index.GetColumnCount(); ++i) {
      const TOrvIndexColumn& column = *index.GetIndexColumn(i);
      EXPECT_EQ(column.Descending, c.Descending[i]) << i;
      EXPECT_EQ(column.CaseInsensitive, c.CaseInsensitive[i]) << i;
      EXPECT_EQ(column.MaxIndexedSize, c.MaxSizes[i]) << i;
    }
  }
  TNames names;
  // Both comma and semicolon separate, and spaces around a name are trimmed. An empty entry in the
  // middle is kept, which lets a size list skip a column, but a trailing separator adds no entry.
  SplitFieldList(names, " A ,B;;C;");
  EXPECT_EQ(names, (TNames{"A", "B", "", "C"}));
}

TEST(DefsConverters, FieldConstraintsFromAdvancedDefinitions) {
  TOrvAdvFieldDefs adv;
  TOrvAdvFieldDef* id = adv.Add("ID", aftInteger, 0, true);
  id->GetMinValue().Clear(bftSignedInt32);
  id->GetMinValue().SetAsInteger(1);
  adv.Add("A", aftInteger, 0, false);
  adv.Add("B", aftString, 10, false);
  TOrvIndexDefs indexes;
  testing::AddIndex(indexes, "PK", {"ID"}, {"CASE"}, {"ASC"}).SetPrimary(true);
  testing::AddIndex(indexes, "UQ", {"A", "B"}, {"CASE", "CASE"}, {"ASC", "ASC"}).SetUnique(true);

  TOrvFieldDefs fields;
  TOrvConstraintDefs constraints;
  // The field constraints come first and have no name: NOT NULL (3) because ID is required, then a
  // CHECK (4) because it has a minimum. The indexes follow in their own order, with names joined
  // from a prefix and the column names by '$', such as C_Unique$A$B.
  AdvDefsToEngineDefs(adv, fields, indexes, false, constraints);
  ASSERT_EQ(fields.GetCount(), 3);
  std::vector<std::string> kinds;
  for (int32_t i = 0; i < constraints.GetCount(); ++i) {
    const TOrvConstraintDef& c = *constraints.GetDef(i);
    kinds.push_back(std::to_string(c.GetConstraintType()) + ":" + c.GetName());
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"3:", "4:", "0:C_PK$ID", "2:C_Unique$A$B"}));
  // The cast relies on the order just compared, in which the CHECK is the second constraint.
  const auto& check = static_cast<const TOrvConstraintDefCheck&>(*constraints.GetDef(1));
  EXPECT_EQ(check.GetColumnName(), "ID");
  EXPECT_EQ(Text(check.GetMinValue()), "1");
  EXPECT_TRUE(check.GetMaxValue().IsNull());

  // With true as the fourth argument the constraints that come from fields are left out, so 2 of
  // the 4 remain. A count of 2 and not 6 also shows that the converter empties the output list
  // before filling it.
  AdvDefsToEngineDefs(adv, fields, indexes, true, constraints);
  EXPECT_EQ(constraints.GetCount(), 2) << "only the index constraints";
}

TEST(DefsConverters, BLOBBlockSizeAboveTheStreamsLargestIsRefused) {
  TOrvAdvFieldDefs adv;
  // 1572864 is the largest size accepted, so one byte more must fail below. A size of 0 is not an
  // error: it is replaced by the default of 102400.
  adv.Add("DOC", aftBlob, 0, false)->SetBLOBBlockSize(1572864);
  adv.Add("NOTE", aftMemo, 0, false)->SetBLOBBlockSize(0);
  TOrvFieldDefs fields;
  TOrvIndexDefs indexes;
  TOrvConstraintDefs constraints;
  AdvDefsToEngineDefs(adv, fields, indexes, false, constraints);
  EXPECT_EQ(fields.GetDef(0)->GetBLOBBlockSize(), 1572864);
  EXPECT_EQ(fields.GetDef(1)->GetBLOBBlockSize(), 102400);
  adv.GetDef(0)->SetBLOBBlockSize(1572865);
  const EOrvException e = Raised([&] { AdvDefsToEngineDefs(adv, fields, indexes, false, constraints); });
  EXPECT_EQ(e.NativeError, 20511);
  EXPECT_EQ(e.Message, Composed("BLOB block size 1572865 of field 'DOC' exceeds 1572864", 20511));
}

// A constraint's column is the one with its object id, or its name while the id is -1; the first
// field is never taken for a column not found.
TEST(DefsConverters, ConstraintsFindTheirColumnByIdOrName) {
  TOrvFieldDefs table;
  for (const char* name : {"FIRST", "SECOND", "THIRD"}) testing::AddField(table, name, aftInteger);
  TOrvConstraintDefs constraints;
  TOrvConstraintDefNotNull* byName = constraints.AddNotNull();
  byName->SetColumnObjectID(-1);
  // Written in lower case on purpose, as the search by name has to follow the engine's name rule
  // and still find THIRD.
  byName->SetColumnName("third");
  TOrvAdvFieldDefs adv;
  EngineDefsToAdvFieldDefs(table, table, constraints, adv);
  EXPECT_EQ(std::vector<bool>({adv.GetDef(0)->GetRequired(), adv.GetDef(1)->GetRequired(),
                               adv.GetDef(2)->GetRequired()}),
            std::vector<bool>({false, false, true}));

  // Stored: by object id, among a projection of the table that shows only SECOND.
  table.GetDef(0)->SetObjectID(10);
  table.GetDef(1)->SetObjectID(11);
  table.GetDef(2)->SetObjectID(12);
  // SECOND is at position 1 in the table but at position 0 here, so a converter that reused the
  // table's position for the projection would miss it.
  TOrvFieldDefs shown;
  shown.AddCreated()->Assign(*table.GetDef(1));
  constraints.Clear();
  // Id 12 exists in the table but not among the shown fields. Such a constraint is passed over
  // without an error; the error is for an id that the table itself lacks.
  constraints.AddNotNull()->SetColumnObjectID(12);
  TOrvConstraintDefCheck* check = constraints.AddCheck();
  check->SetColumnObjectID(11);
  check->GetMaxValue().Clear(bftSignedInt32);
  check->GetMaxValue().SetAsInteger(9);
  EngineDefsToAdvFieldDefs(shown, table, constraints, adv);
  ASSERT_EQ(adv.GetCount(), 1);
  EXPECT_FALSE(adv.GetDef(0)->GetRequired()) << "THIRD is not shown";
  EXPECT_EQ(Text(adv.GetDef(0)->GetMaxValue()), "9");
}

TEST(DefsConverters, PlatformIndexOptionsFromNameLists) {
  TOrvAdvIndexDefs adv;
  // A descending or case-insensitive list turns into the platform's option only when it names all
  // the index's columns in the same order. Case, spaces and the kind of separator do not matter,
  // so "ID; NAME" and "Id ,Name" both match "id;name", while "name" alone or "name;id" gives no
  // option.
  adv.Add("BOTH", "id;name", ixUnique, false, "ID; NAME", "Id ,Name");
  adv.Add("PART", "id;name", 0, false, "name", "id");
  adv.Add("ORDER", "id;name", 0, false, "name;id");
  TIndexDefs defs(nullptr);
  AdvIndexDefsToIndexDefs(adv, defs);
  EXPECT_EQ(defs.Items(0).Options(), ixUnique | ixDescending | ixCaseInsensitive);
  // The list itself is passed on exactly as written, even though it was normalized for the
  // comparison.
  EXPECT_EQ(defs.Items(0).DescFields(), "ID; NAME");
  EXPECT_EQ(defs.Items(1).Options(), 0);
  EXPECT_EQ(defs.Items(2).Options(), 0) << "another order is another list";

  TOrvAdvIndexDefs back;
  IndexDefsToAdvIndexDefs(defs, back);
  EXPECT_EQ(back.GetDef(0)->GetCaseInsFields(), "Id ,Name");
  EXPECT_EQ(back.GetDef(0)->GetOptions(), ixUnique | ixDescending | ixCaseInsensitive);
}

// Names made for two unique indexes over long column names that agree as far as the cut.
TEST(DefsConverters, ConstraintNameAlreadyUsedIsRefused) {
  // "C_Unique$" takes 9 bytes and the common part 246, which together fill the 255 bytes a
  // constraint name may have. Each column name has 250 characters, so the cut drops the last 4,
  // and with them the only difference between the two names.
  const std::string common(246, 'K');
  const std::string first = common + "AAAA";
  const std::string second = common + "BBBB";
  TOrvAdvFieldDefs adv;
  adv.Add(first, aftInteger, 0, false);
  adv.Add(second, aftInteger, 0, false);
  TFieldDefs platform(nullptr);
  AdvFieldDefsToFieldDefs(adv, platform);
  TOrvAdvIndexDefs advIndexes;
  advIndexes.Add("U1", first, ixUnique);
  advIndexes.Add("U2", second, ixUnique);
  TOrvIndexDefs indexes;
  AdvIndexDefsToEngineIndexDefs(advIndexes, platform, indexes);
  TOrvFieldDefs fields;
  TOrvConstraintDefs constraints;
  const EOrvException e =
      Raised([&] { AdvDefsToEngineDefs(adv, fields, indexes, false, constraints); });
  EXPECT_EQ(e.NativeError, 20512);
  EXPECT_EQ(e.Message, Composed("Constraint name 'C_Unique$" + common +
                                    "' made for index 'U2' is already used",
                                20512));
  // The constraint made for U1 stays in the output list after the exception, so the list is not
  // rolled back as a whole.
  EXPECT_EQ(constraints.GetCount(), 1) << "nothing added for U2";

  // The cut never splits a character: 'à' takes two bytes here and one in the stored name.
  TOrvIndexDef accented;
  accented.SetName("UA");
  // The prefix and the 245 letters make 254 bytes, which leaves room for one more in the stored
  // form. One 'à' therefore survives, although the UTF-8 name compared below is then 256 bytes
  // long.
  accented.AssignByNames({std::string(245, 'x') + "àààà"}, {"ASC"}, {"CASE"});
  accented.SetUnique(true);
  TOrvConstraintDefs made;
  const TOrvConstraintDef* c = IndexDefToConstraintDef(accented, made);
  EXPECT_EQ(c->GetName(), "C_Unique$" + std::string(245, 'x') + "à");
}

// One column of every advanced type the SQL type table shows to data sets, with its settings.
void DefineEveryType(TOrvAdvFieldDefs& adv, TOrvAdvIndexDefs& indexes) {
  // Several SQL names can share one advanced type. The first row with a given type wins and names
  // the column, and the later ones are skipped, so each type is defined once.
  std::vector<TOrvAdvancedFieldType> seen;
  bool required = false;
  for (const TSQLFieldType& row : SQLFieldTypes) {
    const TOrvAdvancedFieldType type = row.AdvancedFieldType;
    if (row.FieldType == ftUnknown || std::find(seen.begin(), seen.end(), type) != seen.end()) {
      continue;
    }
    seen.push_back(type);
    // Only string and byte types take a length here; the others are given 0, which is also what
    // the test expects to read back.
    const int32_t size = IsStringOrBytesAdvancedType(type) ? 12 : 0;
    TOrvAdvFieldDef* def = adv.Add("C_" + std::string(row.SqlName), type, size, required);
    // Alternating the flag puts both required and optional columns in the table without a setting
    // for each type.
    required = !required;
    if (IsAutoincType(type)) {
      // These values differ from the defaults, such as an increment of 1 and a maximum of
      // INT64_MAX, so a setting lost on the way to storage shows up in the comparison.
      def->SetAutoincIncrement(2);
      def->SetAutoincInitialValue(10);
      def->SetAutoincMinValue(5);
      def->SetAutoincMaxValue(100000);
      def->SetAutoincCycled(true);
    }
  }
  // These columns must come out of the loop above under exactly these names: Find returns nullptr
  // for an absent one, and the result is used directly. A change in the order of the rows in
  // SQLFieldTypes can rename a column.
  TOrvAdvFieldDef& integer = *adv.Find("C_INTEGER");
  integer.GetMinValue().Clear(bftSignedInt32);
  integer.GetMinValue().SetAsInteger(1);
  integer.GetMaxValue().Clear(bftSignedInt32);
  integer.GetMaxValue().SetAsInteger(100);
  integer.GetDefaultValue().Clear(bftSignedInt32);
  integer.GetDefaultValue().SetAsInteger(7);
  adv.Find("C_FLOAT")->GetMaxValue().Clear(bftDouble);
  adv.Find("C_FLOAT")->GetMaxValue().SetAsDouble(2.5);
  const auto blob = [&](const char* name, TCompressionAlgorithm algorithm, uint8_t mode,
                        int32_t blockSize) {
    TOrvAdvFieldDef& def = *adv.Find(name);
    def.SetBLOBCompressionAlgorithm(algorithm);
    def.SetBLOBCompressionMode(mode);
    def.SetBLOBBlockSize(blockSize);
  };
  // Each column gets its own algorithm, mode and block size, so settings swapped between columns
  // would be noticed. C_MEMO uses the largest block size the converter accepts.
  blob("C_BLOB", caZLIB, 6, 65536);
  blob("C_MEMO", caBZIP, 9, 1572864);
  blob("C_WIDEMEMO", caPPM, 4, 4096);
  indexes.Add("PK_T", "C_INTEGER", ixPrimary | ixUnique);
  // Holds the forms that come back changed: "c_string" returns in the column's own spelling, and
  // the empty second size returns as 20.
  indexes.Add("UQ_T", "C_STRING;C_DATE;C_CHAR", ixUnique, false, "C_DATE", "c_string", "10;;30");
  indexes.Add("IX_DESC", "C_WORD;C_BYTE", ixDescending);
  indexes.Add("IX_CI", "C_CHAR", ixCaseInsensitive);
}

// The indexes as the engine gives them back: every list spelled out, every size a number.
void ExpectedIndexes(TOrvAdvIndexDefs& indexes) {
  indexes.Add("PK_T", "C_INTEGER", ixPrimary | ixUnique, false, "", "", "20");
  indexes.Add("UQ_T", "C_STRING;C_DATE;C_CHAR", ixUnique, false, "C_DATE", "C_STRING",
              "10;20;30");
  // The descending option is stored per column, so it comes back as a list of all the columns with
  // options 0. Converting to the platform's definitions turns that list into ixDescending again.
  indexes.Add("IX_DESC", "C_WORD;C_BYTE", 0, false, "C_WORD;C_BYTE", "", "20;20");
  indexes.Add("IX_CI", "C_CHAR", 0, false, "", "C_CHAR", "20");
}

// Puts all the compared settings on one line, so a mismatch prints as readable text and one vector
// comparison covers a whole table.
std::string Describe(const TOrvAdvFieldDef& d) {
  return d.GetName() + " t" + std::to_string(d.GetDataType()) + " s" + std::to_string(d.GetSize()) +
         " r" + std::to_string(d.GetRequired()) + " min " + Text(d.GetMinValue()) + " max " +
         Text(d.GetMaxValue()) + " def " + Text(d.GetDefaultValue()) + " ai " +
         std::to_string(d.GetAutoincIncrement()) + "/" + std::to_string(d.GetAutoincInitialValue()) +
         "/" + std::to_string(d.GetAutoincMinValue()) + "/" + std::to_string(d.GetAutoincMaxValue()) +
         "/" + std::to_string(d.GetAutoincCycled()) + " blob " +
         std::to_string(d.GetBLOBCompressionAlgorithm()) + "/" +
         std::to_string(d.GetBLOBCompressionMode()) + "/" + std::to_string(d.GetBLOBBlockSize());
}

std::string Describe(const TOrvAdvIndexDef& d) {
  return d.GetName() + " [" + d.GetFields() + "] desc [" + d.GetDescFields() + "] ci [" +
         d.GetCaseInsFields() + "] o" + std::to_string(d.GetOptions()) + " sizes [" +
         d.GetMaxIndexedSizes() + "] t" + std::to_string(d.GetTemporary());
}

// The type of the entries selects the Describe overload, so fields and indexes share this loop.
// The order of the entries counts in the comparison.
template <typename TDefs>
std::vector<std::string> DescribeAll(const TDefs& defs) {
  std::vector<std::string> lines;
  for (int32_t i = 0; i < defs.GetCount(); ++i) lines.push_back(Describe(*defs.GetDef(i)));
  return lines;
}

// Each test of this fixture runs twice, with false for the MEMORY database and true for a database
// file.
class DefsConvertersTables : public ::testing::TestWithParam<bool> {
protected:
  // The session of the database the parameter names: MEMORY, or a file made for the test.
  void Connect() {
    if (GetParam()) {
      FSession.SetDatabaseName("DB");
      FSession.SetDatabaseFileName(FFileName);
      FSession.SetPageSize(4096);
      FSession.SetPageCountInExtent(8);
      FSession.SetMaxSessionCount(8);
      // The file is created on the first call only. A later call, after a disconnect, has to open
      // the existing file, or the reopening test would read an empty database.
      if (!FCreated) FSession.CreateDatabase();
      FCreated = true;
    } else {
      FSession.SetDatabaseName("MEMORY");
    }
    FSession.SetConnected(true);
  }

  // Creates the table from advanced definitions, as the table operations do.
  void CreateTable(const std::string& tableName, const TOrvAdvFieldDefs& adv,
                   const TOrvAdvIndexDefs& advIndexes) {
    // The order of the conversions matters: the index conversion looks up column names in the
    // platform definitions, and AdvDefsToEngineDefs makes the primary and unique constraints from
    // the finished engine indexes.
    TFieldDefs platform(nullptr);
    AdvFieldDefsToFieldDefs(adv, platform);
    TOrvIndexDefs indexes;
    AdvIndexDefsToEngineIndexDefs(advIndexes, platform, indexes);
    TOrvFieldDefs fields;
    TOrvConstraintDefs constraints;
    AdvDefsToEngineDefs(adv, fields, indexes, false, constraints);
    testing::TMemoryTableCursor table(FSession, tableName);
    table->CreateTable(fields, indexes, constraints);
  }

  // Members are destroyed in reverse order, so the session goes first, then the folder with its
  // file, and the engine's databases last. FFileName must also stay below FFolder, which its
  // initializer uses.
  testing::TScopedEngineDatabases FDatabases;
  testing::TScratchFolder FFolder;
  std::string FFileName = FFolder.File("types.orv");
  bool FCreated = false;
  TOrvLocalSession FSession;
};

// Made from advanced definitions, opened again (a database file after a new connection), and
// converted back: the advanced definitions come back whole, the data-set definitions and indexes
// as the type table and the index lists give them.
TEST_P(DefsConvertersTables, EveryColumnTypeAndIndexComesBack) {
  TOrvAdvFieldDefs adv;
  TOrvAdvIndexDefs advIndexes;
  DefineEveryType(adv, advIndexes);
  advIndexes.Add("TEMPORARY_INDEX_X", "C_INTEGER", 0);
  TOrvAdvIndexDefs stored;
  // The filtered copy drops the temporary index added above, leaving 4 of 5 to be created.
  stored.Assign(advIndexes, true);
  ASSERT_EQ(stored.GetCount(), 4);
  Connect();
  CreateTable("EVERY_TYPE", adv, stored);
  // Disconnecting forces the definitions to be read from the file again. The MEMORY run keeps its
  // connection and just opens a new cursor.
  if (GetParam()) {
    FSession.SetConnected(false);
    Connect();
  }
  testing::TMemoryTableCursor table(FSession, "EVERY_TYPE");
  table.Open();
  TOrvAdvFieldDefs back;
  // The table's fields are passed both as the shown fields and as the full table, because nothing
  // is projected away here.
  EngineDefsToAdvFieldDefs(table->GetFieldDefs(), table->GetFieldDefs(), table->GetConstraintDefs(),
                           back);
  for (int32_t i = 0; i < back.GetCount(); ++i) {
    // Storing the table gives each column an object id from 0 up, in place of the -1 of a new
    // definition.
    EXPECT_GE(back.GetDef(i)->GetObjectID(), 0);
    back.GetDef(i)->SetObjectID(-1);
  }
  EXPECT_EQ(DescribeAll(back), DescribeAll(adv));

  TOrvAdvIndexDefs backIndexes;
  EngineIndexDefsToAdvIndexDefs(table->GetIndexDefs(), backIndexes);
  TOrvAdvIndexDefs expectedIndexes;
  ExpectedIndexes(expectedIndexes);
  EXPECT_EQ(DescribeAll(backIndexes), DescribeAll(expectedIndexes));

  TFieldDefs platform(nullptr);
  EngineDefsToFieldDefs(table->GetFieldDefs(), table->GetConstraintDefs(), platform);
  ASSERT_EQ(platform.Count(), adv.GetCount());
  for (int32_t i = 0; i < adv.GetCount(); ++i) {
    const TOrvAdvFieldDef& def = *adv.GetDef(i);
    SCOPED_TRACE(def.GetName());
    EXPECT_EQ(platform.Items(i).DataType(), AdvancedFieldTypeToFieldType(def.GetDataType()));
    EXPECT_EQ(platform.Items(i).Size(), def.GetSize());
    // An autoinc column is not marked required for data sets even when it is NOT NULL.
    EXPECT_EQ(platform.Items(i).Required(), def.GetRequired() && !IsAutoincType(def.GetDataType()));
  }
  TIndexDefs platformIndexes(nullptr);
  AdvIndexDefsToIndexDefs(backIndexes, platformIndexes);
  // Positions 2 and 3 are IX_DESC and IX_CI, in the order they were added. Their options were 0 in
  // the advanced form and are recovered from the lists that cover all the columns.
  EXPECT_EQ(platformIndexes.Items(2).Options(), ixDescending);
  EXPECT_EQ(platformIndexes.Items(3).Options(), ixCaseInsensitive);
  table.Close();
}

// A unique index whose constraint name another already has is dropped again, the table as it was.
TEST_P(DefsConvertersTables, AddedIndexWithAUsedConstraintNameIsDroppedAgain) {
  // The same lengths as in ConstraintNameAlreadyUsedIsRefused, so both indexes would get one
  // constraint name. This time the clash comes up when an index is added to an existing table.
  const std::string common(246, 'K');
  TOrvAdvFieldDefs adv;
  adv.Add(common + "AAAA", aftInteger, 0, false);
  adv.Add(common + "BBBB", aftInteger, 0, false);
  TOrvAdvIndexDefs advIndexes;
  advIndexes.Add("U1", common + "AAAA", ixUnique);
  Connect();
  CreateTable("LONG_NAMES", adv, advIndexes);
  testing::TMemoryTableCursor table(FSession, "LONG_NAMES");
  table.Open();
  TFieldDefs platform(nullptr);
  AdvFieldDefsToFieldDefs(adv, platform);
  TOrvIndexDef second;
  IndexDescriptionToEngineIndexDef(second, "U2", common + "BBBB", platform, "", "", "", false,
                                   ixUnique);
  // Both counts below matter: an index left behind without its constraint would make the two lists
  // disagree.
  EXPECT_EQ(testing::NativeErrorOf([&] { table->AddIndex(second); }), 20512);
  EXPECT_EQ(table->GetIndexDefs().GetCount(), 1);
  EXPECT_EQ(table->GetConstraintDefs().GetCount(), 1);
  table.Close();
}

// The generator yields false and true; the lambda turns them into the readable test name suffixes
// Memory and File.
INSTANTIATE_TEST_SUITE_P(MemoryAndFile, DefsConvertersTables, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

}  // namespace
}  // namespace orv
