// What the recorder makes of reported input: the event of a key by its scan
// code, of a mouse button by its message, the repeat filters, and the delays
// of the measured and fixed modes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "devices/macro/MacroRecording.h"

namespace {

using namespace devices::macro;

// Builds an expected event from type, down and button only; every other field keeps what
// MacroEvent's own default construction gives it, so the expectations below compare against that.
MacroEvent Ev(int type, bool down, uint8_t button) {
    MacroEvent e;
    e.type = type;
    e.down = down;
    e.button = button;
    return e;
}

// Type 10 events carry a key's usage code, while type 9 events carry one modifier bit, so left
// Ctrl gives 0x01 and right Ctrl gives 0x10. The extended flag picks a different entry for the
// same scan code, as Enter 0x1C gives 0x28 and with the flag gives 0x58.
TEST(MacroRecording, KeysAreFoundByScanCodeAndExtendedFlag) {
    struct Case {
        const char* what;
        uint32_t scan;
        bool extended, down;
        std::optional<MacroEvent> event;
    };
    const Case cases[] = {
        {"A", 0x1E, false, true, Ev(10, true, 0x04)},
        {"A released", 0x1E, false, false, Ev(10, false, 0x04)},
        {"left Ctrl: a modifier bit", 0x1D, false, true, Ev(9, true, 0x01)},
        {"right Ctrl", 0x1D, true, true, Ev(9, true, 0x10)},
        {"right Shift is not extended", 0x36, false, true, Ev(9, true, 0x20)},
        {"Enter", 0x1C, false, true, Ev(10, true, 0x28)},
        {"Num Enter", 0x1C, true, true, Ev(10, true, 0x58)},
        {"K45", 0x56, false, true, Ev(10, true, 0x64)},
        {"a media key is not in the table", 0x22, true, true, std::nullopt},
        {"no such scan code", 0x7F, false, true, std::nullopt},
        {"beyond a byte", 0x11E, false, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Comparing optionals makes a nullopt case demand that no event is made at all, not merely
        // an event of another kind.
        EXPECT_EQ(RecordedKeyEvent(c.scan, c.extended, c.down), c.event);
    }
}

// The extra value only matters for messages 0x20B and 0x20C, where 1 gives button 0x08 and 2 gives
// 0x10. Extra 3, and the messages 0x200, 0x206 and 0x20A, make no event.
TEST(MacroRecording, MouseButtonsByMessageAndExtraButton) {
    struct Case {
        uint32_t message;
        uint16_t extra;
        std::optional<MacroEvent> event;
    };
    const Case cases[] = {
        {0x201, 0, Ev(1, true, 0x01)}, {0x202, 0, Ev(1, false, 0x01)},
        {0x204, 0, Ev(1, true, 0x02)}, {0x205, 0, Ev(1, false, 0x02)},
        {0x207, 0, Ev(1, true, 0x04)}, {0x208, 0, Ev(1, false, 0x04)},
        {0x20B, 2, Ev(1, true, 0x10)}, {0x20C, 2, Ev(1, false, 0x10)},
        {0x20B, 1, Ev(1, true, 0x08)}, {0x20C, 1, Ev(1, false, 0x08)},
        {0x20B, 3, std::nullopt},      {0x200, 0, std::nullopt},
        {0x20A, 0, std::nullopt},      {0x206, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.message) + " " + std::to_string(c.extra));
        EXPECT_EQ(RecordedButtonEvent(c.message, c.extra), c.event);
    }
}

// MeasuredDelay(now, start) is now minus start clamped into 0..65535: 80000 - 10000 = 70000 is
// held at 65535, and 5 - 10 gives 0 rather than wrapping.
TEST(MacroRecording, DelaysAreHeldAt65535) {
    EXPECT_EQ(MeasuredDelay(11000, 10000), 1000u);
    EXPECT_EQ(MeasuredDelay(10000 + 65534, 10000), 65534u);
    EXPECT_EQ(MeasuredDelay(10000 + 65535, 10000), 65535u);
    EXPECT_EQ(MeasuredDelay(70000 + 10000, 10000), 65535u);  // 70 s
    EXPECT_EQ(MeasuredDelay(5, 10), 0u);                     // a clock that went back
    struct Case {
        const char* text;
        uint32_t value;
    };
    // FixedDelayFromText reads leading digits only ("12abc" is 12) and clamps at 65535, even for
    // text past any integer width. Empty text, letters or a leading minus give 0.
    for (const Case& c : {Case{"50", 50}, Case{"100000", 65535}, Case{"65535", 65535},
                          Case{"99999999999999999999999", 65535}, Case{"", 0}, Case{"abc", 0},
                          Case{"12abc", 12}, Case{"-5", 0}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FixedDelayFromText(c.text), c.value);
    }
}

// A press passes only while that key is not already held, so auto-repeats of a held key drop. A
// release always passes and forgets the key, so a later press of it passes again.
TEST(MacroRecording, RepeatsOfTheHeldKeyAndRepeatedButtonMessagesAreDropped) {
    CKeyRepeatFilter keys;
    struct Step {
        uint32_t scan;
        bool down, passes;
    };
    const std::vector<Step> steps = {
        {0x1E, true, true},                        // A
        {0x1E, true, false},                       // A repeats
        {0x1E, true, false}, {0x30, true, true},   // B while A is held
        {0x30, true, false},                       // B repeats
        {0x1E, false, true},                       // A released
        {0x30, false, true},                       // B released: forgotten
        {0x30, true, true},                        // B again
        {0x30, false, true}, {0x30, false, true},  // releases always pass
    };
    // Every step here uses extended = false, so only the scan code tells the keys apart.
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(keys.Pass(steps[i].scan, false, steps[i].down), steps[i].passes) << i;
    // The extended flag tells two keys apart.
    CKeyRepeatFilter ctrl;
    EXPECT_TRUE(ctrl.Pass(0x1D, false, true));
    // Same scan code 0x1D with the extended flag set is a second key, not a repeat of the first.
    EXPECT_TRUE(ctrl.Pass(0x1D, true, true));

    CButtonRepeatFilter buttons;
    EXPECT_TRUE(buttons.Pass(0x201));
    // A message equal to the last one passed is dropped, and a different message in between lets
    // the same message pass again.
    EXPECT_FALSE(buttons.Pass(0x201));  // two presses without the release: one
    EXPECT_TRUE(buttons.Pass(0x202));
    EXPECT_TRUE(buttons.Pass(0x201));
}

}  // namespace
