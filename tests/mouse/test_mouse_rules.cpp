// The mouse's pure rules: DPI conversion, key map, macro renumbering, the
// settings page layout and the macro file reader.
#include <gtest/gtest.h>

#include <json/value.h>

#include <set>
#include <tuple>

#include "devices/macro/KeyTable.h"
#include "devices/macro/MacroFiles.h"
#include "devices/mouse/MouseDpi.h"
#include "devices/mouse/MouseEngine.h"
#include "devices/mouse/MouseKeys.h"
#include "devices/mouse/MouseSettingsPage.h"
#include "profiles/JsonFile.h"

namespace {
using namespace devices::mouse;
using devices::KeyAssignmentBytes;
using profiles::KeyRecord;

// The cases below show this rule giving 100 DPI per step from 200 up to step 48 (5000 DPI), then
// 200 DPI per step. So step 153 is 5000 + 105 × 200 = 26000, and its slider ends at 153.
CMouseDpiRules TwoSlope() {
    return CMouseDpiRules(13093, 100, 153, 200);
}

TEST(MouseDpi, TwoSlopeRuleShowsAndTakesDpi) {
    const CMouseDpiRules r = TwoSlope();
    struct Case {
        int steps, dpi;
    };
    // Step 47 is the last on the 100-DPI slope (200 + 47 × 100 = 4900); steps 48 and 49 straddle
    // the change of slope.
    for (const Case c : {Case{0, 200}, Case{2, 400}, Case{47, 4900}, Case{48, 5000}, Case{49, 5200},
                         Case{55, 6400}, Case{153, 26000}})
        EXPECT_EQ(r.StepsToDpi(c.steps), c.dpi) << c.steps;
    // Typed values: below the minimum reads as the minimum; above the
    // threshold 200 DPI per step; never beyond the slider maximum.
    struct Typed {
        int dpi, steps;
    };
    // Converting back rounds down within a step. 5199 is 5000 + 199, less than one 200-DPI step,
    // so it stays at 48; 250 likewise stays at step 0.
    for (const Typed t :
         {Typed{0, 0}, Typed{150, 0}, Typed{250, 0}, Typed{5000, 48}, Typed{5199, 48},
          Typed{5200, 49}, Typed{5400, 50}, Typed{26000, 153}, Typed{99999, 153}})
        EXPECT_EQ(r.DpiToSteps(t.dpi), t.steps) << t.dpi;
}

// For each rule, every slider position from 0 to SliderMax must come back unchanged through
// StepsToDpi then DpiToSteps. ASSERT_EQ ends the test at the first position that drifts, so one
// bad rule does not flood the output.
TEST(MouseDpi, EveryStepRoundTrips) {
    for (const CMouseDpiRules r :
         {TwoSlope(), CMouseDpiRules(0, 50, 120, 50), CMouseDpiRules(13093, 50, 200, 100)})
        for (int s = 0; s <= r.SliderMax(); ++s)
            ASSERT_EQ(r.DpiToSteps(r.StepsToDpi(s)), s) << "step " << s;
}

// A default-constructed rule answers 0 for both conversions and for the slider range instead of
// dividing by its zero step.
TEST(MouseDpi, UnknownDeviceNeverDividesByZero) {
    const CMouseDpiRules none;  // DeviceInfo never read
    EXPECT_EQ(none.DpiToSteps(3200), 0);
    EXPECT_EQ(none.StepsToDpi(10), 0);
    EXPECT_EQ(none.SliderMax(), 0);
    // With step and slider maximum both 0, typed DPI still counts 200 per step past step 48 and is
    // not clamped to the zero maximum: 1000 gives 48 + (1000 − 200) / 200 = 52, while 100 gives 0.
    const CMouseDpiRules twoSlopeNoStep(13093, 0, 0, 200);
    EXPECT_EQ(twoSlopeNoStep.DpiToSteps(1000), 48 + (1000 - 200) / 200);
    EXPECT_EQ(twoSlopeNoStep.DpiToSteps(100), 0);
}

// Empty text reads as 0 steps, and a number too long for an int clamps to the slider maximum 153.
// The edit box allows up to 153 × 100 = 15300, while KorvaDpiEditValue clamps typed text into
// 200..6500, with empty text reading as 200.
TEST(MouseDpi, EditTextAndRanges) {
    const CMouseDpiRules r = TwoSlope();
    EXPECT_EQ(r.DpiToSteps(""), 0);
    EXPECT_EQ(r.DpiToSteps("150"), 0);
    EXPECT_EQ(r.ShownDpi(150), 200);
    EXPECT_EQ(r.DpiToSteps("99999999999999"), 153);
    EXPECT_EQ(r.SliderMax(), 153);
    EXPECT_EQ(r.EditMax(), 15300);
    EXPECT_EQ(KorvaDpiEditValue("7000"), 6500);
    EXPECT_EQ(KorvaDpiEditValue("100"), 200);
    EXPECT_EQ(KorvaDpiEditValue(""), 200);
    EXPECT_EQ(KorvaDpiEditValue("1600"), 1600);
}

// Builds a raw key table of three bytes per device key, each key stored at its place in the list,
// in the form BuildKeyMap reads.
std::vector<uint8_t> Table(std::initializer_list<KeyAssignmentBytes> keys) {
    std::vector<uint8_t> t(3 * keys.size());
    size_t key = 0;
    for (const auto& k : keys)
        k.StoreInto(t, key++);
    return t;
}

// BuildKeyMap maps page positions to device key indices. 0x10,0x01 at device key 1 lands on
// position 0, and the first 0x10,0x02 (device key 0) wins position 1 over device key 2.
// 0x14,0x78,2 at device key 3 lands on position 10.
TEST(MouseKeys, MapFindsFirstMatchingKeyAndMarksMissingOnes) {
    // Right twice (the first wins), left, and no forward/back/DPI/... keys.
    const auto table = Table({{0x10, 0x02, 0}, {0x10, 0x01, 0}, {0x10, 0x02, 0}, {0x14, 0x78, 2}});
    const KeyMap map = BuildKeyMap(table);
    EXPECT_EQ(map[0], 1);
    EXPECT_EQ(map[1], 0);
    EXPECT_EQ(map[10], 3);
    for (size_t pos = 2; pos < 10; ++pos)
        EXPECT_EQ(map[pos], kNoDeviceKey) << pos;
    // A truncated table (not a multiple of 3) is read only as far as it goes.
    const std::vector<uint8_t> cut = {0x10, 0x01};
    // Two bytes hold no whole entry, so not even position 0 is found.
    EXPECT_EQ(BuildKeyMap(cut)[0], kNoDeviceKey);
}

// A key record whose default assignment is 0x100100 unless given, in the same packed form as the
// assignment.
KeyRecord Key(uint32_t assignment, uint32_t def = 0x100100) {
    KeyRecord k;
    k.SetAssignment(assignment);
    k.SetDefaultAssignment(def);
    return k;
}

// The map is the identity except at position 4, so positions and device keys coincide wherever a
// key exists.
TEST(MouseKeys, RenumberingSharesMacrosAndDropsUnknownOnes) {
    KeyMap map;
    for (size_t i = 0; i < map.size(); ++i)
        map[i] = static_cast<uint8_t>(i);
    map[4] = kNoDeviceKey;
    // Positions: 0 macro 3, 1 macro 1 (alt type), 2 macro 3 again, 3 macro 9
    // (not in a list of 5), 4 macro 2 but no device key, 5 a plain button.
    const std::vector<KeyRecord> keys = {Key(0x700300), Key(0x710100), Key(0x700300),
                                         Key(0x700900), Key(0x700200), Key(0x100400)};
    // Macros enter the upload list in order of first use, and each key gets its new index. Macro
    // 3, first seen at position 0, becomes index 0 for positions 0 and 2; macro 1 becomes index 1
    // and keeps its 0x71 type byte. Packed assignments split into type, first and second bytes, so
    // 0x100400 becomes {0x10, 4, 0}.
    const MacroRenumbering plan = RenumberMacros(keys, map, 5);
    EXPECT_EQ(plan.uploadList, (std::vector<int>{3, 1}));
    EXPECT_EQ(*plan.assignments[0], (KeyAssignmentBytes{0x70, 0, 0}));
    EXPECT_EQ(*plan.assignments[1], (KeyAssignmentBytes{0x71, 1, 0}));
    EXPECT_EQ(*plan.assignments[2], (KeyAssignmentBytes{0x70, 0, 0}));
    // Macro 9 lies outside a list of five, so its position gets the mouse's default for that
    // position instead.
    EXPECT_EQ(*plan.assignments[3], DefaultAssignment(3));
    // A position without a device key is left out entirely.
    EXPECT_FALSE(plan.assignments[4]);
    EXPECT_EQ(*plan.assignments[5], (KeyAssignmentBytes{0x10, 4, 0}));
    // A short key list: positions without an entry are left alone.
    for (size_t pos = 6; pos < kKeyPositions; ++pos)
        EXPECT_FALSE(plan.assignments[pos]) << pos;
}

// Twelve enabled modes whose codes run from 0x20 to 0x2B, so index n sends 0x20 + n.
profiles::ConfigLists MouseModes() {
    profiles::ConfigLists lists;
    for (int i = 0; i < 12; ++i)
        lists.modes.push_back({"m", true, 0x20 + i});
    return lists;
}

// Layout of the 71-byte page: byte 1 holds the mode code (index 2 gives 0x22) and byte 3 holds 4
// minus the speed (1 gives 3). Bytes 11 and 12 hold the polling index and active stage, five
// 9-byte stages start at byte 14, and bytes 60 to 63 hold the screen size.
TEST(MouseSettingsPage, EveryByteComesFromItsSource) {
    MouseSettingsSource src;
    src.light.selectItem = 2;
    src.light.light = 3;
    src.light.speed = 1;
    src.light.fx = 1;
    src.light.multiColor = 1;
    src.light.red = 10;
    src.light.green = 20;
    src.light.blue = 30;
    src.pollingIndex = 4;
    src.activeStage = 2;
    src.stages = {{1, 0, 2, 2, 255, 0, 0}, {1, 1, 0x1234, 0x0102, 1, 2, 3}};
    // Only presets whose third field is 1 count as selected; the first of them, 8/16 "High", fills
    // bytes 64 and 65, and "Later" is ignored.
    src.corrections = {{2, 4, 0, "Low"}, {8, 16, 1, "High"}, {9, 9, 1, "Later"}};
    src.byte59 = 1;
    src.screenWidth = 2560;
    src.screenHeight = 1440;
    const MouseSettingsPage page = BuildSettingsPage(src, MouseModes());
    const std::array<uint8_t, 71> b = page.bytes;
    std::array<uint8_t, 71> want{};
    const uint8_t head[] = {0, 0x22, 3, 3, 1, 1, 10, 20, 30, 0, 0, 4, 2, 0};
    std::copy(std::begin(head), std::end(head), want.begin());
    // Each stage is two flag bytes, then X and Y as 16-bit values low byte first, then red, green
    // and blue; 0x1234 is stored as 0x34, 0x12.
    const uint8_t stages[] = {1, 0, 2, 0, 2, 0, 255, 0, 0, 1, 1, 0x34, 0x12, 0x02, 0x01, 1, 2, 3};
    std::copy(std::begin(stages), std::end(stages), want.begin() + 14);
    want[59] = 1;
    // 2560 is 0x0A00 and 1440 is 0x05A0, each stored low byte first.
    want[60] = 0x00;
    want[61] = 0x0A;
    want[62] = 0xA0;
    want[63] = 0x05;
    want[64] = 16;  // minimum square of the first selected preset
    want[65] = 8;   // its pixel threshold
    EXPECT_EQ(b, want);
    // Stage() and Speed() give back the source values, so Speed() is 1, not the sent byte 3.
    EXPECT_EQ(page.Stage(1), src.stages[1]);
    EXPECT_EQ(page.Speed(), 1);
}

// An index beyond the twelve-mode list (12, 40) falls back to the first code. A code the list
// lacks comes back unchanged as the index, and with no list the index itself is sent.
TEST(MouseSettingsPage, ModeCodesBothWays) {
    const profiles::ConfigLists lists = MouseModes();
    EXPECT_EQ(ModeCodeForIndex(lists, 5), 0x25);
    EXPECT_EQ(ModeCodeForIndex(lists, 12), 0x20);  // custom effects send the first code
    EXPECT_EQ(ModeCodeForIndex(lists, 40), 0x20);
    EXPECT_EQ(ModeIndexForCode(lists, 0x2B), 11);
    EXPECT_EQ(ModeIndexForCode(lists, 0x77), 0x77);  // unknown code stays
    const profiles::ConfigLists none;
    EXPECT_EQ(ModeCodeForIndex(none, 3), 3);
    MouseSettingsSource src;
    src.light.speed = 9;  // out of range: sent as 4 − 4
    src.corrections = {{2, 4, 0, "none selected"}};
    const MouseSettingsPage page = BuildSettingsPage(src, lists);
    // Speed 9 gives byte 0, and with no preset selected bytes 64 and 65 stay 0.
    EXPECT_EQ(page.bytes[3], 0);
    EXPECT_EQ(page.bytes[64], 0);
    EXPECT_EQ(page.bytes[65], 0);
}

Json::Value Parse(const char* text) {
    return profiles::CJsonFile::ParseJsonText(text);
}

// Every element of "Events" becomes an event, so the number 7 and null still count, making seven.
// Delay strings are read as numbers and values over 65535 clamp to it; wrong-typed or negative
// fields read as 0. Button 513 keeps its low byte, 1.
TEST(MacroFiles, EventsAndListsFromUntrustedJson) {
    const auto events = devices::macro::MacroEventsFromJson(Parse(R"({"Events": [
        {"Type": 10, "Action": "down", "Button": 4, "Delay": "120"},
        {"Type": 10, "Action": "up", "Button": 4, "Delay": 0},
        {"Type": 1, "Action": "down", "Button": 1, "Delay": "99999"},
        {"Type": "x", "Action": 5, "Button": [], "Delay": -4},
        {"Type": 300, "Button": 513, "Delay": 70000},
        7, null]})"));
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[0].type, 10);
    EXPECT_TRUE(events[0].press);
    EXPECT_EQ(events[0].code, 4);
    EXPECT_EQ(events[0].delayMs, 120u);
    EXPECT_FALSE(events[1].press);
    EXPECT_EQ(events[2].delayMs, 65535u);
    EXPECT_EQ(events[3].type, 0);
    EXPECT_EQ(events[3].delayMs, 0u);
    EXPECT_EQ(events[4].type, 44);  // 300 cut to a byte, bit 7 is the press flag
    EXPECT_EQ(events[4].code, 1);
    EXPECT_EQ(events[4].delayMs, 65535u);
    // An "Events" object rather than an array gives no events.
    EXPECT_TRUE(devices::macro::MacroEventsFromJson(Parse(R"({"Events": {}})")).empty());

    // A non-object list entry still gives a row, with an empty guid. MacroFilePath joins folder,
    // guid and ".mac", and gives an empty path for the guids "../x" and "..".
    const auto list = devices::macro::MacroListFromJson(
        Parse(R"({"MacroInfo": [{"MacroName": "a", "Guid": "g1"}, 3, {"Guid": "../x"}]})"));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].guid, "g1");
    EXPECT_EQ(list[1].guid, "");
    EXPECT_EQ(devices::macro::MacroFilePath("/d/", "g1"), "/d/g1.mac");
    EXPECT_EQ(devices::macro::MacroFilePath("/d/", list[2].guid), "");
    EXPECT_EQ(devices::macro::MacroFilePath("/d/", ".."), "");
    // ReadMacroList on a missing file gives a result that tests false.
    EXPECT_FALSE(devices::macro::ReadMacroList("/nonexistent/macro.config"));
}

// Sampled rows must keep their index and bytes, and the whole table must have kKeyTableRows rows.
TEST(KeyTable, RowsSitWhereTheEditorsFindThem) {
    const auto table = devices::macro::KeyTable();
    ASSERT_EQ(table.size(), devices::macro::kKeyTableRows);
    struct Row {
        size_t index;
        uint8_t type, data1, data2;
        std::string name;
    };
    for (const Row& r :
         {Row{0, 0x20, 0x01, 0x00, "keyboard_key_LCtrl"},
          Row{7, 0x20, 0x80, 0x00, "keyboard_key_RWin"}, Row{8, 0x20, 0x00, 0x04, "keyboard_key_A"},
          Row{53, 0x20, 0x00, 0x31, "keyboard_key_xiegang"},
          Row{91, 0x20, 0x00, 0x58, "keyboard_key_Num Enter"},
          Row{104, 0x20, 0x00, 0x64, "keyboard_key_K45"},
          Row{112, 0x20, 0x00, 0x90, "keyboard_key_K151"},
          Row{113, 0x20, 0x00, 0x32, "keyboard_key_K42"},
          Row{114, 0x30, 0x92, 0x01, "keyboard_key_Launch App2"},
          Row{130, 0x30, 0x26, 0x02, "wed_stop"}, Row{134, 0x40, 0x04, 0x00, "keyboard_key_Wakeup"},
          Row{139, 0xD0, 0xA2, 0x05, "keyboard_key_M5"},
          Row{141, 0xA0, 0x1B, 0x00, "keyboard_key_GM"}}) {
        const auto& t = table[r.index];
        // std::tie compares the three bytes as one tuple in a single check.
        EXPECT_EQ(std::tie(t.type, t.data1, t.data2), std::tie(r.type, r.data1, r.data2))
            << r.index;
        EXPECT_EQ(t.name, r.name) << r.index;
    }
    // No assignment and no name twice.
    std::set<std::tuple<int, int, int>> assignments;
    std::set<std::string> names;
    for (const auto& t : table) {
        // set::insert reports false in .second for a value already present, which flags a
        // duplicate assignment or name.
        EXPECT_TRUE(assignments.insert({t.type, t.data1, t.data2}).second) << t.name;
        EXPECT_TRUE(names.insert(t.name).second) << t.name;
    }
    // The mouse's GM default is the table's GM key.
    EXPECT_EQ((KeyAssignmentBytes{table[141].type, table[141].data1, table[141].data2}),
              DefaultAssignment(8));
}

}  // namespace
