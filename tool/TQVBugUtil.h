#pragma once
// Where the statutory system's yearly programs are installed, as the suite's program menu
// "WMenu.ini" in the shared folder tells it.

#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"

class TTQvBugUtil : public TObject {
  CLASS_INFO(TTQvBugUtil, TObject)

 public:
  // Key "AppDir" of the menu's section "Y40W" + Year; "" when the file, section or key is
  // missing.
  static String GetExePath(Integer Year);
  // Key "AppDir" of the section "Zu" + Year, the main statutory application of that year.
  static String GetExePathForHo(Integer Year);
};
