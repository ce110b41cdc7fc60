#pragma once
// Device notices: WM_DEVICECHANGE to the application window when a drive of the prefix comes or
// goes. A watch compares the prefix's drive letters every half second (on the message loop's
// timers) and sends one notice per letter that changed, with a DEV_BROADCAST_VOLUME whose unit
// mask has that letter's bit.

#include "platform/rtl/Types.h"

constexpr Cardinal DBT_DEVICEARRIVAL = 0x8000;
constexpr Cardinal DBT_DEVICEREMOVECOMPLETE = 0x8004;
constexpr Cardinal DBT_DEVTYP_VOLUME = 0x00000002;

struct DEV_BROADCAST_HDR {
  Cardinal dbch_size = 0;
  Cardinal dbch_devicetype = 0;
  Cardinal dbch_reserved = 0;
};

struct DEV_BROADCAST_VOLUME {
  DEV_BROADCAST_HDR Header;
  Cardinal dbcv_unitmask = 0;
  Word dbcv_flags = 0;
};

// Starts the watch anew from the present drive letters (also after the message queue was
// emptied, which drops its timer).
void WatchVolumes();
// Compares the drive letters now and sends the notices of the changes.
void CheckVolumes();
