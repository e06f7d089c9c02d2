#include "devices/SmallKinds.h"

namespace devices {

bool ReadInfoBlock(DeviceChannel& channel) {
    DeviceInfo info;
    const bool opened = channel.BeginWrite().Ok();
    const bool read = channel.ReadInfo(info).Ok();
    // The group is closed whatever the read gave.
    const bool closed = channel.EndWrite().Ok();
    return opened && read && closed;
}

}  // namespace devices
