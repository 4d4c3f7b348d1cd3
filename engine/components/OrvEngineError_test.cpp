// The record errors of the datasets as the engine raises them: a database error whose message
// carries the cursor's result code and its text, or, for a refused check, the check's own text.
#include "engine/components/OrvEngineError.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/components/OrvTable.h"
#include "testing/DataSetTables.h"
#include "testing/EngineErrorOf.h"

namespace orv {
namespace {

using testing::EngineErrorOf;
using testing::NewTable;

class EngineErrorTest : public testing::TDataSetTablesTest {
protected:
  // STAFF (ID, AGE 0..150) with the row 1, 30, on a database file shared with a second program.
  EngineErrorTest() {
    AddOtherProgram();
    auto table = NewTable("DB", "STAFF");
    table->AdvFieldDefs().Add("ID", aftInteger, 0, true);
    TOrvAdvFieldDef* age = table->AdvFieldDefs().Add("AGE", aftInteger, 0, false);
    age->GetMinValue().SetAsInteger(0);
    age->GetMaxValue().SetAsInteger(150);
    table->AdvIndexDefs().Add("PK", "ID", ixPrimary);
    table->CreateTable();
    table->Open();
    table->Append();
    table->FieldByName("ID")->SetAsInteger(1);
    table->FieldByName("AGE")->SetAsInteger(30);
    table->Post();
  }
  // A table on STAFF of the session named ("" is this program, "OTHER" the second one), standing
  // on its first record.
  static std::unique_ptr<TOrvTable> Staff(const std::string& sessionName) {
    auto table = NewTable("DB", "STAFF");
    table->SetSessionName(sessionName);
    table->Open();
    return table;
  }
};

TEST_F(EngineErrorTest, ARefusedCheckCarriesItsOwnText) {
  auto mine = Staff("");
  mine->Edit();
  mine->FieldByName("AGE")->SetAsInteger(200);
  const EOrvEngineError refused = EngineErrorOf([&] { mine->Post(); });
  EXPECT_EQ(refused.ErrorCode(), -8);
  EXPECT_NE(refused.ErrorMessage().find("AGE"), std::string::npos) << refused.ErrorMessage();
  EXPECT_EQ(refused.Message, "Orvantis Engine Error # -8 " + refused.ErrorMessage());
  mine->Cancel();
}

TEST_F(EngineErrorTest, ARecordAnotherProgramEditsIsLocked) {
  auto mine = Staff("");
  mine->Edit();
  auto theirs = Staff("OTHER");
  const EOrvEngineError locked = EngineErrorOf([&] { theirs->Edit(); });
  EXPECT_EQ(locked.ErrorCode(), -12);
  EXPECT_EQ(locked.Message, "Orvantis Engine Error # -12 Record is locked");
  mine->Cancel();
  EXPECT_EQ(EngineErrorOf([&] { theirs->Edit(); }).ErrorCode(), 0);
  theirs->Cancel();
}

// A result the cursor does not name (no failure, or a code outside its list) has no text.
TEST_F(EngineErrorTest, OnlyAFailedResultRaises) {
  EXPECT_NO_THROW(CheckEngineResult(0, "whatever the text"));
  EXPECT_EQ(EOrvEngineError(-14, "ignored").Message, "Orvantis Engine Error # -14 ");
}

}  // namespace
}  // namespace orv
