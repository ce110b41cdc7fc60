#pragma once
// The repair tool's main block: the start-up checks against the main statutory application
// of the year 2015, then the repair form and the message loop.

// Runs the program from its unit initializations to their finalizations; the process's exit
// code. A failed check shows its message and ends the program before any form exists; an
// error that escapes the main block is shown by the application's handler and gives 1.
int RunRepairTool();
