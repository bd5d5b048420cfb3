// StopSignals: the user's request to stop a run (Ctrl-C, or SIGTERM from the system), turned
// from the signal's default "end the process now" into a flag the run polls, so the file in
// progress is cleaned up first. One per process; Listen() from the main thread, Received()
// from any thread. The handler only stores the signal number (async-signal-safe).
#pragma once

namespace kestrune {

class StopSignals {
 public:
  virtual ~StopSignals() = default;
  // From now on Ctrl-C and SIGTERM no longer end the process: they record a request. The
  // first one stops the run; there is no need to press Ctrl-C twice.
  virtual void Listen() = 0;
  // The signal number of the first request received since Listen(), or 0 when none was.
  virtual int Received() = 0;
};

// The process's own; lives for the whole process.
StopSignals* ProcessStopSignals();

}  // namespace kestrune
