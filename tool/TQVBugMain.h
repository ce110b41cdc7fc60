#pragma once
// The repair tool's main block: the start-up checks against the main statutory application
// of the year 2015, then the repair form and the message loop.

// The program's exit codes, so that a caller tells a refusal from a run.
enum TRepairExitCode : int {
  recDone = 0,        // the run finished, or the form was closed before it began
  recFailed = 1,      // an error stopped the run (once the user closed its form), or escaped
  recRefused = 2,     // a start-up check of the main application failed
  recClientBusy = 3,  // another tool works on the client, or its lock cannot be made
  recStopped = 4,     // a termination signal stopped the run
};

// Runs the program from its unit initializations to their finalizations; the process's exit
// code. A failed check shows its message and ends the program before any form exists.
int RunRepairTool();
