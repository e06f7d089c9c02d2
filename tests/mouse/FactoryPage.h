#pragma once
// Expected bytes of the mouse tests, written out by hand from the settings
// page table.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace mousetest {

using Page = std::vector<uint8_t>;
// Bytes (offset, value) of a settings page.
using PageBytes = std::vector<std::pair<size_t, uint8_t>>;

// The 71-byte settings page of the factory profile (DefaultData/mouse.Json)
// as the mouse holds it after a write at a 2560 x 1440 screen.
inline const Page kFactoryPage = {
    0x00,              // 0: profile, written as 0
    0x00,              // 1: mode code of mode index 0 (Wave, code 0)
    0x04,              // 2: brightness 4
    0x02,              // 3: 4 - speed 2
    0x00,              // 4: direction 0
    0x01,              // 5: multi-colour on
    0xFF, 0x00, 0x00,  // 6-8: red
    0x00, 0x00,        // 9-10
    0x03,              // 11: polling-rate index 3
    0x01,              // 12: active DPI stage 1
    0x00,              // 13
    // 14-58: the five stages: enabled, separate X/Y, X steps, Y steps (16
    // bits, low byte first), red, green, blue
    0x01, 0x00, 0x02, 0x00, 0x02, 0x00, 0xFF, 0x00, 0x00,  // 2 steps (400 DPI), red
    0x01, 0x00, 0x06, 0x00, 0x06, 0x00, 0x00, 0xFF, 0x00,  // 6 steps (800), green
    0x01, 0x00, 0x0E, 0x00, 0x0E, 0x00, 0x00, 0x00, 0xFF,  // 14 steps (1600), blue
    0x01, 0x00, 0x1E, 0x00, 0x1E, 0x00, 0xFF, 0xFF, 0x00,  // 30 steps (3200), yellow
    0x01, 0x00, 0x37, 0x00, 0x37, 0x00, 0xFF, 0x00, 0xFF,  // 55 steps (6400), magenta
    0x01,                                                  // 59: 1
    0x00, 0x0A,                                            // 60-61: width 2560
    0xA0, 0x05,                                            // 62-63: height 1440
    0x00, 0x00,                    // 64-65: correction "Off" (selected): 0, 0
    0x00, 0x00, 0x00, 0x00, 0x00,  // 66-70
};

// A page with some bytes replaced.
inline Page With(Page page, const PageBytes& bytes) {
    for (const auto& [at, value] : bytes)
        page.at(at) = value;
    return page;
}

// Offsets within the page of DPI stage n: enabled, X steps (low byte), red
// (green and blue follow).
constexpr size_t StageEnabled(size_t n) {
    return 14 + 9 * n;
}
constexpr size_t StageX(size_t n) {
    return 14 + 9 * n + 2;
}
constexpr size_t StageRed(size_t n) {
    return 14 + 9 * n + 6;
}

}  // namespace mousetest
