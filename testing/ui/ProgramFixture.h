// A scratch world for the program's form tests: the engine started, an empty program folder (the
// built "Reports" copied in on request), the data module made there and installed as DM(), and a
// clock standing still at a given moment. Everything is undone in reverse order. For the tests
// of app/ only, which link the program's core.
#pragma once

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
