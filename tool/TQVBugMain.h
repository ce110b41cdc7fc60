#pragma once
// The repair tool's main block: the start-up checks against the main statutory application
// of the year 2015, then the repair form and the message loop.

// Runs the program from its unit initializations to their finalizations; the process's exit
// code. A failed check shows its message and ends the program before any form exists, with 0;
// a repair run that an error stopped gives 1 once the user closed the form, and so does an
// error that escapes the main block, which the application's handler shows.
int RunRepairTool();
