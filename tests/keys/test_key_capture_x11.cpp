// Key capture through a real X server (run_xvfb.sh, the xcb platform): the
// main window's key editor on a simulated mouse, its capture edit focused as
// a user focuses it, and keys pressed with xdotool, which the X server
// delivers as raw events to the X11 hook backend while the keyboard is
// grabbed. One window per process.
#include "tests/keys/KeyEditorWindow.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>

namespace {

using namespace keytest;

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(
    new apptest::ShellEnvironment(apptest::ShellParts::WholeShell));

constexpr size_t kBack = 4;

void Press(const char* keys) {
    ASSERT_EQ(std::system((std::string("xdotool key ") + keys).c_str()), 0) << keys;
}

class KeyCaptureX11 : public KeyWindowTest {
  protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under tests/app/run_xvfb.sh";
        KeyWindowTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_STREQ(wnd->DeviceHook().Backend()->Name(), "x11");
        Notify("key_" + std::to_string(kBack), "click");
        Choose("keyset_function_combo", 6);
        // The user clicks into the capture edit of the shown, active window.
        wnd->RestoreAndRaise();
        // Raising sets the window top-most for a moment; let that pass first.
        Pump(300);
        QWidget* top = wnd->GetHWND();
        top->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(top));
        auto* edit =
            static_cast<ui::CEditUI*>(Find("keyset_keyboard_text_edit")->GetInterface("Edit"));
        line = edit->Edit();
        ASSERT_NE(line, nullptr);
        line->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(PumpUntil([&] { return wnd->DeviceHook().KeyboardInstalled(); }));
    }
    QLineEdit* line = nullptr;
};

TEST_F(KeyCaptureX11, RightCtrlThenNumEnterAndEnter) {
    EXPECT_FALSE(Find("keyset_capture_note")->IsOwnVisible());
    Press("Control_R");
    ASSERT_TRUE(PumpUntil([&] { return editor->GetSelectedModifier() == 1; }));
    EXPECT_EQ(SavedAssignment(kBack), 0x200100);

    Press("KP_Enter");
    ASSERT_TRUE(PumpUntil([&] { return (SavedAssignment(kBack) & 0xFF) == 0x58; }));
    EXPECT_EQ(Text("keyset_keyboard_text_edit"), "Num Enter");
    // The capture kept the focus where the user put it.
    EXPECT_TRUE(line->hasFocus());
    EXPECT_TRUE(wnd->DeviceHook().KeyboardInstalled());

    Press("Return");
    ASSERT_TRUE(PumpUntil([&] { return (SavedAssignment(kBack) & 0xFF) == 0x28; }));
    EXPECT_EQ(Text("keyset_keyboard_text_edit"), "Enter");
    EXPECT_EQ(SavedAssignment(kBack), 0x200128);

    // Leaving the edit ends the capture and frees the keyboard.
    Notify("keyset_keyboard_text_edit", "killfocus");
    EXPECT_FALSE(wnd->DeviceHook().AnyInstalled());
    Press("KP_Enter");
    Pump(200);
    EXPECT_EQ(SavedAssignment(kBack), 0x200128);
}

}  // namespace
