/*
 * Keeps an ordered list of separately allocated parameters, reached by a checked index or by a
 * search on the name.
 */
#include "engine/sql/OrvSQLParams.h"

#include "engine/sql/OrvReservedWords.h"
#include "platform/os/Exception.h"

namespace orv {

void TOrvSQLParams::CheckIndex(int32_t index) const {
  if (index < 0 || index >= Count()) throw ERangeError();
}

TOrvSQLParam& TOrvSQLParams::GetValue(int32_t index) const {
  CheckIndex(index);
  return *FParamList[static_cast<size_t>(index)];
}

void TOrvSQLParams::SetValue(int32_t index, std::unique_ptr<TOrvSQLParam> param) {
  CheckIndex(index);
  if (!param) throw ERangeError();
  FParamList[static_cast<size_t>(index)] = std::move(param);
}

TOrvSQLParam& TOrvSQLParams::AddCreated() {
  FParamList.push_back(std::make_unique<TOrvSQLParam>());
  // Each parameter has its own allocation, so this reference survives growth of the vector, until
  // SetValue replaces the parameter or Clear frees it.
  return *FParamList.back();
}

TOrvSQLParam* TOrvSQLParams::GetParamByName(std::string_view name) const {
  const std::string wanted = AsciiUpperCase(name);
  for (const auto& param : FParamList) {
    if (AsciiUpperCase(param->Name) == wanted) return param.get();
  }
  return nullptr;
}

}  // namespace orv
