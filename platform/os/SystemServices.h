// Operating-system services other than files: GUIDs, temporary file names, free memory, and the
// clock. The clock is replaceable so that tests of retries and timeouts need not wait.
#pragma once

#include <cstdint>
#include <string>

namespace orv {

// A new random GUID in its braced upper-case text form, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
std::string NewGUIDString();

// The folder for temporary files: $TMPDIR when set and not empty, else /tmp; no trailing slash.
std::string TempFolder();

// Creates a new, empty file with a unique name in the temporary folder (the prefix, six random
// characters, ".tmp") and returns its full name; the caller deletes it. Failure (no such folder,
// no permission) raises EOSError.
std::string CreateTempFileName(const std::string& prefix);

// Physical memory still available to the process (the kernel's estimate of memory available
// without swapping), clamped to 0x7FFFFFFF bytes, what a 32-bit process can see.
int64_t GetFreePhysicalMemory();

// The clock: monotonic milliseconds (wrapping like the platform's 32-bit tick count) and sleep.
class TClock {
public:
  virtual ~TClock() = default;
  virtual uint32_t GetTickCount() = 0;
  virtual void Sleep(uint32_t milliseconds) = 0;
};

// The clock in force; the real one unless a test installed another.
TClock& Clock();
// Installs a clock (nullptr restores the real one); the caller keeps it alive while installed.
void SetClock(TClock* clock);

inline uint32_t GetTickCount() { return Clock().GetTickCount(); }
inline void Sleep(uint32_t milliseconds) { Clock().Sleep(milliseconds); }

}  // namespace orv
