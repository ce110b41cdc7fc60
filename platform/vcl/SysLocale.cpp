/*
 * Creates the one shared locale record on first use; callers change it by reference.
 */
#include "platform/vcl/SysLocale.h"

TSysLocale& SysLocale() {
  static TSysLocale locale;
  return locale;
}
