// The hook layer without an input source: the key code table against values
// written out by hand, the messages each mode produces, and the hook holder's
// procedures fed by the test backend.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "hooks/DeviceHook.h"
#include "hooks/KeyCodes.h"

namespace {

using hooks::CDeviceHook;
using hooks::CTestHookBackend;
using hooks::HookMessage;
using hooks::HookVerdict;
using hooks::KeyboardHookRecord;
using hooks::MouseHookRecord;
using hooks::PcKeyCode;

struct KeyRow {
    uint32_t xKeycode;
    const char* what;
    PcKeyCode expected;
};

TEST(KeyCodes, XKeycodesGiveVirtualKeyAndScanCode) {
    // clang-format off
    const KeyRow rows[] = {
        {36, "Enter", {0x0D, 0x1C, false}},
        {104, "Num Enter", {0x0D, 0x1C, true}},
        {37, "Left Ctrl", {0xA2, 0x1D, false}},
        {105, "Right Ctrl", {0xA3, 0x1D, true}},
        {50, "Left Shift", {0xA0, 0x2A, false}},
        {62, "Right Shift", {0xA1, 0x36, false}},
        {64, "Left Alt", {0xA4, 0x38, false}},
        {108, "Right Alt", {0xA5, 0x38, true}},
        {133, "Left Windows key", {0x5B, 0x5B, true}},
        {135, "Menu", {0x5D, 0x5D, true}},
        {38, "A", {0x41, 0x1E, false}},
        {19, "0", {0x30, 0x0B, false}},
        {49, "grave", {0xC0, 0x29, false}},
        {110, "Home", {0x24, 0x47, true}},
        {79, "Num 7", {0x67, 0x47, false}},
        {119, "Delete", {0x2E, 0x53, true}},
        {91, "Num .", {0x6E, 0x53, false}},
        {77, "Num Lock", {0x90, 0x45, true}},
        {127, "Pause", {0x13, 0x45, false}},
        {107, "Print Screen", {0x2C, 0x37, true}},
        {63, "Num *", {0x6A, 0x37, false}},
        {106, "Num /", {0x6F, 0x35, true}},
        {61, "/", {0xBF, 0x35, false}},
        {66, "Caps Lock", {0x14, 0x3A, false}},
        {96, "F12", {0x7B, 0x58, false}},
        {94, "key beside Left Shift", {0xE2, 0x56, false}},
        {97, "Ro", {0xC1, 0x73, false}},
        {132, "Yen", {0xDC, 0x7D, false}},
        {100, "Henkan", {0x1C, 0x79, false}},
        {102, "Muhenkan", {0x1D, 0x7B, false}},
        {101, "Katakana/Hiragana", {0x15, 0x70, false}},
        {130, "Hangul", {0x15, 0x72, false}},
        {131, "Hanja", {0x19, 0x71, false}},
        {129, "keypad comma", {0xC2, 0x7E, false}},
        {123, "Volume Up", {0xAF, 0x30, true}},
    };
    // clang-format on
    for (const KeyRow& r : rows) {
        SCOPED_TRACE(r.what);
        const std::optional<PcKeyCode> pc = hooks::PcKeyOfXKeycode(r.xKeycode);
        ASSERT_TRUE(pc.has_value());
        EXPECT_EQ(pc->vk, r.expected.vk);
        EXPECT_EQ(pc->scan, r.expected.scan);
        EXPECT_EQ(pc->extended, r.expected.extended);
    }
    EXPECT_FALSE(hooks::PcKeyOfXKeycode(0).has_value());
    EXPECT_FALSE(hooks::PcKeyOfXKeycode(7).has_value());
    EXPECT_FALSE(hooks::PcKeyOfXKeycode(255).has_value());
}

TEST(KeyCodes, AltMakesSystemKeyMessagesAndReleasesSetBit7) {
    hooks::CKeyMessageMaker maker;
    struct Step {
        uint32_t evdev;
        bool pressed;
        uint32_t message;
        uint32_t flags;
    };
    const Step steps[] = {
        {30, true, 0x100, 0x00},                              // A down
        {30, false, 0x101, 0x80},                             // A up
        {100, true, 0x104, 0x01},                             // Right Alt down (extended)
        {30, true, 0x104, 0x00},                              // A with Alt
        {30, false, 0x105, 0x80}, {100, false, 0x105, 0x81},  // Right Alt up
        {30, true, 0x100, 0x00},                              // A alone again
    };
    for (const Step& s : steps) {
        const auto made = maker.Make(s.evdev, s.pressed, 1234);
        ASSERT_TRUE(made.has_value());
        EXPECT_EQ(made->message, s.message) << s.evdev;
        EXPECT_EQ(made->record.flags, s.flags) << s.evdev;
        EXPECT_EQ(made->record.time, 1234u);
    }
    EXPECT_FALSE(maker.Make(84, true, 0).has_value());  // no key there
}

TEST(HookModes, EachModeHasItsMessages) {
    struct Row {
        int mode;
        std::optional<HookMessage> keyboard;
        std::optional<HookMessage> mouse;
    };
    const Row rows[] = {
        {1, hooks::kMsgKeySingleKey, std::nullopt},
        {2, hooks::kMsgKeyHitKey, std::nullopt},
        {4, hooks::kMsgKeyKbMacro, hooks::kMsgKeyMsMacro},
        {8, hooks::kMsgKeyKbMacroPrevious, hooks::kMsgKeyMsMacroPrevious},
        {16, hooks::kMsgKeyKbMacroLater, hooks::kMsgKeyMsMacroLater},
        {32, hooks::kMsgKeyKbMacroSingle, hooks::kMsgKeyMsMacroSingle},
        {256, hooks::kMsgMouSingleKey, std::nullopt},
        {512, hooks::kMsgMouHitKey, std::nullopt},
        {1024, hooks::kMsgMouKbMacro, std::nullopt},
        {0, std::nullopt, std::nullopt},
        {3, std::nullopt, std::nullopt},
        {64, std::nullopt, std::nullopt},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(hooks::KeyboardMessageOf(r.mode), r.keyboard) << r.mode;
        EXPECT_EQ(hooks::MouseMessageOf(r.mode), r.mouse) << r.mode;
    }
}

// Records every message the hook delivers, with what the record said while
// the message was being handled and whether the hook vouched for it.
struct RecordingTarget : hooks::IHookTarget {
    struct Got {
        HookMessage message;
        uint32_t wParam;
        uint32_t scanOrX;
        bool vouched;
    };
    CDeviceHook* hook = nullptr;
    std::vector<Got> got;
    void DeliverHookMessage(HookMessage m, uint32_t w, const void* record) override {
        const bool mouse = w >= 0x200;
        const uint32_t v = mouse ? static_cast<const MouseHookRecord*>(record)->x
                                 : static_cast<const KeyboardHookRecord*>(record)->scanCode;
        got.push_back({m, w, v, hook && hook->IsDelivering(record)});
    }
};

class DeviceHookTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto b = std::make_unique<CTestHookBackend>();
        backend = b.get();
        hook.SetBackend(std::move(b));
        target.hook = &hook;
    }
    KeyboardHookRecord Key(uint32_t vk, uint32_t scan) {
        KeyboardHookRecord r;
        r.vkCode = vk;
        r.scanCode = scan;
        return r;
    }
    CDeviceHook hook;
    CTestHookBackend* backend = nullptr;
    RecordingTarget target;
};

TEST_F(DeviceHookTest, KeysOfTheModeReachTheTargetAndStayWithUs) {
    ASSERT_TRUE(hook.InstallHooks(0, hooks::kModeSingleKey, &target, true, true));
    const KeyboardHookRecord a = Key(0x41, 0x1E);
    EXPECT_EQ(backend->InjectKey(hooks::kHookAction, 0x100, &a), HookVerdict::Swallow);
    ASSERT_EQ(target.got.size(), 1u);
    EXPECT_EQ(target.got[0].message, hooks::kMsgKeySingleKey);
    EXPECT_EQ(target.got[0].wParam, 0x100u);
    EXPECT_EQ(target.got[0].scanOrX, 0x1Eu);
    EXPECT_TRUE(target.got[0].vouched);
    // Outside a delivery no pointer is vouched for.
    EXPECT_FALSE(hook.IsDelivering(&a));
    EXPECT_TRUE(hook.Produces(hooks::kMsgKeySingleKey));
    EXPECT_FALSE(hook.Produces(hooks::kMsgKeyKbMacro));

    // Mode 1 sends no mouse message.
    MouseHookRecord click;
    click.x = 5;
    EXPECT_EQ(backend->InjectButton(hooks::kHookAction, 0x201, &click), HookVerdict::PassOn);
    EXPECT_EQ(target.got.size(), 1u);
}

TEST_F(DeviceHookTest, PassesOnLockKeysNegativeCodesAndNullRecords) {
    ASSERT_TRUE(hook.InstallHooks(0, hooks::kModeSingleKey, &target, true, false));
    for (uint32_t vk : {0x14u, 0x90u, 0x91u}) {
        const KeyboardHookRecord lock = Key(vk, 0x3A);
        EXPECT_EQ(backend->InjectKey(hooks::kHookAction, 0x100, &lock), HookVerdict::PassOn) << vk;
    }
    EXPECT_EQ(target.got.size(), 3u);  // reported, and still acting

    // Not an action: passed on untouched, and nothing is delivered.
    const KeyboardHookRecord a = Key(0x41, 0x1E);
    EXPECT_EQ(backend->InjectKey(-1, 0x100, &a), HookVerdict::PassOn);
    EXPECT_EQ(target.got.size(), 3u);
    // No record: nothing read, nothing delivered.
    EXPECT_EQ(backend->InjectKey(hooks::kHookAction, 0x100, nullptr), HookVerdict::PassOn);
    EXPECT_EQ(target.got.size(), 3u);
    // A direct call with no keyboard hook installed does nothing either.
    ASSERT_TRUE(hook.RemoveHooks());
    EXPECT_EQ(hook.KeyboardProc(hooks::kHookAction, 0x100, &a), HookVerdict::PassOn);
    EXPECT_EQ(target.got.size(), 3u);
}

TEST_F(DeviceHookTest, InstallingAgainReplacesTheMode) {
    ASSERT_TRUE(hook.InstallHooks(0, hooks::kModeSingleKey, &target, true, true));
    ASSERT_TRUE(hook.InstallHooks(0, hooks::kModeMacroAppend, &target, true, true));
    EXPECT_EQ(backend->KeyboardHooks(), 1);
    EXPECT_EQ(backend->ButtonHooks(), 1);
    EXPECT_EQ(hook.Mode(), hooks::kModeMacroAppend);

    const KeyboardHookRecord a = Key(0x41, 0x1E);
    (void)backend->InjectKey(hooks::kHookAction, 0x100, &a);
    MouseHookRecord click;
    click.x = 640;
    EXPECT_EQ(backend->InjectButton(hooks::kHookAction, 0x201, &click), HookVerdict::PassOn);
    ASSERT_EQ(target.got.size(), 2u);
    EXPECT_EQ(target.got[0].message, hooks::kMsgKeyKbMacro);
    EXPECT_EQ(target.got[1].message, hooks::kMsgKeyMsMacro);
    EXPECT_EQ(target.got[1].wParam, 0x201u);
    EXPECT_EQ(target.got[1].scanOrX, 640u);
    EXPECT_TRUE(target.got[1].vouched);

    EXPECT_TRUE(hook.RemoveHooks());
    EXPECT_EQ(backend->KeyboardHooks(), 0);
    EXPECT_EQ(backend->ButtonHooks(), 0);
    EXPECT_FALSE(hook.Produces(hooks::kMsgKeyKbMacro));
    EXPECT_FALSE(hook.RemoveHooks());
}

TEST_F(DeviceHookTest, AKeyboardThatCannotBeTakenKeepsTheStoredModeAndInstallsNoMouseHook) {
    RecordingTarget other;
    ASSERT_TRUE(hook.InstallHooks(0, hooks::kModeMacroAppend, &target, true, true));
    backend->FailNextKeyboard();
    EXPECT_FALSE(hook.InstallHooks(0, hooks::kModeSingleKey, &other, true, true));
    EXPECT_EQ(hook.Mode(), hooks::kModeMacroAppend);
    EXPECT_EQ(hook.Target(), &target);
    EXPECT_FALSE(hook.KeyboardInstalled());
    EXPECT_FALSE(hook.LibraryInstalled());
    EXPECT_EQ(backend->ButtonHooks(), 0);
}

}  // namespace
