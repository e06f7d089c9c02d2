/*
 * Drives synchronised lighting. StepCommonLight turns the shared CommonLightState into one packed
 * RGBA value per step and advances the SyncCounters as it goes. The thread wakes on each tick
 * change and snapshots the registry. It idles while no device is both open and paused; otherwise
 * it counts time units against SyncPeriod before it steps and paints every paused device.
 * SynchroniseLighting maps the source's mode to a common type through each kind's syncModes and
 * writes the shared record to every open device. It then sets each device's paused flag, and that
 * flag is what makes the thread paint the device.
 */
#include "devices/links/LightSync.h"

#include <algorithm>

#include "platform/Debug.h"
#include "platform/TickClock.h"

namespace devices::links {

namespace {

// Every common type has the same row: 8, 6, 4, 2, 1 for speed 0..4, 0 above.
constexpr std::array<int, kSyncSpeedCount> kPeriodRow = {8, 6, 4, 2, 1, 0, 0, 0,
                                                         0, 0, 0, 0, 0, 0, 0};
// Indexed [type][speed]. SyncPeriod checks both indices before it reads, so speeds 5..14 give
// period 0, which means a step on every pass.
constexpr std::array<std::array<int, kSyncSpeedCount>, kCommonTypeCount> kPeriods = {
    kPeriodRow, kPeriodRow, kPeriodRow, kPeriodRow, kPeriodRow};

// The phase indexes BreathingCurve() directly, so that curve needs at least kPhaseCycle entries.
constexpr int kPhaseCycle = 128;
constexpr size_t kColourStep = 16;
constexpr size_t kBlinkStep = 14;

uint32_t Pack(Rgb c, uint8_t intensity) {
    return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(intensity) << 24;
}

uint32_t Breathing(const CommonLightState& s, SyncCounters& c) {
    // A non-zero direction counts up and zero counts down. Adding kPhaseCycle - 1 instead of
    // subtracting 1 keeps the value non-negative, so going down from 0 gives 127.
    c.breathingPhase = s.direction != 0 ? (c.breathingPhase + 1) % kPhaseCycle
                                        : (c.breathingPhase + kPhaseCycle - 1) % kPhaseCycle;
    Rgb colour = s.colour;
    if (s.multiColour) {
        // The phase passes through both 0 and 1 once per cycle in either direction, so the wheel
        // position moves by 2 × 16 = 32 per 128-step cycle.
        if (c.breathingPhase == 0 || c.breathingPhase == 1) {
            c.breathingColour += kColourStep;
            if (c.breathingColour >= light::kWheelCycle) c.breathingColour = 0;
        }
        colour = light::Wheel(c.breathingColour);
    }
    // Scales the brightness level by the curve value over 256. For example, level 200 with a curve
    // value of 128 gives intensity 100.
    const unsigned intensity = unsigned(light::Level(s.brightness)) *
                               light::BreathingCurve()[size_t(c.breathingPhase)] / 256;
    return Pack(colour, uint8_t(intensity));
}

uint32_t Blink(const CommonLightState& s, SyncCounters& c, uint32_t now) {
    // The interval is the type-0 period at this speed times 200 tick-count units. Speed 2 gives 4
    // × 200 = 800, and speeds above 4 give 0, so the light toggles on every call.
    const uint32_t interval = uint32_t(SyncPeriod(0, s.speed)) * 200u;
    // The unsigned subtraction keeps the elapsed time correct when the tick counter wraps.
    if (now - c.lastBlinkTick >= interval) {
        c.blinkOn = !c.blinkOn;
        c.lastBlinkTick = now;
        c.blinkPosition += kBlinkStep;
        if (c.blinkPosition >= light::kWheelCycle) c.blinkPosition = 0;
    }
    // The off half of the blink returns 0: every colour byte and the intensity are zero.
    if (!c.blinkOn) return 0;
    return Pack(s.multiColour ? light::Wheel(c.blinkPosition) : s.colour,
                light::Level(s.brightness));
}

uint32_t Spectrum(const CommonLightState& s, SyncCounters& c) {
    // Moves one wheel position per applied step and wraps at kWheelCycle.
    c.spectrumPosition = (c.spectrumPosition + 1) % int(light::kWheelCycle);
    return Pack(light::Wheel(size_t(c.spectrumPosition)), light::Level(s.brightness));
}

}  // namespace

int SyncPeriod(int type, int speed) {
    if (type < 0 || type >= kCommonTypeCount) return 0;
    if (speed < 0 || speed >= kSyncSpeedCount) return 0;
    return kPeriods[size_t(type)][size_t(speed)];
}

std::optional<uint32_t> StepCommonLight(const CommonLightState& state, SyncCounters& counters,
                                        uint32_t now) {
    // Only types 0, 2 and 3 touch the counters. Type 4 returns an all-zero value, which is still
    // painted; any other type returns nullopt, so the loop paints nothing.
    switch (state.type) {
        case 0:
            return Breathing(state, counters);
        case 1:
            return Pack(state.colour, light::Level(state.brightness));
        case 2:
            return Blink(state, counters, now);
        case 3:
            return Spectrum(state, counters);
        case 4:
            return 0u;
        default:
            return std::nullopt;
    }
}

// The kinds in the order the synchronised effect looks for its source, and
// the order it paints them in.
constexpr hid::DeviceKind kSourceOrder[] = {hid::kKindMouse, hid::kKindKeyboard, hid::kKindMousePad,
                                            hid::kKindHeadset};
// Painting uses a different order from the source search: keyboards come last here.
constexpr hid::DeviceKind kPaintOrder[] = {hid::kKindMouse, hid::kKindMousePad, hid::kKindHeadset,
                                           hid::kKindKeyboard};

CDevice* FirstSynchronisedDevice(const DeviceLists& lists) {
    for (hid::DeviceKind kind : kSourceOrder) {
        for (CDevice* d : lists.Of(kind)) {
            // A device counts only when its channel is both open and paused.
            if (d->Command().IsOpen() && d->Command().IsPaused()) return d;
        }
    }
    return nullptr;
}

void ApplySynchronisedColour(const DeviceLists& lists, uint32_t rgba) {
    for (hid::DeviceKind kind : kPaintOrder) {
        for (CDevice* d : lists.Of(kind)) {
            // Painting tests only the paused flag, not whether the channel is open.
            if (!d->Command().IsPaused()) continue;
            for (size_t i = 0; i < d->LightCount(); ++i)
                d->SetLightColor(i, rgba);
        }
    }
}

std::optional<int> CommonTypeOf(const KindTraits& kind, int mode) {
    const auto& modes = kind.syncModes;
    // The position of the mode in syncModes is the common type. If a mode appears twice, the first
    // match wins.
    const auto at = std::find(modes.begin(), modes.end(), mode);
    if (at == modes.end()) return std::nullopt;
    return int(at - modes.begin());
}

namespace {

CommonLightState CommonStateOf(int type, const profiles::LightInfo& l) {
    CommonLightState s;
    s.type = type;
    s.brightness = l.light;
    s.speed = l.speed;
    s.direction = l.fx;
    s.multiColour = l.multiColor != 0;
    s.colour = {l.red, l.green, l.blue};
    return s;
}

// The device's own record with the common effect's mode and the source's
// bytes 1 to 7.
profiles::LightInfo SharedRecord(profiles::LightInfo own, int mode,
                                 const profiles::LightInfo& source) {
    // Starts from the device's own record, so every field not set below keeps the device's value.
    own.selectItem = uint8_t(mode);
    own.light = source.light;
    own.speed = source.speed;
    own.fx = source.fx;
    own.multiColor = source.multiColor;
    own.red = source.red;
    own.green = source.green;
    own.blue = source.blue;
    return own;
}

}  // namespace

std::optional<SyncOutcome> SynchroniseLighting(const DeviceLists& lists, CDevice& source) {
    const std::optional<profiles::LightInfo> from = source.LightRecord();
    if (!from) return std::nullopt;
    // The source's mode is looked up in the source kind's own column.
    const std::optional<int> type = CommonTypeOf(source.Traits(), from->selectItem);
    if (!type) return std::nullopt;
    SyncOutcome out{CommonStateOf(*type, *from), {}};
    for (hid::DeviceKind kind : kSourceOrder) {
        for (CDevice* d : lists.Of(kind)) {
            const std::optional<profiles::LightInfo> own = d->LightRecord();
            // A device without an open channel or without a light record is skipped, and its
            // paused flag is left as it was.
            if (!d->Command().IsOpen() || !own) continue;
            // Indexing by *type relies on each kind's syncModes having an entry at every index the
            // source's column can yield.
            const int mode = d->Traits().syncModes[size_t(*type)];
            const Result r = d->ApplyLightRecord(SharedRecord(*own, mode, *from));
            // The paused flag is set whether or not the write succeeded; the write's Result is
            // kept in the outcome.
            d->Command().SetPaused(true);
            out.devices.push_back({d, mode, r});
        }
    }
    return out;
}

bool UpdateSyncAvailability(CDeviceRegistry& registry, size_t visibleItems) {
    // With two or more visible items the flags are left untouched.
    if (visibleItems > 1) return true;
    const DeviceLists lists = registry.Snapshot();
    for (const auto& list : lists.byKind)
        for (CDevice* d : list)
            d->Command().SetPaused(false);
    return false;
}

CLightSyncThread::CLightSyncThread(CDeviceRegistry& registry) : registry_(registry) {}

CLightSyncThread::~CLightSyncThread() {
    Stop();
}

void CLightSyncThread::SetCommonState(const CommonLightState& state) {
    std::lock_guard lock(stateMutex_);
    state_ = state;
}

CommonLightState CLightSyncThread::CommonState() const {
    std::lock_guard lock(stateMutex_);
    return state_;
}

bool CLightSyncThread::Start() {
    // The worker runs ThreadProc until the StopEvent is signalled.
    return thread_.Start("light sync", [this](platform::StopEvent& stop) { ThreadProc(stop); });
}

void CLightSyncThread::Stop(int graceMs) {
    thread_.Stop(graceMs);
}

void CLightSyncThread::ThreadProc(platform::StopEvent& stop) {
    SyncCounters counters;
    counters.referenceTick = platform::TickClock::TickCount();
    for (;;) {
        // Blocks until the tick index changes; false means stop was signalled.
        if (!platform::TickClock::WaitForTickChange(platform::TickClock::TickIndex(), stop)) break;
        // A copy of the lists: the UI thread may append meanwhile.
        const DeviceLists lists = registry_.Snapshot();
        if (!FirstSynchronisedDevice(lists)) {
            // While nothing takes part, the thread waits idlePauseMs_ between checks. A stop
            // during that wait ends the thread.
            if (stop.Wait(idlePauseMs_.load())) break;
            continue;
        }
        const uint32_t now = platform::TickClock::TickCount();
        // Units advance only when more than one tick has passed since the last advance, so they
        // measure elapsed time rather than loop passes.
        if (now - counters.referenceTick > 1) {
            counters.referenceTick = now;
            ++counters.units;
        }
        const CommonLightState state = CommonState();
        if (state.type < 0 || state.type >= kCommonTypeCount) continue;
        // Breathing at speed 0 waits for 8 units before each step, while speed 4 waits for 1.
        if (counters.units < uint32_t(SyncPeriod(state.type, state.speed))) continue;
        counters.units = 0;
        if (const auto rgba = StepCommonLight(state, counters, now)) {
            ApplySynchronisedColour(lists, *rgba);
            // Counts only the steps that produced a value and were painted.
            steps_.fetch_add(1);
        }
    }
    // Writes a debug message once the loop has ended.
    platform::DebugOut("同步灯光线程设定退出");
}

}  // namespace devices::links
