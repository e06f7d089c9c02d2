// Messages with other programs, over a private session bus, driven with the
// stock command-line clients that docs/ipc.md shows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <chrono>
#include <string>
#include <vector>

#include "app/ipc/BusLink.h"
#include "app/ipc/MessageNames.h"
#include "tests/TestProcess.h"

using namespace app::ipc;

namespace {

// One call as the message handler received it: the message name and its two 64-bit arguments, kept
// so a test can check both what arrived and how often.
struct Received {
    std::string name;
    int64_t w, l;
};

// Runs a client program while the event loop keeps serving the bus.
QString RunClient(const QString& program, const QStringList& args, int* exitCode = nullptr) {
    brom_test::CTestProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForStarted(5000));
    QElapsedTimer t;
    t.start();
    // The Qt event loop is pumped in 10 ms slices while the client runs, because a client that
    // calls a method on this process needs this process to answer before it can exit. The loop
    // gives up after 10 s.
    while (p.state() != QProcess::NotRunning && t.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        p.waitForFinished(5);
    }
    if (exitCode) *exitCode = p.exitCode();
    // Standard output and error are joined so that a check can find a reply or an error message in
    // either.
    return QString::fromUtf8(p.readAllStandardOutput()) +
           QString::fromUtf8(p.readAllStandardError());
}

// Polls `done` between 10 ms event slices and returns quietly after `ms`; callers check the result
// themselves, so a timeout shows up as a failed expectation.
void SpinUntil(const std::function<bool()>& done, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class BusLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Only these three names reach the handlers; the hook message names the tests send are
        // outside the list and must be refused.
        link.SetAcceptedNames(
            {std::string(kInstanceName), "Game_Start", std::string(kLightControlStatusMessage)});
        // Every accepted message is recorded. The answer 42 is distinctive so that a method-call
        // test can find it in the reply text.
        link.SetMessageHandler([this](const std::string& n, int64_t w, int64_t l) {
            got.push_back({n, w, l});
            return int64_t(42);
        });
        // Answers with the byte count, so a sender can tell how much arrived.
        link.SetCopyDataHandler([this](int64_t, int64_t type, const QByteArray& data) {
            copies.emplace_back(type, data);
            return int64_t(data.size());
        });
        ASSERT_TRUE(link.IsConnected());
        ASSERT_TRUE(link.ListenForBroadcasts());
        // The title published here is owned by `link` for the whole test; the ownership test
        // relies on this.
        ASSERT_TRUE(link.PublishWindow("BROMMELIVANTOS"));
    }
    CBusLink link;
    std::vector<Received> got;
    std::vector<std::pair<int64_t, QByteArray>> copies;
};

}  // namespace

TEST_F(BusLinkTest, BroadcastsFromOtherProgramsArriveByName) {
    RunClient("gdbus",
              {"emit", "--session", "--object-path", kBroadcastPath, "--signal",
               QString(kBroadcastInterface) + ".Message", "'Game_Start'", "int64 2", "int64 7"});
    // A hook message from outside is refused.
    RunClient("gdbus", {"emit", "--session", "--object-path", kBroadcastPath, "--signal",
                        QString(kBroadcastInterface) + ".Message", "'WM_HOOK_KEY_SINGLEKEY_MSG'",
                        "int64 1", "int64 1"});
    // The wait ends at the first arrival, then a further 200 ms lets the refused hook message
    // arrive if it were going to; a size of exactly one proves it was dropped.
    SpinUntil([&] { return !got.empty(); });
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, "Game_Start");
    EXPECT_EQ(got[0].w, 2);
    EXPECT_EQ(got[0].l, 7);
}

TEST_F(BusLinkTest, OwnBroadcastReachesEveryListenerOnce) {
    // A separately named connection makes `other` a distinct peer on the bus rather than a second
    // user of the default connection.
    CBusLink other(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "other"));
    std::vector<std::string> otherGot;
    other.SetAcceptedNames({std::string(kInstanceName)});
    other.SetMessageHandler([&](const std::string& n, int64_t, int64_t) {
        otherGot.push_back(n);
        return int64_t(0);
    });
    ASSERT_TRUE(other.ListenForBroadcasts());
    ASSERT_TRUE(link.Broadcast(std::string(kInstanceName), 0, 1));
    // Both must hear it: `link` accepts `kInstanceName` too, so the sender also receives its own
    // broadcast.
    SpinUntil([&] { return !otherGot.empty() && !got.empty(); });
    // The extra 100 ms lets a duplicate delivery show up before the counts are checked.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(otherGot.size(), 1u);
    EXPECT_EQ(got.size(), 1u);
}

TEST_F(BusLinkTest, MethodCallsFromCommandLineClients) {
    const QString dest = WindowServiceName("BROMMELIVANTOS");
    const QString reply = RunClient(
        "gdbus", {"call", "--session", "--dest", dest, "--object-path", kWindowPath, "--method",
                  QString(kWindowInterface) + ".SendMessage",
                  QString::fromLatin1(kLightControlStatusMessage.data()), "int64 1", "int64 0"});
    // No spinning is needed before these checks: RunClient pumped events while gdbus waited, so
    // the handler has already run.
    EXPECT_TRUE(reply.contains("42")) << reply.toStdString();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, std::string(kLightControlStatusMessage));
    EXPECT_EQ(got[0].l, 0);

    int rc = -1;
    const QString copy = RunClient(
        "dbus-send",
        {"--session", "--print-reply", "--dest=" + dest, kWindowPath,
         QString(kWindowInterface) + ".CopyData", "int64:0", "int64:2", "array:byte:1,2,3,4,5"},
        &rc);
    // dbus-send with --print-reply exits 0 only after it gets a reply.
    EXPECT_EQ(rc, 0) << copy.toStdString();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].first, 2);
    EXPECT_EQ(copies[0].second, QByteArray("\x01\x02\x03\x04\x05", 5));

    // A refused name answers 0 and reaches no handler.
    const QString refused =
        RunClient("gdbus", {"call", "--session", "--dest", dest, "--object-path", kWindowPath,
                            "--method", QString(kWindowInterface) + ".SendMessage",
                            "WM_HOOK_KEY_KBMACRO_MSG", "int64 0", "int64 0"});
    // `(int64 0,)` is how gdbus prints a reply tuple holding one int64.
    EXPECT_TRUE(refused.contains("(int64 0,)")) << refused.toStdString();
    EXPECT_EQ(got.size(), 1u);
}

TEST_F(BusLinkTest, TitleIsOwnedOnceAndAbsentWindowsAreReported) {
    CBusLink second(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "second"));
    // `link` took this title in SetUp, so a second owner is refused, yet the window is still
    // found.
    EXPECT_FALSE(second.PublishWindow("BROMMELIVANTOS"));
    EXPECT_TRUE(second.WindowExists("BROMMELIVANTOS"));
    EXPECT_FALSE(second.WindowExists("WorkTool"));
    EXPECT_FALSE(second.SendTo("WorkTool", "x", 0, 0).has_value());
    // The example shows the name mapping: a leading digit gets an underscore in front, and the
    // space and the dot become underscores.
    EXPECT_EQ(WindowServiceName("9 bad.name"), QString("org.brommelivantos.Window._9_bad_name"));
}

// `peer` and `caller` share this thread, and SendTo blocks it, so the peer cannot dispatch the
// call. The 300 ms timeout must end the wait well within 3 s.
TEST_F(BusLinkTest, HungPeerTimesOut) {
    // The peer serves its window on this (blocked) thread, so it cannot answer.
    CBusLink peer(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "peer"));
    peer.SetAcceptedNames({"ping"});
    ASSERT_TRUE(peer.PublishWindow("WorkTool"));
    CBusLink caller(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "caller"));
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(caller.SendTo("WorkTool", "ping", 0, 0, 300).has_value());
    EXPECT_LT(t.elapsed(), 3000);
}

TEST_F(BusLinkTest, CopyDataReachesAPeerOnAnotherThread) {
    QThread thread;
    QByteArray received;
    auto* peer =
        new CBusLink(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "threadpeer"));
    peer->SetCopyDataHandler([&](int64_t, int64_t type, const QByteArray& d) {
        received = d;
        return type;
    });
    ASSERT_TRUE(peer->PublishWindow("WorkTool"));
    // Once moved, the peer's calls are served on `thread` while this thread blocks inside
    // CopyDataTo.
    peer->moveToThread(&thread);
    thread.start();
    // A mostly zero block of 1024 bytes with a single non-zero byte checks that binary data, zeros
    // included, arrives unchanged.
    QByteArray block(1024, '\0');
    block[16] = 4;
    const auto answer = link.CopyDataTo("WorkTool", 0, 5, block);
    ASSERT_TRUE(answer.has_value());
    // The handler answers with the type it was given, here 5.
    EXPECT_EQ(*answer, 5);
    EXPECT_EQ(received, block);
    // Deletion runs on the peer's thread, and blocking ensures it has finished before that thread
    // is stopped.
    QMetaObject::invokeMethod(
        peer, [peer] { delete peer; }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
}

int main(int argc, char** argv) {
    // The application object must exist before any test, because bus connections and
    // `processEvents` need it.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
