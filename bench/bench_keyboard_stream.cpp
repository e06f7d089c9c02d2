// The keyboard's host-driven light stream against the simulated keyboard at
// 1 ms per report (a full-speed USB interrupt endpoint), in the ambient-colour
// mode at full speed with host control on. Each iteration gives a new colour
// and measures how long until the keyboard holds a whole frame of it: the
// age of the newest colour when its last report is sent. The frames per
// second the link carries are reported as a counter.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "devices/keyboard/KeyboardDevice.h"
#include "hid/HidBus.h"
#include "sim/SimBus.h"
#include "sim/models/Models.h"

namespace {

using Clock = std::chrono::steady_clock;

// User and system time of the whole process, in seconds.
double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct StreamRig {
    explicit StreamRig(bool receiver) : bus(std::make_shared<sim::SimBus>()) {
        model = sim::models::MakeFirmwareModel(receiver ? "keyboard-receiver" : "keyboard");
        bus->SetLatencyMs(1);
        bus->Add(model);
        hid::SetActiveBus(bus);
        root = std::filesystem::temp_directory_path() / ("brom-stream-" + std::to_string(getpid()));
        std::filesystem::create_directories(root);
        const char* src = std::getenv("BROMMELIVANTOS_SOURCE_DIR");
        devices::DeviceSetup setup;
        setup.appDataFolder = root.string() + "/";
        setup.defaultDataFolder = std::string(src ? src : ".") + "/DefaultData/";
        setup.deviceName = "keyboard";
        keyboard.Setup(setup);
        std::vector<std::string> paths;
        bus->Enumerate(paths);
        for (const auto& p : paths)
            if (p.find("&col04") != std::string::npos) path = p;
        devices::DeviceChannel& c = keyboard.Command();
        hid::CHidDevice& iface = receiver ? c.ReceiverInterface() : c.CableInterface();
        ok = iface.Open(path, {.read = true, .write = true, .overlapped = true});
        c.SetLinkType(receiver ? 2 : 1);
        c.SetOpen(ok);
        keyboard.ReadState();
        profiles::LightInfo light = *keyboard.LightRecord();
        light.selectItem = devices::keyboard::kModeAmbientColour;
        light.light = 4;
        light.speed = 4;
        ok = ok && keyboard.ApplyLightRecord(light).Ok();
        keyboard.OnLightControlStatus(1);
        ok = ok && keyboard.StartLightThread();
    }
    ~StreamRig() {
        keyboard.StopThreads();
        keyboard.Command().CableInterface().Close();
        keyboard.Command().ReceiverInterface().Close();
        hid::SetActiveBus(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    // The first and last LED of the last frame both show `level`.
    bool Shows(uint8_t level) const {
        const std::vector<uint8_t> f = model->LastLightFrame();
        const uint8_t want = uint8_t(255u * level / 256u);
        return f.size() >= 378 && f[0] == want && f[375] == want;
    }

    std::shared_ptr<sim::SimBus> bus;
    std::shared_ptr<sim::models::FirmwareModel> model;
    std::filesystem::path root;
    std::string path;
    devices::keyboard::CKeyboardDevice keyboard;
    bool ok = false;
};

void BM_StreamNewestColourAge(benchmark::State& state) {
    StreamRig rig(state.range(0) != 0);
    if (!rig.ok) {
        state.SkipWithError("no simulated keyboard");
        return;
    }
    uint8_t level = 1;
    const uint64_t framesBefore = rig.keyboard.StreamedFrames();
    const auto start = Clock::now();
    for (auto _ : state) {
        level = uint8_t(level % 250 + 2);
        const uint32_t colour[] = {level, 0, 0};
        const auto t0 = Clock::now();
        rig.keyboard.FeedAudioColor(colour);
        while (!rig.Shows(level))
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["frames_per_s"] = double(rig.keyboard.StreamedFrames() - framesBefore) / seconds;
    state.counters["dropped"] = double(rig.keyboard.Command().DroppedLightFrames());
}
// The process's CPU while the stream runs by cable with a new colour every
// 40 ms (as an audio feed gives them), the simulated keyboard answering in
// this process after `latency_ms` per report: what the stream costs the
// program while its window is hidden, the window left out. One iteration is
// one colour.
void BM_StreamCpu(benchmark::State& state) {
    StreamRig rig(false);
    if (!rig.ok) {
        state.SkipWithError("no simulated keyboard");
        return;
    }
    rig.bus->SetLatencyMs(int(state.range(0)));
    uint32_t n = 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const uint64_t framesBefore = rig.keyboard.StreamedFrames();
    const double cpuBefore = ProcessCpuSeconds();
    const auto start = Clock::now();
    for (auto _ : state) {
        const uint32_t colour[] = {++n % 256, 128, 64};
        rig.keyboard.FeedAudioColor(colour);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["cpu_percent"] = 100.0 * (ProcessCpuSeconds() - cpuBefore) / seconds;
    state.counters["frames_per_s"] = double(rig.keyboard.StreamedFrames() - framesBefore) / seconds;
}
BENCHMARK(BM_StreamCpu)
    ->Arg(1)
    ->Arg(0)
    ->ArgNames({"latency_ms"})
    ->Iterations(125)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_StreamNewestColourAge)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"receiver"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace
