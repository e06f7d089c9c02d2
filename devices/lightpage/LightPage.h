#pragma once
// The lighting page of the mouse pad and the headset: 21 bytes the device
// takes at profile × 64, read back as 34 bytes at profile × 33 of which the
// first 21 are kept (the mirror). Byte 0 of the settings memory is the
// device's current profile.
//
//   0     the current profile as last read      1  lighting mode code
//   2     brightness 0..4                       3  4 − speed
//   4     as last read                          5  multi-colour flag
//   6-8   red, green, blue                      9-20  as last read
//
// Values that index fixed tables (brightness, speed) are held to 0..4 both
// ways: a device byte out of range never reaches a table or a profile, and a
// profile value out of range is never sent.
#include <array>
#include <cstddef>
#include <cstdint>

#include "profiles/ConfigLists.h"
#include "profiles/ProfileRecords.h"

namespace devices::lightpage {

struct LightPage {
    static constexpr size_t kSize = 21;
    static constexpr size_t kReadSize = 34;
    static constexpr unsigned kReadStride = 33;
    static constexpr unsigned kWriteStride = 64;
    static constexpr size_t kProfileByte = 0;
    static constexpr size_t kModeByte = 1;
    static constexpr size_t kBrightnessByte = 2;
    static constexpr size_t kSpeedByte = 3;
    static constexpr size_t kMultiColourByte = 5;
    static constexpr size_t kRedByte = 6;

    std::array<uint8_t, kSize> bytes{};

    uint8_t Profile() const { return bytes[kProfileByte]; }
    uint8_t ModeCode() const { return bytes[kModeByte]; }
    uint8_t Brightness() const { return bytes[kBrightnessByte]; }
    // Byte 3 holds 4 − speed; a byte above 4 reads as speed 0.
    int Speed() const;
    bool MultiColour() const { return bytes[kMultiColourByte] != 0; }
    uint8_t Red() const { return bytes[kRedByte]; }
    uint8_t Green() const { return bytes[kRedByte + 1]; }
    uint8_t Blue() const { return bytes[kRedByte + 2]; }

    friend bool operator==(const LightPage&, const LightPage&) = default;
};

// The mode code sent for a mode index: the list's code at the index; an
// index the list does not have is sent as itself.
uint8_t LightModeCode(const profiles::ConfigLists& lists, int modeIndex);
// The mode index of a code read from the device; a code the list does not
// have stays as the index.
int LightModeIndex(const profiles::ConfigLists& lists, uint8_t code);

// The mirror with the light bytes (1, 2, 3, 5, 6-8) of the light record; the
// other bytes stay as they are. The direction is not a byte of the page.
LightPage WithLight(const LightPage& mirror, const profiles::LightInfo& light,
                    const profiles::ConfigLists& lists);
// The light record a page read from the device gives: `before` with mode
// index, brightness, speed, multi-colour flag (0 or 1) and colour of the page.
profiles::LightInfo LightOf(const LightPage& page, const profiles::LightInfo& before,
                            const profiles::ConfigLists& lists);

}  // namespace devices::lightpage
