/*
 * Builds, searches and refreshes the index definitions of a dataset. Lookups return a reference to
 * an entry the list owns and raise an error when nothing fits, so callers get no null to test.
 * Update passes UpdateWith a callback that has the dataset refill the list; with a null FDataSet
 * the callback does nothing.
 */
#include "platform/data/IndexDefs.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataTexts.h"
#include "platform/data/DatabaseError.h"
#include "platform/data/FieldList.h"
#include "platform/data/SameName.h"

namespace orv {

TIndexDef& TIndexDefs::Add(const std::string& name, const std::string& fields,
                           TIndexOptions options) {
  return Append(std::make_unique<TIndexDef>(name, fields, options));
}

TIndexDef& TIndexDefs::Find(const std::string& name) const {
  for (const auto& def : FItems)
    if (SameName(def->Name(), name)) return *def;
  DatabaseErrorFmt(DataTexts::SIndexNotFound, {name}, FDataSet);
}

void TIndexDefs::Update() {
  UpdateWith([this] {
    if (FDataSet) FDataSet->UpdateIndexDefs();
  });
}

TIndexDef& TIndexDefs::GetIndexForFields(const std::string& fields, bool caseInsensitive) const {
  std::vector<std::string> wanted = SplitFieldList(fields);
  auto usable = [&](const TIndexDef& def) {
    return !(def.Options() & ixDescending) &&
           ((def.Options() & ixCaseInsensitive) != 0) == caseInsensitive;
  };
  // How many leading fields of the index match the wanted list; -1 when one differs.
  auto leading = [&](const TIndexDef& def) {
    std::vector<std::string> have = SplitFieldList(def.Fields());
    if (have.size() < wanted.size()) return -1;
    for (size_t i = 0; i < wanted.size(); ++i)
      if (!SameName(have[i], wanted[i])) return -1;
    return static_cast<int>(have.size());
  };
  // An empty wanted list would count as the beginning of any index, so it goes straight to the
  // error.
  if (!wanted.empty()) {
    // Equal length is tried over the whole list first, so an index on A wins for "A" even when one
    // on A;B was added earlier.
    for (const auto& def : FItems)
      if (usable(*def) && leading(*def) == static_cast<int>(wanted.size())) return *def;
    for (const auto& def : FItems)
      if (usable(*def) && leading(*def) > static_cast<int>(wanted.size())) return *def;
  }
  DatabaseErrorFmt(DataTexts::SNoIndexForFields, {fields}, FDataSet);
}

}  // namespace orv
