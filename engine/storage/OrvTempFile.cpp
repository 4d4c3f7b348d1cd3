/*
 * Passes positioned transfers to the stream's handle and turns EOSError, and no other exception,
 * into 0 bytes moved, so callers detect failure by comparing the result with count.
 */
#include "engine/storage/OrvTempFile.h"

#include "engine/foundations/OrvStreams.h"
#include "platform/os/Exception.h"

namespace orv {

int32_t ReadTempFileAt(TOrvFileStream& file, void* buffer, int32_t count, int64_t position) {
  try {
    return file.GetHandle()->ReadAt(buffer, count, position);
  } catch (const EOSError&) {
    return 0;
  }
}

int32_t WriteTempFileAt(TOrvFileStream& file, const void* buffer, int32_t count,
                        int64_t position) {
  try {
    return file.GetHandle()->WriteAt(buffer, count, position);
  } catch (const EOSError&) {
    return 0;
  }
}

}  // namespace orv
