// The link to the capture program through the simulated capture window:
// the start and stop sequences, sliders and colours, a capture program that
// stops answering, and the daemon loop.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "audiolight/CaptureLink.h"
#include "audiolight/SimCaptureWindow.h"
#include "platform/Debug.h"

namespace {

using audiolight::CAudioCaptureLink;
using audiolight::CSimCaptureWindow;
using Msg = CSimCaptureWindow::Message;

// Waits for done() with a generous bound (a busy machine may be slow to run
// the daemon); false when it never came.
bool WaitFor(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return done();
}

TEST(CaptureLink, NamesAreTheProductWordWithTheirSuffixes) {
    EXPECT_EQ(audiolight::CaptureWindowClass(), "BROMMELIVANTOSAudioRecord");
    EXPECT_EQ(audiolight::CaptureWindowTitle(), "BROMMELIVANTOSAUDIORECORD");
    EXPECT_EQ(audiolight::CaptureMutexName(), "BROMMELIVANTOSAudioRecord");
}

TEST(CaptureLink, StartAndStopSequencesGoOutInOrder) {
    CSimCaptureWindow window;
    CAudioCaptureLink link(777);
    EXPECT_FALSE(link.ConnectAudioCapture(window));  // no capture window yet
    EXPECT_TRUE(window.Messages().empty());
    EXPECT_EQ(link.Handle(), 0);

    window.SetPresent(true, 4242);
    EXPECT_TRUE(link.ConnectAudioCapture(window));
    EXPECT_EQ(link.Handle(), 4242);
    EXPECT_EQ(window.Messages(), (std::vector<Msg>{{0, 777}, {3, 0}, {1, 0}}));

    window.Clear();
    EXPECT_TRUE(link.DisconnectAudioCapture(window));
    EXPECT_EQ(window.Messages(), (std::vector<Msg>{{2, 0}, {4, 0}, {5, 0}}));
    EXPECT_EQ(link.Handle(), 4242);  // the last search's result stays

    window.SetPresent(false);
    EXPECT_FALSE(link.ConnectAudioCapture(window));
    EXPECT_EQ(link.Handle(), 0);
}

TEST(CaptureLink, SlidersAndColourReachOnlyAConnectedCaptureWindow) {
    CSimCaptureWindow window;
    window.SetPresent(true);
    CAudioCaptureLink link(1);
    audiolight::AudioStyleInfo style;
    style.style = 2;
    style.levels[6] = 0;
    style.levels[7] = 0;
    style.levels[8] = 5;
    EXPECT_FALSE(link.SendLightSlider(window, 0, 10));
    EXPECT_FALSE(link.SendAudioStyleColor(window, style));
    EXPECT_TRUE(window.Messages().empty());

    ASSERT_TRUE(link.ConnectAudioCapture(window));
    window.Clear();
    EXPECT_TRUE(link.SendLightSlider(window, 0, 10));
    EXPECT_TRUE(link.SendLightSlider(window, 1, 200));
    EXPECT_TRUE(link.SendLightSlider(window, 2, 0));
    EXPECT_FALSE(link.SendLightSlider(window, 3, 5));
    EXPECT_EQ(window.Messages(), (std::vector<Msg>{{6, 10}, {7, 200}, {8, 0}}));

    EXPECT_TRUE(link.SendAudioStyleColor(window, style));
    const auto blocks = window.DataBlocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].type, 10);
    std::vector<uint8_t> expected(40, 0);
    expected[4] = 1;  // green 0 goes out as 1
    expected[8] = 5;
    EXPECT_EQ(blocks[0].bytes, expected);
}

TEST(CaptureLink, ACaptureProgramThatStopsAnsweringIsAskedOnceAndThenLeftAlone) {
    CSimCaptureWindow window;
    window.SetPresent(true);
    window.SetAnswering(false);
    CAudioCaptureLink link(1);
    EXPECT_FALSE(link.ConnectAudioCapture(window));
    // The sequence ended at its first unanswered call; the handle is cleared.
    EXPECT_EQ(window.Messages(), (std::vector<Msg>{{0, 1}}));
    EXPECT_EQ(link.Handle(), 0);
    // So a slider costs no further call, and the exit's stop sequence one.
    EXPECT_FALSE(link.SendLightSlider(window, 0, 50));
    EXPECT_EQ(window.Messages().size(), 1u);
    EXPECT_FALSE(link.DisconnectAudioCapture(window));
    EXPECT_EQ(window.Messages().size(), 2u);
}

TEST(CaptureLink, TheDaemonConnectsWhileTheMutexIsAbsentAndStopsAtOnce) {
    CSimCaptureWindow window;
    window.SetPresent(true);
    CAudioCaptureLink link(9);
    std::atomic<bool> mutexHeld{true};
    std::atomic<int> tends{0};
    audiolight::AudioDaemonHooks hooks;
    hooks.skipConnect = [&] { return mutexHeld.load(); };
    hooks.tend = [&] { ++tends; };
    std::atomic<int> connections{0};
    hooks.connected = [&] { ++connections; };
    std::vector<std::string> trace;
    std::mutex traceMutex;
    platform::SetDebugSink([&](std::string_view l) {
        std::lock_guard lock(traceMutex);
        trace.emplace_back(l);
    });
    platform::StopEvent stop;
    std::thread daemon([&] { audiolight::AudioDaemonThreadPrc(stop, link, window, hooks); });
    // While the mutex is held the daemon only tends.
    EXPECT_TRUE(WaitFor([&] { return tends.load() >= 2; }));
    EXPECT_EQ(window.Finds(), 0);
    mutexHeld = false;
    const bool connected = WaitFor([&] { return window.Messages().size() >= 3; });
    stop.Set();
    daemon.join();
    platform::SetDebugSink(nullptr);
    const std::vector<Msg> sent = window.Messages();
    ASSERT_TRUE(connected) << sent.size() << " messages";
    EXPECT_EQ((std::vector<Msg>(sent.begin(), sent.begin() + 3)),
              (std::vector<Msg>{{0, 9}, {3, 0}, {1, 0}}));
    EXPECT_EQ(trace.back(), "AudioDaemonThreadPrc stop");
    EXPECT_GE(connections.load(), 1);
}

}  // namespace
