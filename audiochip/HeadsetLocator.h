#pragma once
// Which ALSA card belongs to the headset: the card whose USB interface hangs
// off the same USB device as the headset's hidraw node, found in sysfs.
#include <optional>
#include <string>

namespace audiochip {

// The hidraw node a HID path names ("/dev/hidraw3#vid_..." gives "hidraw3").
std::string HidrawNodeOf(const std::string& hidPath);
// The card number, or nullopt when the node has no USB parent with a sound
// card. `sysRoot` is "/sys" except in tests.
std::optional<int> AlsaCardOfHid(const std::string& hidPath, const std::string& sysRoot = "/sys");

}  // namespace audiochip
