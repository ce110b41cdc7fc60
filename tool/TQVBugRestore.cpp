// The municipality-code repair tool of the statutory system's year 2015.

#include "platform/libs/StartPlatform.h"
#include "tool/TQVBugMain.h"

int main() {
  StartPlatform();
  return RunRepairTool();
}
