// The municipality-code repair tool of the statutory system's year 2015.

#include "tool/TQVBugMain.h"

int main() { return RunRepairTool(); }
