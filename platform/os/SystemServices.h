// Operating-system services other than files: GUIDs, the temporary folder, free memory, and the
// clock. The clock is replaceable so that tests of retries and timeouts need not wait.
#pragma once

#include <cstdint>
#include <string>

#include "platform/os/DateTime.h"

namespace orv {

// A new random GUID in its braced upper-case text form, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
std::string NewGUIDString();

// The folder for temporary files: $TMPDIR when set and not empty, else /tmp; no trailing slash.
std::string TempFolder();

// Physical memory still available to the process (the kernel's estimate of memory available
// without swapping), clamped to 0x7FFFFFFF bytes, what a 32-bit process can see. The system is
// asked at most once per FreeMemoryProbeInterval milliseconds of the clock in force; in between
// the last answer stands (every cache and work buffer the engine makes asks).
int64_t GetFreePhysicalMemory();
constexpr uint32_t FreeMemoryProbeInterval = 1000;
// What GetFreePhysicalMemory asks, replaceable in tests (nullptr: the system); answers the probe
// it replaces. The answer standing is forgotten.
using TFreeMemoryProbe = int64_t (*)();
TFreeMemoryProbe SetFreeMemoryProbe(TFreeMemoryProbe probe);
// The machine's physical memory in bytes, read once per process; 0 when the system does not say.
int64_t GetPhysicalMemory();

// The clock: the wall clock (local date and time), monotonic milliseconds (wrapping like the
// platform's 32-bit tick count) and sleep. One object answers all three, so that a test that
// installs a clock controls every notion of time at once (testing/FakeClock.h).
class TClock {
public:
  virtual ~TClock() = default;
  virtual TDateTime Now() = 0;
  virtual uint32_t GetTickCount() = 0;
  virtual void Sleep(uint32_t milliseconds) = 0;
};

// The clock in force; the real one unless a test installed another.
TClock& Clock();
// Installs a clock (nullptr restores the real one) and answers the one it replaces (nullptr for
// the real one); the caller keeps it alive while installed.
TClock* SetClock(TClock* clock);

inline uint32_t GetTickCount() { return Clock().GetTickCount(); }
inline void Sleep(uint32_t milliseconds) { Clock().Sleep(milliseconds); }

}  // namespace orv
