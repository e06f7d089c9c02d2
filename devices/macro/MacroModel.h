#pragma once
// A macro's events as the editor and the tool hold them, the names they are
// shown by, and the check of a macro file that comes from outside.
//
// One event of a ".mac" file's "Events" is {"Type", "Action", "Button",
// "Delay"}: "Type" the kind (10 key with its HID usage, 9 modifier with its
// bit, 1 mouse button with its bit, 4 horizontal and 5 vertical move with the
// distance; 2 and 3 have no producer), "Action" "down" or "up" (for moves:
// left/up or right/down), "Delay" the milliseconds before the next event as
// a string of digits (readers take a number too).
#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace devices::macro {

inline constexpr size_t kMacroLimit = 50;         // macros of one device
inline constexpr size_t kMacroEventLimit = 4000;  // events of one macro
inline constexpr uint32_t kMaxMacroDelay = 0xFFFF;
inline constexpr int kMacroFileVersion = 64;

enum MacroEventType : int {
    kMacroMouseButton = 1,
    kMacroHorizontalMove = 4,
    kMacroVerticalMove = 5,
    kMacroModifier = 9,
    kMacroKey = 10,
};

struct MacroEvent {
    int type = kMacroKey;
    bool down = true;
    uint8_t button = 0;
    uint32_t delay = 0;  // 0..kMaxMacroDelay
    bool operator==(const MacroEvent&) const = default;
};

// One row of the mouse action table: a mouse button's press or release, or a
// move direction, with its kind-and-action byte ((0x80 when down) | type).
struct MouseActionRow {
    uint16_t message;
    uint8_t kind;
    uint8_t button;
    uint8_t kindAndAction;
    const char* name;  // language key
};
std::span<const MouseActionRow> MouseActionTable();

// The event as a file element ("Delay" as decimal text).
Json::Value MacroEventToJson(const MacroEvent& event);
// A file element, read tolerantly: members of the wrong type read as 0 or
// "up", the delay as ParseDelay reads it.
MacroEvent MacroEventFromJson(const Json::Value& element);
std::vector<MacroEvent> MacroEventListFromJson(const Json::Value& file);

// The language key an event is shown by: the key table row of a key or
// modifier, the mouse action row of a button or move direction; empty when
// no row matches.
std::string MacroEventName(const MacroEvent& event);

// A move distance as typed: the number's low eight bits (300 gives 44); text
// that is no number gives 0.
uint8_t MoveDistance(const std::string& text);

// Whether a macro file from outside may become a macro: an object whose
// "Events" is an array of at most kMacroEventLimit objects, each with an
// integer "Type" of a known kind, "Action" "down" or "up", an integer
// "Button" 0..255 and a "Delay" of digits or a number (values above 65535
// are held at 65535). reason says what was wrong.
struct MacroFileCheck {
    bool ok = false;
    std::string reason;
    std::vector<MacroEvent> events;
};
MacroFileCheck CheckMacroFile(const Json::Value& file);

}  // namespace devices::macro
