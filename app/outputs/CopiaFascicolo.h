// Filing a document the user chose (a PDF downloaded from a portal) as a copy in one of the
// program's folders. The copy is written beside the target under a temporary name, flushed and
// then renamed over the target, so an earlier copy is either replaced whole or left exactly as it
// was. Choosing the filed copy itself copies nothing.
#pragma once

#include <cstdint>
#include <string>

namespace orv {

// The largest document that is filed: a notice or a receipt is a few hundred kilobytes.
inline constexpr int64_t kMassimoDocumentoFascicolo = 64 * 1024 * 1024;

// Copies `sorgente` to `destinazione` (whose folder must exist). True once the copy is in place,
// also when both names lead to the same file (nothing is written then); false when the source
// cannot be read or is larger than kMassimoDocumentoFascicolo, or the copy cannot be written or
// renamed into place, an existing target then keeping its bytes.
bool CopiaNelFascicolo(const std::string& sorgente, const std::string& destinazione);

}  // namespace orv
