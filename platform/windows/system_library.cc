#include "platform/windows/system_library.h"

#include "platform/library_search.h"

namespace kestrune {

void LoadLibrariesOnlyFromSystem() { ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32); }

FARPROC SystemLibraryFunction(const wchar_t* library, const char* name) {
  // A loaded DLL is counted, not loaded twice; the reference taken here is never given back.
  HMODULE module = ::LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr) return nullptr;
  return ::GetProcAddress(module, name);
}

}  // namespace kestrune
