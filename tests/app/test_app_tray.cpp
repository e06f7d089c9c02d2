// The tray icon on a private session bus: the program starts with no
// status-notifier host, a watcher with a host appears later, and leaves
// again. The watcher here is a stand-in for a desktop panel's, on a bus
// connection of its own, spoken to only through the bus.
#include <gtest/gtest.h>
#include "tests/app/ShellEnvironment.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QStringList>
#include <vector>

#include "app/AppEntry.h"
#include "app/AppMessages.h"
#include "app/MainWnd.h"
#include "platform/Debug.h"
#include "tests/app/MainWindowRig.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/StatusNotifier.h"
#include "ui/Tray.h"

namespace {

using apptest::PumpUntil;
using uitest::Pump;

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(
    new apptest::ShellEnvironment(apptest::ShellParts::WholeShell));

// The watcher's side of the protocol: takes registrations, says whether a
// host is there.
class FakeWatcher : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ Items)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ HostRegistered)
    Q_PROPERTY(int ProtocolVersion READ Version)

  public:
    explicit FakeWatcher(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    QStringList Items() const { return items; }
    bool HostRegistered() const { return true; }
    int Version() const { return 0; }

    QStringList items;

  public slots:
    void RegisterStatusNotifierItem(const QString& service) { items << service; }
    void RegisterStatusNotifierHost(const QString&) {}
};

class WatcherOnTheBus {
  public:
    WatcherOnTheBus()
        : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-panel")) {
        adaptor_ = new FakeWatcher(&object_);
        registered_ = bus_.registerObject("/StatusNotifierWatcher", &object_) &&
                      bus_.registerService("org.kde.StatusNotifierWatcher");
    }
    ~WatcherOnTheBus() {
        bus_.unregisterService("org.kde.StatusNotifierWatcher");
        bus_.unregisterObject("/StatusNotifierWatcher");
        QDBusConnection::disconnectFromBus("fake-panel");
    }
    bool Registered() const { return registered_; }
    const QStringList& Items() const { return adaptor_->items; }
    // What a panel reads of an item, and the clicks it passes on.
    QVariant ItemProperty(const QString& service, const char* name) {
        QDBusMessage get = QDBusMessage::createMethodCall(service, "/StatusNotifierItem",
                                                          "org.freedesktop.DBus.Properties", "Get");
        get << QString("org.kde.StatusNotifierItem") << QString(name);
        // The item answers from this thread: keep its events running while waiting.
        QDBusReply<QDBusVariant> reply = bus_.call(get, QDBus::BlockWithGui, 2000);
        return reply.isValid() ? reply.value().variant() : QVariant();
    }
    void CallItem(const QString& service, const char* method) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, "/StatusNotifierItem",
                                                           "org.kde.StatusNotifierItem", method);
        call << 10 << 10;
        bus_.asyncCall(call);
    }

  private:
    QDBusConnection bus_;
    QObject object_;
    FakeWatcher* adaptor_ = nullptr;
    bool registered_ = false;
};

// A main window of its own per test, with the user's folders in a fresh
// temporary folder.
class ShellWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        apptest::UsePrivateFolders(home);
    }
    void TearDown() override { apptest::CloseMainWindow(wnd); }
    // Creates the window as the program does, with --minimized or without,
    // and waits for the first pass of the scan to end start-up.
    void Start(bool minimized) {
        wnd = apptest::OpenMainWindow(800, 572,
                                      [&](app::CMainWnd& w) { w.SetStartMinimized(minimized); });
        ASSERT_NE(wnd, nullptr);
        wnd->CenterWindow();
        ASSERT_TRUE(PumpUntil([&] { return wnd->DeviceItemCount() >= 2 && wnd->StartedUp(); }));
    }

    QTemporaryDir home;
    std::unique_ptr<app::CMainWnd> wnd;
};

class TrayTest : public ShellWindowTest {
  protected:
    void SetUp() override {
        ShellWindowTest::SetUp();
        Start(false);
        ASSERT_TRUE(wnd->IsWindowVisible());
    }
    void CloseButton() {
        uitest::Click(wnd->FindControl("closebtn"));
        Pump(50);
    }
    void Restore() {
        wnd->ShowWindowCmd(ui::SW_RESTORE);
        wnd->ShowWindow(true);
        Pump(30);
    }
};

TEST_F(TrayTest, WithoutAHostTheCloseButtonMinimisesAndTheIconFollowsAHostThatComesLater) {
    // Nobody shows our icon yet: hiding would lose the window.
    EXPECT_FALSE(wnd->Tray().IsShown());
    CloseButton();
    EXPECT_TRUE(wnd->IsWindowVisible());
    EXPECT_TRUE(wnd->IsMinimized());
    // The DPI set-up that follows the first layout keeps it minimised
    // rather than hiding it.
    Pump(300);
    EXPECT_TRUE(wnd->IsWindowVisible());
    EXPECT_TRUE(wnd->IsMinimized());
    Restore();

    // A panel starts: the item registers with its watcher.
    auto panel = std::make_unique<WatcherOnTheBus>();
    ASSERT_TRUE(panel->Registered());
    ASSERT_TRUE(PumpUntil([&] { return wnd->Tray().IsShown() && !panel->Items().isEmpty(); }));
    const QString item = panel->Items().front();
    EXPECT_TRUE(item.startsWith("org.kde.StatusNotifierItem-")) << item.toStdString();
    EXPECT_EQ(panel->ItemProperty(item, "Id").toString(), "brommelivantos");
    EXPECT_EQ(panel->ItemProperty(item, "Status").toString(), "Active");
    const QVariant pixmaps = panel->ItemProperty(item, "IconPixmap");
    EXPECT_TRUE(pixmaps.isValid());

    // Now the close button hides into the tray, and a click on the icon
    // brings the window back.
    CloseButton();
    EXPECT_FALSE(wnd->IsWindowVisible());
    panel->CallItem(item, "Activate");
    EXPECT_TRUE(PumpUntil([&] { return wnd->IsWindowVisible() && !wnd->IsMinimized(); }));

    // The panel goes away: the close button minimises again.
    panel.reset();
    ASSERT_TRUE(PumpUntil([&] { return !wnd->Tray().IsShown(); }));
    CloseButton();
    EXPECT_TRUE(wnd->IsWindowVisible());
    EXPECT_TRUE(wnd->IsMinimized());
}

// --minimized: the first showing after start-up goes into the tray when a
// panel shows the icon, else to the task bar, and from there into the tray
// once a panel comes.
class MinimizedStartTest : public ShellWindowTest {
  protected:
    void StartMinimized() {
        Start(true);
        // The DPI set-up after the first layout keeps what start-up chose.
        Pump(300);
    }
    bool InTaskBar() const { return wnd->IsWindowVisible() && wnd->IsMinimized(); }
    bool Shown() const { return wnd->IsWindowVisible() && !wnd->IsMinimized(); }
};

TEST_F(MinimizedStartTest, WithoutAPanelItWaitsInTheTaskBarAndMovesIntoTheTrayWhenOneComes) {
    StartMinimized();
    EXPECT_FALSE(wnd->Tray().IsShown());
    EXPECT_TRUE(InTaskBar());

    auto panel = std::make_unique<WatcherOnTheBus>();
    ASSERT_TRUE(panel->Registered());
    ASSERT_TRUE(PumpUntil([&] { return wnd->Tray().IsShown() && !panel->Items().isEmpty(); }));
    EXPECT_TRUE(PumpUntil([&] { return !wnd->IsWindowVisible(); }));
    panel->CallItem(panel->Items().front(), "Activate");
    EXPECT_TRUE(PumpUntil([&] { return Shown(); }));
}

TEST_F(MinimizedStartTest, WithAPanelItStartsInTheTrayAndWaitsInTheTaskBarWhileNoPanelIsThere) {
    auto panel = std::make_unique<WatcherOnTheBus>();
    ASSERT_TRUE(panel->Registered());
    StartMinimized();
    ASSERT_TRUE(PumpUntil([&] { return wnd->Tray().IsShown(); }));
    Pump(100);
    EXPECT_FALSE(wnd->IsWindowVisible());

    // Nothing would bring it back from a tray that is gone; a panel that
    // comes again takes it back.
    panel.reset();
    EXPECT_TRUE(PumpUntil([&] { return InTaskBar(); }));
    panel = std::make_unique<WatcherOnTheBus>();
    ASSERT_TRUE(PumpUntil([&] { return wnd->Tray().IsShown(); }));
    EXPECT_TRUE(PumpUntil([&] { return !wnd->IsWindowVisible(); }));
}

TEST_F(MinimizedStartTest, ASecondStartShowsItAndAPanelThatComesLaterLeavesItShown) {
    StartMinimized();
    ASSERT_TRUE(InTaskBar());
    // The instance message of a second copy.
    wnd->SendMessage(app::Registered().instance, 0, 1);
    ASSERT_TRUE(PumpUntil([&] { return Shown(); }));

    auto panel = std::make_unique<WatcherOnTheBus>();
    ASSERT_TRUE(PumpUntil([&] { return wnd->Tray().IsShown(); }));
    Pump(100);
    EXPECT_TRUE(Shown());
}

TEST(StartOptions, OnlyTheMinimizedWordStartsIntoTheTray) {
    struct Case {
        std::vector<const char*> argv;
        bool minimized;
    };
    const Case cases[] = {
        {{"brommelivantos"}, false},
        {{"brommelivantos", "--minimized"}, true},
        {{"brommelivantos", "-platform", "offscreen", "--minimized"}, true},
        {{"brommelivantos", "--minimized=1"}, false},
        {{"brommelivantos", "minimized"}, false},
        {{"--minimized"}, false},  // the program's own name
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::StartsMinimized(int(c.argv.size()), c.argv.data()), c.minimized)
            << c.argv.back();
}

}  // namespace

#include "test_app_tray.moc"
