/*
 * Text is parsed into a local date first, so the caller's variable changes only once the year has
 * passed its check.
 */
#include "app/core/LetturaDate.h"

#include "platform/os/Trim.h"

namespace orv {

bool LeggiDataDigitata(std::string_view testo, TDateTime& data) {
  TDateTime letta = 0;
  if (!TryStrToDate(TrimView(testo), letta)) return false;
  int anno = 0, mese = 0, giorno = 0;
  DecodeDate(letta, anno, mese, giorno);
  if (anno < 1900 || anno > 2100) return false;
  data = letta;
  return true;
}

}  // namespace orv
