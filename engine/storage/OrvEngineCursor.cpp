/*
 * A single atomic pointer holds the process's cursor factory, which installing swaps and creating
 * calls.
 */
#include "engine/storage/OrvEngineCursor.h"

#include <atomic>

#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvCursor.h"

namespace orv {

namespace {

std::atomic<TOrvEngineCursorFactory> installedFactory{nullptr};

}  // namespace

TOrvEngineCursorFactory InstallEngineCursorFactory(TOrvEngineCursorFactory factory) {
  return installedFactory.exchange(factory);
}

std::unique_ptr<TOrvCursor> CreateEngineCursor() {
  // Loaded once, so a concurrent removal cannot come between the null test and the call.
  const TOrvEngineCursorFactory factory = installedFactory.load();
  if (!factory) throw EOrvException(20369, "Engine cursors are not installed");
  return factory();
}

}  // namespace orv
