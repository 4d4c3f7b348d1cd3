// The child program of the damaged-file campaign (DamagedFileCampaign_test): probes one database
// file as a program would use it and prints the report on standard output.
//
//   DamagedFileProbe <file> [password]
#include <iostream>

#include "engine/components/OrvLocalCursor.h"
#include "testing/DamagedFileProbe.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: DamagedFileProbe <file> [password]\n";
    return 2;
  }
  orv::InstallLocalEngineCursors();
  std::cout << orv::testing::ProbeDatabaseFile(argv[1], argc > 2 ? argv[2] : "").ToText()
            << std::flush;
  return 0;
}
