// Arbitrary bytes as a macro list file, as a macro (or fire-key) event file
// and as a macro or gun file to import: the readers and the import check must give bounded answers,
// a bullet read and written back must read the same, and the events must lay out as an image
// whose size fields match its length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "devices/MacroImage.h"
#include "devices/macro/GunFiles.h"
#include "devices/macro/MacroFiles.h"
#include "devices/macro/MacroModel.h"
#include "profiles/JsonFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Json::Value file = profiles::CJsonFile::ParseJsonText(text);

    for (const auto& entry : devices::macro::MacroListFromJson(file)) {
        const std::string path = devices::macro::MacroFilePath("/nonexistent/", entry.guid);
        if (!path.empty() && path.find('/', 13) != std::string::npos) std::abort();
    }

    // The import check: bounded, and what it takes is what the editor shows.
    const devices::macro::MacroFileCheck check = devices::macro::CheckMacroFile(file);
    if (check.ok != check.reason.empty()) std::abort();
    if (check.events.size() > devices::macro::kMacroEventLimit) std::abort();
    for (const auto& e : devices::macro::MacroEventListFromJson(file)) {
        if (e.delay > devices::macro::kMaxMacroDelay) std::abort();
        (void)devices::macro::MacroEventName(e);
    }

    // A fire-key bullet as the editor shows it, stored again, reads the same.
    const int bullet = int(size % devices::macro::kBulletCount);
    const devices::macro::Bullet shown = devices::macro::BulletOf(file, bullet);
    Json::Value copy = file;
    devices::macro::SetBullet(copy, bullet, shown);
    if (!(devices::macro::BulletOf(copy, bullet) == shown)) std::abort();

    std::vector<devices::MacroImageEvent> events = devices::macro::MacroEventsFromJson(file);
    for (const auto& e : events)
        if (e.delayMs > 0xFFFF || e.type > 0x7F) std::abort();
    devices::MacroImage image;
    image.AddMacro(events);
    image.AddMacro(std::move(events));
    std::vector<uint8_t> bytes;
    if (image.Build(bytes)) {
        if (bytes.size() != image.Size() || (bytes[2] | bytes[3] << 8) != bytes.size())
            std::abort();
    } else if (image.Size() <= devices::MacroImage::kMaxSize) {
        std::abort();
    }
    return 0;
}
