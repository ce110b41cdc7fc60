/*
 * Polls the mapped drive letters on a timer and sends a synchronous message for each difference
 * from the last mask; WatchVolumes sets the baseline and the timer, CheckVolumes compares and
 * renews it.
 */
#include "platform/vcl/Dbt.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/win/Prefix.h"

namespace {

constexpr Cardinal WatchInterval = 500;

struct TVolumeWatch {
  std::uintptr_t TimerId = 0;
  Cardinal Mask = 0;
};

TVolumeWatch& Watch() {
  static TVolumeWatch watch;
  return watch;
}

void SendNotice(Cardinal event, Integer bit) {
  DEV_BROADCAST_VOLUME volume;
  volume.Header.dbch_size = sizeof(volume);
  volume.Header.dbch_devicetype = DBT_DEVTYP_VOLUME;
  // Bit 2, for example, gives mask 0x4, drive C.
  volume.dbcv_unitmask = Cardinal{1} << bit;
  SendMessage(Application()->Handle(), WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&volume));
}

}  // namespace

void CheckVolumes() {
  Cardinal now = MappedDriveMask();
  Cardinal before = Watch().Mask;
  // Stored before any notice goes out, so a check that runs inside a message handler does not
  // report the same change twice.
  Watch().Mask = now;
  for (Integer bit = 0; bit < 26; ++bit) {
    Cardinal flag = Cardinal{1} << bit;
    if ((now & flag) != 0 && (before & flag) == 0) SendNotice(DBT_DEVICEARRIVAL, bit);
    if ((now & flag) == 0 && (before & flag) != 0) SendNotice(DBT_DEVICEREMOVECOMPLETE, bit);
  }
}

void WatchVolumes() {
  if (Watch().TimerId != 0) KillTimerProc(Watch().TimerId);
  Watch().Mask = MappedDriveMask();
  Watch().TimerId = SetTimerProc(WatchInterval, [] { CheckVolumes(); });
}
