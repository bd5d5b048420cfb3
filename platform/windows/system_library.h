// The system DLLs the programs use but do not import (any DLL that is not one of the system's
// Known DLLs could be taken from the program's own folder when imported): loaded from System32
// alone, at run time, and kept for the life of the process. Safe from any thread.
#pragma once

#include <windows.h>

namespace kestrune {

// The function `name` of the System32 DLL `library` (e.g. L"bcrypt.dll"); null when the DLL
// or the function is missing. The DLL is never unloaded.
FARPROC SystemLibraryFunction(const wchar_t* library, const char* name);

// The same, typed: SystemFunction<decltype(::BCryptGenRandom)>(L"bcrypt.dll", "BCryptGenRandom").
template <typename Function>
Function* SystemFunction(const wchar_t* library, const char* name) {
  return reinterpret_cast<Function*>(
      reinterpret_cast<void (*)()>(SystemLibraryFunction(library, name)));
}

}  // namespace kestrune
