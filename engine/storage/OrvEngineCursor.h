// The storage engine's own cursors. Some storage work reads a table through a cursor of its own
// (filling a new index from the table's records); the cursor class belongs to the database
// components, so the components install a factory for it once at start-up, as they install the
// SQL engine's expression services.
#pragma once

#include <memory>

namespace orv {

class TOrvCursor;

using TOrvEngineCursorFactory = std::unique_ptr<TOrvCursor> (*)();

// Installs the factory (nullptr removes it) and answers the one it replaced.
TOrvEngineCursorFactory InstallEngineCursorFactory(TOrvEngineCursorFactory factory);

// A new cursor that is not open, from the installed factory; without one 20369 "Engine cursors
// are not installed".
std::unique_ptr<TOrvCursor> CreateEngineCursor();

}  // namespace orv
