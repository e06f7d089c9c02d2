#pragma once
// The key table shared by the key assignment editor, the macro editor and the
// key captions: 142 rows in a fixed order, each an assignment (type, first and
// second parameter) with the language key of its name, the key's virtual-key
// code, and for the rows a key press can be captured by (0..112) the PC set-1
// scan code and extended flag it is recognised by.
//
//   0-7      modifiers, type 0x20, first parameter the modifier bit
//   8-113    keys, type 0x20, second parameter the HID keyboard usage
//            (91 "Num Enter", 104-112 the international keys, 113 "K42")
//   114-131  media and browser functions, type 0x30, the consumer usage
//   132-134  power, sleep, wake-up, type 0x40
//   135-139  the keyboard's macro keys M1-M5, type 0xD0
//   140-141  the layer keys FN and GM, type 0xA0
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace devices::macro {

struct KeyTableRow {
    uint8_t type;
    uint8_t data1;
    uint8_t data2;
    const char* name;  // language key
    uint16_t vk = 0;   // virtual-key code (0x101 Num Enter, 0x103.. power keys, 0 none)
    uint8_t scan = 0;  // set-1 make code; 0 for rows that cannot be captured
    bool extended = false;
};

inline constexpr size_t kKeyTableRows = 142;
// Rows 0..kKeyboardKeyRows - 1 are the modifiers and ordinary keys that the
// macro editor and the recorder use.
inline constexpr size_t kKeyboardKeyRows = 113;

std::span<const KeyTableRow> KeyTable();

// The first capturable row (0..112) a key press with this scan code and
// extended flag stands for; none when no row has them.
std::optional<size_t> CaptureRow(uint8_t scan, bool extended);

}  // namespace devices::macro
