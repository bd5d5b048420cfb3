// What other processes and the system's dumps can see of this process's secrets: no core or
// crash dump of the process, and a secret given on the command line blanked where the system
// shows the command line to others. Call both from the main thread at start, before any other
// thread exists and before any secret is read.
#pragma once

namespace kestrune {

// Keeps the process's memory out of dumps. POSIX: not dumpable (PR_SET_DUMPABLE 0, which also
// keeps other users' ptrace and /proc/PID/mem away) and a core file limit of 0. Windows: no
// crash dialog and no heap in an error report. Best effort: a refusal by the system is ignored.
void KeepSecretsOutOfDumps();

// Blanks argument `index` of the command line (0 is the program's name) where other processes
// read it: on POSIX the bytes of argv[index] (what /proc/PID/cmdline shows) become zeros; on
// Windows the argument's characters in the buffer GetCommandLineW returns (the one the process
// environment block points to) become blanks, and the C runtime's copies (__argv, __wargv) are
// zeroed. Copy the argument first: `argv` (POSIX) is the array main received, and Windows
// ignores it. An index past the arguments changes nothing.
void BlankCommandLineArgument(int argc, char** argv, int index);

}  // namespace kestrune
