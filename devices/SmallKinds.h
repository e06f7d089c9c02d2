#pragma once
// Steps the kinds without a key engine of their own share.
#include "devices/DeviceChannel.h"

namespace devices {

// DeviceInfo inside a write group, as the start-up read of a kind that only
// needs to wake the device; whether it answered.
bool ReadInfoBlock(DeviceChannel& channel);

}  // namespace devices
