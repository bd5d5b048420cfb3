// Where the process takes shared libraries from. Call LoadLibrariesOnlyFromSystem first thing
// in a program's entry point, before anything loads a library.
#pragma once

namespace kestrune {

// Windows: DLLs loaded from now on come from System32 alone, never from the program's own
// folder or the current one (where a planted DLL would run as the user). POSIX: nothing to do;
// the programs carry no run path and the loader searches only the system's folders.
void LoadLibrariesOnlyFromSystem();

}  // namespace kestrune
