// An entry point that puts arbitrary text through the expression object, for a fuzzer and for the
// seeded run of the test suite: parsed as a condition, as a value, as a filter and as a DEFAULT;
// bound to the records of a small table; evaluated on them; aggregated over them; turned into
// index conditions whose nodes are taken out and given back. Engine and platform errors are the
// expected answer to a bad text; any other exception, a tree that does not come back as it was
// after the give-back, or an evaluation that yields no value comes back as false with a
// description. Sanitizers catch the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orv {

// The first byte chooses the options: bit 0 a case-insensitive filter, bit 1 a partial-key
// filter. The rest is the text. The table has ID INTEGER, ANNO INTEGER, MESE INTEGER,
// COGNOME VARCHAR(20), ATTIVO BOOLEAN, DATA_CESSAZIONE DATE, IMPORTO DOUBLE and CODICE VARCHAR(8),
// indexes on ID, on ANNO and MESE, on COGNOME ignoring case and on DATA_CESSAZIONE descending;
// the parameters are those of FuzzParams.h.
bool FuzzExpression(const uint8_t* data, size_t size, std::string& failure);

}  // namespace orv
