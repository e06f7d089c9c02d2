// The capture program against a real audio server (PulseAudio with a null
// sink as the default output, in a private runtime folder) and a private
// session bus: generated tones are played into the sink, and what the
// capture program hears is checked in its printed frames, in the frames it
// sends over the bus, and in the light stream the simulated keyboard of the
// real program receives.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <future>
#include <set>
#include <sstream>
#include <utility>

#include "app/BusCaptureWindow.h"
#include "app/CopyData.h"
#include "app/ipc/BusLink.h"
#include "app/ipc/MessageNames.h"
#include "audiolight/AudioLevels.h"
#include "audiolight/CaptureLink.h"
#include "platform/InstanceLock.h"
#include "tests/ChildProcess.h"
#include "tests/audiolight/AudioServer.h"
#include "tests/audiolight/CapturePeer.h"

namespace {

using audiolight::LevelFrame;

const QString kCapture = QString::fromLocal8Bit(std::getenv("BROM_AUDIO_CAPTURE"));
const QString kPlayer = QString::fromLocal8Bit(std::getenv("BROM_TONE_PLAYER"));
const QString kProgram = QString::fromLocal8Bit(std::getenv("BROMMELIVANTOS_APP"));

// Runs the event loop until done() or the limit: a generous bound on waiting
// for what a busy machine may deliver late, never a timing check.
bool SpinUntil(const std::function<bool()>& done, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

void Spin(int ms) {
    SpinUntil([] { return false; }, ms);
}

// Runs the event loop until count() has not changed for `still` ms.
void SpinUntilStill(const std::function<size_t()>& count, int still = 500) {
    SpinUntil([&, seen = count()]() mutable {
        Spin(still);
        const size_t before = std::exchange(seen, count());
        return before == seen;
    });
}

// Plays a tone and waits for it to end (the event loop keeps running).
void PlayTone(double hz, double seconds, double lead = 0.2, double tail = 0.4) {
    QProcess player;
    player.setChildProcessModifier([] { testproc::PrepareTestChild(SIGKILL); });
    player.start(kPlayer, {"--hz", QString::number(hz), "--seconds", QString::number(seconds),
                           "--lead", QString::number(lead), "--tail", QString::number(tail)});
    ASSERT_TRUE(player.waitForStarted(30000));
    ASSERT_TRUE(SpinUntil([&] { return player.state() == QProcess::NotRunning; }));
    EXPECT_EQ(player.exitCode(), 0) << player.readAllStandardError().toStdString();
}

size_t Peak(const LevelFrame& f, size_t from, size_t to) {
    return size_t(std::max_element(f.begin() + from, f.begin() + to) - f.begin());
}

// A capture program started with --print; its frames as they come.
class PrintingCapture {
  public:
    PrintingCapture() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("BROMMELIVANTOS_DEBUG", "1");
        process.setProcessEnvironment(env);
        process.setChildProcessModifier([] { testproc::PrepareTestChild(SIGKILL); });
        process.start(kCapture, {"--print"});
    }
    ~PrintingCapture() {
        process.terminate();
        process.waitForFinished(5000);
    }
    QString Trace() {
        trace += QString::fromUtf8(process.readAllStandardError());
        return trace;
    }
    // Every whole line printed so far, read once.
    const std::vector<LevelFrame>& Frames() {
        text += process.readAllStandardOutput().toStdString();
        size_t end;
        while ((end = text.find('\n')) != std::string::npos) {
            std::istringstream values(text.substr(0, end));
            text.erase(0, end + 1);
            LevelFrame f{};
            size_t n = 0;
            while (n < f.size() && values >> f[n])
                ++n;
            if (n == f.size()) frames.push_back(f);
        }
        return frames;
    }

    QProcess process;
    QString trace;
    std::string text;  // the part of a line not yet complete
    std::vector<LevelFrame> frames;
};

// Frames whose loudest keyboard bin (0..124) is loud and within one bin of
// `bin`.
size_t LoudAt(const std::vector<LevelFrame>& frames, size_t bin) {
    size_t n = 0;
    for (const LevelFrame& f : frames) {
        const size_t peak = Peak(f, 0, 125);
        if (f[peak] > 7000 && peak + 1 >= bin && peak <= bin + 1) ++n;
    }
    return n;
}

bool Quiet(const LevelFrame& f) {
    return *std::max_element(f.begin(), f.end()) == 0;
}

class CaptureAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(kCapture.isEmpty());
        ASSERT_TRUE(server.Ready()) << "PulseAudio did not start in " << server.Home();
    }
    CTestAudioServer server;
};

TEST_F(CaptureAudioTest, ATonePeaksAtItsFrequencyAndTheLevelsFallWhenItStops) {
    PrintingCapture capture;
    ASSERT_TRUE(SpinUntil([&] {
        return capture.Trace().contains("listening to brom_sink.monitor");
    })) << capture.Trace().toStdString();
    PlayTone(1000, 0.8);
    // The frames of the tone and the quiet ones after it, however late.
    SpinUntil([&] {
        const std::vector<LevelFrame>& f = capture.Frames();
        return LoudAt(f, 67) > 30 && Quiet(f.back());
    });
    const std::vector<LevelFrame>& frames = capture.Frames();
    ASSERT_GT(frames.size(), 40u);
    // 1 kHz lies in coarse bin 67 and fine bin 326 (125 + 375 × ln 25 / ln 400).
    size_t atTone = 0;
    for (const LevelFrame& f : frames) {
        const size_t coarse = Peak(f, 0, 125);
        if (f[coarse] < 7000) continue;
        ++atTone;
        EXPECT_NEAR(double(coarse), 67.0, 1.0);
        EXPECT_NEAR(double(Peak(f, 125, 500)), 326.0, 1.0);
    }
    EXPECT_GT(atTone, 30u);  // 0.8 s at 60 frames a second
    EXPECT_TRUE(Quiet(frames.back()));
}

TEST_F(CaptureAudioTest, TheCaptureFollowsANewDefaultOutput) {
    PrintingCapture capture;
    ASSERT_TRUE(
        SpinUntil([&] { return capture.Trace().contains("listening to brom_sink.monitor"); }));
    ASSERT_EQ(server.Pactl({"load-module", "module-null-sink", "sink_name=brom_second"}), 0);
    ASSERT_EQ(server.Pactl({"set-default-sink", "brom_second"}), 0);
    ASSERT_TRUE(SpinUntil([&] {
        return capture.Trace().contains("listening to brom_second.monitor");
    })) << capture.Trace().toStdString();
    PlayTone(5000, 0.5);  // into the new default: coarse bin 100
    EXPECT_TRUE(SpinUntil([&] { return LoudAt(capture.Frames(), 100) > 15; }))
        << LoudAt(capture.Frames(), 100) << " frames at the tone";
}

// The test stands in for the main program's window and drives the real
// capture program through the real link.
class CaptureOnTheBusTest : public CaptureAudioTest {
  protected:
    void SetUp() override {
        CaptureAudioTest::SetUp();
        main.SetCopyDataHandler([this](int64_t, int64_t type, const QByteArray& data) {
            if (type == int64_t(app::kCopyDataAudioLevels) &&
                data.size() == qsizetype(audiolight::kLevelBytes))
                levels.push_back(
                    audiolight::DecodeLevelFrame(std::span<const uint8_t, audiolight::kLevelBytes>(
                        reinterpret_cast<const uint8_t*>(data.constData()),
                        audiolight::kLevelBytes)));
            if (type == int64_t(app::kCopyDataAudioColours) && data.size() == 24) {
                app::CCopyDataBuffers b;
                app::CopyDataStruct cds{app::kCopyDataAudioColours, 24, data.constData()};
                (void)b.Take(cds);
                colours.push_back(b.ColourValues());
            }
            return int64_t(data.size());
        });
        ASSERT_TRUE(main.PublishWindow(QString::fromLatin1(app::ipc::kInstanceName.data())));
        capture.setChildProcessModifier([] { testproc::PrepareTestChild(SIGKILL); });
        capture.start(kCapture, {});
        ASSERT_TRUE(capture.waitForStarted(30000));
        ASSERT_TRUE(SpinUntil([&] { return window.FindCaptureWindow() != 0; }));
    }
    void TearDown() override {
        capture.terminate();
        capture.waitForFinished(5000);
    }
    bool Capturing() const {
        return platform::InstanceLock::IsHeldElsewhere(audiolight::CaptureMutexName());
    }

    app::ipc::CBusLink main;
    app::CBusCaptureWindow window{main, 4711};
    audiolight::CAudioCaptureLink link{4711};
    QProcess capture;
    std::vector<LevelFrame> levels;
    std::vector<std::array<uint32_t, 6>> colours;
};

TEST_F(CaptureOnTheBusTest, StartedItSendsFramesAndColoursAndStoppedItIsQuiet) {
    ASSERT_TRUE(link.ConnectAudioCapture(window));
    EXPECT_EQ(link.Handle(), capture.processId());
    audiolight::AudioStyleInfo red;  // group 0: red 9, green 0, blue 0
    red.levels[0] = 9;
    ASSERT_TRUE(link.SendAudioStyleColor(window, red));
    ASSERT_TRUE(SpinUntil([&] { return Capturing(); }));

    PlayTone(100, 0.6);  // bass: the red channel's range
    auto bass = [&] {
        size_t n = 0;
        for (const LevelFrame& f : levels)
            if (f[Peak(f, 0, 125)] > 7000 && Peak(f, 0, 125) <= 22) ++n;
        return n;
    };
    EXPECT_TRUE(SpinUntil([&] { return bass() > 20; })) << bass() << " frames at the tone";
    SpinUntilStill([&] { return colours.size(); });
    ASSERT_FALSE(colours.empty());
    uint32_t brightestRed = 0;
    for (const auto& c : colours) {
        brightestRed = std::max(brightestRed, c[0]);
        EXPECT_EQ(c[2], 0u);  // blue's style level is 0
    }
    EXPECT_GT(brightestRed, 200u);

    ASSERT_TRUE(link.DisconnectAudioCapture(window));
    ASSERT_TRUE(SpinUntil([&] { return !Capturing(); }));
    // Frames already on their way may still arrive; then nothing more.
    SpinUntilStill([&] { return levels.size(); });
    const size_t before = levels.size();
    PlayTone(1000, 0.4);
    Spin(1000);
    EXPECT_EQ(levels.size(), before);
}

TEST(CaptureLinkOnTheBus, ACaptureProgramThatNeverAnswersCostsOneTimeOutPerSequence) {
    CCapturePeer hung(false);
    ASSERT_TRUE(hung.Published());
    app::ipc::CBusLink bus;
    app::CBusCaptureWindow window(bus, 1);
    audiolight::CAudioCaptureLink link(1);

    EXPECT_FALSE(link.ConnectAudioCapture(window));
    EXPECT_EQ(link.Handle(), 0);
    EXPECT_FALSE(link.SendLightSlider(window, 0, 100));  // not even tried
    EXPECT_FALSE(link.DisconnectAudioCapture(window));   // its first call only
    hung.Release();
    ASSERT_TRUE(SpinUntil([&] { return hung.Received() == 2; }));
    Spin(300);
    EXPECT_EQ(hung.Messages(), (std::vector<std::pair<int64_t, int64_t>>{{0, 1}, {2, 0}}));
}

// The real program with a demo keyboard left in the music mode (mode 28,
// the program controlling the lights) starts the capture program itself; a
// tone played into the sink changes the frames the keyboard receives.
TEST_F(CaptureAudioTest, TheProgramsKeyboardStreamFollowsATone) {
    ASSERT_FALSE(kProgram.isEmpty());
    QTemporaryDir home;
    const QString data = home.path() + "/data";
    QDir().mkpath(data + "/BROMMELIVANTOS/keyboard");
    // The profile the host's music mode leaves: light mode 28.
    QFile factory(QString::fromLocal8Bit(std::getenv("BROMMELIVANTOS_SOURCE_DIR")) +
                  "/DefaultData/keyboard.Json");
    ASSERT_TRUE(factory.open(QIODevice::ReadOnly));
    QByteArray profile = factory.readAll();
    const qsizetype at = profile.indexOf("\"SelectItem\"");
    ASSERT_GE(at, 0);
    const qsizetype colon = profile.indexOf(':', at);
    const qsizetype end = profile.indexOf(',', colon);
    profile.replace(colon + 1, end - colon - 1, " 28");
    // A black background in the profile's audio colours: keys without a bar
    // stay dark (the factory's dark blue would light them while silent).
    const qsizetype blue = profile.indexOf("\"BkColorB\"");
    ASSERT_GE(blue, 0);
    const qsizetype blueColon = profile.indexOf(':', blue);
    const qsizetype blueEnd = profile.indexOf(',', blueColon);
    profile.replace(blueColon + 1, blueEnd - blueColon - 1, " 0");
    QFile out(data + "/BROMMELIVANTOS/keyboard/Profile1.Json");
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(profile);
    out.close();
    const QString frameLog = home.path() + "/frames.log";

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", data);
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("BROMMELIVANTOS_DEBUG", "1");
    env.insert("BROMMELIVANTOS_SIMULATE", "keyboard-music");
    env.insert("BROMMELIVANTOS_SIM_FRAME_LOG", frameLog);
    env.insert("BROMMELIVANTOS_AUDIO_CAPTURE", kCapture);
    env.remove("BROMMELIVANTOS_PROGRAM_DIR");
    QProcess program;
    program.setProcessEnvironment(env);
    program.setChildProcessModifier([] { testproc::PrepareTestChild(SIGKILL); });
    program.start(kProgram, {});
    ASSERT_TRUE(program.waitForStarted(30000));
    QString trace;
    auto traced = [&](const char* text) {
        trace += QString::fromUtf8(program.readAllStandardError());
        return trace.contains(text);
    };
    ASSERT_TRUE(
        SpinUntil([&] { return traced("audio capture: listening to brom_sink.monitor"); }, 60000))
        << trace.toStdString();
    auto streamSums = [&] {
        std::vector<long> sums;
        QFile log(frameLog);
        if (!log.open(QIODevice::ReadOnly)) return sums;
        for (const QByteArray& line : log.readAll().split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            if (f.size() == 5) sums.push_back(f[3].toLong());
        }
        return sums;
    };
    // Silence first: the stream runs, dark.
    ASSERT_TRUE(SpinUntil([&] { return streamSums().size() >= 3; }));
    for (long sum : streamSums())
        EXPECT_EQ(sum, 0);
    const size_t beforeTone = streamSums().size();
    PlayTone(1000, 1.0, 0.2, 0.6);
    auto during = [&] {
        const std::vector<long> sums = streamSums();
        return std::set<long>(sums.begin() + std::ptrdiff_t(std::min(beforeTone, sums.size())),
                              sums.end());
    };
    // Lit and changing frames, then a dark one again (the still dark frame
    // is repeated), however late the machine delivers them.
    SpinUntil([&] {
        const std::set<long> d = during();
        return d.size() > 3 && *d.rbegin() > 0 && streamSums().back() == 0;
    });
    const std::vector<long> sums = streamSums();
    ASSERT_GT(sums.size(), beforeTone);
    const std::set<long> lit = during();
    EXPECT_GT(*lit.rbegin(), 0);  // the tone lit keys
    EXPECT_GT(lit.size(), 3u);    // and the frames changed with it
    EXPECT_EQ(sums.back(), 0);    // dark again after it

    // The program's end ends the capture program it started.
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(30000));
    app::ipc::CBusLink bus;
    app::CBusCaptureWindow window(bus, 1);
    EXPECT_TRUE(SpinUntil([&] { return window.FindCaptureWindow() == 0; }));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
