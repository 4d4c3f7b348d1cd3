/*
 * Answers questions about the machine and its time from Linux calls, /proc and the environment.
 * Time goes through one replaceable clock: Clock falls back to the real one when none is
 * installed. The free-memory reading takes its age from that same clock, so an installed clock
 * also decides when memory is asked again. The probe, its last answer and its tick share one
 * mutex; the clock pointer is atomic.
 */
#include "platform/os/SystemServices.h"

#include <sys/random.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <sstream>
#include <utility>

#include "platform/os/Exception.h"

namespace orv {

namespace {

constexpr int64_t kMaxVisibleMemory = 0x7FFFFFFF;

void FillRandom(unsigned char* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    // getrandom may deliver fewer bytes than asked, so the loop goes on from where it stopped; a
    // signal before any byte arrived only repeats the call.
    const ssize_t n = getrandom(buffer + done, size - done, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EOSError::FromErrno(errno);
    }
    done += static_cast<size_t>(n);
  }
}

// MemAvailable of /proc/meminfo in bytes, or -1 when the kernel does not report it.
int64_t ReadMemAvailable() {
  std::ifstream meminfo("/proc/meminfo");
  std::string line;
  while (std::getline(meminfo, line)) {
    if (line.rfind("MemAvailable:", 0) != 0) continue;
    // The number starts after the 13 characters of the label; 2048 kB gives 2097152.
    std::istringstream fields(line.substr(13));
    int64_t kilobytes = -1;
    std::string unit;
    if (fields >> kilobytes >> unit && unit == "kB" && kilobytes >= 0) return kilobytes * 1024;
    return -1;
  }
  return -1;
}

class TRealClock : public TClock {
public:
  TDateTime Now() override {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The tm fields stop at whole seconds, so the milliseconds come from the same reading: 1234567
    // ms since the epoch leaves 567.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) %
                    std::chrono::seconds(1);
    // A leap second reads as the last second of its minute.
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
           EncodeTime(local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                      static_cast<int>(ms.count()));
  }

  uint32_t GetTickCount() override {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u +
                        static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);  // wraps every 49.7 days, as the tick count does
  }

  void Sleep(uint32_t milliseconds) override {
    // 1500 ms becomes 1 s and 500000000 ns, as tv_nsec must stay below one second.
    timespec remaining{static_cast<time_t>(milliseconds / 1000),
                       static_cast<long>(milliseconds % 1000) * 1000000L};
    // A signal cuts nanosleep short; the rest of the interval is slept.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
  }
};

TRealClock& RealClock() {
  static TRealClock clock;
  return clock;
}

std::atomic<TClock*> installedClock{nullptr};

}  // namespace

std::string NewGUIDString() {
  unsigned char bytes[16];
  FillRandom(bytes, sizeof bytes);
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4: random
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // the standard variant
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "{";
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0F];
  }
  text += '}';
  return text;
}

std::string TempFolder() {
  const char* value = std::getenv("TMPDIR");
  std::string folder = value && *value ? value : "/tmp";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

namespace {

int64_t SystemFreeMemory() {
  int64_t available = ReadMemAvailable();
  if (available < 0) {
    struct sysinfo info{};
    if (sysinfo(&info) != 0) return 0;
    // sysinfo counts in units of mem_unit bytes, hence the product.
    available = static_cast<int64_t>(info.freeram) * static_cast<int64_t>(info.mem_unit);
  }
  return available;
}

// The probe in force and its last answer, with the tick count it was given at.
struct TFreeMemoryReading {
  std::mutex Lock;
  TFreeMemoryProbe Probe = nullptr;
  bool Read = false;
  uint32_t Tick = 0;
  int64_t Available = 0;
};

TFreeMemoryReading& FreeMemoryReading() {
  static TFreeMemoryReading reading;
  return reading;
}

}  // namespace

int64_t GetFreePhysicalMemory() {
  const uint32_t now = GetTickCount();
  TFreeMemoryReading& reading = FreeMemoryReading();
  std::lock_guard<std::mutex> guard(reading.Lock);
  // The tick count wraps; the difference in unsigned arithmetic is the time passed all the same.
  if (!reading.Read || now - reading.Tick >= FreeMemoryProbeInterval) {
    // The probe runs with the lock held, so it must not call GetFreePhysicalMemory or
    // SetFreeMemoryProbe: the mutex is not recursive.
    const int64_t available = reading.Probe ? reading.Probe() : SystemFreeMemory();
    reading.Available = available > kMaxVisibleMemory ? kMaxVisibleMemory : available;
    reading.Read = true;
    reading.Tick = now;
  }
  return reading.Available;
}

TFreeMemoryProbe SetFreeMemoryProbe(TFreeMemoryProbe probe) {
  TFreeMemoryReading& reading = FreeMemoryReading();
  std::lock_guard<std::mutex> guard(reading.Lock);
  // Without this the old probe's answer could stand for the rest of its interval.
  reading.Read = false;
  return std::exchange(reading.Probe, probe);
}

int64_t GetPhysicalMemory() {
  // A failed call is kept as well: the 0 then stands until the process ends.
  static const int64_t total = [] {
    struct sysinfo info{};
    if (sysinfo(&info) != 0) return int64_t{0};
    return static_cast<int64_t>(info.totalram) * static_cast<int64_t>(info.mem_unit);
  }();
  return total;
}

TClock& Clock() {
  // The acquire pairs with the release in SetClock, so a thread that sees the new pointer also
  // sees the clock object as it was built before installing.
  TClock* clock = installedClock.load(std::memory_order_acquire);
  return clock ? *clock : RealClock();
}

TClock* SetClock(TClock* clock) { return installedClock.exchange(clock, std::memory_order_acq_rel); }

}  // namespace orv
