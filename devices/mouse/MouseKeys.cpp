/*
 * Holds the mouse's eleven key positions in a fixed order, each with a name and the three bytes of
 * its default assignment, and turns a key table read from the mouse into a key map.
 * DefaultAssignment and BuildKeyMap both work by position index, so the order of this array is the
 * index that every key map and renumbering uses.
 */
#include "devices/mouse/MouseKeys.h"

#include <algorithm>
#include <vector>

#include "devices/KeyEngine.h"

namespace devices::mouse {

const std::array<MouseKeyPosition, kKeyPositions>& MouseKeyPositions() {
    static const std::array<MouseKeyPosition, kKeyPositions> kPositions = {{
        {"mouse_key_left", {0x10, 0x01, 0x00}},
        {"mouse_key_right", {0x10, 0x02, 0x00}},
        {"mouse_key_middle", {0x10, 0x04, 0x00}},
        {"mouse_key_forward", {0x10, 0x10, 0x00}},
        {"mouse_key_back", {0x10, 0x08, 0x00}},
        {"mouse_key_DPI_add", {0x13, 0x01, 0x00}},
        {"mouse_key_DPI_sub", {0x13, 0x02, 0x00}},
        {"mouse_key_DPI_loop", {0x13, 0x03, 0x00}},
        {"keyboard_key_GM", {0xA0, 0x1B, 0x00}},
        {"mouse_key_M8_key", {0x16, 0x90, 0x01}},
        {"mouse_key_fire_key", {0x14, 0x78, 0x02}},
    }};
    return kPositions;
}

// A position past the last one gets value-initialised assignment bytes.
KeyAssignmentBytes DefaultAssignment(size_t position) {
    return position < kKeyPositions ? MouseKeyPositions()[position].defaultAssignment
                                    : KeyAssignmentBytes{};
}

KeyMap BuildKeyMap(std::span<const uint8_t> keyTable) {
    std::array<KeyAssignmentBytes, kKeyPositions> defaults;
    for (size_t pos = 0; pos < kKeyPositions; ++pos)
        defaults[pos] = DefaultAssignment(pos);
    // The generic builder fills positions from the table, using the defaults and kNoDeviceKey; the
    // first kKeyPositions entries become the mouse's map.
    const std::vector<uint8_t> entries = devices::BuildKeyMap(keyTable, defaults, kNoDeviceKey);
    KeyMap map;
    std::copy_n(entries.begin(), kKeyPositions, map.begin());
    return map;
}

}  // namespace devices::mouse
