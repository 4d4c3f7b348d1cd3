// The parameter list through which a caller hands values to the lexer. The lexer binds each
// parameter of a text while it scans, taking a copy of the value, so later changes to the list
// change no token already scanned.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundations/OrvVariant.h"

namespace orv {

// A typed value with a name.
class TOrvSQLParam : public TOrvVariant {
public:
  TOrvSQLParam() : TOrvVariant(bftUnknown) {}

  std::string Name;
};

class TOrvSQLParams {
public:
  TOrvSQLParams() = default;
  TOrvSQLParams(const TOrvSQLParams&) = delete;
  TOrvSQLParams& operator=(const TOrvSQLParams&) = delete;

  int32_t Count() const { return static_cast<int32_t>(FParamList.size()); }
  // An index outside 0..Count()-1 raises ERangeError.
  TOrvSQLParam& GetValue(int32_t index) const;
  // Frees the parameter at index and stores param there. A nil param, like a bad index, raises
  // ERangeError and changes nothing.
  void SetValue(int32_t index, std::unique_ptr<TOrvSQLParam> param);
  // Appends a null parameter of bftUnknown with an empty name; the caller sets both.
  TOrvSQLParam& AddCreated();
  void Clear() { FParamList.clear(); }
  // The first parameter whose name equals name with ASCII letters upper-cased; nil when none.
  TOrvSQLParam* GetParamByName(std::string_view name) const;

private:
  void CheckIndex(int32_t index) const;

  std::vector<std::unique_ptr<TOrvSQLParam>> FParamList;
};

}  // namespace orv
