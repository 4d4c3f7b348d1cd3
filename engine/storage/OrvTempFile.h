// Positioned transfers on the TEMP engine's temporary files: each moves count bytes at its own
// position (the file's position is left alone) and answers the bytes moved; a failure of the
// system counts as a short transfer, which the callers turn into their own errors.
#pragma once

#include <cstdint>

namespace orv {

class TOrvFileStream;

int32_t ReadTempFileAt(TOrvFileStream& file, void* buffer, int32_t count, int64_t position);
int32_t WriteTempFileAt(TOrvFileStream& file, const void* buffer, int32_t count,
                        int64_t position);

}  // namespace orv
