// The child program of the damaged-file campaign (DamagedFileCampaign_test): probes one database
// file as a program would use it and prints the report on standard output; with --repair, first
// repairs the file into <file>.repaired (a failed repair is told on standard error, exit 3) and
// probes that.
//
//   DamagedFileProbe [--repair] <file> [password]
#include <iostream>
#include <string>

#include "engine/components/OrvEngineUi.h"
#include "engine/components/OrvLocalCursor.h"
#include "engine/components/OrvMain.h"
#include "testing/DamagedFileProbe.h"

int main(int argc, char** argv) {
  const bool repair = argc > 1 && std::string(argv[1]) == "--repair";
  if (argc < 2 + repair) {
    std::cerr << "usage: DamagedFileProbe [--repair] <file> [password]\n";
    return 2;
  }
  orv::InstallLocalEngineCursors();
  std::string fileName = argv[1 + repair];
  const std::string password = argc > 2 + repair ? argv[2 + repair] : "";
  if (repair) {
    orv::InitializeOrvMain();
    orv::TOrvHeadlessEngineUi headless;
    std::string failure;
    {
      orv::TOrvScopedEngineUi installed(headless);
      failure = orv::testing::RepairDatabaseFile(fileName, password, fileName + ".repaired");
    }
    orv::FinalizeOrvMain();
    if (!failure.empty()) {
      std::cerr << "repair failed: " << failure << "\n";
      return 3;
    }
    fileName += ".repaired";
  }
  std::cout << orv::testing::ProbeDatabaseFile(fileName, password).ToText() << std::flush;
  return 0;
}
