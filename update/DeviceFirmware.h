#pragma once
// The firmware version a device's update entry is asked with: the HID
// version number of the interface its command channel uses.
#include <vector>

#include "devices/Device.h"
#include "devices/DeviceChannel.h"
#include "update/UpdateEntries.h"

namespace update {

DeviceFirmware FirmwareOf(devices::DeviceChannel& channel);
// Of the devices of one kind: the first whose channel is open; Closed when
// none is, Absent when there are none.
DeviceFirmware FirmwareOfKind(const std::vector<devices::CDevice*>& devices);

}  // namespace update
