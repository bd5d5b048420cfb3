#include "platform/single_instance.h"

#include <windows.h>

namespace kestrune {
namespace {

// The Windows guard: the mutex's handle is left open on purpose, so the mutex stays owned
// until the process ends; it is never released or closed before.
class MutexInstance final : public SingleInstance {};

}  // namespace

std::unique_ptr<SingleInstance> AcquireSingleInstance(Env&) {
  HANDLE mutex = ::CreateMutexW(nullptr, TRUE, L"Kestrune");
  if (mutex == nullptr || ::GetLastError() == ERROR_ALREADY_EXISTS) return nullptr;
  return std::make_unique<MutexInstance>();
}

}  // namespace kestrune
