/*
 * Maps a headset's hidraw path to its ALSA card number by resolving the hidraw node and each sound
 * card in sysfs to their owning USB device folder and comparing those folders.
 */
#include "audiochip/HeadsetLocator.h"

#include <filesystem>

namespace audiochip {
namespace fs = std::filesystem;

namespace {

// The USB device a sysfs device folder belongs to: the nearest folder
// upwards that has an "idVendor" file.
std::optional<fs::path> UsbDeviceOf(fs::path dir) {
    std::error_code ec;
    // canonical follows the sysfs symlinks to the real device folder; the walk stops below the
    // root and gives nullopt when no folder up the chain has idVendor.
    dir = fs::canonical(dir, ec);
    if (ec) return std::nullopt;
    for (; !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
        if (fs::exists(dir / "idVendor", ec)) return dir;
    return std::nullopt;
}

}  // namespace

std::string HidrawNodeOf(const std::string& hidPath) {
    // Text from '#' on is dropped: "/dev/hidraw3#x" gives "hidraw3", and a path whose last part
    // does not start with hidraw gives empty.
    const std::string path = hidPath.substr(0, hidPath.find('#'));
    const std::string node = fs::path(path).filename().string();
    return node.starts_with("hidraw") ? node : std::string();
}

std::optional<int> AlsaCardOfHid(const std::string& hidPath, const std::string& sysRoot) {
    const std::string node = HidrawNodeOf(hidPath);
    if (node.empty()) return std::nullopt;
    const std::optional<fs::path> usb =
        UsbDeviceOf(fs::path(sysRoot) / "class/hidraw" / node / "device");
    if (!usb) return std::nullopt;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(sysRoot) / "class/sound", ec)) {
        const std::string name = entry.path().filename().string();
        // Only "card" followed by digits counts: card0 gives 0, while controlC0 and card1x are
        // skipped; a missing class/sound folder sets ec and yields no entries.
        if (!name.starts_with("card") || name.size() == 4) continue;
        if (name.find_first_not_of("0123456789", 4) != std::string::npos) continue;
        if (UsbDeviceOf(entry.path() / "device") == usb) return std::stoi(name.substr(4));
    }
    return std::nullopt;
}

}  // namespace audiochip
