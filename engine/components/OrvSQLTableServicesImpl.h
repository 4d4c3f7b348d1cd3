// The components' side of the SQL engine's table services (engine/sql/OrvSQLTableServices.h):
// table-definition statements work through a TOrvTable made by CreateSQLTableObjects, and the
// transaction statements through the query's database component.
#pragma once

namespace orv {

class TOrvAdvFieldDef;
struct TSQLFieldDef;

// Copies the name and the settings the statement gave (their "new" flag set) into def; the
// others keep def's values.
void CopyFieldDef(TOrvAdvFieldDef& def, const TSQLFieldDef& sqlDef);

// Installs the services (idempotent).
void InstallSQLTableServicesOfComponents();

}  // namespace orv
