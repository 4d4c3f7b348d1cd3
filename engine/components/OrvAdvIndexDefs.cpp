/*
 * Copies, appends and deletes index definitions, and passes a request to refresh them on to the
 * dataset. The list's Assign can leave temporary indexes behind, so a copy may be shorter than its
 * source.
 */
#include "engine/components/OrvAdvIndexDefs.h"

#include "engine/storage/OrvNames.h"
#include "platform/data/DataSet.h"

namespace orv {

void TOrvAdvIndexDef::Assign(const TOrvAdvIndexDef& source) {
  if (&source == this) return;
  FName = source.FName;
  FFields = source.FFields;
  FDescFields = source.FDescFields;
  FCaseInsFields = source.FCaseInsFields;
  FOptions = source.FOptions;
  FMaxIndexedSizes = source.FMaxIndexedSizes;
  FTemporary = source.FTemporary;
}

void TOrvAdvIndexDefs::Assign(const TOrvAdvIndexDefs& source, bool skipTemporaryIndexes) {
  // Assigning a list to itself changes nothing, so temporary indexes stay in it even when
  // skipTemporaryIndexes is true.
  if (&source == this) return;
  Clear();
  for (int32_t i = 0; i < source.GetCount(); ++i) {
    const TOrvAdvIndexDef& def = *source.GetDef(i);
    // Either sign is enough: the flag, or TEMPORARY anywhere in the upper-cased name, so
    // my_temporary_1 is skipped even with its flag false. Skipping the second of three definitions
    // puts the third at position 1.
    if (skipTemporaryIndexes &&
        (def.GetTemporary() ||
         LocaleUpperName(def.GetName()).find("TEMPORARY") != std::string::npos)) {
      continue;
    }
    AddIndexDef()->Assign(def);
  }
}

TOrvAdvIndexDef* TOrvAdvIndexDefs::Add(std::string_view name, std::string_view fields,
                                       TIndexOptions options, bool temporary,
                                       std::string_view descFields,
                                       std::string_view caseInsFields,
                                       std::string_view maxIndexedSizes) {
  TOrvAdvIndexDef* def = AddIndexDef();
  def->SetName(name);
  def->SetFields(fields);
  def->SetOptions(options);
  def->SetTemporary(temporary);
  def->SetDescFields(descFields);
  def->SetCaseInsFields(caseInsFields);
  def->SetMaxIndexedSizes(maxIndexedSizes);
  return def;
}

void TOrvAdvIndexDefs::DeleteIndexDef(std::string_view indexName) {
  DeleteNamed(indexName, 20190, "Index '%s' not found");
}

void TOrvAdvIndexDefs::Update() {
  // Without a dataset the call does nothing.
  if (FDataset) FDataset->UpdateIndexDefs();
}

}  // namespace orv
