#pragma once
// The pictures of the data-aware grid's row indicator and the image list made of them. Five
// pictures of 8 x 12 pixels, black on white (white is transparent), in the order arrow,
// edit, insert, multi-dot and multi-arrow; each is registered under every resource name the
// grids ask for.

#include <memory>
#include <vector>

#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/ImgList.h"

// The list of the named bitmap resources, sized from the first, white transparent.
TComponentPtr<TCustomImageList> LoadGridIndicators(const std::vector<String>& Names);
