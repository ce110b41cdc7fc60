#pragma once
// The client data manager's exception: a code with its text, and the system's last error at
// the moment it was made, in the message "text(code,last error)". The texts of the codes are
// one table.

#include "platform/rtl/Exception.h"
#include "platform/rtl/Types.h"

class ECDMError : public Exception {
 public:
  // Takes the system's last error first.
  ECDMError(Integer Code, const String& Text);
  // The text of the table.
  explicit ECDMError(Integer Code);

  Integer ErrorCode;
  Cardinal ValueOfGetLastError;
};

// The text of one of the manager's codes; empty for a code of the archiver or the system.
String CDMErrorText(Integer Code);

inline constexpr Integer cdmIniError = 9000;
