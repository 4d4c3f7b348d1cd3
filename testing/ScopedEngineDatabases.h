// The engine's built-in databases for the length of a scope: started as at program start and
// freed at its end, so that every test begins with an empty MEMORY database.
#pragma once

#include "engine/components/OrvEngineDatabases.h"

namespace orv::testing {

class TScopedEngineDatabases {
public:
  TScopedEngineDatabases() { InitializeEngineDatabases(); }
  ~TScopedEngineDatabases() { FinalizeEngineDatabases(); }
  TScopedEngineDatabases(const TScopedEngineDatabases&) = delete;
  TScopedEngineDatabases& operator=(const TScopedEngineDatabases&) = delete;
};

}  // namespace orv::testing
