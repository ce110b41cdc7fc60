#pragma once
// The headless backend: windows are only their buffers, nothing is shown, and input comes
// only from InjectEvent. Activating a window queues the focus events a window manager would
// send (LostFocus for the window that had the focus, then GotFocus). The selections are held in
// the process.

#include <memory>

#include "platform/vcl/backend/Backend.h"

// A screen of the given size, one monitor.
std::unique_ptr<TBackend> CreateHeadlessBackend(TSize screen = {1024, 768});
