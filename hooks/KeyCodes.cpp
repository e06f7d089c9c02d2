#include "hooks/KeyCodes.h"

#include <array>

namespace hooks {

namespace {

struct Row {
    uint16_t evdev;
    PcKeyCode pc;
};

constexpr bool E = true;   // extended (E0 prefix)
constexpr bool N = false;  // not extended

// evdev code, virtual-key code, set-1 make code, extended.
// clang-format off
constexpr Row kRows[] = {
    {1, {0x1B, 0x01, N}},   // Esc
    {2, {0x31, 0x02, N}},  {3, {0x32, 0x03, N}},  {4, {0x33, 0x04, N}},  {5, {0x34, 0x05, N}},
    {6, {0x35, 0x06, N}},  {7, {0x36, 0x07, N}},  {8, {0x37, 0x08, N}},  {9, {0x38, 0x09, N}},
    {10, {0x39, 0x0A, N}}, {11, {0x30, 0x0B, N}},  // 1..9, 0
    {12, {0xBD, 0x0C, N}},  // -
    {13, {0xBB, 0x0D, N}},  // =
    {14, {0x08, 0x0E, N}},  // Backspace
    {15, {0x09, 0x0F, N}},  // Tab
    {16, {0x51, 0x10, N}}, {17, {0x57, 0x11, N}}, {18, {0x45, 0x12, N}}, {19, {0x52, 0x13, N}},
    {20, {0x54, 0x14, N}}, {21, {0x59, 0x15, N}}, {22, {0x55, 0x16, N}}, {23, {0x49, 0x17, N}},
    {24, {0x4F, 0x18, N}}, {25, {0x50, 0x19, N}},  // Q W E R T Y U I O P
    {26, {0xDB, 0x1A, N}},  // [
    {27, {0xDD, 0x1B, N}},  // ]
    {28, {0x0D, 0x1C, N}},  // Enter
    {29, {0xA2, 0x1D, N}},  // Left Ctrl
    {30, {0x41, 0x1E, N}}, {31, {0x53, 0x1F, N}}, {32, {0x44, 0x20, N}}, {33, {0x46, 0x21, N}},
    {34, {0x47, 0x22, N}}, {35, {0x48, 0x23, N}}, {36, {0x4A, 0x24, N}}, {37, {0x4B, 0x25, N}},
    {38, {0x4C, 0x26, N}},  // A S D F G H J K L
    {39, {0xBA, 0x27, N}},  // ;
    {40, {0xDE, 0x28, N}},  // '
    {41, {0xC0, 0x29, N}},  // `
    {42, {0xA0, 0x2A, N}},  // Left Shift
    {43, {0xDC, 0x2B, N}},  // backslash
    {44, {0x5A, 0x2C, N}}, {45, {0x58, 0x2D, N}}, {46, {0x43, 0x2E, N}}, {47, {0x56, 0x2F, N}},
    {48, {0x42, 0x30, N}}, {49, {0x4E, 0x31, N}}, {50, {0x4D, 0x32, N}},  // Z X C V B N M
    {51, {0xBC, 0x33, N}},  // ,
    {52, {0xBE, 0x34, N}},  // .
    {53, {0xBF, 0x35, N}},  // /
    {54, {0xA1, 0x36, N}},  // Right Shift (no prefix)
    {55, {0x6A, 0x37, N}},  // Num *
    {56, {0xA4, 0x38, N}},  // Left Alt
    {57, {0x20, 0x39, N}},  // Space
    {58, {0x14, 0x3A, N}},  // Caps Lock
    {59, {0x70, 0x3B, N}}, {60, {0x71, 0x3C, N}}, {61, {0x72, 0x3D, N}}, {62, {0x73, 0x3E, N}},
    {63, {0x74, 0x3F, N}}, {64, {0x75, 0x40, N}}, {65, {0x76, 0x41, N}}, {66, {0x77, 0x42, N}},
    {67, {0x78, 0x43, N}}, {68, {0x79, 0x44, N}},  // F1..F10
    {69, {0x90, 0x45, E}},  // Num Lock (reported with the extended flag)
    {70, {0x91, 0x46, N}},  // Scroll Lock
    {71, {0x67, 0x47, N}}, {72, {0x68, 0x48, N}}, {73, {0x69, 0x49, N}},  // Num 7 8 9
    {74, {0x6D, 0x4A, N}},  // Num -
    {75, {0x64, 0x4B, N}}, {76, {0x65, 0x4C, N}}, {77, {0x66, 0x4D, N}},  // Num 4 5 6
    {78, {0x6B, 0x4E, N}},  // Num +
    {79, {0x61, 0x4F, N}}, {80, {0x62, 0x50, N}}, {81, {0x63, 0x51, N}},  // Num 1 2 3
    {82, {0x60, 0x52, N}},  // Num 0
    {83, {0x6E, 0x53, N}},  // Num .
    {86, {0xE2, 0x56, N}},  // the key beside Left Shift (K45)
    {87, {0x7A, 0x57, N}}, {88, {0x7B, 0x58, N}},  // F11, F12
    {89, {0xC1, 0x73, N}},  // Ro (K56)
    {92, {0x1C, 0x79, N}},  // Henkan (K132)
    {93, {0x15, 0x70, N}},  // Katakana/Hiragana (K133)
    {94, {0x1D, 0x7B, N}},  // Muhenkan (K131)
    {96, {0x0D, 0x1C, E}},  // Num Enter
    {97, {0xA3, 0x1D, E}},  // Right Ctrl
    {98, {0x6F, 0x35, E}},  // Num /
    {99, {0x2C, 0x37, E}},  // Print Screen
    {100, {0xA5, 0x38, E}}, // Right Alt
    {102, {0x24, 0x47, E}}, // Home
    {103, {0x26, 0x48, E}}, // Up
    {104, {0x21, 0x49, E}}, // Page Up
    {105, {0x25, 0x4B, E}}, // Left
    {106, {0x27, 0x4D, E}}, // Right
    {107, {0x23, 0x4F, E}}, // End
    {108, {0x28, 0x50, E}}, // Down
    {109, {0x22, 0x51, E}}, // Page Down
    {110, {0x2D, 0x52, E}}, // Insert
    {111, {0x2E, 0x53, E}}, // Delete
    {113, {0xAD, 0x20, E}}, // Mute
    {114, {0xAE, 0x2E, E}}, // Volume Down
    {115, {0xAF, 0x30, E}}, // Volume Up
    {116, {0x00, 0x5E, E}}, // Power
    {119, {0x13, 0x45, N}}, // Pause (no prefix, unlike Num Lock)
    {121, {0xC2, 0x7E, N}}, // keypad comma (K107)
    {122, {0x15, 0x72, N}}, // Hangul (K151)
    {123, {0x19, 0x71, N}}, // Hanja (K150)
    {124, {0xDC, 0x7D, N}}, // Yen (K14)
    {125, {0x5B, 0x5B, E}}, // Left Windows key
    {126, {0x5C, 0x5C, E}}, // Right Windows key
    {127, {0x5D, 0x5D, E}}, // Menu (App)
    {128, {0xA9, 0x68, E}}, // Browser Stop
    {140, {0xB7, 0x21, E}}, // Calculator
    {142, {0x5F, 0x5F, E}}, // Sleep
    {143, {0x00, 0x63, E}}, // Wake up
    {155, {0xB4, 0x6C, E}}, // Mail
    {156, {0xAB, 0x66, E}}, // Favourites
    {157, {0xB6, 0x6B, E}}, // My Computer
    {158, {0xA6, 0x6A, E}}, // Browser Back
    {159, {0xA7, 0x69, E}}, // Browser Forward
    {163, {0xB0, 0x19, E}}, // Next Track
    {164, {0xB3, 0x22, E}}, // Play/Pause
    {165, {0xB1, 0x10, E}}, // Previous Track
    {166, {0xB2, 0x24, E}}, // Stop
    {172, {0xAC, 0x32, E}}, // Browser Home
    {173, {0xA8, 0x67, E}}, // Browser Refresh
    {217, {0xAA, 0x65, E}}, // Browser Search
    {226, {0xB5, 0x6D, E}}, // Media Select
};
// clang-format on

constexpr uint16_t kLeftAlt = 56;
constexpr uint16_t kRightAlt = 100;

}  // namespace

std::optional<PcKeyCode> PcKeyOfEvdev(uint32_t evdevCode) {
    for (const Row& r : kRows)
        if (r.evdev == evdevCode) return r.pc;
    return std::nullopt;
}

std::optional<PcKeyCode> PcKeyOfXKeycode(uint32_t xKeycode) {
    if (xKeycode < kXKeycodeOffset) return std::nullopt;
    return PcKeyOfEvdev(xKeycode - kXKeycodeOffset);
}

bool IsLockKey(uint32_t vk) {
    return vk == 0x14 || vk == 0x90 || vk == 0x91;
}

std::optional<CKeyMessageMaker::Made> CKeyMessageMaker::Make(uint32_t evdevCode, bool pressed,
                                                             uint32_t timeMs) {
    const std::optional<PcKeyCode> pc = PcKeyOfEvdev(evdevCode);
    if (!pc) return std::nullopt;
    const int alt = evdevCode == kLeftAlt ? 0 : evdevCode == kRightAlt ? 1 : -1;
    // A press of Alt is already an Alt combination; its release still is too.
    if (alt >= 0 && pressed) altDown_[alt] = true;
    const bool system = altDown_[0] || altDown_[1];
    if (alt >= 0 && !pressed) altDown_[alt] = false;

    Made out;
    out.message = pressed ? (system ? kSysKeyDown : kKeyDown) : (system ? kSysKeyUp : kKeyUp);
    out.record.vkCode = pc->vk;
    out.record.scanCode = pc->scan;
    out.record.flags = (pc->extended ? KeyboardHookRecord::kFlagExtended : 0u) |
                       (pressed ? 0u : KeyboardHookRecord::kFlagUp);
    out.record.time = timeMs;
    return out;
}

}  // namespace hooks
