// A MEMORY table for tests of table data: PEOPLE (ID integer, NAME varchar(20), NOTE BLOB) with a
// primary index PK on ID, a unique index BY_NAME on NAME and NOT NULL on NAME, created in a
// database data of the test's own through a cursor of session 0.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/storage/OrvConstraintManager.h"
#include "engine/storage/OrvMemoryDatabase.h"
#include "testing/TableCursor.h"
#include "testing/TestSession.h"

namespace orv::testing {

// The definitions of PEOPLE; each call makes fresh ones.
inline void PeopleDefinitions(TOrvFieldDefs& fields, TOrvIndexDefs& indexes,
                              TOrvConstraintDefs& constraints) {
  fields.AddCreated()->SetName("ID");
  fields.GetDef(0)->SetFieldDefDataType(bftSignedInt32, 0);
  fields.AddCreated()->SetName("NAME");
  fields.GetDef(1)->SetFieldDefDataType(bftVarchar, 20);
  fields.AddCreated()->SetName("NOTE");
  fields.GetDef(2)->SetFieldDefDataType(bftBlob, 0);
  fields.GetDef(2)->SetBLOBCompressionAlgorithm(acaZLIB);
  fields.GetDef(2)->SetBLOBCompressionMode(6);
  fields.GetDef(2)->SetBLOBBlockSize(64);

  TOrvIndexDef* byID = indexes.AddCreated();
  byID->SetName("PK");
  byID->AssignByNames({"ID"}, {""}, {""});
  byID->SetPrimary(true);
  TOrvIndexDef* byName = indexes.AddCreated();
  byName->SetName("BY_NAME");
  byName->AssignByNames({"NAME"}, {""}, {""});
  byName->SetUnique(true);

  constraints.AddNotNull()->SetColumnName("NAME");
}

class PeopleTable : public ::testing::Test {
protected:
  PeopleTable() : FSession(0), FCursor(&FSession, "People") {
    TOrvFieldDefs fields;
    TOrvIndexDefs indexes;
    TOrvConstraintDefs constraints;
    PeopleDefinitions(fields, indexes, constraints);
    FTable = &FCursor.Create(FDatabase, fields, indexes, constraints);
  }

  // Inserts a record through the cursor; answers the table data's result.
  bool Add(TTableCursor& cursor, int32_t id, const std::string& name) {
    cursor.NewRecord();
    cursor.SetInt("ID", id);
    cursor.SetText("NAME", name);
    return cursor.Insert();
  }
  bool Add(int32_t id, const std::string& name) { return Add(FCursor, id, name); }
  // Stands the cursor on the record with that ID (physical order), read into its buffer.
  void Find(TTableCursor& cursor, int32_t id) {
    cursor.UseIndex("");
    cursor.First();
    while (cursor.Move(grmNext) == grrOK) {
      if (cursor.GetInt("ID") == id) return;
    }
    ADD_FAILURE() << "no record " << id;
  }
  int32_t IndexID(const std::string& name) {
    return FTable->GetIndexManager()->GetIndexDefs().GetIndexDefByName(name)->GetObjectID();
  }
  TOrvConstraintDefs& Constraints() {
    return FTable->GetConstraintManager()->GetConstraintDefs();
  }

  TOrvMemoryDatabaseData FDatabase;
  TTestSession FSession;
  TTableCursor FCursor;
  TOrvTableData* FTable = nullptr;
};

}  // namespace orv::testing
