// Puts a process-wide service in force for the life of a scope and gives back the one it
// replaced, for the services installed through a setter that answers the replaced one.
#pragma once

namespace orv {

template <class T, T* (*Set)(T*)>
class TScopedInstall {
public:
  explicit TScopedInstall(T& service) : FReplaced(Set(&service)) {}
  ~TScopedInstall() { Set(FReplaced); }
  TScopedInstall(const TScopedInstall&) = delete;
  TScopedInstall& operator=(const TScopedInstall&) = delete;

private:
  T* FReplaced;
};

}  // namespace orv
