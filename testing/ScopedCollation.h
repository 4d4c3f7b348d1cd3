// Puts the collator of another locale in force for the life of a scope (text keys written under
// another order) and puts the replaced one back.
#pragma once

#include <string>

#include "platform/os/Collation.h"

namespace orv::testing {

class TScopedCollationLocale {
public:
  explicit TScopedCollationLocale(const std::string& locale)
      : FReplaced(SetCollationLocale(locale)) {}
  ~TScopedCollationLocale() { SetCollationLocale(FReplaced); }
  TScopedCollationLocale(const TScopedCollationLocale&) = delete;
  TScopedCollationLocale& operator=(const TScopedCollationLocale&) = delete;

private:
  std::string FReplaced;
};

}  // namespace orv::testing
