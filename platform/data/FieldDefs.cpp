#include "platform/data/FieldDefs.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataTexts.h"
#include "platform/data/DatabaseError.h"
#include "platform/data/SameName.h"

namespace orv {

TFieldDef& TFieldDefs::Add(const std::string& name, TFieldType dataType, int size,
                           bool required) {
  if (name.empty()) DatabaseError(DataTexts::SFieldDefNameMissing, FDataSet);
  if (IndexOf(name) >= 0) DatabaseErrorFmt(DataTexts::SDuplicateFieldName, {name}, FDataSet);
  FItems.push_back(std::make_unique<TFieldDef>(name, dataType, size, required, Count() + 1));
  FUpdated = false;
  return *FItems.back();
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

void TFieldDefs::Clear() {
  FItems.clear();
  FUpdated = false;
}

void TFieldDefs::Assign(const TFieldDefs& source) {
  if (&source == this) return;
  FItems.clear();
  for (const auto& def : source.FItems) FItems.push_back(std::make_unique<TFieldDef>(*def));
  FUpdated = false;
}

void TFieldDefs::Update() {
  if (FUpdated) return;
  if (FDataSet) FDataSet->InitFieldDefs();
  FUpdated = true;
}

}  // namespace orv
