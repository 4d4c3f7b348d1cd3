/*
 * Keeps one process-wide flag in an atomic; relaxed access is race-free but orders no other
 * memory.
 */
#include "engine/components/OrvDesignTimeMode.h"

#include <atomic>

namespace orv {

namespace {
std::atomic<bool> designTimeMode{false};
}  // namespace

bool DesignTimeMode() { return designTimeMode.load(std::memory_order_relaxed); }

void SetDesignTimeMode(bool value) { designTimeMode.store(value, std::memory_order_relaxed); }

}  // namespace orv
