// The headset's LED stream and configuration commands on one channel: a
// frame never falls between a command and its answer, and a frame that
// finds a command on the wire is dropped whole. Also run under
// ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "devices/CommandReport.h"
#include "tests/padheadset/LitRig.h"

namespace {

using namespace std::chrono_literals;
using padheadset::HeadsetRig;

TEST(HeadsetStreamAndCommands, FrameDuringACommandIsDroppedWhole) {
    HeadsetRig rig;
    rig.bus->SetLatencyMs(40);
    rig.device.SetLightColor(0, 0xFFFFFFFF);
    std::thread config([&] {
        devices::StatusBlock status;
        EXPECT_EQ(rig.device.Command().ReadStatus(status), devices::kResultOk);
    });
    while (!rig.device.Command().IsBusy())
        std::this_thread::yield();
    EXPECT_EQ(rig.device.StreamFrame(), devices::kResultOk);  // dropped is no failure
    config.join();
    EXPECT_EQ(rig.device.Command().DroppedLightChunks(), 1u);
    EXPECT_EQ(rig.headsetModel->LedReportCount(), 0u);
    // With the command answered the next frame goes out whole.
    EXPECT_EQ(rig.device.StreamFrame(), devices::kResultOk);
    EXPECT_EQ(rig.headsetModel->LedReportCount(), 12u);
}

// Frames streamed without pause from one thread while another writes and
// reads the lighting page: in the order the wire saw them, every command
// report is followed by its answer, and the LED reports come in whole
// frames of twelve in their order.
TEST(HeadsetStreamAndCommands, FramesNeverFallBetweenACommandAndItsAnswer) {
    HeadsetRig rig;
    // Each report takes a while on the wire: a command's answer is read some
    // time after the command was written.
    rig.bus->SetLatencyMs(2);
    rig.device.ReadState();
    rig.ClearTrace();
    rig.headsetModel->ClearLedReports();
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::thread stream([&] {
        uint32_t colour = 0;
        while (!stop.load()) {
            rig.device.SetLightColor(3, 0xFF000000u | (colour++ & 0xFFFFFF));
            EXPECT_EQ(rig.device.StreamFrame(), devices::kResultOk);
            frames.fetch_add(1);
        }
    });
    profiles::LightInfo light = *rig.device.LightRecord();
    for (int i = 0; i < 30; ++i) {
        light.red = uint8_t(i * 8);
        EXPECT_EQ(rig.device.ApplyLightRecord(light), devices::kResultOk);
        EXPECT_EQ(rig.device.ReloadSettings(), devices::kResultOk);
    }
    while (frames.load() < 50)
        std::this_thread::yield();
    stop.store(true);
    stream.join();

    const auto trace = rig.Trace();
    size_t commands = 0, ledReports = 0, answered = 0;
    for (size_t i = 0; i < trace.size(); ++i) {
        if (!trace[i].written || trace[i].report.empty()) continue;
        if (trace[i].report[0] != devices::kCommandReportId) {
            ++ledReports;
            continue;
        }
        ++commands;
        if (i + 1 < trace.size() && !trace[i + 1].written &&
            trace[i + 1].report[3] == trace[i].report[3])
            ++answered;
    }
    EXPECT_EQ(commands, 30u * (3 + 2));  // each: the write group, then the page read
    EXPECT_EQ(answered, commands) << "reports fell between a command and its answer";
    EXPECT_GT(ledReports, 0u);
    const auto order = rig.headsetModel->LedReportOrder();
    EXPECT_EQ(order.size(), ledReports);
    ASSERT_EQ(order.size() % 12, 0u);
    for (size_t at = 0; at < order.size(); at += 12)
        for (size_t n = 0; n < 12; ++n)
            ASSERT_EQ(order[at + n], order[n]) << "frame " << at / 12 << " report " << n;
    EXPECT_EQ(order[0], (std::pair<uint8_t, uint8_t>{0x22, 0xAA}));
    EXPECT_EQ(rig.headsetModel->RefusedLedReports(), 0u);
}

}  // namespace
