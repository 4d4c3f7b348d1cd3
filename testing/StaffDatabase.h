// The STAFF table of the local cursor's tests on a database file, and the opening of that file as
// one program does it: ID AUTOINC primary key, NAME, AGE checked to lie in 18..99 ("CK_AGE"), DOC
// a BLOB.
#pragma once

#include <cstdint>
#include <string>

#include "engine/components/OrvLocalSession.h"
#include "engine/storage/OrvConstraintDefs.h"
#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvIndexDefs.h"
#include "testing/MemoryTableCursor.h"

namespace orv::testing {

// Visible field number of DOC.
constexpr int32_t StaffDoc = 3;

void DefineStaff(TOrvFieldDefs& fields, TOrvIndexDefs& indexes, TOrvConstraintDefs& constraints);

// Prepares the session for the file as the database component does: a multi-user session carries
// its own name, so that it gets a database object of its own, as another program would; single-
// user sessions share one.
void PrepareStaffSession(TOrvLocalSession& session, const std::string& fileName,
                         const std::string& name, bool multiUser);

// Creates the file with an empty STAFF table, closed again.
void CreateStaffDatabase(const std::string& fileName);

// A new STAFF record; the cursor's result code.
int32_t AddStaff(TMemoryTableCursor& table, const std::string& name, int32_t age);

}  // namespace orv::testing
