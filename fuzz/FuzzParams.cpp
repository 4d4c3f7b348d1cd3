/*
 * Appends eight named parameters to the caller's list, so that texts with :ID or :P find values; a
 * second call on one list would append them again.
 */
#include "fuzz/FuzzParams.h"

#include "engine/sql/OrvSQLParams.h"

namespace orv {

void FillFuzzParams(TOrvSQLParams& params) {
  const auto add = [&](const char* name) -> TOrvSQLParam& {
    TOrvSQLParam& param = params.AddCreated();
    param.Name = name;
    return param;
  };
  add("ID").SetAsInteger(5);
  add("A").SetAsInteger(2024);
  add("M").SetAsInteger(3);
  add("D").SetAsTDate(45001);
  add("P").SetAsAnsiString(AnsiString("Ro%"));
  add("C").Clear(bftVarchar);
  add("N").SetAsAnsiString(AnsiString("DATORI"));
  add("T").SetAsInteger(3);
}

}  // namespace orv
