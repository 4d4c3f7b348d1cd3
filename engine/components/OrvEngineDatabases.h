// The engine's process-wide start and end: the built-in databases in the process-wide database
// data list (MEMORY first, then TEMP) and the services the storage engine is given from above it
// (the SQL engine's expressions, the local cursor as the engine's own cursor).
#pragma once

namespace orv {

// Installs the services and adds the built-in databases to the list; design-time mode is
// cleared. Idempotent: a second call while they are in the list does nothing.
void InitializeEngineDatabases();

// Frees every database data object of the list, the built-in ones included; each leaves the
// list as it goes. Every cursor must have been closed. InitializeEngineDatabases may run again.
void FinalizeEngineDatabases();

}  // namespace orv
