#include "app/core/IstruzioniSql.h"

namespace orv {

const std::vector<const TIstruzioneSql*>& IstruzioniContributi() {
  static const std::vector<const TIstruzioneSql*> istruzioni;
  return istruzioni;
}

}  // namespace orv
