#pragma once
// The keyboard's settings page: 34 bytes, page p at offset p × 33 of the
// settings memory; byte 0 of the memory (byte 0 of page 0) is the
// keyboard's current profile number. A write starts from the page last read
// (the mirror) and overwrites:
//
//   0      profile (always written as 0)     1  lighting mode code (codes
//          0x1C and 0x1D, the host-driven modes, as 0xFE)
//   2      brightness                        3  4 − speed
//   4      direction                         5  multi-colour flag
//   6-8    red, green, blue                  16 0
//   17     the device's second profile value (a DPI-style switch sets it)
//   18     second mode value                 19 "WFlag"
//   20     six-key rollover ("Key6Flag")     21 Windows-key lock ("WinFlag")
//   22     polling-rate index 0..3           25 custom colour bank
//   9-15, 17, 23, 24, 26-33: as last read from the keyboard
#include <array>
#include <cstddef>
#include <cstdint>

#include "profiles/ConfigLists.h"
#include "profiles/ProfileRecords.h"

namespace devices::keyboard {

// The mode code that tells the keyboard the host drives its lights.
inline constexpr uint8_t kHostDrivenCode = 0xFE;
// Mode indices whose frames the program streams to the keyboard.
inline constexpr int kModeAudio = 28;
inline constexpr int kModeAmbientColour = 29;
inline constexpr int kModeCustomColours = 17;

struct KeyboardSettingsPage {
    static constexpr size_t kSize = 34;
    static constexpr size_t kStride = 33;
    std::array<uint8_t, kSize> bytes{};

    uint8_t Profile() const { return bytes[0]; }
    uint8_t ModeCode() const { return bytes[1]; }
    uint8_t Brightness() const { return bytes[2]; }
    int Speed() const { return 4 - int{bytes[3]}; }  // byte 3 holds 4 − speed
    uint8_t Direction() const { return bytes[4]; }
    uint8_t MultiColor() const { return bytes[5]; }
    uint8_t Red() const { return bytes[6]; }
    uint8_t Green() const { return bytes[7]; }
    uint8_t Blue() const { return bytes[8]; }
    uint8_t SecondMode() const { return bytes[18]; }
    uint8_t WFlag() const { return bytes[19]; }
    uint8_t Key6Flag() const { return bytes[20]; }
    uint8_t WinFlag() const { return bytes[21]; }
    uint8_t PollingIndex() const { return bytes[22]; }
    uint8_t CustomBank() const { return bytes[25]; }
};

// What a page is built from besides the mirror.
struct KeyboardSettingsSource {
    profiles::LightInfo light;  // mode index, brightness, speed, direction, colour, groups
    uint8_t wFlag = 0;
    uint8_t key6Flag = 0;
    uint8_t winFlag = 0;
    uint8_t pollingIndex = 0;  // outside 0..3 is sent as 0
};

// The mode code sent for a mode index: the list's code at the index, with
// the host-driven modes' codes 0x1C and 0x1D sent as 0xFE; an index the list
// does not have is sent as itself.
uint8_t KeyboardModeCode(const profiles::ConfigLists& lists, int modeIndex);
// The mode index of a code read from the keyboard; 0xFE keeps `current`, a
// code the list does not have stays as the index.
int KeyboardModeIndex(const profiles::ConfigLists& lists, uint8_t code, int current);

KeyboardSettingsPage BuildKeyboardPage(const KeyboardSettingsPage& mirror,
                                       const KeyboardSettingsSource& source,
                                       const profiles::ConfigLists& lists);

}  // namespace devices::keyboard
