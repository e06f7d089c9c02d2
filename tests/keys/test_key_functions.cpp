// The key functions without a window: the packing of swing, wheel and fire,
// the capture table, the modifier options and the tool's names, each against
// bytes written out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/macro/KeyFunctions.h"
#include "devices/macro/KeyTable.h"

namespace {

using devices::KeyAssignmentBytes;
using namespace devices::macro;

// The second wheel byte holds delay in the high nibble and speed in the low one: 3 and 5 give
// 0x35. Count 10 down is 0xF6 (256 - 10), up is 0x0A.
TEST(KeyFunctions, RepetitionPacking) {
    // Wheel: delay 3, speed 5, count 10, direction 1 (down).
    EXPECT_EQ(EncodeWheel({3, 5, 10, 1}), (KeyAssignmentBytes{0x12, 0x35, 0xF6}));
    EXPECT_EQ(DecodeWheel(0x35, 0xF6), (Repetition{3, 5, 10, 1}));
    EXPECT_EQ(EncodeWheel({0, 1, 10, 0}), (KeyAssignmentBytes{0x12, 0x01, 0x0A}));
    EXPECT_EQ(DecodeWheel(0x01, 0x0A), (Repetition{0, 1, 10, 0}));
    // Swing: count 10, direction 1 (right).
    EXPECT_EQ(EncodeSwing({2, 4, 10, 1}), (KeyAssignmentBytes{0x11, 0x24, 0x8A}));
    EXPECT_EQ(DecodeSwing(0x24, 0x8A), (Repetition{2, 4, 10, 1}));
    // Each field keeps only its bits.
    EXPECT_EQ(EncodeSwing({0x13, 0x1F, 0x85, 0}), (KeyAssignmentBytes{0x11, 0x3F, 0x05}));
    // Fire keeps only the interval's low byte: 300 - 256 = 44 = 0x2C. The clicks go into the third
    // byte.
    EXPECT_EQ(EncodeFire(300, 2), (KeyAssignmentBytes{0x14, 0x2C, 0x02}));
}

// The same scan code gives different rows with and without the extended flag: 0x1C is Num Enter
// (row 91) with it and Enter (row 44) without it. Scan 0 and an extended A have no row.
TEST(KeyFunctions, CaptureTableFindsRowsByScanCodeAndExtendedFlag) {
    struct Row {
        uint8_t scan;
        bool extended;
        std::optional<size_t> row;
        uint8_t usage;
    };
    const Row rows[] = {
        {0x1C, true, 91, 0x58},    // Num Enter
        {0x1C, false, 44, 0x28},   // Enter
        {0x1D, true, 4, 0x00},     // Right Ctrl
        {0x1D, false, 0, 0x00},    // Left Ctrl
        {0x36, false, 5, 0x00},    // Right Shift, no prefix
        {0x47, true, 77, 0x4A},    // Home
        {0x47, false, 98, 0x5F},   // Num 7
        {0x45, true, 86, 0x53},    // Num Lock
        {0x45, false, 75, 0x48},   // Pause
        {0x73, false, 105, 0x87},  // K56
        {0x72, false, 112, 0x90},  // K151, the last capturable row
        {0x1E, false, 8, 0x04},    // A
        {0x00, false, std::nullopt, 0}, {0x1E, true, std::nullopt, 0},
    };
    for (const Row& r : rows) {
        const auto found = CaptureRow(r.scan, r.extended);
        EXPECT_EQ(found, r.row) << int(r.scan) << " " << r.extended;
        if (found) {
            // The row's data2 is the usage byte that a key assignment carries, for example 0x04
            // for A.
            EXPECT_EQ(KeyTable()[*found].data2, r.usage);
        }
    }
    // Rows from 113 on cannot be captured.
    for (size_t i = kKeyboardKeyRows; i < kKeyTableRows; ++i)
        EXPECT_EQ(KeyTable()[i].scan, 0);
    EXPECT_EQ(KeyTable()[91].vk, 0x101);
}

TEST(KeyFunctions, ModifierOptions) {
    // Rows 0 to 7 give options 1 to 4 twice: the left modifiers first, then the right ones,
    // matching Left Ctrl at row 0, Right Ctrl at 4 and Right Shift at 5.
    const int options[8] = {1, 2, 3, 4, 1, 2, 3, 4};
    for (size_t row = 0; row < 8; ++row)
        EXPECT_EQ(ModifierOptionOfRow(row), options[row]) << row;
    // Options 1 to 4 each give one bit, 0x01 to 0x08; options 0, 5 and -1 give none. This is why
    // Shift (option 2) saves as 0x02.
    const uint8_t bits[6] = {0, 0x01, 0x02, 0x04, 0x08, 0};
    for (int option = 0; option < 6; ++option)
        EXPECT_EQ(ModifierBitsOfOption(option), bits[option]) << option;
    EXPECT_EQ(ModifierBitsOfOption(-1), 0);
}

// Each name must parse to its bytes and print back, either as given or in the normalised printed
// form.
TEST(KeyFunctions, ToolNamesBothWays) {
    const std::vector<std::string> macros = {"Reload", "Build, then run"};
    struct Row {
        const char* name;
        KeyAssignmentBytes bytes;
        const char* printed;  // nullptr: printed as given
    };
    const Row rows[] = {
        {"key:Shift+A", {0x20, 0x02, 0x04}, nullptr},
        {"key:a", {0x20, 0x00, 0x04}, "key:A"},
        {"key:Ctrl+Alt+Delete", {0x20, 0x05, 0x4C}, nullptr},
        {"key:Num +", {0x20, 0x00, 0x57}, nullptr},
        {"key:Shift+Num +", {0x20, 0x02, 0x57}, nullptr},
        {"key:RShift", {0x20, 0x20, 0x00}, nullptr},
        {"key:Num Enter", {0x20, 0x00, 0x58}, nullptr},
        {"key:none", {0x20, 0x00, 0x00}, nullptr},
        {"key:GM", {0xA0, 0x1B, 0x00}, nullptr},
        {"mouse:back", {0x10, 0x08, 0x00}, nullptr},
        {"dpi:up", {0x13, 0x01, 0x00}, nullptr},
        {"media:Volume Up", {0x30, 0xE9, 0x00}, nullptr},
        {"media:calculator", {0x30, 0x92, 0x01}, "media:Calculator"},
        {"system:sleep", {0x40, 0x02, 0x00}, nullptr},
        {"combo:copy", {0x20, 0x10, 0x06}, nullptr},
        {"wheel:down,count=10,delay=3,speed=5", {0x12, 0x35, 0xF6}, nullptr},
        {"swing:right,count=10", {0x11, 0x00, 0x8A}, "swing:right,count=10,delay=0,speed=0"},
        {"fire:interval=120,clicks=2", {0x14, 0x78, 0x02}, nullptr},
        {"macro:Reload", {0x70, 0x00, 0x00}, nullptr},
        {"macro:Reload,mode=2", {0x70, 0x00, 0x02}, nullptr},
        {"macro:Build, then run,repeat=3", {0x71, 0x01, 0x03}, nullptr},
        {"gun:2", {0x72, 0x01, 0x00}, nullptr},
        {"raw:16,90,01", {0x16, 0x90, 0x01}, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::string error;
        // false marks the device as not a keyboard, which is what allows dpi and gun names here.
        const auto parsed = ParseFunctionName(r.name, macros, false, &error);
        ASSERT_TRUE(parsed.has_value()) << error;
        EXPECT_FALSE(parsed->isDefault);
        EXPECT_EQ(parsed->bytes, r.bytes);
        EXPECT_EQ(FunctionName(r.bytes, macros), r.printed ? r.printed : r.name);
    }
    // "default" is accepted and is the only name here that sets isDefault.
    EXPECT_TRUE(ParseFunctionName("default", macros, true, nullptr)->isDefault);
    // A macro index beyond the list has no name.
    EXPECT_EQ(FunctionName({0x70, 2, 0}, macros), "raw:70,02,00");
}

TEST(KeyFunctions, ToolNamesThatAreRefused) {
    const std::vector<std::string> macros = {"Reload"};
    const struct {
        const char* name;
        bool keyboard;
    } refused[] = {
        {"dpi:up", true},          {"gun:1", true},
        {"gun:5", false},          {"key:Shift+", false},
        {"key:Hyper+A", false},    {"mouse:thumb", false},
        {"macro:Other", false},    {"macro:Reload,mode=4", false},
        {"wheel:sideways", false}, {"raw:1,2", false},
        {"Shift+A", false},        {"colour:red", false},
    };
    // Every refusal also fills in the error text; the keyboard flag alone is what refuses dpi:up
    // and gun:1.
    for (const auto& r : refused) {
        std::string error;
        EXPECT_FALSE(ParseFunctionName(r.name, macros, r.keyboard, &error).has_value()) << r.name;
        EXPECT_FALSE(error.empty()) << r.name;
    }
}

}  // namespace
