#pragma once
// Termination signals for a program with a message loop. By default SIGTERM, SIGINT and SIGHUP
// end the process wherever it is (and a library the process loads may take them over and keep
// it running). After TerminateOnSignals they only note the request and wake the backend's wait;
// the application's message loop takes the request and terminates, which also ends every modal
// loop, so the program leaves through its own way out. A program that waits where no signal
// reaches its loop (in an open, a lock or a library call) can have itself ended after a grace
// time by EndLingeringProcess, not in the middle of a TUnbrokenWrite unless that write has not
// returned within a second grace.

#include <chrono>

// Installs the handlers of SIGTERM, SIGINT and SIGHUP (a SIGHUP that the process was started
// ignoring stays ignored).
void TerminateOnSignals();
// Whether a signal asked for the end since the last call.
bool TakeTerminationRequest();
// Whether a signal asked for the end that nobody has taken yet; the request stays.
bool TerminationRequested();

// From now on, a request that the process has not ended by within Grace ends it with ExitCode,
// as soon as no TUnbrokenWrite is open, after WayOut (when given) and without running anything
// more of the program. WayOut (a library's shutdown, which may cancel the library call that
// holds the write in hand) and a write still open get Grace more between them; then the end
// comes whatever they do. A process whose loop took the request gets seven times Grace for its
// own way out.
void EndLingeringProcess(std::chrono::milliseconds Grace, int ExitCode, void (*WayOut)() = nullptr);

// A write (or a group of writes) that a lingering process' end waits for; nests.
class TUnbrokenWrite {
 public:
  TUnbrokenWrite();
  ~TUnbrokenWrite();
  TUnbrokenWrite(const TUnbrokenWrite&) = delete;
  TUnbrokenWrite& operator=(const TUnbrokenWrite&) = delete;
};
