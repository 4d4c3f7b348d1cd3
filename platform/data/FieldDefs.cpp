/*
 * Keeps column definitions unique by name and numbered in order of adding. Update fills the list
 * through the dataset's InitFieldDefs.
 */
#include "platform/data/FieldDefs.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataTexts.h"
#include "platform/data/DatabaseError.h"
#include "platform/data/SameName.h"

namespace orv {

TFieldDef& TFieldDefs::Add(const std::string& name, TFieldType dataType, int size,
                           bool required) {
  // Both checks come before Append, so a refused name changes neither the list nor its Updated
  // flag. The third definition added gets number 3.
  if (name.empty()) DatabaseError(DataTexts::SFieldDefNameMissing, FDataSet);
  if (IndexOf(name) >= 0) DatabaseErrorFmt(DataTexts::SDuplicateFieldName, {name}, FDataSet);
  return Append(std::make_unique<TFieldDef>(name, dataType, size, required, Count() + 1));
}

int TFieldDefs::IndexOf(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameName(FItems[i]->Name(), name)) return i;
  return -1;
}

TFieldDef& TFieldDefs::Find(const std::string& name) const {
  int index = IndexOf(name);
  if (index < 0) DatabaseErrorFmt(DataTexts::SFieldNotFound, {name}, FDataSet);
  return *FItems[index];
}

void TFieldDefs::Update() {
  // The flag is set after the refresh because every Add resets it; if InitFieldDefs raises, it
  // stays false and the next Update tries again.
  UpdateWith([this] {
    if (FDataSet) FDataSet->InitFieldDefs();
  });
}

}  // namespace orv
