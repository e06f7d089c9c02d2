// The whole-profile apply of the mouse (settings page, three macros of 50
// events used by three keys, key table) over the simulated bus at 1 ms per
// report, on the cable and through the receiver.
//
// Counters: reports (written and read) per apply, and limit_ms: 2 ms per
// report plus the mandated pauses (10 ms before each of the three EndWrite
// commands). ratio = measured time / limit; the goal is at most 1.2.
#include <benchmark/benchmark.h>
#include <json/value.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "devices/DeviceChannel.h"
#include "devices/mouse/MouseEngine.h"
#include "hid/HidBus.h"
#include "profiles/JsonFile.h"
#include "profiles/MouseProfiledata.h"
#include "sim/SimBus.h"
#include "sim/models/Models.h"

namespace {

// Gives the DefaultData folder with a trailing slash. The root comes from the environment variable
// when it is set, otherwise from the compiled-in BROM_SOURCE_DIR. The rig copies mouse.Json from
// this folder and also hands it to the engine.
std::string DefaultData() {
    const char* src = std::getenv("BROMMELIVANTOS_SOURCE_DIR");
    return std::string(src ? src : BROM_SOURCE_DIR) + "/DefaultData/";
}

// Sets up a temporary folder with three macros and a profile, adds a simulated firmware model to
// an active bus and opens its interface. It then creates the engine and reads the device state. ok
// ends true only when every one of these steps succeeded.
struct ApplyRig {
    ApplyRig(const char* product, int latencyMs) : bus(std::make_shared<sim::SimBus>()) {
        char tmpl[] = "/tmp/brom-bench-mouse-XXXXXX";
        // mkdtemp replaces the XXXXXX in the buffer itself and returns that same buffer.
        root = mkdtemp(tmpl);
        folder = root + "/";
        // The macro files go into the same folder that is later given to the engine.
        WriteMacros();
        const std::string profilePath = folder + "Profile1.Json";
        std::filesystem::copy_file(DefaultData() + "mouse.Json", profilePath);
        profile.SetProfilePath(profilePath);
        profile.LoadProfile(profilePath);
        // The key list is taken by value, so the three edits take effect only when SetKeyList
        // stores the whole list back.
        auto keys = profile.GetKeyList();
        keys[3].SetAssignment(0x700000);
        keys[4].SetAssignment(0x700100);
        keys[7].SetAssignment(0x700200);
        profile.SetKeyList(keys);

        auto model = sim::models::MakeFirmwareModel(product);
        bus->SetLatencyMs(latencyMs);
        bus->Add(model);
        hid::SetActiveBus(bus);
        std::vector<std::string> paths;
        bus->Enumerate(paths);
        // Only the enumerated path containing "&col04" is opened. It goes to the receiver or the
        // cable interface, depending on the model.
        for (const auto& p : paths)
            if (p.find("&col04") != std::string::npos) {
                auto& dev =
                    model->IsReceiver() ? channel.ReceiverInterface() : channel.CableInterface();
                ok = dev.Open(p, {.read = true, .write = true, .overlapped = true});
            }
        // The link type is 2 for a receiver model and 1 for a cable model.
        channel.SetLinkType(model->IsReceiver() ? 2 : 1);
        channel.SetOpen(ok);
        // Every traced report counts, whichever direction the bool gives. This is the per-apply
        // report count the benchmark reads.
        channel.SetReportTrace([this](bool, std::span<const uint8_t>) { ++reports; });
        engine = std::make_unique<devices::mouse::CMouseEngine>(
            channel, profile, devices::mouse::MouseEngineFolders{folder, DefaultData()});
        engine->LoadConfigLists();
        engine->SetScreenSize(1920, 1080);
        // Short-circuit evaluation skips both reads when the open failed. Each read must return 1
        // for the rig to count as ready.
        ok = ok && engine->ReadStartup() == 1 && engine->ReloadSettings() == 1;
    }
    // The engine is destroyed before the trace is cleared and the interfaces are closed, so it
    // cannot use the channel afterwards. remove_all is given an error_code, so a failed cleanup
    // does not throw.
    ~ApplyRig() {
        engine.reset();
        channel.SetReportTrace(nullptr);
        channel.CableInterface().Close();
        channel.ReceiverInterface().Close();
        hid::SetActiveBus(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    // Each macro file g<m>.mac holds 50 events that alternate between down and up on button 4 + m.
    // The Delay is written as the string "30". macro.config lists each macro's name and a Guid
    // that matches its file name.
    void WriteMacros() {
        profiles::CJsonFile json;
        Json::Value list(Json::objectValue);
        for (int m = 0; m < 3; ++m) {
            Json::Value entry(Json::objectValue);
            entry["MacroName"] = "m" + std::to_string(m);
            entry["Guid"] = "g" + std::to_string(m);
            list["MacroInfo"].append(entry);
            Json::Value file(Json::objectValue);
            for (int e = 0; e < 50; ++e) {
                Json::Value ev(Json::objectValue);
                ev["Type"] = 10;
                ev["Action"] = e % 2 ? "up" : "down";
                ev["Button"] = 4 + m;
                ev["Delay"] = "30";
                file["Events"].append(ev);
            }
            json.WriteJsonFile(folder + "g" + std::to_string(m) + ".mac", file);
        }
        json.WriteJsonFile(folder + "macro.config", list);
    }

    std::shared_ptr<sim::SimBus> bus;
    std::string root, folder;
    profiles::CMouseProfiledata profile;
    devices::DeviceChannel channel;
    std::unique_ptr<devices::mouse::CMouseEngine> engine;
    std::atomic<uint64_t> reports{0};
    bool ok = false;
};

// state.range(0) is the bus latency in milliseconds, passed to the rig.
void BM_MouseWholeProfileApply(benchmark::State& state, const char* product) {
    ApplyRig rig(product, static_cast<int>(state.range(0)));
    if (!rig.ok) {
        state.SkipWithError("simulated mouse not ready");
        return;
    }
    // Reports and time add up over all iterations. The time is taken with steady_clock around
    // ApplyWholeProfile only, so the check of the result is not counted.
    uint64_t reports = 0;
    double seconds = 0;
    for (auto _ : state) {
        const uint64_t before = rig.reports.load();
        const auto t0 = std::chrono::steady_clock::now();
        const auto r = rig.engine->ApplyWholeProfile();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        reports += rig.reports.load() - before;
        // An apply counts as successful only when settings is 1, macros is 0, and keys is present
        // and equal to 1.
        if (r.settings != 1 || r.macros != 0 || !r.keys || *r.keys != 1)
            state.SkipWithError("apply failed");
    }
    const double n = static_cast<double>(state.iterations());
    const double perApply = static_cast<double>(reports) / n;
    // Example: 100 reports per apply and a 10 ms pause give a limit of 2 × 100 + 3 × 10 = 230 ms.
    // A 250 ms apply then gives a ratio of about 1.09.
    const double limitMs = 2.0 * perApply + 3 * devices::DeviceChannel::kEndWritePauseMs;
    state.counters["reports"] = perApply;
    state.counters["limit_ms"] = limitMs;
    state.counters["apply_ms"] = seconds * 1000.0 / n;
    state.counters["ratio"] = seconds * 1000.0 / n / limitMs;
}
// Arg(1) gives a latency of 1 ms, and each case runs exactly ten applies.
BENCHMARK_CAPTURE(BM_MouseWholeProfileApply, cable, "mouse")
    ->Arg(1)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MouseWholeProfileApply, receiver, "mouse-receiver")
    ->Arg(1)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace
