// The macro recorder through a real X server (run_xvfb.sh, the xcb
// platform): the main window's macro editor on a simulated mouse, keys and
// buttons pressed with xdotool, which the X server delivers as raw events to
// the X11 hook backend, and the stop button clicked where it is on the
// screen. One window per process.
#include <QGuiApplication>
#include <QTest>
#include <cstdlib>
#include <string>

#include "tests/macros/MacroEditorWindow.h"

namespace {

using namespace macrotest;
using apptest::PumpUntil;
using uitest::Pump;

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(
    new apptest::ShellEnvironment(apptest::ShellParts::WholeShell));

constexpr int kKey = 10, kButton = 1;

void Xdotool(const std::string& args) {
    ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args;
}

class MacroRecorderX11 : public MacroWindowTest {
  protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under tests/app/run_xvfb.sh";
        MacroWindowTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_STREQ(wnd->DeviceHook().Backend()->Name(), "x11");
        WriteList({{"m", "g"}});
        ChooseMacro(0);
        wnd->RestoreAndRaise();
        // Raising sets the window top-most for a moment; let that pass first.
        Pump(300);
        QWidget* top = wnd->GetHWND();
        top->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(top));
    }
    void StartRecording() {
        Click("macro_btn_starredio");
        ASSERT_TRUE(macros->IsRecording());
        ASSERT_TRUE(wnd->DeviceHook().KeyboardInstalled());
        ASSERT_TRUE(wnd->DeviceHook().LibraryInstalled());
    }
    // Waits until the rows hold `count` events.
    bool WaitForRows(int count) {
        return PumpUntil([&] { return macros->ActionRowCount() >= count; },
                         std::chrono::seconds(10));
    }
    // The pointer over the stop button, where it is on the screen.
    void PointAtStopButton() {
        Pump(100);
        const QPoint c = Find("macro_btn_stopredio")->GetScreenRect().center();
        Xdotool("mousemove " + std::to_string(c.x()) + " " + std::to_string(c.y()));
        Pump(100);
    }
};

TEST_F(MacroRecorderX11, AKeyHeldASecondIsOnePressCarryingTheSecondAndOneRelease) {
    StartRecording();
    Xdotool("keydown a");
    ASSERT_TRUE(WaitForRows(1));
    // The first event of an empty list has no delay yet.
    EXPECT_EQ(macros->ShownEvents()[0], Ev(kKey, true, 0x04, 0));
    Xdotool("sleep 1 keyup a");
    ASSERT_TRUE(WaitForRows(2));
    Pump(300);
    // The stop button's own left click ends the recording and is not in it.
    PointAtStopButton();
    Xdotool("click 1");
    ASSERT_TRUE(PumpUntil([&] { return !macros->IsRecording(); }));
    const std::vector<MacroEvent> saved = Saved(0);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].type, kKey);
    EXPECT_TRUE(saved[0].down);
    EXPECT_GE(saved[0].delay, 800u);  // about a second, repeats dropped
    EXPECT_LE(saved[0].delay, 5000u);
    EXPECT_EQ(saved[1], Ev(kKey, false, 0x04, 0));
    EXPECT_FALSE(wnd->DeviceHook().AnyInstalled());
}

TEST_F(MacroRecorderX11, OverlappingKeysKeepTheirOrder) {
    StartRecording();
    Xdotool("keydown a keydown b keyup a keyup b");
    ASSERT_TRUE(WaitForRows(4));
    Pump(200);
    Click("macro_btn_stopredio");
    const std::vector<MacroEvent> saved = Saved(0);
    ASSERT_EQ(saved.size(), 4u);
    const MacroEvent order[] = {Ev(kKey, true, 0x04, 0), Ev(kKey, true, 0x05, 0),
                                Ev(kKey, false, 0x04, 0), Ev(kKey, false, 0x05, 0)};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(saved[i].type, order[i].type);
        EXPECT_EQ(saved[i].down, order[i].down);
        EXPECT_EQ(saved[i].button, order[i].button);
    }
}

TEST_F(MacroRecorderX11, TheStopButtonsRightClickIsRecordedItsLeftClickStops) {
    StartRecording();
    PointAtStopButton();
    Xdotool("click 3");
    ASSERT_TRUE(WaitForRows(2));
    EXPECT_TRUE(macros->IsRecording());
    Xdotool("click 1");
    ASSERT_TRUE(PumpUntil([&] { return !macros->IsRecording(); }));
    Pump(200);
    const std::vector<MacroEvent> saved = Saved(0);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].type, kButton);
    EXPECT_EQ(saved[0].button, 0x02);
    EXPECT_TRUE(saved[0].down);
    EXPECT_EQ(saved[1], Ev(kButton, false, 0x02, 0));
}

}  // namespace
