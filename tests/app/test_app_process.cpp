// The real program in its own processes on a private session bus and Qt's
// offscreen platform, driven with the stock clients that docs/ipc.md shows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "app/ipc/BusLink.h"
#include "app/ipc/MessageNames.h"
#include "tests/TestProcess.h"

namespace {

// How many times longer a program takes to start in a sanitizer build (the
// whole suite also runs under ThreadSanitizer and the sanitizers of memory).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kSlowdown = 3;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// GCC signals sanitizers through the __SANITIZE_* macros and Clang only through __has_feature, so
// both paths give the same factor; with 3, the second-start limit below becomes 3000 ms.
constexpr int kSlowdown = 3;
#else
constexpr int kSlowdown = 1;
#endif
#else
// A compiler without __has_feature and without the GCC macros gets no slowdown.
constexpr int kSlowdown = 1;
#endif

// Every client call targets this bus name, so the first copy must hold it on the session bus
// before gdbus or dbus-send can reach it.
const char* const kDest = "org.brommelivantos.Window.BROMMELIVANTOS";

// Polls done while processing Qt events in slices of at most 20 ms, until it holds or ms have
// passed; it returns nothing, so callers test the condition again afterwards.
void SpinUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Both output streams are joined so that a failed expectation prints whatever the client wrote, on
// either stream.
struct ClientResult {
    int exitCode = -1;
    QString output;
};

// Waits at most 10 s for the client, then reads its exit code and output whether or not it
// finished.
ClientResult RunClient(const QString& program, const QStringList& args) {
    brom_test::CTestProcess p;
    p.start(program, args);
    p.waitForFinished(10000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

// Passes both numbers in gdbus's typed text form, for example w 0 and l 3 give the arguments
// "int64 0" and "int64 3".
ClientResult SendToMain(const QString& name, int w, int l) {
    return RunClient("gdbus", {"call", "--session", "--dest", kDest, "--object-path",
                               "/org/brommelivantos/Window", "--method",
                               "org.brommelivantos.Window1.SendMessage", name,
                               QString("int64 %1").arg(w), QString("int64 %1").arg(l)});
}

// Each test starts one copy of the program with its own XDG folders under a temporary home and
// blocks in SetUp until that copy's trace shows its window raised.
class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        env = QProcessEnvironment::systemEnvironment();
        const QString h = home.path();
        for (const char* dir : {"runtime", "config", "data"})
            QDir().mkpath(h + "/" + dir);
        // The runtime folder is limited to its owner, as the XDG base directory rules require of
        // XDG_RUNTIME_DIR.
        QFile::setPermissions(h + "/runtime",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert("XDG_RUNTIME_DIR", h + "/runtime");
        env.insert("XDG_CONFIG_HOME", h + "/config");
        env.insert("XDG_DATA_HOME", h + "/data");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("BROMMELIVANTOS_DEBUG", "1");
        env.remove("BROMMELIVANTOS_PROGRAM_DIR");
        // BROMMELIVANTOS_APP must name the program; if it is unset, the string is empty and the
        // assertion below fails.
        program = QString::fromLocal8Bit(std::getenv("BROMMELIVANTOS_APP"));
        ASSERT_FALSE(program.isEmpty());
        first.setProcessEnvironment(env);
        first.start(program, {});
        ASSERT_TRUE(first.waitForStarted(5000));
        // Waits up to 15 s; the assertion after it checks again so that a timeout prints the whole
        // trace.
        SpinUntil([&] { return Trace().contains("main window restored and raised"); }, 15000);
        ASSERT_TRUE(Trace().contains("main window restored and raised")) << Trace().toStdString();
    }
    void TearDown() override {
        // Asks the first copy to quit, kills it if it is still running after 5 s, and the last
        // wait collects the killed process.
        if (first.state() != QProcess::NotRunning) {
            first.terminate();
            if (!first.waitForFinished(5000)) first.kill();
            first.waitForFinished(2000);
        }
    }
    // Everything the first copy wrote to its trace so far.
    QString Trace() {
        // Waits at most 1 ms for output, then appends all that stderr holds, so the trace only
        // grows and each call sees every earlier line.
        first.waitForReadyRead(1);
        trace += QString::fromUtf8(first.readAllStandardError());
        return trace;
    }
    // True once text appears in the trace within ms milliseconds, 5 s by default.
    bool TraceArrives(const QString& text, int ms = 5000) {
        SpinUntil([&] { return Trace().contains(text); }, ms);
        return Trace().contains(text);
    }

    QTemporaryDir home;
    QProcessEnvironment env;
    QString program;
    brom_test::CTestProcess first;
    QString trace;
};

// raisedBefore counts the raised lines already written at start-up, so only a line logged after
// the second start can satisfy the checks below.
TEST_F(ProgramTest, SecondStartExitsAtOnceAndRaisesTheFirst) {
    const int raisedBefore = Trace().count("main window restored and raised");
    brom_test::CTestProcess second;
    second.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    second.start(program, {});
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_LT(clock.elapsed(), 1000 * kSlowdown);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    SpinUntil([&] { return Trace().count("main window restored and raised") > raisedBefore; },
              5000);
    EXPECT_GT(Trace().count("main window restored and raised (visible 1)"), raisedBefore);
    EXPECT_TRUE(Trace().contains("0d1d"));  // the broadcast's wParam 0, lParam 1
    // The first copy must outlive the second copy's start.
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(ProgramTest, GameEventAndLightStatusArriveFromTheCommandLine) {
    // One message goes through gdbus and the other through dbus-send, so both clients' argument
    // syntaxes reach the program.
    ClientResult r = SendToMain("Game_Start", 0, 3);
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_TRUE(TraceArrives("game event: wParam 0 lParam 3"));
    r = RunClient("dbus-send",
                  {"--session", "--print-reply", QString("--dest=") + kDest,
                   "/org/brommelivantos/Window", "org.brommelivantos.Window1.SendMessage",
                   "string:{4695579F-999A-41d4-9FAF-EFFCE93EBF17}", "int64:1", "int64:0"});
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_TRUE(TraceArrives("light-control status 0 from another program"));
}

TEST_F(ProgramTest, HookMessagesFromOutsideAreRefused) {
    // The call itself succeeds; the refusal shows only as the reply int64 0 and as a line in the
    // trace.
    ClientResult r = SendToMain("WM_HOOK_KEY_SINGLEKEY_MSG", 1, 2);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.output.contains("int64 0"));
    EXPECT_TRUE(TraceArrives("WM_HOOK_KEY_SINGLEKEY_MSG from another program refused"));
}

// WORKTOOL_PEER names a helper that prints "ready" and, when data reaches it, a line "copydata
// <number> <length> <hex block>".
TEST_F(ProgramTest, ToolMessageSendsTheDeviceListToTheToolWindow) {
    brom_test::CTestProcess peer;
    peer.start(QString::fromLocal8Bit(std::getenv("WORKTOOL_PEER")), {});
    ASSERT_TRUE(peer.waitForStarted(5000));
    QString peerOut;
    // Output is gathered across polls, because "ready" may arrive split over several reads.
    SpinUntil(
        [&] {
            peer.waitForReadyRead(10);
            peerOut += QString::fromUtf8(peer.readAllStandardOutput());
            return peerOut.contains("ready");
        },
        5000);
    ASSERT_TRUE(peerOut.contains("ready"));

    ClientResult r = SendToMain("{4695579F-999A-41d4-9FAF-EFFCE93EBF18}", 0, 0);
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    SpinUntil(
        [&] {
            peer.waitForReadyRead(10);
            peerOut += QString::fromUtf8(peer.readAllStandardOutput());
            return peerOut.contains("copydata");
        },
        5000);
    peer.waitForFinished(3000);
    // Takes the text from "copydata" on, trims the line end and splits on spaces into four fields:
    // the word, 5, 1024 and the block in hex.
    const QStringList parts = peerOut.mid(peerOut.indexOf("copydata")).trimmed().split(' ');
    ASSERT_EQ(parts.size(), 4) << peerOut.toStdString();
    EXPECT_EQ(parts[1], "5");
    EXPECT_EQ(parts[2], "1024");
    const QByteArray block = QByteArray::fromHex(parts[3].toLatin1());
    ASSERT_EQ(block.size(), 1024);
    // Reads a 32-bit word at a byte offset in host byte order; memcpy avoids an unaligned read.
    auto word = [&](int at) {
        uint32_t v;
        std::memcpy(&v, block.constData() + at, 4);
        return v;
    };
    // Offset 16 holds 4, the number of rows checked below; rows of three words start at 20, so row
    // 2, word 1 sits at 20 + 24 + 4 = 48.
    EXPECT_EQ(word(16), 4u);
    // The catalogue rows: mouse, keyboard, mouse pad, headset.
    const uint32_t expected[4][3] = {
        {0x320F, 0x50EF, 2}, {0x320F, 0x5084, 1}, {0x320F, 0x1004, 3}, {0x0C76, 0x1630, 7}};
    for (int row = 0; row < 4; ++row)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(word(20 + 12 * row + 4 * k), expected[row][k]);
}

// No peer is started here, so the same message must leave the program running and log no send.
TEST_F(ProgramTest, ToolMessageWithoutAToolWindowDoesNothing) {
    ClientResult r = SendToMain("{4695579F-999A-41d4-9FAF-EFFCE93EBF18}", 0, 0);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_FALSE(Trace().contains("device list sent"));
}

TEST_F(ProgramTest, OversizedCopyDataIsCutToItsBuffer) {
    QStringList bytes;
    // joined with commas, the bytes form dbus-send's array:byte list, "7,7,7,...", 3000 entries
    // long.
    for (int i = 0; i < 3000; ++i)
        bytes << "7";
    ClientResult r =
        RunClient("dbus-send", {"--session", "--print-reply", QString("--dest=") + kDest,
                                "/org/brommelivantos/Window", "org.brommelivantos.Window1.CopyData",
                                "int64:0", "int64:1", "array:byte:" + bytes.join(',')});
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    // With 1 as the second integer, the reply reports 2000 of the 3000 bytes taken.
    EXPECT_TRUE(r.output.contains("int64 2000")) << r.output.toStdString();
    r = RunClient("dbus-send", {"--session", "--print-reply", QString("--dest=") + kDest,
                                "/org/brommelivantos/Window", "org.brommelivantos.Window1.CopyData",
                                "int64:0", "int64:2", "array:byte:" + bytes.join(',')});
    // With 2, only 24 bytes are taken, and the program must still be running afterwards.
    EXPECT_TRUE(r.output.contains("int64 24")) << r.output.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
}

}  // namespace

int main(int argc, char** argv) {
    // SpinUntil processes events, so a QCoreApplication has to exist before any test runs.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
