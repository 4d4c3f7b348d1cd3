// The constraint manager over a table in memory with a primary index on ID and a unique index on
// NAME: violations and their texts, definition order, the switches of the check, updates, binding
// by object id, automatic names, and the constraints that follow the table's indexes.
#include "engine/storage/OrvConstraintManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "engine/storage/OrvIndexManager.h"
#include "testing/RaisedErrors.h"
#include "testing/ScopedRandom.h"
#include "testing/TestIndexTable.h"

namespace orv {
namespace {

using testing::NativeErrorOf;
using testing::Raised;
using testing::TTestCursor;
using testing::TTestIndexTable;

// The message of a raised engine error without its code.
std::string TextOf(const EOrvException& e) {
  // When the marker is absent, find gives npos and the whole message is kept.
  return e.Message.substr(0, e.Message.find(" - Native error: "));
}

// Each test starts from table STAFF with one record (1, ANNA, 30) and four linked constraints: NOT
// NULL on NAME, CHECK on AGE from 18 to 65, the primary key and the unique key. Tests reach them
// by positions 0 to 3, so the order of the steps in the constructor matters.
class ConstraintManager : public ::testing::Test {
protected:
  ConstraintManager() {
    FTable.SetTableName("STAFF");
    FTable.AddField("ID", bftSignedInt32);
    FTable.AddField("NAME", bftVarchar, 20);
    FTable.AddField("AGE", bftSignedInt32);
    TOrvFieldDefs& fields = FTable.GetFieldManager()->GetFieldDefs();
    // ID, NAME and AGE get the ids 100, 101 and 102, which differ from their positions, so a
    // mix-up of id and field number would show.
    for (int32_t i = 0; i < fields.GetCount(); ++i) fields.GetDef(i)->SetObjectID(100 + i);
    FTable.Open();
    FCursor = std::make_unique<TTestCursor>(FTable, 0);
    // AddIndex works through FCursor, so the cursor must exist by now. The primary index is made
    // first, which puts its constraint at position 2.
    FPrimaryID = AddIndex("PK_STAFF", "ID", true, false);
    FUniqueID = AddIndex("UQ_NAME", "NAME", false, true);

    TOrvConstraintDefs& defs = FConstraints.GetConstraintDefs();
    defs.AddNotNull()->SetColumnName("NAME");
    TOrvConstraintDefCheck* check = defs.AddCheck();
    check->SetColumnName("AGE");
    check->GetMinValue().SetAsInteger(18);
    check->GetMaxValue().SetAsInteger(65);
    // Only the two column constraints are named and linked by these calls; those added from the
    // indexes below are linked as they are added.
    FConstraints.FillConstraintAutoNames();
    FConstraints.LinkObjectIds();
    for (int32_t i = 0; i < Indexes().GetIndexDefs().GetCount(); ++i) {
      FConstraints.AddConstraintFromIndex(*Indexes().GetIndexDefs().GetIndexDef(i));
    }
    // This is the record that the duplicate cases collide with. It is written through the cursor,
    // which does not consult FConstraints.
    Store(1, "ANNA", 30);
  }

  TOrvBaseIndexManager& Indexes() { return FTable.Indexes(); }
  // Returns the index's object id, which tests compare with the id a linked constraint holds.
  int32_t AddIndex(const std::string& name, const std::string& field, bool primary,
                   bool unique) {
    TOrvIndexDef def;
    def.SetName(name);
    def.AssignByNames({field}, {""}, {""});
    def.SetPrimary(primary);
    def.SetUnique(unique);
    return Indexes().CreateIndex(FCursor.get(), def);
  }
  // The cursor's current record; a negative id or age, or an empty name, is NULL.
  void Fill(int32_t id, const std::string& name, int32_t age) {
    // A field that is not set after this stays NULL, so leaving out a Set call is what makes the
    // NULL.
    FCursor->NewRecord();
    if (id >= 0) FCursor->SetInt("ID", id);
    if (!name.empty()) FCursor->SetText("NAME", name);
    if (age >= 0) FCursor->SetInt("AGE", age);
  }
  TOrvPageItemID Store(int32_t id, const std::string& name, int32_t age) {
    Fill(id, name, age);
    return FCursor->Insert();
  }
  // Tests the current buffer as an insert without storing it, so the table's content stays the
  // same from one case to the next. An insert has no old record, hence the null pointer and the
  // default item id.
  bool CheckInsert(bool raiseException, bool checkUniqueIndexes = true) {
    return FConstraints.CheckConstraints(0, FCursor->GetCurrentRecordBuffer(), nullptr, true,
                                         TOrvPageItemID(), raiseException, checkUniqueIndexes);
  }

  // FCursor and FConstraints both work on FTable, so it is declared first and destroyed last.
  TTestIndexTable FTable;
  std::unique_ptr<TTestCursor> FCursor;
  TOrvBaseConstraintManager FConstraints{&FTable};
  int32_t FPrimaryID = -1;
  int32_t FUniqueID = -1;
};

TEST_F(ConstraintManager, IndexesGiveNamedLinkedConstraints) {
  const TOrvConstraintDefs& defs = FConstraints.GetConstraintDefs();
  ASSERT_EQ(defs.GetCount(), 4);
  EXPECT_EQ(defs.GetDef(0)->GetName(), "$C_NotNull$STAFF$NAME");
  EXPECT_EQ(defs.GetDef(1)->GetName(), "$C_Check$STAFF$AGE");
  // The cast is valid only because position 2 holds the constraint of the primary index; the type
  // is confirmed on the next line.
  const auto& primary = static_cast<const TOrvConstraintDefUnique&>(*defs.GetDef(2));
  EXPECT_EQ(primary.GetConstraintType(), ctPK);
  EXPECT_EQ(primary.GetName(), "C_PK$ID");
  EXPECT_EQ(primary.GetIndexObjectID(), FPrimaryID);
  ASSERT_EQ(primary.GetColumns().size(), 1u);
  EXPECT_EQ(primary.GetColumns()[0].ColumnObjectID, 100);
  EXPECT_GT(primary.GetObjectID(), 0);
  const auto& unique = static_cast<const TOrvConstraintDefUnique&>(*defs.GetDef(3));
  EXPECT_EQ(unique.GetConstraintType(), ctUnique);
  EXPECT_EQ(unique.GetName(), "C_Unique$NAME");
  EXPECT_EQ(unique.GetIndexObjectID(), FUniqueID);
  // Shows that each constraint added from an index takes a new object id.
  EXPECT_NE(unique.GetObjectID(), primary.GetObjectID());
  EXPECT_EQ(static_cast<const TOrvColumnConstraintDef&>(*defs.GetDef(0)).GetColumnObjectID(), 101);
}

TEST_F(ConstraintManager, ViolationsRaiseTheirCodesOrAnswerFalse) {
  struct TCase {
    int32_t Id;
    const char* Name;
    int32_t Age;
    int32_t Code;  // 0: the record passes
    const char* Text;
  };
  // The bounds 18 and 65 themselves pass while 17 and 66 fail, and age -1 stands for NULL, which a
  // CHECK accepts. Records that repeat id 1 or name ANNA collide with the stored one.
  const TCase cases[] = {
      {2, "BRUNO", 40, 0, ""},
      {2, "BRUNO", 18, 0, ""},
      {2, "BRUNO", 65, 0, ""},
      {2, "BRUNO", -1, 0, ""},
      {2, "", 40, 30026,
       "Constraint '$C_NotNull$STAFF$NAME' violated. Value in field 'NAME' cannot be null"},
      // NOT NULL comes first in definition order.
      {2, "", 5, 30026,
       "Constraint '$C_NotNull$STAFF$NAME' violated. Value in field 'NAME' cannot be null"},
      {2, "BRUNO", 17, 30029,
       "Constraint '$C_Check$STAFF$AGE' violated. Value in field 'AGE' cannot be lower than '18'"},
      {2, "BRUNO", 66, 30030,
       "Constraint '$C_Check$STAFF$AGE' violated. Value in field 'AGE' cannot be greater than "
       "'65'"},
      {1, "BRUNO", 40, 30319, "Primary Key constraint 'C_PK$ID' violated. Duplicate found."},
      {-1, "BRUNO", 40, 30330,
       "Constraint 'C_PK$ID' violated. Value in field 'ID' cannot be null"},
      {2, "ANNA", 40, 30320, "Constraint unique 'C_Unique$NAME' violated. Duplicate found."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    Fill(c.Id, c.Name, c.Age);
    // Each record is checked in both modes: here the answer is false, below the same buffer raises
    // the exception.
    EXPECT_EQ(CheckInsert(false), c.Code == 0);
    if (c.Code == 0) {
      EXPECT_TRUE(CheckInsert(true));
      continue;
    }
    const EOrvException e = Raised([&] { CheckInsert(true); });
    EXPECT_EQ(e.NativeError, c.Code);
    EXPECT_EQ(TextOf(e), c.Text);
  }
}

TEST_F(ConstraintManager, DuplicatesPassWithoutUniqueChecks) {
  // Repeats both keys of the stored record, and the second record has a NULL primary key. Since
  // raiseException is true, any violation would end the test with an exception.
  Fill(1, "ANNA", 40);
  EXPECT_TRUE(CheckInsert(true, false));
  Fill(-1, "BRUNO", 40);
  EXPECT_TRUE(CheckInsert(true, false));
}

TEST_F(ConstraintManager, AnUpdateFailsOnlyOnAnotherRecordsKey) {
  const TOrvPageItemID bruno = Store(2, "BRUNO", 40);
  FCursor->Edit(bruno);
  // The buffers are fetched at each call, so every check sees the fields set just before it.
  auto checkUpdate = [&] {
    return FConstraints.CheckConstraints(0, FCursor->GetCurrentRecordBuffer(),
                                         FCursor->GetEditRecordBuffer(), false, bruno, true, true);
  };
  EXPECT_TRUE(checkUpdate());  // its own keys are no duplicates
  FCursor->SetInt("AGE", 41);
  EXPECT_TRUE(checkUpdate());
  // ANNA belongs to record 1, so the key is now another record's.
  FCursor->SetText("NAME", "ANNA");
  EXPECT_EQ(NativeErrorOf(checkUpdate), 30320);
  // NAME gets its own value back, so the next failure comes from ID alone.
  FCursor->SetText("NAME", "BRUNO");
  FCursor->SetInt("ID", 1);
  EXPECT_EQ(NativeErrorOf(checkUpdate), 30319);
}

TEST_F(ConstraintManager, ACheckWithOnlyAMaximumTakesUpToIt) {
  // A separate manager keeps the fixture's CHECK out of the test; its minimum of 18 would refuse
  // age 0.
  TOrvBaseConstraintManager constraints(&FTable);
  TOrvConstraintDefCheck* check = constraints.GetConstraintDefs().AddCheck();
  check->SetName("UP_TO_65");
  check->SetColumnName("AGE");
  check->GetMaxValue().SetAsInteger(65);
  constraints.LinkObjectIds();
  auto checkAge = [&](int32_t age) {
    Fill(2, "BRUNO", age);
    return constraints.CheckConstraints(0, FCursor->GetCurrentRecordBuffer(), nullptr, true,
                                        TOrvPageItemID(), false, true);
  };
  // No minimum was set, so it is NULL and skipped, and only the maximum of 65 is compared.
  EXPECT_TRUE(checkAge(0));
  EXPECT_TRUE(checkAge(65));
  EXPECT_TRUE(checkAge(-1));  // NULL
  EXPECT_FALSE(checkAge(66));
}

TEST_F(ConstraintManager, APrimaryKeyIsNullOnlyWhenEveryColumnIs) {
  TOrvBaseConstraintManager constraints(&FTable);
  TOrvConstraintDefPrimary* primary = constraints.GetConstraintDefs().AddPK();
  primary->SetName("PK2");
  // The borrowed index covers ID only, while the constraint lists ID and AGE. Linking accepts
  // this, as it looks up the index and the columns by name without comparing them.
  primary->SetIndexName("PK_STAFF");
  primary->AddColumn("ID", 0);
  primary->AddColumn("AGE", 0);
  constraints.LinkObjectIds();
  auto check = [&] {
    return constraints.CheckConstraints(0, FCursor->GetCurrentRecordBuffer(), nullptr, true,
                                        TOrvPageItemID(), true, true);
  };
  // ID is NULL but AGE is 40, so the key does not count as NULL and the duplicate search finds
  // nothing.
  Fill(-1, "BRUNO", 40);
  EXPECT_TRUE(check());
  Fill(-1, "BRUNO", -1);
  const EOrvException e = Raised(check);
  EXPECT_EQ(e.NativeError, 30330);
  EXPECT_EQ(TextOf(e), "Constraint 'PK2' violated. Value in field 'ID,AGE' cannot be null");
}

TEST_F(ConstraintManager, ARenamedColumnStaysBound) {
  // Only the field definition is renamed; RenameColumn is not called. The constraint still finds
  // the field by id 101, so the message shows the old name within the constraint's name and the
  // new one for the field.
  FTable.GetFieldManager()->GetFieldDefs().GetFieldDefByName("NAME")->SetName("FULLNAME");
  Fill(2, "", 40);
  const EOrvException e = Raised([&] { CheckInsert(true); });
  EXPECT_EQ(e.NativeError, 30026);
  EXPECT_EQ(TextOf(e), "Constraint '$C_NotNull$STAFF$NAME' violated. Value in field 'FULLNAME' "
                       "cannot be null");
}

TEST_F(ConstraintManager, UnknownColumnsAndTypesAlwaysRaise) {
  TOrvConstraintDefs& defs = FConstraints.GetConstraintDefs();
  struct TCase {
    std::function<void()> Spoil;
    int32_t Code;
  };
  // 999 is outside the ids 100 to 102 given to the fields, so each lookup by id must fail with the
  // code of its constraint type.
  const TCase cases[] = {
      {[&] { static_cast<TOrvColumnConstraintDef*>(defs.GetDef(0))->SetColumnObjectID(999); },
       30024},
      {[&] { static_cast<TOrvColumnConstraintDef*>(defs.GetDef(1))->SetColumnObjectID(999); },
       30028},
      {[&] {
         auto* primary = static_cast<TOrvConstraintDefUnique*>(defs.GetDef(2));
         primary->SetColumns({{"ID", 999}});
       },
       30329},
  };
  for (const TCase& c : cases) {
    c.Spoil();
    Fill(2, "BRUNO", 40);
    // Called with raiseException false to show that a broken binding is thrown all the same.
    EXPECT_EQ(NativeErrorOf([&] { CheckInsert(false); }), c.Code);
    // Without this the definition at position 0 would go on raising 30024 and hide the codes of
    // the later cases.
    FConstraints.LinkObjectIds();  // binds the spoiled ids again by name
    EXPECT_TRUE(CheckInsert(false));
  }
}

TEST_F(ConstraintManager, LinkingRaisesForMissingObjects) {
  TOrvBaseConstraintManager constraints(&FTable);
  TOrvConstraintDefs& defs = constraints.GetConstraintDefs();
  defs.AddNotNull()->SetColumnName("NOPE");
  // Definitions are linked one at a time here, because LinkObjectIds would stop at this first one
  // on every call.
  EXPECT_EQ(NativeErrorOf([&] { constraints.LinkObjectId(*defs.GetDef(0)); }), 30027);

  // The pointer is used again after AddPK has added another definition, so the test relies on
  // definitions staying where they are.
  TOrvConstraintDefUnique* unique = defs.AddUnique();
  unique->SetIndexName("NOPE");
  EXPECT_EQ(NativeErrorOf([&] { constraints.LinkObjectId(*unique); }), 30326);
  TOrvConstraintDefPrimary* primary = defs.AddPK();
  primary->SetIndexName("NOPE");
  EXPECT_EQ(NativeErrorOf([&] { constraints.LinkObjectId(*primary); }), 30325);

  // The index and the columns before the missing one keep the ids found.
  primary->SetIndexName("PK_STAFF");
  primary->AddColumn("ID", 0);
  primary->AddColumn("NOPE", 0);
  // The index is found first, then ID, and NOPE fails last, which is why the two ids checked below
  // are already set.
  EXPECT_EQ(NativeErrorOf([&] { constraints.LinkObjectId(*primary); }), 30331);
  EXPECT_EQ(primary->GetIndexObjectID(), FPrimaryID);
  EXPECT_EQ(primary->GetColumns()[0].ColumnObjectID, 100);
  unique->SetIndexName("UQ_NAME");
  unique->AddColumn("NOPE", 0);
  EXPECT_EQ(NativeErrorOf([&] { constraints.LinkObjectId(*unique); }), 30332);
}

TEST_F(ConstraintManager, TakenAutomaticNamesGetANumber) {
  testing::TScopedRandom random(7);
  TOrvBaseConstraintManager constraints(&FTable);
  TOrvConstraintDefs& defs = constraints.GetConstraintDefs();
  // Both constraints lead to the same base name: the first takes it, so the second has to add a
  // number.
  defs.AddNotNull()->SetColumnName("NAME");
  defs.AddNotNull()->SetColumnName("NAME");
  defs.AddCheck()->SetColumnName("AGE");
  constraints.FillConstraintAutoNames();
  const std::string base = "$C_NotNull$STAFF$NAME";
  EXPECT_EQ(defs.GetDef(0)->GetName(), base);
  const std::string second = defs.GetDef(1)->GetName();
  ASSERT_GT(second.size(), base.size());
  EXPECT_EQ(second.substr(0, base.size()), base);
  // All that follows the base name is the number, so it can be read as a whole.
  const int32_t number = std::stoi(second.substr(base.size()));
  EXPECT_GE(number, 0);
  EXPECT_LE(number, 65534);
  EXPECT_EQ(defs.GetDef(2)->GetName(), "$C_Check$STAFF$AGE");

  // The three earlier constraints have names by now and are skipped, so the unnamed UNIQUE one is
  // what raises.
  defs.AddUnique();
  EXPECT_EQ(NativeErrorOf([&] { constraints.FillConstraintAutoNames(); }), 30038);
}

TEST_F(ConstraintManager, ConstraintsFollowTheTablesIndexes) {
  const int32_t plainID = AddIndex("BY_AGE", "AGE", false, false);
  const TOrvConstraintDefs& defs = FConstraints.GetConstraintDefs();
  // Position 2 is BY_AGE, after the two indexes of the constructor. It is neither primary nor
  // unique, so the count stays at 4.
  FConstraints.AddConstraintFromIndex(*Indexes().GetIndexDefs().GetIndexDef(2));
  EXPECT_EQ(defs.GetCount(), 4);
  // No constraint holds this index id, so the call finds nothing to delete.
  FConstraints.DeleteConstraintForIndexID(plainID);
  EXPECT_EQ(defs.GetCount(), 4);

  FConstraints.DeleteConstraintForIndexID(FUniqueID);
  ASSERT_EQ(defs.GetCount(), 3);
  for (int32_t i = 0; i < defs.GetCount(); ++i) {
    EXPECT_NE(defs.GetDef(i)->GetConstraintType(), ctUnique);
  }
  // The name ANNA is still taken and the index UQ_NAME still exists, but with its constraint gone
  // no check asks for the duplicate.
  Fill(2, "ANNA", 40);
  EXPECT_TRUE(CheckInsert(true));
}

TEST_F(ConstraintManager, AnIndexConstraintThatCannotBeBoundIsNotKept) {
  // This definition is never given to CreateIndex, so linking cannot find an index of that name.
  TOrvIndexDef def;
  def.SetName("NOT_THERE");
  // AGE: the constraint name made for NAME is the unique index UQ_NAME's already.
  def.AssignByNames({"AGE"}, {""}, {""});
  def.SetUnique(true);
  EXPECT_EQ(NativeErrorOf([&] { FConstraints.AddConstraintFromIndex(def); }), 30326);
  // The constraint was appended before linking failed, so a count of 4 shows that it was taken off
  // again.
  EXPECT_EQ(FConstraints.GetConstraintDefs().GetCount(), 4);
}

}  // namespace
}  // namespace orv
