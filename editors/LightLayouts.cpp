/*
 * Describes, for each device type code, which lighting controls the editor enables, disables,
 * hides, captions or pages in each mode. Four builders each return a preamble and rows keyed by
 * mode numbers. Tables() builds them once. LightLayoutFor picks the table for a type code, and
 * LightLayoutRow picks the row for a mode, falling back to the table's last row.
 */
#include "editors/LightLayouts.h"

#include <algorithm>

namespace editors {

namespace {

using Op = LayoutOp;

// Part masks from the LightPart bits: kNoSpeed is 63 - 16 = 47, kStill is 1|2|4|8 = 15, kMoving is
// 31 and kOnlyLevels is 24.
constexpr uint8_t kNoSpeed = kAllParts & ~kPartSpeed;
constexpr uint8_t kStill = kColourParts | kPartBrightness;  // no speed, no direction
constexpr uint8_t kMoving = kStill | kPartSpeed;            // no direction
constexpr uint8_t kOnlyLevels = kPartBrightness | kPartSpeed;

constexpr const char* kSpeedLayout = "deng_speed_layout";
constexpr const char* kSameMode = "deng_same_mode";
constexpr const char* kColourArea = "light_color_layout";
constexpr const char* kColourTabs = "light_color_tablayout";
constexpr const char* kAudioModes = "light_combo_AudiomodeSelectLayout";

// Language keys for the two direction check boxes' captions, left choice first.
std::vector<LayoutStep> Captions(const char* left, const char* right) {
    return {{"deng_FXL_check", Op::Caption, 0, left}, {"deng_FXR_check", Op::Caption, 0, right}};
}

// Takes `a` by value and appends `b`, so brace lists and shared step vectors combine in one
// expression.
std::vector<LayoutStep> Join(std::vector<LayoutStep> a, const std::vector<LayoutStep>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Steps shared by several rows; SameMode shows the button only while synchronisation is available,
// while Hide hides it regardless.
const LayoutStep kSameModeShown{kSameMode, Op::SameMode};
const LayoutStep kSameModeHidden{kSameMode, Op::Hide};
const LayoutStep kNoColourArea{kColourArea, Op::Disable};
const LayoutStep kSpeedHidden{kSpeedLayout, Op::Hide};
// The audio-reactive mode: the audio modes and the audio colour page.
const std::vector<LayoutStep> kAudioPage = {
    kSpeedHidden, {kAudioModes, Op::Show}, {kColourTabs, Op::Page, 1}};

// Keyboard kinds (codes 1 and 9). The preamble resets everything any row changes: the custom and
// secondary-mode areas are hidden, speed is shown, the colour area is enabled, the audio modes are
// hidden, the colour tabs go to page 0, and the captions return to their defaults. Without this,
// switching modes would keep the previous mode's changes.
LayoutTable KeyboardTable() {
    LayoutTable t;
    t.typeCodes = {1, 9};
    t.preamble = Join({{"lightcustom_layout", Op::Hide},
                       kSameModeHidden,
                       {"deng_fx_layout", Op::Enable},
                       {kSpeedLayout, Op::Show},
                       {"light_combo_ZZCCmodeSelectLayout", Op::Hide},
                       {kColourArea, Op::Enable}},
                      Join(Captions("light_set_right_to_left_text", "light_set_left_to_right_text"),
                           {{kAudioModes, Op::Hide}, {kColourTabs, Op::Page, 0}}));
    // Mode 11 enables brightness, speed and direction (8+16+32 = 56), so the seven-colour flag,
    // colour and palette (1+2+4) are disabled. Mode 19 is named by no row and gets the last row,
    // which disables all six parts.
    t.rows = {
        {{0, 1}, kAllParts, kAllParts, {}},
        {{2, 23},
         kAllParts,
         kAllParts,
         Captions("light_set_clockwise_text", "light_set_anticlockwise_text")},
        {{3}, kOnlyLevels, kAllParts, {kNoColourArea, kSameModeShown}},
        {{4, 22}, kMoving, kAllParts, {kSameModeShown}},
        {{5}, kStill, kAllParts, {kSameModeShown}},
        {{6, 7, 8, 9, 12, 13, 18, 21, 24}, kMoving, kAllParts, {}},
        {{10, 25}, kOnlyLevels, kAllParts, {kNoColourArea}},
        {{11},
         kOnlyLevels | kPartDirection,
         kAllParts,
         Captions("light_set_down_to_up_text", "light_set_up_to_down_text")},
        {{14}, kStill, kAllParts, {}},
        {{15},
         kOnlyLevels,
         kAllParts,
         {kSpeedHidden, {"light_combo_ZZCCmodeSelectLayout", Op::Show}, kNoColourArea}},
        {{16},
         kPartBrightness | kPartDirection,
         kAllParts,
         Join({kNoColourArea},
              Captions("light_set_outside_to_inside_text", "light_set_inside_to_outside_text"))},
        {{17},
         kPartColour | kPartPalette | kPartBrightness,
         kAllParts,
         {kSpeedHidden, {"lightcustom_layout", Op::Show}}},
        {{20},
         kAllParts,
         kAllParts,
         Captions("light_set_up_to_down_text", "light_set_down_to_up_text")},
        {{26}, kOnlyLevels, kAllParts, {}},
        {{27}, 0, kAllParts, {kSameModeShown}},
        {{28}, kNoSpeed, kAllParts, kAudioPage},
        {{29}, kPartBrightness, kAllParts, {kNoColourArea}},
        {{}, 0, kAllParts, {}},
    };
    return t;
}

// Mouse kinds (codes 2 and 6); the preamble turns the audio page of mode 11 back off for any other
// mode.
LayoutTable MouseTable() {
    LayoutTable t;
    t.typeCodes = {2, 6};
    t.preamble = Join({{kAudioModes, Op::Hide},
                       {kColourTabs, Op::Page, 0},
                       {kSpeedLayout, Op::Show},
                       kSameModeHidden,
                       {"deng_fx_layout", Op::Enable}},
                      Captions("light_set_down_to_up_text", "light_set_up_to_down_text"));
    t.rows = {
        {{0, 5}, kAllParts, kAllParts, {}},
        {{1, 7, 8}, kOnlyLevels, kAllParts, {}},
        {{2, 4, 6}, kMoving, kAllParts, {}},
        {{3}, kPartColour | kPartPalette | kPartBrightness, kAllParts, {}},
        {{10}, 0, kAllParts, {}},
        {{11}, kNoSpeed, kAllParts, kAudioPage},
        {{}, 0, kAllParts, {}},
    };
    return t;
}

LayoutTable PadAndHeadsetTable() {
    LayoutTable t;
    t.typeCodes = {3, 4, 7};
    // Pad and headset kinds (3, 4 and 7): besides this preamble hide, each row shows or hides the
    // same-mode button itself.
    t.preamble = {kSameModeHidden, {"deng_fx_layout", Op::Enable}};
    t.rows = {
        {{0}, kAllParts, kAllParts, {kSameModeHidden}},
        {{1}, kOnlyLevels, kAllParts, {kSameModeShown}},
        {{2, 4}, kMoving, kAllParts, {kSameModeShown}},
        {{3}, kPartColour | kPartPalette | kPartBrightness, kAllParts, {kSameModeShown}},
        {{8}, 0, kAllParts, {kSameModeShown}},
        {{}, 0, kAllParts, {kSameModeHidden}},
    };
    return t;
}

// Type 5 leaves the direction and the same-mode button as they are.
LayoutTable TypeFiveTable() {
    // The direction bit is left out of `parts`, so no row enables or disables the direction area.
    // With no preamble, the same-mode button is not touched either.
    constexpr uint8_t kParts = kAllParts & ~kPartDirection;
    LayoutTable t;
    t.typeCodes = {5};
    t.rows = {
        {{0, 2, 3}, kMoving, kParts, {}},
        {{1}, kPartColour | kPartPalette | kPartBrightness, kParts, {}},
        {{4}, kOnlyLevels, kParts, {}},
        {{}, 0, kParts, {}},
    };
    return t;
}

// A function-local static built on the first call, so the pointers LightLayoutFor returns stay
// valid afterwards.
const std::vector<LayoutTable>& Tables() {
    static const std::vector<LayoutTable> tables = {KeyboardTable(), MouseTable(),
                                                    PadAndHeadsetTable(), TypeFiveTable()};
    return tables;
}

}  // namespace

// A combined mask or any value outside the six bits matches no case and gives "".
const char* LightPartControl(LightPart part) {
    switch (part) {
        case kPartSevenColour:
            return "deng_7color_check";
        case kPartColour:
            return "deng_color_layout";
        case kPartPalette:
            return "colorpallet_layout";
        case kPartBrightness:
            return "deng_light_layout";
        case kPartSpeed:
            return kSpeedLayout;
        case kPartDirection:
            return "deng_fx_layout";
    }
    return "";
}

// Tables are searched in order and the first one listing the code wins; a code in no table, such
// as 0 or 8, gives nullptr.
const LayoutTable* LightLayoutFor(int typeCode) {
    for (const LayoutTable& t : Tables())
        if (std::find(t.typeCodes.begin(), t.typeCodes.end(), typeCode) != t.typeCodes.end())
            return &t;
    return nullptr;
}

// The last row's mode list is empty, so the search never matches it; only the fallback returns it.
const LayoutRow& LightLayoutRow(const LayoutTable& table, int mode) {
    for (const LayoutRow& row : table.rows)
        if (std::find(row.modes.begin(), row.modes.end(), mode) != row.modes.end()) return row;
    // Every table ends with its "any other" row.
    return table.rows.back();
}

}  // namespace editors
