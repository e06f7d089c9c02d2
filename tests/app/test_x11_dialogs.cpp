// The dialogs on a real X server with no window manager and no compositor
// (Xvfb, started by run_xvfb.sh): each one, opened over the main window, must
// show its content on the screen. The screen's pixels are the X server's own
// image of the root window, compared with what the dialog painted.
#include <gtest/gtest.h>
#include "tests/app/ShellEnvironment.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <functional>
#include <set>

#include "app/AboutWnd.h"
#include "app/AppMessages.h"
#include "app/ColorSelectWnd.h"
#include "app/MainWnd.h"
#include "app/MsgWnd.h"
#include "app/SetWnd.h"
#include "tests/app/MainWindowRig.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Menu.h"

namespace {

using apptest::PumpUntil;
using uitest::Pump;

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(
    new apptest::ShellEnvironment(apptest::ShellParts::WholeShell));

// What the screen shows where a window is, against what the window painted.
struct ScreenCheck {
    double matching = 0;  // share of pixels within a small tolerance
    size_t screenColours = 0;
};

ScreenCheck CompareWithScreen(QWidget* w) {
    const QImage own = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    const QImage screen = QGuiApplication::primaryScreen()
                              ->grabWindow(0, at.x(), at.y(), w->width(), w->height())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    ScreenCheck out;
    if (const char* dump = std::getenv("X11_DIALOG_DUMP")) {
        own.save(QString(dump) + "/" + w->objectName() + "-own.png");
        screen.save(QString(dump) + "/" + w->objectName() + "-screen.png");
    }
    if (screen.size() != own.size() || own.isNull()) return out;
    std::set<QRgb> colours;
    size_t same = 0;
    for (int y = 0; y < own.height(); ++y) {
        for (int x = 0; x < own.width(); ++x) {
            const QRgb a = own.pixel(x, y), b = screen.pixel(x, y);
            if (colours.size() < 64) colours.insert(b);
            if (std::abs(qRed(a) - qRed(b)) <= 16 && std::abs(qGreen(a) - qGreen(b)) <= 16 &&
                std::abs(qBlue(a) - qBlue(b)) <= 16)
                ++same;
        }
    }
    out.matching = double(same) / double(own.width() * own.height());
    out.screenColours = colours.size();
    return out;
}

// Waits until the window is mapped and painted, then compares.
void ExpectOnScreen(QWidget* w, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    ScreenCheck check;
    // Painting reaches the server a little after the window is exposed.
    PumpUntil(
        [&] {
            check = CompareWithScreen(w);
            return check.matching > 0.97;
        },
        std::chrono::seconds(3));
    EXPECT_GT(check.matching, 0.97);
    EXPECT_GT(check.screenColours, 4u) << "a uniform area is not the dialog's content";
}

QWidget* TopLevelNamed(const char* objectName) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == objectName) return w;
    return nullptr;
}

class X11DialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under run_xvfb.sh";
        ASSERT_TRUE(home.isValid());
        apptest::UsePrivateFolders(home);
        wnd = apptest::OpenMainWindow();
        ASSERT_NE(wnd, nullptr);
        wnd->CenterWindow();
        ASSERT_TRUE(
            PumpUntil([&] { return wnd->DeviceItemCount() >= 2 && wnd->IsWindowVisible(); }));
        // The window's DPI set-up runs 100 ms after its first layout.
        Pump(300);
        ExpectOnScreen(wnd->GetHWND(), "main window");
    }
    void TearDown() override { apptest::CloseMainWindow(wnd); }
    // Runs a modal dialog; check() runs inside its loop, then it is closed.
    void WhileModal(const std::function<QWidget*()>& find, const std::function<void()>& open,
                    const char* what) {
        bool checked = false;
        QTimer::singleShot(100, [&] {
            QWidget* w = find();
            ExpectOnScreen(w, what);
            checked = true;
            if (w) w->close();
        });
        open();
        EXPECT_TRUE(checked) << what;
    }

    QTemporaryDir home;
    std::unique_ptr<app::CMainWnd> wnd;
};

TEST_F(X11DialogTest, SettingsWindowShowsOnScreen) {
    WhileModal([] { return TopLevelNamed("SetWnd"); }, [&] { wnd->ShowSettingsWindow(true); },
               "settings window");
}

TEST_F(X11DialogTest, AboutWindowShowsOnScreen) {
    WhileModal([] { return TopLevelNamed("AboutWnd"); }, [&] { wnd->ShowAboutWindow(); },
               "about window");
}

TEST_F(X11DialogTest, MessageBoxShowsOnScreen) {
    WhileModal([] { return TopLevelNamed("MsgWnd"); },
               [&] { app::ShowMessageBox(wnd.get(), "", "message_text_22", 96, true, 1); },
               "message box");
}

TEST_F(X11DialogTest, ColourPickerShowsOnScreen) {
    app::CColorSelectWnd picker;
    ASSERT_TRUE(picker.CreatePicker(wnd.get()));
    picker.SetWindowDpi(96);
    picker.SetCurrentColor(0xFF3DA5FFu);
    picker.CenterWindow();
    picker.ShowWindow(true);
    ExpectOnScreen(picker.GetHWND(), "colour picker");
    picker.DestroyWindow();
}

TEST_F(X11DialogTest, ToolTipShowsOnScreen) {
    // A tip hides itself when the window's activation changes, which a
    // loaded machine may deliver late: show it again until it stays.
    QWidget* tip = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        tip = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->inherits("QTipLabel")) tip = w;
        if (tip && tip->windowHandle() && tip->windowHandle()->isExposed()) return true;
        if (!tip)
            QToolTip::showText(wnd->GetHWND()->mapToGlobal(QPoint(200, 200)), "Not available yet",
                               wnd->GetHWND());
        return false;
    }));
    ExpectOnScreen(tip, "tool tip");
}

}  // namespace
