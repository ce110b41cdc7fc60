#pragma once
// Termination signals for a program with a message loop. By default SIGTERM and SIGINT end the
// process wherever it is (and a library the process loads may take them over and keep it
// running). After TerminateOnSignals they only note the request and wake the backend's wait;
// the application's message loop takes the request and terminates, which also ends every modal
// loop, so the program leaves through its own way out.

// Installs the handlers of SIGTERM and SIGINT.
void TerminateOnSignals();
// Whether a signal asked for the end since the last call.
bool TakeTerminationRequest();
