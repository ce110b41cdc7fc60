#pragma once
// The standard access rights that files and registry keys share, defined once so that both
// headers can be used together.

#include "platform/rtl/Types.h"

constexpr Cardinal DELETE = 0x00010000;
