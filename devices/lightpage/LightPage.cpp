/*
 * Converts between a light record and the 21-byte light page, mapping mode indices to codes
 * through the config lists and holding brightness and speed to 0..4 both on the way out and on the
 * way back.
 */
#include "devices/lightpage/LightPage.h"

#include <algorithm>

namespace devices::lightpage {

namespace {
constexpr int kTopLevel = 4;  // brightness and speed run 0..4

// Clamps to 0..4, so 7 gives 4 and −1 gives 0.
uint8_t Level(int value) {
    return static_cast<uint8_t>(std::clamp(value, 0, kTopLevel));
}
}  // namespace

int LightPage::Speed() const {
    // Byte 0 gives speed 4; byte 9 gives −5, which is held to 0.
    return Level(kTopLevel - int{bytes[kSpeedByte]});
}

uint8_t LightModeCode(const profiles::ConfigLists& lists, int modeIndex) {
    const int code = lists.ModeCode(modeIndex);
    // When the list has no code for the index (a code below 0), the index itself is sent, clamped
    // to a byte.
    return static_cast<uint8_t>(std::clamp(code >= 0 ? code : modeIndex, 0, 0xFF));
}

int LightModeIndex(const profiles::ConfigLists& lists, uint8_t code) {
    const int index = lists.ModeIndexOf(code);
    return index >= 0 ? index : code;
}

LightPage WithLight(const LightPage& mirror, const profiles::LightInfo& light,
                    const profiles::ConfigLists& lists) {
    LightPage page = mirror;
    uint8_t* b = page.bytes.data();
    b[LightPage::kModeByte] = LightModeCode(lists, light.selectItem);
    b[LightPage::kBrightnessByte] = Level(light.light);
    // Clamping before the subtraction keeps the byte in 0..4: speed 6 is held to 4 and stored as
    // 0.
    b[LightPage::kSpeedByte] = static_cast<uint8_t>(kTopLevel - Level(light.speed));
    b[LightPage::kMultiColourByte] = light.multiColor != 0 ? 1 : 0;
    b[LightPage::kRedByte] = light.red;
    b[LightPage::kRedByte + 1] = light.green;
    b[LightPage::kRedByte + 2] = light.blue;
    return page;
}

profiles::LightInfo LightOf(const LightPage& page, const profiles::LightInfo& before,
                            const profiles::ConfigLists& lists) {
    profiles::LightInfo light = before;
    light.selectItem = static_cast<uint8_t>(LightModeIndex(lists, page.ModeCode()));
    // A device brightness byte of 9 reads back as 4.
    light.light = Level(page.Brightness());
    light.speed = static_cast<uint8_t>(page.Speed());
    light.multiColor = page.MultiColour() ? 1 : 0;
    light.red = page.Red();
    light.green = page.Green();
    light.blue = page.Blue();
    return light;
}

}  // namespace devices::lightpage
