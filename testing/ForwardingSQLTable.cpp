/*
 * Swaps the engine's table factory for a copy in which one creating function passes its new tables
 * through a caller's wrapper. The functions put into that copy capture nothing, so they reach the
 * wrapper and the wrapped factory through two file-level pointers. The constructor sets both
 * before it installs the copy, and the destructor puts the old factory back before it clears them.
 */
#include "testing/ForwardingSQLTable.h"

namespace orv::testing {

namespace {

// The installed wrapper and the factory it wraps (one at a time).
TScopedStatementTableWrapper::TWrap* currentWrap = nullptr;
const TOrvSQLTableFactory* wrappedFactory = nullptr;

std::unique_ptr<TOrvSQLTable> NewWrappedStatementTable(TDataSet* query,
                                                       const std::string& databaseFileName,
                                                       bool inMemory, const std::string& password,
                                                       const std::string& tableName) {
  return (*currentWrap)(wrappedFactory->NewStatementTable(query, databaseFileName, inMemory,
                                                          password, tableName));
}

std::unique_ptr<TOrvSQLTable> NewWrappedResultTable(const std::string& sessionName) {
  return (*currentWrap)(wrappedFactory->NewTable(sessionName));
}

}  // namespace

TScopedStatementTableWrapper::TScopedStatementTableWrapper(TWrap wrap, bool resultTables)
    : FFactory(SQLTableFactory()), FPrevious(&SQLTableFactory()) {
  // Static, so that currentWrap points at storage that outlives the constructor; a later scope
  // overwrites the wrapper kept here.
  static TWrap installed;
  installed = std::move(wrap);
  currentWrap = &installed;
  wrappedFactory = FPrevious;
  if (resultTables) {
    FFactory.NewTable = &NewWrappedResultTable;
  } else {
    FFactory.NewStatementTable = &NewWrappedStatementTable;
  }
  InstallSQLTableFactory(&FFactory);
}

TScopedStatementTableWrapper::~TScopedStatementTableWrapper() {
  InstallSQLTableFactory(FPrevious);
  currentWrap = nullptr;
  wrappedFactory = nullptr;
}

}  // namespace orv::testing
