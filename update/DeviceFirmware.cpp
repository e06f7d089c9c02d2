/*
 * Reads the firmware a device reports: Closed while its command channel isn't open, otherwise the
 * link kind and the active interface's HID version number.
 */
#include "update/DeviceFirmware.h"

namespace update {

DeviceFirmware FirmwareOf(devices::DeviceChannel& channel) {
    DeviceFirmware f;
    if (!channel.IsOpen()) {
        f.link = DeviceFirmware::Link::Closed;
        return f;
    }
    f.link = channel.OnReceiver() ? DeviceFirmware::Link::Receiver : DeviceFirmware::Link::Cable;
    f.version = channel.ActiveInterface().Attributes().versionNumber;
    return f;
}

}  // namespace update

namespace update {

DeviceFirmware FirmwareOfKind(const std::vector<devices::CDevice*>& devices) {
    DeviceFirmware f;
    for (devices::CDevice* d : devices) {
        // Null entries are skipped. If every device is closed, f holds the last one's Closed
        // result.
        if (!d) continue;
        f = FirmwareOf(d->Command());
        if (f.link != DeviceFirmware::Link::Closed) break;
    }
    return f;
}

}  // namespace update
