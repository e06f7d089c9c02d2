#pragma once
// The names of key assignments shown as key captions and in the key
// information list: language keys for most (several joined with "+" for a
// modifier and a key), the macro's own name for macro assignments, a fixed
// literal for types the table does not know.
#include <cstdint>
#include <string>
#include <vector>

namespace app::pages {

struct AssignmentName {
    enum Kind {
        kNone,          // no name: the caption is left as it is
        kLanguageKeys,  // keys: their texts joined with "+"
        kLiteral,       // text is shown as it is
    };
    Kind kind = kNone;
    std::vector<std::string> keys;
    std::string text;
};

// type, p1, p2: the three assignment bytes; macroNames: the device's macro
// list, in order.
AssignmentName MouseAssignmentName(uint8_t type, uint8_t p1, uint8_t p2,
                                   const std::vector<std::string>& macroNames);

// The same on the keyboard: its function keys (type 0xD0) are named like the
// layer keys, and type 0x72 (a gun on the mouse) has no name of its own.
AssignmentName KeyboardAssignmentName(uint8_t type, uint8_t p1, uint8_t p2,
                                      const std::vector<std::string>& macroNames);

// The language key of the key-table row with exactly these bytes; nullptr
// when none (a position's default caption).
const char* DefaultKeyCaption(uint8_t type, uint8_t p1, uint8_t p2);

}  // namespace app::pages
