#pragma once
// The program's icon: a report sheet with a green badge and a tick (the codes set right), drawn
// for the project and registered as the program's "MAINICON", which the application and
// every window of the program show.

// Registers the icon; before the application's icon is first asked for.
void RegisterProgramIcon();
