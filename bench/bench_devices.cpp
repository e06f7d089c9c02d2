// Exchange round-trip and chunked transfers of the command channel over the
// simulated bus, with 0 ms and 1 ms per-report latency (1 ms models a
// full-speed USB interrupt endpoint).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "devices/DeviceChannel.h"
#include "hid/HidBus.h"
#include "sim/SimBus.h"
#include "sim/models/Models.h"

namespace {

// Puts one simulated firmware model on a fresh SimBus, makes that the active HID bus and opens its
// command interface on the channel. ok records whether the open worked, and the destructor closes
// both interfaces and clears the active bus.
struct Rig {
    Rig(const std::string& product, int latencyMs) : bus(std::make_shared<sim::SimBus>()) {
        auto model = sim::models::MakeFirmwareModel(product);
        receiver = model->IsReceiver();
        bus->SetLatencyMs(latencyMs);
        bus->Add(model);
        hid::SetActiveBus(bus);
        std::vector<std::string> paths;
        bus->Enumerate(paths);
        for (const auto& p : paths) {
            // Only the path containing "&col04" is opened, on the receiver or cable interface
            // depending on the model.
            if (p.find("&col04") == std::string::npos) continue;
            auto& dev = receiver ? channel.ReceiverInterface() : channel.CableInterface();
            ok = dev.Open(p, {.read = true, .write = true, .overlapped = true});
        }
        channel.SetLinkType(receiver ? 2 : 1);
        // The channel counts as open only when the interface opened, so a missing device shows up
        // as rig.ok being false.
        channel.SetOpen(ok);
    }
    ~Rig() {
        channel.CableInterface().Close();
        channel.ReceiverInterface().Close();
        hid::SetActiveBus(nullptr);
    }
    std::shared_ptr<sim::SimBus> bus;
    devices::DeviceChannel channel;
    bool receiver = false;
    bool ok = false;
};

void BM_ExchangeRoundTrip(benchmark::State& state) {
    Rig rig("keyboard", static_cast<int>(state.range(0)));
    // A skipped state runs no iterations of the loop below.
    if (!rig.ok) state.SkipWithError("no simulated keyboard");
    const auto cmd = devices::CommandReport::Make(devices::kCmdBeginWrite);
    std::vector<uint8_t> answer(64);
    size_t got = 0;
    for (auto _ : state) {
        if (rig.channel.ExchangeQuiet(cmd.bytes, answer, &got) != devices::kResultOk)
            state.SkipWithError("exchange failed");
    }
}
// The argument is the simulated bus's latency per report, in milliseconds, for both the 0 and 1
// cases.
BENCHMARK(BM_ExchangeRoundTrip)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The keyboard's 384-byte key table: 7 reports on the cable, 16 through the
// receiver.
void BM_KeyTableRead(benchmark::State& state, const char* product) {
    Rig rig(product, static_cast<int>(state.range(0)));
    if (!rig.ok) state.SkipWithError("no simulated keyboard");
    // The key table read needs the configuration length set to the table's 384 bytes first.
    if (!rig.channel.SetConfigLength(384).Ok()) state.SkipWithError("no configuration length");
    std::vector<uint8_t> table(384);
    for (auto _ : state) {
        if (rig.channel.ReadKeyTable(table) != devices::kResultOk)
            state.SkipWithError("transfer failed");
    }
    // Counting 384 bytes per iteration makes the benchmark report throughput for the table.
    state.SetBytesProcessed(int64_t(state.iterations()) * 384);
}
BENCHMARK_CAPTURE(BM_KeyTableRead, cable, "keyboard")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_KeyTableRead, receiver, "keyboard-receiver")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
