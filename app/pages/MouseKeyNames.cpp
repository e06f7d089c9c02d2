/*
 * Turns a key assignment (a type byte and two parameters) into a caption: language keys to
 * translate, a literal text, or nothing. MouseAssignmentName dispatches on the type, using small
 * value tables and the shared key table from devices::macro. KeyboardAssignmentName handles two
 * types itself and otherwise falls back to the mouse naming. DefaultKeyCaption is a plain
 * exact-match lookup in the key table.
 */
#include "app/pages/MouseKeyNames.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "devices/macro/KeyTable.h"

namespace app::pages {

namespace {

// Pairs a value with the language key that names it; tables are scanned linearly, and the first
// matching row wins.
struct ValueName {
    int value;
    const char* key;
};

constexpr ValueName kMouseButtons[] = {{0x01, "mouse_key_left"},
                                       {0x04, "mouse_key_middle"},
                                       {0x02, "mouse_key_right"},
                                       {0x10, "mouse_key_forward"},
                                       {0x08, "mouse_key_back"}};
constexpr ValueName kDpiKeys[] = {
    {1, "mouse_key_DPI_add"}, {2, "mouse_key_DPI_sub"}, {3, "mouse_key_DPI_loop"}};
constexpr ValueName kOfficeKeys[] = {
    {0, "custem_open"},  {1, "custem_new"},  {2, "custem_undo"},
    {3, "custem_save"},  {4, "custem_copy"}, {5, "custem_cut"},
    {6, "custem_paste"}, {7, "custem_find"}, {8, "custem_select_all"}};
// Matched against the two parameters combined as p2 * 256 + p1.
constexpr ValueName kConsumer[] = {
    {0x0183, "media_text"},    {0x00CD, "media_play"},   {0x00B7, "media_stop"},
    {0x00B6, "media_prev"},    {0x00B5, "media_next"},   {0x00EA, "media_vol_sub"},
    {0x00E9, "media_vol_add"}, {0x00E2, "media_mute"},   {0x0223, "web_text"},
    {0x0227, "web_refresh"},   {0x0226, "wed_stop"},     {0x0224, "wed_back"},
    {0x0225, "wed_forward"},   {0x022A, "wed_favorite"}, {0x0221, "web_search"},
    {0x0194, "media_mypc"},    {0x0192, "media_calc"},   {0x018A, "media_mail"}};
constexpr ValueName kSystem[] = {{1, "system_power"}, {2, "system_sleep"}, {4, "system_wake_up"}};
constexpr ValueName kGuns[] = {
    {0, "gun_1_txt"}, {1, "gun_2_txt"}, {2, "gun_3_txt"}, {3, "gun_4_txt"}};
// Key combinations (type 0x20, first parameter 0x10) by the key's usage.
constexpr uint8_t kCombinationMark = 0x10;
constexpr ValueName kCombinations[] = {
    {0x12, "custem_open"},   {0x11, "custem_new"},    {0x1D, "custem_undo"},
    {0x16, "custem_save"},   {0x06, "custem_copy"},   {0x1B, "custem_cut"},
    {0x19, "custem_paste"},  {0x09, "custem_find"},   {0x04, "custem_select_all"},
    {0x2D, "custem_narrow"}, {0x2E, "custem_magnify"}};
// Types whose keys are not captioned.
constexpr uint8_t kUncaptioned[] = {0x15, 0x21, 0x50, 0x60, 0xB0, 0xC0};

// Returns a default AssignmentName (kNone) when no row matches, which AssignmentCaption turns into
// an empty caption.
template <size_t N>
AssignmentName Lookup(const ValueName (&table)[N], int value) {
    for (const ValueName& row : table)
        if (row.value == value) return {AssignmentName::kLanguageKeys, {row.key}, {}};
    return {};
}

AssignmentName Key(const char* key) {
    return {AssignmentName::kLanguageKeys, {key}, {}};
}

AssignmentName Literal(std::string text) {
    return {AssignmentName::kLiteral, {}, std::move(text)};
}

// A keyboard key (types 0x00 and 0x20): its row of the key table; without
// one, the rows of the same type that share the modifier (unless that is
// the combination mark) or the key, in table order, or the combination's
// own name. A parameter of 0 is no modifier or no key and shares nothing
// (it would otherwise join the names of every key or every modifier).
AssignmentName KeyTableName(uint8_t type, uint8_t p1, uint8_t p2) {
    // An exact match on both parameters wins regardless of type. E.g. p1 0x10 and p2 0x16 with no
    // exact row: rows of this type sharing data2 0x16 are collected, the modifier is ignored, and
    // if any were found the kCombinations row "custem_save" is returned instead.
    const auto table = devices::macro::KeyTable();
    for (const auto& row : table)
        if (row.data1 == p1 && row.data2 == p2) return Key(row.name);
    // Both parameters zero, with no exact row, are captioned "close_text".
    if (p1 == 0 && p2 == 0) return Key("close_text");
    AssignmentName parts{AssignmentName::kLanguageKeys, {}, {}};
    for (const auto& row : table)
        if (row.type == type && ((p1 != 0 && p1 != kCombinationMark && row.data1 == p1) ||
                                 (p2 != 0 && row.data2 == p2)))
            parts.keys.emplace_back(row.name);
    // When nothing is shared the name is empty, even if kCombinations has a row for p2.
    if (parts.keys.empty()) return {};
    if (p1 == kCombinationMark)
        if (AssignmentName combination = Lookup(kCombinations, p2);
            combination.kind != AssignmentName::kNone)
            return combination;
    return parts;
}

// The layer keys (type 0xA0): their row of the key table.
AssignmentName LayerKeyName(uint8_t type, uint8_t p1, uint8_t p2) {
    for (const auto& row : devices::macro::KeyTable())
        if (row.type == type && row.data1 == p1 && row.data2 == p2) return Key(row.name);
    return {};
}

AssignmentName MacroName(uint8_t p1, const std::vector<std::string>& names) {
    // A macro index outside the name list gives no caption.
    if (p1 >= names.size()) return {};
    return Literal(names[p1]);
}

}  // namespace

AssignmentName MouseAssignmentName(uint8_t type, uint8_t p1, uint8_t p2,
                                   const std::vector<std::string>& macroNames) {
    if (std::find(std::begin(kUncaptioned), std::end(kUncaptioned), type) != std::end(kUncaptioned))
        return {};
    switch (type) {
        case 0x00:
        case 0x20:
            return KeyTableName(type, p1, p2);
        case 0x10:
            return Lookup(kMouseButtons, p1);
        case 0x11:
            // Only the top bit of p2 chooses the direction.
            return Key(p2 & 0x80 ? "mouse_key_right_Swing" : "mouse_key_left_Swing");
        case 0x12:
            return Key(p2 & 0x80 ? "mouse_key_down_Swing" : "mouse_key_up_Swing");
        case 0x13:
            return Lookup(kDpiKeys, p1);
        case 0x14:
            return Key("mouse_key_fire_key");
        case 0x16:
            return Key("mouse_key_DPI_shift");
        case 0x22:
            return p1 == 0 ? Lookup(kOfficeKeys, p2) : AssignmentName{};
        case 0x23:
            return p1 == 0 && p2 == 0 ? Key("show_window") : AssignmentName{};
        case 0x30:
            // E.g. p1 0xB5 and p2 0x00 give 0x00B5, which matches the "media_next" row.
            return Lookup(kConsumer, p2 * 256 + p1);
        case 0x40:
            return Lookup(kSystem, p1);
        case 0x70:
        case 0x71:
            return MacroName(p1, macroNames);
        case 0x72:
            return Lookup(kGuns, p1);
        case 0xA0:
            // The smart key and the cleared layer key have fixed names; any other layer key needs
            // a key-table row matching type and both parameters.
            if (p1 == 0x02) return Key("mouse_key_smart_key");
            if (p1 == 0x00) return Key("close_text");
            return LayerKeyName(type, p1, p2);
        default:
            // Any type not listed above gets a fixed literal caption rather than an empty one.
            return Literal("关闭");
    }
}

AssignmentName KeyboardAssignmentName(uint8_t type, uint8_t p1, uint8_t p2,
                                      const std::vector<std::string>& macroNames) {
    // The keyboard's own function keys are named as the layer keys are; its
    // keys name no gun.
    if (type == 0xD0) return LayerKeyName(type, p1, p2);
    if (type == 0x72) return Literal("关闭");
    return MouseAssignmentName(type, p1, p2, macroNames);
}

// Needs all three bytes to match a key-table row; returns nullptr when none does.
const char* DefaultKeyCaption(uint8_t type, uint8_t p1, uint8_t p2) {
    for (const auto& row : devices::macro::KeyTable())
        if (row.type == type && row.data1 == p1 && row.data2 == p2) return row.name;
    return nullptr;
}

}  // namespace app::pages
