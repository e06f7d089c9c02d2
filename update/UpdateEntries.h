#pragma once
// The update entries: which products are asked about and with which version,
// built from the update catalogue, the connected devices and the program's
// own version; and the key each one is asked with.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hid/Catalog.h"

namespace update {

using UpdateEntry = hid::UpdateCatalogEntry;

// How a device of a catalogue row is connected right now.
struct DeviceFirmware {
    enum class Link { Absent, Closed, Cable, Receiver };
    Link link = Link::Absent;
    uint16_t version = 0;  // the firmware version of the link in use
};

// One DeviceFirmware per device row of the update catalogue (mouse,
// keyboard, mouse pad), in catalogue order.
inline constexpr size_t kDeviceUpdateRows = hid::kUpdateRowCount - 1;
using DeviceFirmwareList = std::array<DeviceFirmware, kDeviceUpdateRows>;

// The catalogue rows with a version other than 0, in catalogue order: device
// rows with their firmware version (through the receiver the row's
// permission becomes -1), the application row with appVersion.
std::vector<UpdateEntry> BuildUpdateEntries(const DeviceFirmwareList& devices, int appVersion);

// "1.0.12" gives 1012: the dots removed, the rest read as a decimal number
// (its leading digits); no digits give 0.
int ParseVersionText(std::string_view text);
// The program's own version, known at build time.
std::string InstalledVersionText();
int GetInstalledVersion();

// "NULL" for version 0, else brand_kind_model_product_permission.
std::string MakeAppKey(const UpdateEntry& entry);

bool IsFirmware(const UpdateEntry& entry);
// "V%04x" of a firmware version, "V%d" of an application version.
std::string VersionText(int version, bool firmware);

// Where a product's download is kept: the update folder, the type code and
// the extension of the URL's last path segment (letters and digits only, so
// the desktop recognises an application package; nothing when it has none).
std::string DownloadFileFor(const std::string& updateFolder, const std::string& typeCode,
                            std::string_view url);

}  // namespace update
