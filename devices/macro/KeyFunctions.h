#pragma once
// What a key can be given, as the key assignment editor and the command-line
// tool see it: the editor's pages, the value table of each page that has one
// (in the order of its combo box), the packing of the pointer swing, the
// wheel and the fire key into the three assignment bytes, the modifier
// options, and the names the tool reads and prints ("key:Shift+A",
// "mouse:back", "dpi:up", "media:Volume Up", "macro:NAME", "default", ...).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "devices/KeyAssignment.h"

namespace devices::macro {

// Pages of the editor's tab layout "function_switch_tablayout".
enum KeyPage : int {
    kPageNone = -1,
    kPageDefault = 0,
    kPageMouseButton = 1,
    kPageSwing = 2,
    kPageWheel = 3,
    kPageDpi = 4,
    kPageFire = 5,
    kPageKey = 6,
    kPageMedia = 7,
    kPageSystem = 8,
    kPageMacro = 9,
    kPageGun = 10,
    kPageCombination = 11,
};

// Assignment types.
inline constexpr uint8_t kTypeDefault = 0x00;
inline constexpr uint8_t kTypeMouseButton = 0x10;
inline constexpr uint8_t kTypeSwing = 0x11;
inline constexpr uint8_t kTypeWheel = 0x12;
inline constexpr uint8_t kTypeDpi = 0x13;
inline constexpr uint8_t kTypeFire = 0x14;
inline constexpr uint8_t kTypeKey = 0x20;
inline constexpr uint8_t kTypeMedia = 0x30;
inline constexpr uint8_t kTypeSystem = 0x40;
inline constexpr uint8_t kTypeMacro = 0x70;
inline constexpr uint8_t kTypeMacroRepeat = 0x71;
inline constexpr uint8_t kTypeGun = 0x72;
inline constexpr uint8_t kTypeCombinationPage = 0xB0;
// data1 of a key combination (type 0x20).
inline constexpr uint8_t kCombinationMark = 0x10;
// End-mode item of the macro page that repeats a number of times.
inline constexpr int kMacroRepeatItem = 4;
inline constexpr int kGunItems = 4;

// One item of a page's combo box: its assignment and the tool's name for it.
struct FunctionItem {
    KeyAssignmentBytes bytes;
    const char* toolName;
};

std::span<const FunctionItem> MouseButtonItems();  // "keyset_mousekey_combo"
std::span<const FunctionItem> DpiItems();          // "keyset_mousedpi_combo"
std::span<const FunctionItem> MediaItems();        // "keyset_media_combo"
std::span<const FunctionItem> SystemItems();       // "keyset_system_combo"
std::span<const FunctionItem> CombinationItems();  // "keyset_combokey_combo"
// The table of pages 1, 4, 7, 8 and 11; empty for the others.
std::span<const FunctionItem> ItemsOfPage(int page);
// The item whose bytes equal `a` (type, data1 and data2); none without one.
std::optional<size_t> FindItem(std::span<const FunctionItem> items, KeyAssignmentBytes a);

// The modifier option (0 none, 1 Ctrl, 2 Shift, 3 Alt, 4 Windows key) of
// modifier row 0..7 of the key table: left and right give the same option.
int ModifierOptionOfRow(size_t row);
// data1 of a key on the key page: one left modifier bit, or 0.
uint8_t ModifierBitsOfOption(int option);

// Pointer swing and wheel repetition. Each field keeps only its bits:
// delay and speed 4 bits each, the count 7.
struct Repetition {
    int delay = 0;
    int speed = 0;
    int count = 0;
    int direction = 0;  // 0 or 1
    friend bool operator==(const Repetition&, const Repetition&) = default;
};
KeyAssignmentBytes EncodeSwing(const Repetition& r);
KeyAssignmentBytes EncodeWheel(const Repetition& r);
Repetition DecodeSwing(uint8_t data1, uint8_t data2);
Repetition DecodeWheel(uint8_t data1, uint8_t data2);
// Fire: the interval and the number of clicks, a byte each.
KeyAssignmentBytes EncodeFire(int interval, int clicks);

// The tool's names. A macro is named by its name in the device's macro
// list; a keyboard has no DPI functions and no gun keys.
struct ParsedFunction {
    bool isDefault = false;
    KeyAssignmentBytes bytes;
};
std::optional<ParsedFunction> ParseFunctionName(std::string_view text,
                                                const std::vector<std::string>& macroNames,
                                                bool keyboard, std::string* error);
std::string FunctionName(KeyAssignmentBytes a, const std::vector<std::string>& macroNames);

}  // namespace devices::macro
