// A scratch world for the program's form tests: the engine started, an empty program folder (the
// built "Reports" copied in on request), the data module made there and installed as DM(), and a
// clock standing still at a given moment. Everything is undone in reverse order. For the tests
// of app/ only, which link the program's core.
//
// The database a first start makes (schema and reference rows) is made once per build of the test
// program and copied into each scratch folder before the data module opens it, so a test pays for
// an up-to-date start, not for a first one.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "app/core/DM.h"
#include "engine/components/OrvMain.h"
#include "engine/components/OrvSession.h"
#include "platform/data/Field.h"
#include "platform/os/ProgramFolder.h"
#include "testing/FakeClock.h"
#include "testing/ScratchFolder.h"

namespace orv::testing {

class TProgramFixture {
public:
  explicit TProgramFixture(TDateTime now) : FClock(now) {
    std::filesystem::create_directories(FFolder.Path() + "/Database");
    std::filesystem::copy_file(FirstStartDatabase(), FFolder.Path() + "/Database/Cedolini.orv");
    FDM = std::make_unique<TDM>();
    FReplacedDM = SetDM(FDM.get());
  }
  ~TProgramFixture() {
    SetDM(FReplacedDM);
    FDM.reset();
  }
  TProgramFixture(const TProgramFixture&) = delete;
  TProgramFixture& operator=(const TProgramFixture&) = delete;

  TDM& Dm() { return *FDM; }
  TFakeClock& Clock() { return FClock; }
  // The scratch program folder, ending in "/".
  std::string Folder() const { return FFolder.Path() + "/"; }

  // Copies the built program's "Reports" (beside the test program) into the scratch folder.
  void CopyReports() const {
    std::filesystem::copy(FBuiltFolder + "Reports", FFolder.Path() + "/Reports",
                          std::filesystem::copy_options::recursive);
  }

  void Execute(const std::string& sql) { FDM->EseguiSQL(sql); }
  // The first column of the first row of a query, as text; "NULL" for NULL, "" without rows.
  std::string Value(const std::string& sql) {
    const auto query = FDM->CreaQuery(sql);
    query->Open();
    if (query->Eof()) return "";
    const TField* field = query->Fields()[0];
    return field->IsNull() ? "NULL" : field->AsString();
  }
  int64_t Count(const std::string& table, const std::string& where = "") {
    return std::stoll(Value("SELECT COUNT(*) FROM " + table + (where.empty() ? "" : " WHERE " + where)));
  }

private:
  // The database file of a first start on an empty program folder. The test program makes it once
  // and keeps it beside itself under a name drawn from its own build time, so the test processes
  // of one build share it and a rebuilt program makes a new one; it is moved into place whole,
  // so processes that race both leave a complete file.
  std::string FirstStartDatabase() const {
    namespace fs = std::filesystem;
    const auto built =
        static_cast<uint64_t>(fs::last_write_time("/proc/self/exe").time_since_epoch().count());
    const std::string path = FBuiltFolder + "ProgramFixture-" + std::to_string(built) + ".orv";
    if (fs::exists(path)) return path;
    TScratchFolder folder;
    {
      const TScopedProgramFolder programFolder(folder.Path() + "/");
      const TDM firstStart;
    }
    GetDefaultSession()->Close();
    const std::string made = path + "." + std::to_string(::getpid());
    fs::copy_file(folder.Path() + "/Database/Cedolini.orv", made);
    fs::rename(made, path);
    return path;
  }

  struct TEngine {
    TEngine() { InitializeOrvMain(); }
    ~TEngine() {
      GetDefaultSession()->Close();
      FinalizeOrvMain();
    }
  };

  TEngine FEngine;
  TFakeClock FClock;
  std::string FBuiltFolder = ProgramFolder();
  TScratchFolder FFolder;
  TScopedProgramFolder FProgramFolder{FFolder.Path() + "/"};
  std::unique_ptr<TDM> FDM;
  TDM* FReplacedDM = nullptr;
};

}  // namespace orv::testing
