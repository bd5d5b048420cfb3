// RunWindowSession: the window program's one start-up sequence, for every host. In this order:
// the single-instance guard (a second start ends at once and silently, after handing its paths
// to the running window when it was given `--open PATH...`: relative ones joined to its own
// working folder, and none at all, said on standard error, when it cannot read that folder),
// the open hand-off's listener, the
// toolkit, the header key and the master key, the worker, the main window run until it closes,
// the target list freed, the toolkit ended. A WindowSessionHost supplies only what is its
// toolkit's own.
// Thread rule: the program's main thread, which becomes the window's thread.
#pragma once

#include <string>
#include <vector>

#include "platform/env.h"
#include "ui/window/main_window_logic.h"

namespace kestrune::ui {

class WindowSessionHost {
 public:
  virtual ~WindowSessionHost() = default;

  // The program's arguments after its own name (UTF-8) as given, before the toolkit has seen
  // them: what a second start, which never starts the toolkit, hands over.
  virtual std::vector<std::string> ArgumentsAsGiven() = 0;
  // Readies the toolkit on this thread, once this process holds the guard, and returns the
  // program's arguments after its own name (UTF-8). A password among them (`PATH PASSWORD`) no
  // longer shows on the command line other processes read: the window keeps it and wipes it.
  virtual std::vector<std::string> StartToolkit() = 0;
  // Makes the main window over `settings` and runs it until it closes; the window is gone when
  // this returns.
  virtual void RunMainWindow(MainWindowSettings settings) = 0;
  // The session is over: the toolkit lets go of what StartToolkit took.
  virtual void EndToolkit() = 0;
};

// Runs the window program (the program then exits with 0, a second start included). The
// output writer's messages go to standard error.
void RunWindowSession(Env& env, WindowSessionHost& host);

// Whether the arguments are `PATH PASSWORD`, whose password a host takes off the command line.
bool HoldsPassword(const std::vector<std::string>& arguments);

}  // namespace kestrune::ui
