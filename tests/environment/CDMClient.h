#pragma once
// The client of the client data manager that its tests work on.

#include <gtest/gtest.h>

#include <memory>

#include "environment/aaCDM.h"

namespace environment_test {

// A new storage folder of client 12345/678, person 00, on the drive (the next free sequence
// number: 0001 for the first), with short waits for the lock.
inline std::unique_ptr<TaaCDMData> NewClient(const String& drive, const String& system = u"MDR4000W") {
  auto data = std::make_unique<TaaCDMData>();
  data->SetAllCodes(String(), u"12345", u"678", u"00", system, String());
  EXPECT_TRUE(data->Append(drive, 0));
  data->SetRetryCount(3);
  data->SetWaitingTime(10);
  return data;
}

}  // namespace environment_test
