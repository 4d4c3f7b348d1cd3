/*
 * Copies, appends and deletes column definitions in the list that owns them. Add and the list's
 * Assign both append a default definition first and then fill it in place, so the pointer Add
 * returns belongs to the list.
 */
#include "engine/components/OrvAdvFieldDefs.h"

namespace orv {

void TOrvAdvFieldDef::Assign(const TOrvAdvFieldDef& source) {
  if (&source == this) return;
  FName = source.FName;
  FObjectID = source.FObjectID;
  FDataType = source.FDataType;
  FRequired = source.FRequired;
  FSize = source.FSize;
  FDefaultValue.Assign(source.FDefaultValue, true);
  FMinValue.Assign(source.FMinValue, true);
  FMaxValue.Assign(source.FMaxValue, true);
  FAutoincIncrement = source.FAutoincIncrement;
  FAutoincInitialValue = source.FAutoincInitialValue;
  FAutoincMinValue = source.FAutoincMinValue;
  FAutoincMaxValue = source.FAutoincMaxValue;
  FAutoincCycled = source.FAutoincCycled;
  FBLOBCompressionAlgorithm = source.FBLOBCompressionAlgorithm;
  FBLOBCompressionMode = source.FBLOBCompressionMode;
  FBLOBBlockSize = source.FBLOBBlockSize;
}

void TOrvAdvFieldDefs::Assign(const TOrvAdvFieldDefs& source) {
  // Without this test Clear would free the very definitions the loop is about to copy.
  if (&source == this) return;
  Clear();
  for (int32_t i = 0; i < source.GetCount(); ++i) AddFieldDef()->Assign(*source.GetDef(i));
}

TOrvAdvFieldDef* TOrvAdvFieldDefs::Add(std::string_view name, TOrvAdvancedFieldType dataType,
                                       int32_t size, bool required,
                                       TCompressionAlgorithm blobCompressionAlgorithm,
                                       uint8_t blobCompressionMode) {
  // The name is not checked against the list: a second "ID" is appended, but a search by name
  // keeps finding the first. Settings without a parameter keep their defaults, such as object id
  // -1.
  TOrvAdvFieldDef* def = AddFieldDef();
  def->SetName(name);
  def->SetDataType(dataType);
  def->SetSize(size);
  def->SetRequired(required);
  def->SetBLOBCompressionAlgorithm(blobCompressionAlgorithm);
  def->SetBLOBCompressionMode(blobCompressionMode);
  return def;
}

void TOrvAdvFieldDefs::DeleteFieldDef(std::string_view fieldName) {
  DeleteNamed(fieldName, 30349, "Field '%s' not found");
}

}  // namespace orv
