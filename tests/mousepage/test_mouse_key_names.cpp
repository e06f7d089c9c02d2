// The names of key assignments as the mouse page captions them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/pages/MouseKeyNames.h"

namespace {
using app::pages::AssignmentName;
using app::pages::MouseAssignmentName;

struct Case {
    uint8_t type, p1, p2;
    AssignmentName::Kind kind;
    std::vector<std::string> keys;  // language keys, or the literal text
};

TEST(MouseKeyNames, EveryKindOfAssignment) {
    const std::vector<std::string> macros = {"Reload", "Burst"};
    const Case cases[] = {
        // Keyboard keys by the key table; a modifier and a key by the rows
        // that share one of them, in table order.
        {0x20, 0x00, 0x04, AssignmentName::kLanguageKeys, {"keyboard_key_A"}},
        {0x20, 0x00, 0x58, AssignmentName::kLanguageKeys, {"keyboard_key_Num Enter"}},
        {0x00, 0x00, 0x29, AssignmentName::kLanguageKeys, {"keyboard_key_Esc"}},
        {0x20, 0x02, 0x00, AssignmentName::kLanguageKeys, {"keyboard_key_LShift"}},
        {0x20,
         0x02,
         0x04,
         AssignmentName::kLanguageKeys,
         {"keyboard_key_LShift", "keyboard_key_A"}},
        {0x20,
         0x01,
         0x3B,
         AssignmentName::kLanguageKeys,
         {"keyboard_key_LCtrl", "keyboard_key_F2"}},
        {0x20, 0x03, 0x04, AssignmentName::kLanguageKeys, {"keyboard_key_A"}},
        {0x00, 0x00, 0x00, AssignmentName::kLanguageKeys, {"close_text"}},
        // Combinations by their own names; a usage that is none names the key.
        {0x20, 0x10, 0x12, AssignmentName::kLanguageKeys, {"custem_open"}},
        {0x20, 0x10, 0x2E, AssignmentName::kLanguageKeys, {"custem_magnify"}},
        {0x20, 0x10, 0x50, AssignmentName::kLanguageKeys, {"keyboard_key_Left"}},
        // Unknown usages name nothing (the caption stays).
        {0x20, 0x00, 0xF0, AssignmentName::kNone, {}},
        {0x20, 0x03, 0x00, AssignmentName::kNone, {}},
        {0x00, 0x10, 0x12, AssignmentName::kNone, {}},
        // The mouse's own functions.
        {0x10, 0x08, 0x00, AssignmentName::kLanguageKeys, {"mouse_key_back"}},
        {0x10, 0x40, 0x00, AssignmentName::kNone, {}},
        {0x11, 0x35, 0x8A, AssignmentName::kLanguageKeys, {"mouse_key_right_Swing"}},
        {0x12, 0x35, 0x0A, AssignmentName::kLanguageKeys, {"mouse_key_up_Swing"}},
        {0x13, 0x03, 0x00, AssignmentName::kLanguageKeys, {"mouse_key_DPI_loop"}},
        {0x14, 0x78, 0x02, AssignmentName::kLanguageKeys, {"mouse_key_fire_key"}},
        {0x16, 0x90, 0x01, AssignmentName::kLanguageKeys, {"mouse_key_DPI_shift"}},
        {0x22, 0x00, 0x08, AssignmentName::kLanguageKeys, {"custem_select_all"}},
        {0x23, 0x00, 0x00, AssignmentName::kLanguageKeys, {"show_window"}},
        {0x30, 0xCD, 0x00, AssignmentName::kLanguageKeys, {"media_play"}},
        {0x30, 0x26, 0x02, AssignmentName::kLanguageKeys, {"wed_stop"}},
        {0x40, 0x04, 0x00, AssignmentName::kLanguageKeys, {"system_wake_up"}},
        {0x72, 0x03, 0x00, AssignmentName::kLanguageKeys, {"gun_4_txt"}},
        // Macros by the device's own names.
        {0x71, 0x01, 0x05, AssignmentName::kLiteral, {"Burst"}},
        {0x70, 0x02, 0x00, AssignmentName::kNone, {}},
        // Layer keys.
        {0xA0, 0x1B, 0x00, AssignmentName::kLanguageKeys, {"keyboard_key_GM"}},
        {0xA0, 0x01, 0x00, AssignmentName::kLanguageKeys, {"keyboard_key_FN"}},
        {0xA0, 0x02, 0x07, AssignmentName::kLanguageKeys, {"mouse_key_smart_key"}},
        {0xA0, 0x00, 0x00, AssignmentName::kLanguageKeys, {"close_text"}},
        {0xA0, 0x44, 0x00, AssignmentName::kNone, {}},
        // Uncaptioned types, and types the mouse does not know.
        {0x15, 0x00, 0x00, AssignmentName::kNone, {}},
        {0xB0, 0x00, 0x00, AssignmentName::kNone, {}},
        {0xD0, 0xA2, 0x01, AssignmentName::kLiteral, {"关闭"}},
        {0x99, 0x00, 0x00, AssignmentName::kLiteral, {"关闭"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << std::hex << int(c.type) << " " << int(c.p1) << " " << int(c.p2));
        const AssignmentName name = MouseAssignmentName(c.type, c.p1, c.p2, macros);
        EXPECT_EQ(name.kind, c.kind);
        if (c.kind == AssignmentName::kLiteral)
            EXPECT_EQ(std::vector<std::string>{name.text}, c.keys);
        else
            EXPECT_EQ(name.keys, c.keys);
    }
}

}  // namespace
