/*
 * Builds the list of update entries from the catalog rows and the devices' firmware, plus one
 * final row for the application. It also derives the texts an entry needs: version text, app key
 * and download file name.
 */
#include "update/UpdateEntries.h"

#include <cctype>
#include <cstdio>

namespace update {

std::vector<UpdateEntry> BuildUpdateEntries(const DeviceFirmwareList& devices, int appVersion) {
    std::vector<UpdateEntry> entries;
    const auto& catalog = hid::UpdateCatalog();
    for (size_t row = 0; row < kDeviceUpdateRows; ++row) {
        UpdateEntry e = catalog[row];
        const DeviceFirmware& d = devices[row];
        // A device on neither cable nor receiver gets version 0 and is left out, and so is a
        // linked device that reports 0.
        const bool linked =
            d.link == DeviceFirmware::Link::Cable || d.link == DeviceFirmware::Link::Receiver;
        e.version = linked ? d.version : 0;
        // A receiver link sets update permission to -1, which becomes the last field of the app
        // key.
        if (d.link == DeviceFirmware::Link::Receiver) e.updatePermission = -1;
        if (e.version != 0) entries.push_back(e);
    }
    // The catalog's last row is the application, kept only when its version is non-zero.
    UpdateEntry app = catalog[hid::kUpdateRowCount - 1];
    app.version = appVersion;
    if (app.version != 0) entries.push_back(app);
    return entries;
}

int ParseVersionText(std::string_view text) {
    // Dots are skipped, so "1.2.3" gives 123; any other non-digit ends the number, and values
    // above 0x7FFFFFFF clamp there.
    long long value = 0;
    for (char ch : text) {
        if (ch == '.') continue;
        if (!std::isdigit(static_cast<unsigned char>(ch))) break;
        value = value * 10 + (ch - '0');
        if (value > 0x7FFFFFFF) return 0x7FFFFFFF;
    }
    return int(value);
}

std::string InstalledVersionText() {
    return BROM_VERSION_TEXT;
}

int GetInstalledVersion() {
    return ParseVersionText(InstalledVersionText());
}

std::string MakeAppKey(const UpdateEntry& entry) {
    // Joins brand, kind, model, product and permission with underscores; an entry with version 0
    // gets "NULL".
    if (entry.version == 0) return "NULL";
    return std::string(entry.brand) + "_" + std::to_string(entry.updateKind) + "_" +
           entry.modelCode + "_" + entry.productCode + "_" + std::to_string(entry.updatePermission);
}

bool IsFirmware(const UpdateEntry& entry) {
    return entry.updateKind != 0;
}

std::string VersionText(int version, bool firmware) {
    char text[32];
    // Firmware shows at least four hex digits, so 261 gives "V0105"; the application's 261 gives
    // "V261".
    if (firmware)
        std::snprintf(text, sizeof text, "V%04x", unsigned(version));
    else
        std::snprintf(text, sizeof text, "V%d", version);
    return text;
}

std::string DownloadFileFor(const std::string& updateFolder, const std::string& typeCode,
                            std::string_view url) {
    // The query and fragment are cut and the scheme dropped before the last path segment is taken.
    std::string_view path = url.substr(0, url.find_first_of("?#"));
    const size_t scheme = path.find("://");
    if (scheme != std::string_view::npos) path.remove_prefix(scheme + 3);
    const size_t slash = path.rfind('/');
    const std::string_view last =
        slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    const size_t dot = last.rfind('.');
    std::string ext;
    if (dot != std::string_view::npos && dot + 1 < last.size() && last.size() - dot <= 16) {
        ext = ".";
        for (char ch : last.substr(dot + 1)) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) return updateFolder + typeCode;
            ext += ch;
        }
    }
    return updateFolder + typeCode + ext;
}

}  // namespace update
