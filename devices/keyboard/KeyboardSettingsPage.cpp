/*
 * Maps profile mode indices to keyboard mode codes and back, and builds the settings page to
 * write: BuildKeyboardPage copies the mirror so the bytes it skips keep their last-read values,
 * then overwrites the light, flag and polling bytes from the source and sends the mode through
 * KeyboardModeCode.
 */
#include "devices/keyboard/KeyboardSettingsPage.h"

#include <algorithm>

namespace devices::keyboard {

namespace {
constexpr int kHostCodeAudio = 0x1C;
constexpr int kHostCodeColour = 0x1D;
constexpr uint8_t kPollingOptions = 4;
}  // namespace

uint8_t KeyboardModeCode(const profiles::ConfigLists& lists, int modeIndex) {
    int code = lists.ModeCode(modeIndex);
    if (code < 0) code = modeIndex;
    // Both host-driven codes become one code; when the list has no code for the index, the index
    // is sent, so index 300 is clamped to 255.
    if (code == kHostCodeAudio || code == kHostCodeColour) return kHostDrivenCode;
    return static_cast<uint8_t>(std::clamp(code, 0, 0xFF));
}

int KeyboardModeIndex(const profiles::ConfigLists& lists, uint8_t code, int current) {
    if (code == kHostDrivenCode) return current;
    const int index = lists.ModeIndexOf(code);
    return index >= 0 ? index : code;
}

KeyboardSettingsPage BuildKeyboardPage(const KeyboardSettingsPage& mirror,
                                       const KeyboardSettingsSource& source,
                                       const profiles::ConfigLists& lists) {
    KeyboardSettingsPage page = mirror;
    uint8_t* b = page.bytes.data();
    const profiles::LightInfo& l = source.light;
    b[0] = 0;
    b[1] = KeyboardModeCode(lists, l.selectItem);
    b[2] = l.light;
    // Speed 1 gives byte 3; a speed above 4 is capped at 4 and so gives byte 0.
    b[3] = static_cast<uint8_t>(4 - std::min<int>(l.speed, 4));
    b[4] = l.fx;
    b[5] = l.multiColor;
    b[6] = l.red;
    b[7] = l.green;
    b[8] = l.blue;
    b[16] = 0;
    b[18] = l.zzccLedMode;
    b[19] = source.wFlag;
    b[20] = source.key6Flag;
    b[21] = source.winFlag;
    b[22] = source.pollingIndex < kPollingOptions ? source.pollingIndex : 0;
    b[25] = l.customGroup;
    return page;
}

}  // namespace devices::keyboard
