// TScopeGuard: a clean-up that runs when the scope holding the guard ends, by a return or by an
// exception, unless the guard was dismissed first. A function that makes something and hands it
// on only when every later step succeeds guards it, and dismisses the guard once it is handed on:
//
//   void* buffer = MemoryManager().GetMem(size);
//   TScopeGuard freeBuffer([&] { MemoryManager().FreeMem(buffer); });
//   Fill(buffer);                  // may throw: the buffer is freed
//   freeBuffer.Dismiss();          // the buffer now belongs to the caller
//
// A clean-up that throws while an exception is unwinding the scope is dropped, so the first error
// goes on; on a normal exit its exception reaches the caller.
#pragma once

#include <exception>
#include <utility>

namespace orv {

template <class TCleanUp>
class TScopeGuard {
public:
  explicit TScopeGuard(TCleanUp cleanUp) : FCleanUp(std::move(cleanUp)) {}
  TScopeGuard(const TScopeGuard&) = delete;
  TScopeGuard& operator=(const TScopeGuard&) = delete;

  ~TScopeGuard() noexcept(false) {
    if (!FActive) return;
    if (std::uncaught_exceptions() == FUnwinding) {
      FCleanUp();
      return;
    }
    try {
      FCleanUp();
    } catch (...) {
    }
  }

  // The clean-up will not run.
  void Dismiss() noexcept { FActive = false; }

private:
  TCleanUp FCleanUp;
  bool FActive = true;
  // The exceptions under way when the guard was made: more at its end means an unwinding.
  int FUnwinding = std::uncaught_exceptions();
};

}  // namespace orv
