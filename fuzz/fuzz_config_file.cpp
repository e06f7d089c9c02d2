// Arbitrary bytes as the configuration files a user may edit or copy in:
// the colour picker's "color_option_info.config" and "update.config". The
// colour file is ensured, loaded, saved back and loaded again: what was read
// must read the same after the save, whatever else the file held. The update
// configuration gives an address only from a text host.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/FuzzFolder.h"

#include "profiles/ColorOptions.h"
#include "update/UpdateConfig.h"

namespace {

using namespace profiles;

const std::string& Folder() {
    return FuzzFolder("fuzz-config");
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// The colours must match; the slots' texts only when `texts` is set (the
// writer replaces bytes that are not UTF-8 with U+FFFD, so a text may change
// once, on its first save).
bool SameSlots(const ColorOptions& a, const ColorOptions& b, bool texts) {
    for (int i = 0; i < kColorSlotCount; ++i) {
        if (a.presets[i] != b.presets[i]) return false;
        const auto& x = a.collection[i];
        const auto& y = b.collection[i];
        if (x.has_value() != y.has_value()) return false;
        if (x && (x->color != y->color || (texts && x->userData != y->userData))) return false;
    }
    return true;
}

// Saves what was loaded and loads it again.
ColorOptions SaveAndLoad(const CColorOptionFile& file, const ColorOptions& options) {
    if (!file.SavePresets(options.presets, options.presetIndex.value_or(0))) abort();
    if (!file.SaveCollection(options.collection, 0)) abort();
    ColorOptions loaded = file.Load();
    if (loaded.presetIndex != options.presetIndex.value_or(0) || !loaded.hasCollectionIndex)
        abort();
    return loaded;
}

void ColourFile(const uint8_t* data, size_t size) {
    const std::string user = Folder() + kColorOptionFileName;
    WriteFile(user, data, size);
    const CColorOptionFile file(user, Folder() + "missing-default.config");
    const Json::Value ensured = file.EnsureUserFile();
    if (!ensured.isNull() && !CColorOptionFile::IsColorFileValue(ensured)) abort();

    const ColorOptions before = file.Load();
    if (before.presetIndex && (*before.presetIndex < 0 || *before.presetIndex >= kColorSlotCount))
        abort();
    const ColorOptions once = SaveAndLoad(file, before);
    if (!SameSlots(before, once, false)) abort();
    if (!SameSlots(once, SaveAndLoad(file, once), true)) abort();
    for (int i = 0; i < kColorSlotCount; ++i)
        if (before.presets[i] &&
            ParseColorText(ColorText(*before.presets[i])) != *before.presets[i])
            abort();
}

void UpdateFile(const uint8_t* data, size_t size) {
    const std::string user = Folder() + update::kUpdateConfigName;
    WriteFile(user, data, size);
    const update::UpdateConfig c = update::ReadUpdateConfig(user, Folder() + "missing-update");
    if (!c.serviceUrl.empty() && c.serviceUrl.find("://") == std::string::npos) abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The environment's overrides would hide what the files say.
    ::unsetenv("BROMMELIVANTOS_UPDATE_URL");
    ::unsetenv("BROMMELIVANTOS_UPDATE_CA");
    ::unsetenv("BROMMELIVANTOS_UPDATE_KEY");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ColourFile(data, size);
    UpdateFile(data, size);
    return 0;
}
