// The program's own folder: what lives "beside the program" (the database folder, the report
// templates, the exported documents) lives beside the executable that is running, wherever it was
// started from. Tests put a scratch folder in its place.
#pragma once

#include <string>

namespace orv {

// The folder of the running executable with every link resolved, ending in "/"; the folder set by
// SetProgramFolder while one is set.
std::string ProgramFolder();
// Sets the folder ProgramFolder answers ("/" is appended when missing); "" brings back the
// executable's. Answers the folder set before ("" when none was).
std::string SetProgramFolder(const std::string& folder);

// Sets the program folder for the life of a scope, then brings back what was set before.
class TScopedProgramFolder {
public:
  explicit TScopedProgramFolder(const std::string& folder)
      : FReplaced(SetProgramFolder(folder)) {}
  ~TScopedProgramFolder() { SetProgramFolder(FReplaced); }
  TScopedProgramFolder(const TScopedProgramFolder&) = delete;
  TScopedProgramFolder& operator=(const TScopedProgramFolder&) = delete;

private:
  std::string FReplaced;
};

}  // namespace orv
