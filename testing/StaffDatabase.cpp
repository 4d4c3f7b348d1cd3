/*
 * Builds one table definition and uses it to fill a new database file through a temporary
 * single-user session. Sessions are configured before they create or connect to the file, and
 * records are later added through a cursor the caller supplies.
 */
#include "testing/StaffDatabase.h"

#include "engine/storage/OrvIndexConstraint.h"
#include "testing/TableDefinitions.h"

namespace orv::testing {

void DefineStaff(TOrvFieldDefs& fields, TOrvIndexDefs& indexes, TOrvConstraintDefs& constraints) {
  AddField(fields, "ID", aftAutoInc);
  AddField(fields, "NAME", aftString, 20);
  AddField(fields, "AGE", aftInteger);
  // Fourth field added, hence number 3 counting from zero; StaffDoc relies on this order.
  AddField(fields, "DOC", aftBlob);
  IndexDefToConstraintDef(AddPrimaryKey(indexes, "PK_STAFF", {"ID"}, {"CASE"}, {"ASC"}),
                          constraints);

  TOrvConstraintDefCheck* check = constraints.AddCheck();
  check->SetName("CK_AGE");
  check->SetNames("AGE", "STAFF", "");
  check->GetMinValue().Clear(bftSignedInt32);
  check->GetMinValue().SetAsInteger(18);
  check->GetMaxValue().Clear(bftSignedInt32);
  check->GetMaxValue().SetAsInteger(99);
}

void PrepareStaffSession(TOrvLocalSession& session, const std::string& fileName,
                         const std::string& name, bool multiUser) {
  session.SetDatabaseName("DB");
  session.SetDatabaseFileName(fileName);
  session.SetMultiUser(multiUser);
  // In single-user mode the name argument is ignored, so an empty one will do.
  if (multiUser) session.SetSessionName(name);
  session.SetPageSize(4096);
  session.SetPageCountInExtent(8);
  session.SetMaxSessionCount(8);
}

void CreateStaffDatabase(const std::string& fileName) {
  TOrvLocalSession session;
  PrepareStaffSession(session, fileName, "", false);
  session.CreateDatabase();
  session.SetConnected(true);
  TOrvFieldDefs fields;
  TOrvIndexDefs indexes;
  TOrvConstraintDefs constraints;
  DefineStaff(fields, indexes, constraints);
  // Declared after the session and the definitions, so it is destroyed before them.
  TMemoryTableCursor table(session, "STAFF");
  table->CreateTable(fields, indexes, constraints);
  session.SetConnected(false);
}

int32_t AddStaff(TMemoryTableCursor& table, const std::string& name, int32_t age) {
  table.NewRecord();
  // ID and DOC are left as NewRecord set them, and the age is passed on without a check here.
  table.SetText("NAME", name);
  table.SetInt("AGE", age);
  return table.Insert();
}

}  // namespace orv::testing
