#pragma once
// TssImage: the platform's image control under the library's class name.

#include "platform/vcl/ExtCtrls.h"

class TssImage : public TImage {
  CLASS_INFO(TssImage, TImage)

 public:
  explicit TssImage(TComponent* AOwner);
};
