/*
 * Converts macro events between file elements and MacroEvent, finds the language key each event is
 * shown by, and checks macro files from outside. Key and modifier events are named from the shared
 * key table, and mouse button and move events from the mouse action table here. CheckMacroFile
 * first validates strictly with EventFault, one element at a time, and only after every element
 * passes does it read them through the tolerant MacroEventListFromJson. Called on its own,
 * MacroEventFromJson accepts any element.
 */
#include "devices/macro/MacroModel.h"

#include <array>
#include <charconv>

#include "devices/macro/KeyTable.h"
#include "devices/macro/MacroFiles.h"
#include "profiles/JsonAccess.h"

namespace devices::macro {
namespace json = profiles::json;

namespace {

// Each button has two rows, down (0x81) and up (0x01). Forward and back share the messages
// 0x20B/0x20C and differ only in the button bit.
constexpr std::array<MouseActionRow, 15> kMouseActions = {{
    {0x201, 0x10, 0x01, 0x81, "mouse_key_left"},
    {0x202, 0x10, 0x01, 0x01, "mouse_key_left"},
    {0x204, 0x10, 0x02, 0x81, "mouse_key_right"},
    {0x205, 0x10, 0x02, 0x01, "mouse_key_right"},
    {0x207, 0x10, 0x04, 0x81, "mouse_key_middle"},
    {0x208, 0x10, 0x04, 0x01, "mouse_key_middle"},
    {0x20B, 0x10, 0x10, 0x81, "mouse_key_forward"},
    {0x20C, 0x10, 0x10, 0x01, "mouse_key_forward"},
    {0x20B, 0x10, 0x08, 0x81, "mouse_key_back"},
    {0x20C, 0x10, 0x08, 0x01, "mouse_key_back"},
    {4, 0x15, 0, 0x84, "mouse_move_to_left_text"},
    {4, 0x15, 0, 0x04, "mouse_move_to_right_text"},
    {5, 0x15, 0, 0x85, "mouse_move_to_up_text"},
    {5, 0x15, 0, 0x05, "mouse_move_to_down_text"},
    {0x20A, 0x12, 0, 0, "mouse_cursor_text"},
}};
// Buttons are rows 0..9, move directions rows 10..13; the wheel row is never matched.
constexpr size_t kButtonRows = 10, kMoveRowsEnd = 14;

bool IsKnownType(int64_t type) {
    return type == 1 || type == 2 || type == 3 || type == 4 || type == 5 || type == 9 || type == 10;
}

std::string NameOfKey(const MacroEvent& e) {
    const auto table = KeyTable();
    const bool modifier = e.type == kMacroModifier;
    // Modifiers, rows 0..7, match on data1 with data2 0. All later rows match on data2 with data1
    // 0, and the 0x20 test skips the media, system and layer rows. The first matching row wins.
    const size_t begin = modifier ? 0 : 8, end = modifier ? 8 : kKeyTableRows;
    for (size_t row = begin; row < end; ++row) {
        const KeyTableRow& r = table[row];
        if (r.type != 0x20) continue;
        if (modifier ? (r.data1 == e.button && r.data2 == 0)
                     : (r.data1 == 0 && r.data2 == e.button))
            return r.name;
    }
    return {};
}

std::string NameOfMouseAction(const MacroEvent& e) {
    if (e.type == kMacroMouseButton) {
        // The down flag is ignored: both rows of a pair carry the same name. A value with several
        // bits, such as 0x03, matches no row and gives an empty name.
        for (size_t row = 0; row < kButtonRows; ++row)
            if (kMouseActions[row].button == e.button) return kMouseActions[row].name;
        return {};
    }
    // A horizontal move that is down gives 0x80 | 4 = 0x84, which is row 10,
    // "mouse_move_to_left_text".
    const uint8_t kindAndAction = static_cast<uint8_t>((e.down ? 0x80 : 0) | e.type);
    for (size_t row = kButtonRows; row < kMoveRowsEnd; ++row)
        if (kMouseActions[row].kindAndAction == kindAndAction) return kMouseActions[row].name;
    return {};
}

// A whole number of the file within lo..hi; false for anything else, also
// for a whole number beyond what a signed 64-bit value holds.
bool WholeNumberIn(const Json::Value& v, int64_t lo, int64_t hi) {
    // isInt64 is tested before asInt64 because asInt64 throws on an unsigned value above the
    // signed range.
    return v.isIntegral() && v.isInt64() && v.asInt64() >= lo && v.asInt64() <= hi;
}

// Why element i of "Events" cannot be taken; empty when it can.
std::string EventFault(const Json::Value& e, Json::ArrayIndex i) {
    const std::string where = "event " + std::to_string(i) + ": ";
    if (!e.isObject()) return where + "is not an object";
    const Json::Value& type = e["Type"];
    // asInt64 is reached only after WholeNumberIn has passed, so the known-type test never sees an
    // out-of-range value.
    if (!WholeNumberIn(type, 0, 255) || !IsKnownType(type.asInt64()))
        return where + "\"Type\" is not one of 1, 2, 3, 4, 5, 9, 10";
    const Json::Value& action = e["Action"];
    if (!action.isString() || (action.asString() != "down" && action.asString() != "up"))
        return where + "\"Action\" is not \"down\" or \"up\"";
    const Json::Value& button = e["Button"];
    if (!WholeNumberIn(button, 0, 255)) return where + "\"Button\" is not a whole number 0..255";
    const Json::Value& delay = e["Delay"];
    // A string Delay must be digits only, but any number, of either sign, and a missing member
    // pass. ParseDelay later holds them to 0..65535.
    if (delay.isString()) {
        for (char c : delay.asString())
            if (c < '0' || c > '9') return where + "\"Delay\" is not a number";
    } else if (!delay.isNull() && !delay.isNumeric()) {
        return where + "\"Delay\" is not a number";
    }
    return {};
}

}  // namespace

std::span<const MouseActionRow> MouseActionTable() {
    return kMouseActions;
}

Json::Value MacroEventToJson(const MacroEvent& event) {
    Json::Value e(Json::objectValue);
    e["Action"] = event.down ? "down" : "up";
    e["Button"] = event.button;
    // A delay of 70000 is written as "65535".
    e["Delay"] = std::to_string(event.delay > kMaxMacroDelay ? kMaxMacroDelay : event.delay);
    e["Type"] = event.type;
    return e;
}

MacroEvent MacroEventFromJson(const Json::Value& element) {
    MacroEvent e;
    const int64_t type = json::Int(json::Member(element, "Type"), 0);
    // A Type outside 0..0x7F becomes 0, which MacroEventName gives no name.
    e.type = type >= 0 && type <= 0x7F ? static_cast<int>(type) : 0;
    e.down = json::String(json::Member(element, "Action")) == "down";
    e.button = json::ByteMember(element, "Button");
    e.delay = ParseDelay(json::Member(element, "Delay"));
    return e;
}

std::vector<MacroEvent> MacroEventListFromJson(const Json::Value& file) {
    const Json::Value& list = json::Member(file, "Events");
    std::vector<MacroEvent> events;
    events.reserve(json::Size(list));
    for (Json::ArrayIndex i = 0; i < json::Size(list); ++i)
        events.push_back(MacroEventFromJson(list[i]));
    return events;
}

std::string MacroEventName(const MacroEvent& event) {
    switch (event.type) {
        case kMacroKey:
        case kMacroModifier:
            return NameOfKey(event);
        case kMacroMouseButton:
        case kMacroHorizontalMove:
        case kMacroVerticalMove:
            return NameOfMouseAction(event);
        default:
            return {};
    }
}

uint8_t MoveDistance(const std::string& text) {
    long long value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars does not accept a leading '+', so it is skipped here. "12px" gives 12, "-1" gives
    // 255, and a value beyond long long gives 0.
    if (begin != end && *begin == '+') ++begin;
    const auto [stop, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || stop == begin) return 0;
    return static_cast<uint8_t>(static_cast<unsigned long long>(value) & 0xFF);
}

MacroFileCheck CheckMacroFile(const Json::Value& file) {
    MacroFileCheck check;
    if (!file.isObject()) {
        check.reason = "is not a macro file (no JSON object)";
        return check;
    }
    const Json::Value& events = file["Events"];
    if (!events.isArray()) {
        check.reason = "has no \"Events\" list";
        return check;
    }
    // The event count is checked before any element, so an oversized list is refused without
    // looking at its events.
    if (events.size() > kMacroEventLimit) {
        check.reason = "has " + std::to_string(events.size()) + " events, more than the " +
                       std::to_string(kMacroEventLimit) + " a macro may hold";
        return check;
    }
    for (Json::ArrayIndex i = 0; i < events.size(); ++i) {
        // reason is overwritten for each element, so it ends empty only when every element passes.
        // Otherwise the first fault is returned.
        check.reason = EventFault(events[i], i);
        if (!check.reason.empty()) return check;
    }
    check.events = MacroEventListFromJson(file);
    check.ok = true;
    return check;
}

}  // namespace devices::macro
