// The main window and its dialogs on Qt's offscreen platform, built from the
// program's own skins and language files, on a private session bus.
#include <gtest/gtest.h>
#include "tests/app/ShellEnvironment.h"

#include "tests/app/RecordingDevice.h"

#include <QTimer>
#include <QWindow>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "app/AboutWnd.h"
#include "app/AppEntry.h"
#include "app/AppMessages.h"
#include "app/IniFile.h"
#include "app/Language.h"
#include "app/MainWnd.h"
#include "app/MsgWnd.h"
#include "app/SetWnd.h"
#include "app/SkinFrame.h"
#include "app/ipc/MessageNames.h"
#include "platform/Debug.h"
#include "tests/app/MainWindowRig.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Controls.h"
#include "ui/InputControls.h"

namespace {

using uitest::Pump;

// Reads the whole file through its stream buffer. A file that cannot be opened leaves the string
// empty, so a missing file fails the find() checks below instead of throwing.
std::string ReadFile(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The program's folders point into the source tree; the user's folders into
// a fresh temporary folder per test.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(
    new apptest::ShellEnvironment(apptest::ShellParts::WholeShell));

using apptest::RecordingDevice;

// Each test gets a fresh temporary home, a trace log and a centred main window. The window has
// been pumped for 300 ms before the test body runs.
class MainWindowTest : public ::testing::Test {
  protected:
    // The order matters. Private folders are chosen before the window opens, so whatever it reads
    // or writes lands in the temporary home. The trace log exists before the window, so anything
    // traced while it opens can still be checked.
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        apptest::UsePrivateFolders(home);
        trace = std::make_unique<apptest::CTraceLog>();
        wnd = apptest::OpenMainWindow();
        ASSERT_NE(wnd, nullptr);
        wnd->CenterWindow();
        // First layout, the empty scan pass and the DPI timer.
        Pump(300);
    }
    // Closes the window before dropping the trace log, the reverse of the order they were made in.
    void TearDown() override {
        apptest::CloseMainWindow(wnd);
        trace.reset();
    }
    bool Traced(const std::string& text) { return trace->Has(text); }
    ui::CControlUI* Find(const char* name) { return wnd->FindControl(name); }
    // Sends the notification straight to the paint manager, with no mouse input, and pumps once so
    // its effects settle. The ASSERT returns only from this helper, so a test calling it carries
    // on after a missing control.
    void Notify(const char* name, const char* type = "click") {
        ui::CControlUI* c = Find(name);
        ASSERT_NE(c, nullptr) << name;
        wnd->GetPaintManager().SendNotify(c, type);
        Pump();
    }
    // rel must begin with a slash. For example, "/config/autostart" gives the temporary home's
    // path followed by /config/autostart.
    std::string ConfigFile(const std::string& rel) { return home.path().toStdString() + rel; }

    // Declared first, so it is destroyed after trace and wnd when the fixture goes away.
    QTemporaryDir home;
    std::unique_ptr<apptest::CTraceLog> trace;
    std::unique_ptr<app::CMainWnd> wnd;
};

TEST_F(MainWindowTest, FirstStartShowsTheNoDevicePageInEnglish) {
    EXPECT_TRUE(wnd->IsWindowVisible());
    EXPECT_EQ(wnd->LanguageIndex(), 0);  // no registry value yet
    EXPECT_EQ(wnd->Language().CurrentFace(), "Times New Roman");
    ASSERT_NE(Find("No_device_Link"), nullptr);
    EXPECT_TRUE(Find("No_device_Link")->IsVisible());
    EXPECT_EQ(Find("no_device_title")->GetText(), "No device connected");
    EXPECT_EQ(wnd->Slots().size(), hid::kInterfaceRowCount);
    // The DPI must be what ChooseWindowDpi picks for the monitor holding the origin. The width
    // below is the design width scaled by that same DPI.
    EXPECT_EQ(wnd->WindowDpi(), app::ChooseWindowDpi(ui::GetMonitorRect({0, 0}).size()));
    EXPECT_EQ(wnd->GetHWND()->width(), ui::ScaleByDpi(app::kMainDesignWidth, wnd->WindowDpi()));
    // The first layout told other programs that we control the lighting.
    EXPECT_EQ(wnd->LightControlStatus(), 1);
}

TEST_F(MainWindowTest, ClosebtnNeverEndsTheProgramButTheTrayMenuExitDoes) {
    // The window holds only these locals' addresses, which is why the lists are cleared again
    // before the devices go out of scope.
    RecordingDevice mouse, pad;
    wnd->Devices().Of(hid::kKindMouse).push_back(&mouse);
    wnd->Devices().Of(hid::kKindMousePad).push_back(&pad);
    uitest::Click(Find("closebtn"));
    Pump(50);
    ASSERT_TRUE(wnd->IsWindow());
    // This trace text appears only on exit, so its absence shows the close button did not end the
    // program.
    EXPECT_FALSE(Traced("退出测试"));
    // Hidden: power polling pauses and nobody sees the light previews.
    EXPECT_TRUE(mouse.paused);
    EXPECT_FALSE(mouse.seen);
    EXPECT_FALSE(pad.seen);
    // No tray runs here: the window stays reachable in the task bar.
    EXPECT_FALSE(wnd->Tray().IsShown());
    EXPECT_TRUE(wnd->IsMinimized());

    // A tray left click brings it back.
    wnd->SendMessage(app::kMsgTrayIcon, 107, ui::WM_LBUTTONUP);
    Pump(30);
    EXPECT_TRUE(wnd->IsWindowVisible());
    EXPECT_FALSE(wnd->IsMinimized());
    EXPECT_FALSE(mouse.paused);
    EXPECT_TRUE(mouse.seen);
    EXPECT_TRUE(pad.seen);
    // Cleared here because the local devices die at the end of the test while the window would
    // keep their addresses.
    wnd->Devices().Of(hid::kKindMouse).clear();
    wnd->Devices().Of(hid::kKindMousePad).clear();

    // Menu commands with names the window does not handle must leave it open.
    for (const char* other : {"about_menu_unknown", "setwnd_menu_x"}) {
        wnd->PostMessage(app::kMsgMenuCommand, ui::WPARAM(new ui::MenuCmd{other, "", "", false}));
        Pump();
        EXPECT_TRUE(wnd->IsWindow());
    }
    // Only "exit" closes the window, and it is what leaves the exit trace checked below.
    wnd->PostMessage(app::kMsgMenuCommand, ui::WPARAM(new ui::MenuCmd{"exit", "", "", false}));
    Pump(50);
    EXPECT_FALSE(wnd->IsWindow());
    EXPECT_TRUE(Traced("退出测试"));
}

TEST_F(MainWindowTest, InstanceMessageRestoresAndRaisesTheHiddenWindow) {
    wnd->ShowWindow(false);
    ASSERT_FALSE(wnd->IsWindowVisible());
    // The instance message with wParam 0 and lParam 1 is what a second copy sends. It shows and
    // raises the hidden window synchronously.
    wnd->SendMessage(app::Registered().instance, 0, 1);
    EXPECT_TRUE(wnd->IsWindowVisible());
    EXPECT_TRUE(wnd->IsTopMost());  // raised above the others for a moment
    // After 60 ms of pumping, the topmost flag has been dropped again.
    Pump(60);
    EXPECT_FALSE(wnd->IsTopMost());
}

TEST_F(MainWindowTest, LightControlClickBroadcastsOnceAndTheMessageDoesNot) {
    std::vector<std::pair<int64_t, int64_t>> seen;
    // A second bus connection listens only for the second-identity message. It records each
    // wParam/lParam pair and answers 0.
    app::ipc::CBusLink watcher(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "watch"));
    watcher.SetAcceptedNames({std::string(app::ipc::kSecondIdentityMessage)});
    watcher.SetMessageHandler([&](const std::string&, int64_t w, int64_t l) {
        seen.emplace_back(w, l);
        return int64_t(0);
    });
    ASSERT_TRUE(watcher.ListenForBroadcasts());
    RecordingDevice mouse;
    wnd->Devices().Of(hid::kKindMouse).push_back(&mouse);

    // One click hands the lighting away: the status becomes 0, the device is told 0 and the label
    // changes.
    Notify("control_light_status");
    EXPECT_EQ(wnd->LightControlStatus(), 0);
    EXPECT_EQ(mouse.status, 0);
    EXPECT_EQ(Find("control_light_status")->GetText(), "Lighting: other app");
    // Broadcasts arrive through the bus, so it gets 200 ms before counting. Exactly one is
    // expected, carrying (1, 0).
    Pump(200);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::make_pair(int64_t(1), int64_t(0)));

    const ui::UINT status = app::Registered().identity[app::kLightControlStatus];
    // A received status with wParam 1 takes control back and updates the device and label. The
    // count below stays at one, so receiving it does not broadcast.
    wnd->SendMessage(status, 1, 1);
    EXPECT_EQ(wnd->LightControlStatus(), 1);
    EXPECT_EQ(mouse.status, 1);
    EXPECT_EQ(Find("control_light_status")->GetText(), "Lighting: this app");
    wnd->SendMessage(status, 2, 0);  // only wParam 1 counts
    EXPECT_EQ(wnd->LightControlStatus(), 1);
    Pump(200);
    EXPECT_EQ(seen.size(), 1u);
    wnd->Devices().Of(hid::kKindMouse).clear();
}

TEST_F(MainWindowTest, GameLightTimerRestoresTheDeviceThatTookIt) {
    RecordingDevice mouse, keyboard;
    wnd->SetSelectedDevice(&mouse);
    // lParam 7 becomes the selected device's game mode and starts the game-light timer.
    const ui::UINT start = ui::RegisterWindowMessage("Game_Start");
    wnd->SendMessage(start, 0, 7);
    EXPECT_EQ(mouse.gameMode, 7);
    EXPECT_TRUE(wnd->HasTimer(app::kGameLightTimerId));
    // The selection changes before the timer fires. The restore must still go to the mouse that
    // took the light, not to the keyboard now selected.
    wnd->SetSelectedDevice(&keyboard);
    wnd->SendMessage(ui::WM_TIMER, app::kGameLightTimerId, 0);
    EXPECT_EQ(mouse.restored, 1);
    EXPECT_EQ(keyboard.restored, 0);
    EXPECT_FALSE(wnd->HasTimer(app::kGameLightTimerId));
    // Resets the selection because both devices are locals.
    wnd->SetSelectedDevice(nullptr);
}

TEST_F(MainWindowTest, SuspendDropsMessagesUntilResumeAndResendsTheStatus) {
    RecordingDevice keyboard;
    wnd->Devices().Of(hid::kKindKeyboard).push_back(&keyboard);
    // Suspend closes the power gate and tells each device status 0. Messages such as the
    // setting-progress one are then ignored.
    wnd->SendMessage(ui::WM_POWERBROADCAST, ui::PBT_APMSUSPEND, 0);
    EXPECT_FALSE(wnd->IsPowerGateOpen());
    EXPECT_EQ(keyboard.status, 0);
    wnd->SendMessage(app::kMsgShowSettingProgress, 0, 0);
    EXPECT_FALSE(Find("setting_progress")->IsOwnVisible());
    // Resume reopens the gate, sends status 1 and reapplies host-only settings once.
    wnd->SendMessage(ui::WM_POWERBROADCAST, ui::PBT_APMRESUMEAUTOMATIC, 0);
    EXPECT_TRUE(wnd->IsPowerGateOpen());
    EXPECT_EQ(keyboard.status, 1);
    // With the status, what lives only on the host goes to the device again.
    EXPECT_EQ(keyboard.reapplied, 1);
    wnd->SendMessage(app::kMsgShowSettingProgress, 0, 0);
    EXPECT_TRUE(Find("setting_progress")->IsOwnVisible());
    wnd->Devices().Of(hid::kKindKeyboard).clear();
}

TEST_F(MainWindowTest, OversizedCopyDataStopsAtItsBuffer) {
    // The input is 5000 bytes of 0x5A. The expected replies are 2000 for levels and 24 for
    // colours. The last kept level being 0x5A shows the levels buffer was filled right to its end.
    std::vector<uint8_t> data(5000, 0x5A);
    app::CopyDataStruct cds{app::kCopyDataAudioLevels, uint32_t(data.size()), data.data()};
    EXPECT_EQ(wnd->SendMessage(ui::WM_COPYDATA, 0, ui::LPARAM(&cds)), 2000);
    EXPECT_EQ(wnd->CopyBuffers().Levels().back(), 0x5A);
    app::CopyDataStruct colours{app::kCopyDataAudioColours, uint32_t(data.size()), data.data()};
    EXPECT_EQ(wnd->SendMessage(ui::WM_COPYDATA, 0, ui::LPARAM(&colours)), 24);
}

TEST_F(MainWindowTest, ShutdownJoinsAWorkerBlockedInASynchronousSend) {
    std::atomic<int> sends{0};
    app::CMainWnd* target = wnd.get();
    // Worker 3 keeps making synchronous sends to this window until its stop event is set. This
    // means it can be blocked inside a send when shutdown starts.
    ASSERT_TRUE(wnd->StartThread(3, "sender", [&, target](platform::StopEvent& stop) {
        while (!stop.IsSet()) {
            target->SendMessage(app::kMsgNoAction, 0, 0);
            ++sends;
        }
    }));
    // Waits for at least 10 sends, so the worker is surely inside its loop before the close.
    while (sends.load() < 10)
        Pump(1);
    QElapsedTimer clock;
    clock.start();
    // Close must stop and join the worker within 1.5 s even though the worker is sending to this
    // very window.
    wnd->Close(0);
    Pump(20);
    EXPECT_FALSE(wnd->IsWindow());
    EXPECT_FALSE(wnd->IsThreadRunning(3));
    EXPECT_LT(clock.elapsed(), 1500);
    EXPECT_TRUE(Traced("所有对象处于激发状态"));
}

TEST_F(MainWindowTest, LanguageSwitchRetranslatesTheMainWindowAndOpenDialogs) {
    std::string setTitleInChinese, mainTextInChinese, closeInChinese;
    bool secondOpenIgnored = false;
    // ShowSettingsWindow(false) returns only after the dialog closes, as the checks after it show.
    // So the work inside the dialog is scheduled on a timer that fires within its loop.
    QTimer::singleShot(100, [&] {
        auto* set = dynamic_cast<app::CSetWnd*>(wnd->ChildWindowAt(app::kChildSettings));
        ASSERT_NE(set, nullptr);
        // A second request while the dialog is open must keep the same dialog.
        wnd->ShowSettingsWindow(true);  // already open: nothing happens
        secondOpenIgnored = wnd->ChildWindowAt(app::kChildSettings) == set;
        auto* combo = set->FindControlAs<ui::CComboUI>("Language_combox_info");
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->GetCount(), 2);
        EXPECT_EQ(combo->GetCurSel(), 0);
        combo->SelectItem(1, false, true);
        Pump();
        setTitleInChinese = set->FindControl("set_title")->GetText();
        closeInChinese = set->FindControl("laterbtn")->GetText();
        mainTextInChinese = Find("no_device_title")->GetText();
        // Closing the dialog is what lets the ShowSettingsWindow call below return.
        set->Close(0);
    });
    wnd->ShowSettingsWindow(false);
    EXPECT_TRUE(secondOpenIgnored);
    EXPECT_EQ(wnd->ChildWindowAt(app::kChildSettings), nullptr);
    EXPECT_EQ(setTitleInChinese, "设置");
    EXPECT_EQ(closeInChinese, "关闭");
    EXPECT_EQ(mainTextInChinese, "未连接设备");
    // The choice is persisted: it reads back as index 1 and appears in the registry file.
    EXPECT_EQ(wnd->LanguageIndex(), 1);
    EXPECT_EQ(app::ReadLanguageIndex(), 1);
    EXPECT_NE(ReadFile(app::RegistryFilePath()).find("LANGUAGE=2052"), std::string::npos);

    // wParam carries the language index. Here 0 brings English back; 1 in the missing-features
    // test gives Chinese.
    wnd->SendMessage(app::kMsgLanguageChanged, 0, 0);
    EXPECT_EQ(Find("no_device_title")->GetText(), "No device connected");
}

// The settings window's option for the start with the session: each click
// writes or removes the user's autostart entry, and the option shows what
// is on disk when the window opens and after a change that failed.
TEST_F(MainWindowTest, SettingsWindowOptionWritesAndRemovesTheAutostartEntry) {
    // The entry lives in the temporary home. Its Exec line must name the program beside the test
    // executable, followed by --minimized.
    const std::string entry = ConfigFile("/config/autostart/brommelivantos.desktop");
    const std::string program =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/brommelivantos";
    // Each starting value is the opposite of what is expected. A callback that never ran therefore
    // fails the checks instead of passing them.
    struct Seen {
        bool shownOn = true;
        std::vector<bool> checks, files;
        std::string text, label;
    } seen;
    QTimer::singleShot(100, [&] {
        auto* set = dynamic_cast<app::CSetWnd*>(wnd->ChildWindowAt(app::kChildSettings));
        ASSERT_NE(set, nullptr);
        auto* check = set->FindControlAs<ui::CCheckBoxUI>("autostart_check");
        ASSERT_NE(check, nullptr);
        seen.shownOn = check->GetCheck();
        seen.label = check->GetText();
        // Two clicks turn the option on, then off. The file is checked after each click, and its
        // text is read only after the first, while it exists.
        for (int i = 0; i < 2; ++i) {
            uitest::Click(check);
            Pump();
            seen.checks.push_back(check->GetCheck());
            seen.files.push_back(std::filesystem::exists(entry));
            if (i == 0) seen.text = ReadFile(entry);
        }
        set->Close(0);
    });
    wnd->ShowSettingsWindow(false);
    EXPECT_FALSE(seen.shownOn);
    EXPECT_EQ(seen.label, "Start with the session, in the tray");
    EXPECT_EQ(seen.checks, (std::vector<bool>{true, false}));
    EXPECT_EQ(seen.files, (std::vector<bool>{true, false}));
    EXPECT_NE(seen.text.find("\nExec=" + program + " --minimized\n"), std::string::npos)
        << seen.text;

    // Opened with an entry there, the option is on; with the folder in the
    // way of a new entry, a click leaves it off.
    std::filesystem::create_directories(ConfigFile("/config/autostart"));
    // Written by hand before the window opens, so the option must reflect what is on disk.
    std::ofstream(entry) << "[Desktop Entry]\nExec=" << program << " --minimized\n";
    bool openedOn = false, afterFailedClick = true;
    QTimer::singleShot(100, [&] {
        auto* set = dynamic_cast<app::CSetWnd*>(wnd->ChildWindowAt(app::kChildSettings));
        ASSERT_NE(set, nullptr);
        auto* check = set->FindControlAs<ui::CCheckBoxUI>("autostart_check");
        ASSERT_NE(check, nullptr);
        openedOn = check->GetCheck();
        uitest::Click(check);  // off: removed
        // A plain file in place of the folder makes writing the entry fail. The option must then
        // stay off.
        std::filesystem::remove_all(ConfigFile("/config/autostart"));
        std::ofstream(ConfigFile("/config/autostart")) << "a file, not a folder";
        uitest::Click(check);  // on: cannot be written
        Pump();
        afterFailedClick = check->GetCheck();
        set->Close(0);
    });
    wnd->ShowSettingsWindow(false);
    EXPECT_TRUE(openedOn);
    EXPECT_FALSE(afterFailedClick);
    // The failed click left the blocking file where it was.
    EXPECT_TRUE(std::filesystem::is_regular_file(ConfigFile("/config/autostart")));
}

TEST_F(MainWindowTest, AboutWindowShowsTheVersionAndOpensOnce) {
    std::string version, title;
    bool once = false, homePageShown = true;
    QTimer::singleShot(100, [&] {
        ui::CWindowWnd* about = wnd->ChildWindowAt(app::kChildAbout);
        ASSERT_NE(about, nullptr);
        // A second request while the About window is open keeps the same window.
        wnd->ShowAboutWindow();
        once = wnd->ChildWindowAt(app::kChildAbout) == about;
        auto* wnd2 = dynamic_cast<app::CAboutWnd*>(about);
        version = wnd2->FindControl("software_ver_label")->GetText();
        title = about->GetHWND()->windowTitle().toStdString();
        // No home page to open: the button is not offered.
        homePageShown = wnd2->FindControl("homepage_btn")->IsVisible();
        about->Close(0);
    });
    // The command is posted, so it runs only during the pump below. The 100 ms timer fires inside
    // that 300 ms pump.
    wnd->PostMessage(app::kMsgMenuCommand,
                     ui::WPARAM(new ui::MenuCmd{"about_menu", "", "", false}));
    Pump(300);
    EXPECT_TRUE(once);
    EXPECT_EQ(version, "Software version: V1001");
    EXPECT_EQ(title, "About");
    EXPECT_FALSE(homePageShown);
    EXPECT_EQ(wnd->ChildWindowAt(app::kChildAbout), nullptr);
}

// Buttons of features that are not there yet say so instead of doing nothing.
TEST_F(MainWindowTest, ButtonsOfMissingFeaturesSayTheyAreNotAvailable) {
    // Each of the three buttons must set the English not-available text.
    for (const char* name : {"cloudbtn", "gamemodebtn", "smarteyesbtn"}) {
        SCOPED_TRACE(name);
        ui::CControlUI* button = Find(name);
        ASSERT_NE(button, nullptr);
        wnd->GetPaintManager().SendNotify(button, "click");
        EXPECT_EQ(wnd->LastNotAvailable(), "Not available yet");
    }
    // A click routed to an editor that does not exist yet: a button of the
    // mouse picture (the key assignment editor).
    ui::CControlUI* key = Find("key_1");
    ASSERT_NE(key, nullptr);
    // Switches to Chinese first, so the key editor's text comes back in the new language.
    wnd->SendMessage(app::kMsgLanguageChanged, 1, 0);
    wnd->GetPaintManager().SendNotify(key, "click");
    EXPECT_EQ(wnd->LastNotAvailable(), "暂未提供");
}

TEST_F(MainWindowTest, MessageBoxButtonsAndDpi) {
    // Asked for DPI 110, the box ends at 96 and traces the DPI error. Asked for 144 in the loop,
    // it keeps 144.
    auto box = app::CreateMessageBox(wnd.get(), "", "message_text_22", 110, true,
                                     app::kMsgButtonsQuestion);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetDpi(), 96);
    EXPECT_EQ(box->GetPaintManager().GetDPI(), 96);
    EXPECT_TRUE(Traced("MSG_WND DPI SET ERROR"));
    EXPECT_TRUE(box->FindControl("cancel_btn")->IsOwnVisible());
    EXPECT_EQ(box->FindControl("MessageText")->GetText(),
              "Restore the default settings of this device?");
    box.reset();

    struct Case {
        int buttons;
        const char* press;
        int result;
    };
    // With buttons 0 the cancel button is hidden: confirm gives 1 and closebtn gives 0. With 1,
    // cancel gives 0 and confirm gives 1.
    for (const Case& c : {Case{0, "confirm_btn", 1}, Case{0, "closebtn", 0},
                          Case{1, "cancel_btn", 0}, Case{1, "confirm_btn", 1}}) {
        auto shown =
            app::CreateMessageBox(wnd.get(), "Title", "message_text_5", 144, true, c.buttons);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetDpi(), 144);
        EXPECT_EQ(shown->FindControl("cancel_btn")->IsOwnVisible(), c.buttons == 1);
        EXPECT_EQ(shown->FindControl("MessageTitle")->GetText(), "Title");
        app::CMsgWnd* raw = shown.get();
        // ShowModal blocks, so the press is scheduled 50 ms ahead. It fires within the same
        // iteration, while c still refers to the current case.
        QTimer::singleShot(50, [raw, &c] {
            raw->GetPaintManager().SendNotify(raw->FindControl(c.press), "click");
        });
        EXPECT_EQ(raw->ShowModal(), c.result) << c.press;
    }
}

TEST_F(MainWindowTest, SkinFrameChangesTheBackgroundAndWritesMainIni) {
    ui::CControlUI* root = Find("root");
    app::CSkinFrame* frame = app::CSkinFrame::Open(wnd.get(), Find("skinbtn"));
    ASSERT_NE(frame, nullptr);
    auto click = [&](ui::CControlUI* c) { frame->GetPaintManager().SendNotify(c, "click"); };
    auto* colour = frame->FindControl("skin_color_btn");
    // A colour choice sets the root's colour and clears its picture.
    click(colour);
    EXPECT_EQ(root->GetBkColor(), colour->GetBkColor());
    EXPECT_EQ(root->GetBkImage(), "");

    auto* picture = frame->FindControl("skin_image_btn");
    // A picture clears the colour to 0 and records FLAGS 1 and the image in the skin ini.
    click(picture);
    EXPECT_EQ(root->GetBkImage(), picture->GetBkImage());
    EXPECT_EQ(root->GetBkColor(), 0u);
    app::CIniFile ini(app::SkinIniPath());
    EXPECT_EQ(ini.Read("SKINIMAGE", "FLAGS"), "1");
    EXPECT_EQ(ini.Read("SKINIMAGE", "IMAGE"), picture->GetBkImage());

    // An empty result stands for a cancelled chooser and must leave the background as it was.
    app::CSkinFrame::SetFileChooser([](ui::CWindowWnd*) { return std::optional<std::string>(); });
    click(frame->FindControl("skin_Custom"));
    EXPECT_EQ(root->GetBkImage(), picture->GetBkImage());  // cancelled: unchanged
    app::CSkinFrame::SetFileChooser(
        [](ui::CWindowWnd*) { return std::optional<std::string>("/tmp/mine.png"); });
    click(frame->FindControl("skin_Custom"));
    EXPECT_EQ(root->GetBkImage(), "/tmp/mine.png");
    EXPECT_EQ(ini.Read("SKINIMAGE", "FLAGS"), "1");  // custom pictures are not written
    // The chooser is static, so the default is restored for later tests.
    app::CSkinFrame::SetFileChooser(nullptr);

    // Reset puts the default background back and writes FLAGS 0.
    click(frame->FindControl("skin_reset"));
    EXPECT_EQ(root->GetBkImage(), app::kDefaultBackground);
    EXPECT_EQ(ini.Read("SKINIMAGE", "FLAGS"), "0");
    frame->Close(0);
    Pump(20);
    EXPECT_EQ(app::CSkinFrame::Current(), nullptr);
}

// The background pop-up never takes the focus, yet Escape and a press
// anywhere outside it close it; a press inside it does not.
TEST_F(MainWindowTest, SkinFrameClosesOnEscapeAndOnAClickElsewhere) {
    // Pumps 20 ms so the pop-up is up before any key or mouse input reaches it.
    auto open = [&] {
        app::CSkinFrame* frame = app::CSkinFrame::Open(wnd.get(), Find("skinbtn"));
        Pump(20);
        return frame;
    };
    app::CSkinFrame* frame = open();
    ASSERT_NE(frame, nullptr);
    // Escape goes to the main window, because the pop-up never takes the focus.
    QTest::keyClick(wnd->GetHWND(), Qt::Key_Escape);
    Pump(20);
    EXPECT_EQ(app::CSkinFrame::Current(), nullptr);

    frame = open();
    ASSERT_NE(frame, nullptr);
    // A press inside the pop-up at (4, 4) must leave it open.
    QTest::mouseClick(frame->GetHWND()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(4, 4));
    Pump(20);
    EXPECT_EQ(app::CSkinFrame::Current(), frame);
    // A press on the main window, at the centre of the no-device title, closes it.
    QTest::mouseClick(wnd->GetHWND()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      Find("no_device_title")->GetPos().center());
    Pump(20);
    EXPECT_EQ(app::CSkinFrame::Current(), nullptr);
}

}  // namespace
