/*
 * Holds the shared state of a device: its interface row under rowMutex_, and its light state and
 * preview colours under lightMutex_. A lighting thread waits each pass for a tick change or the
 * stream floor. It then steps either a mode from the light mode table or the effect sequence, with
 * counters that set the step rate. Whole-profile apply is a reload followed by prepared send
 * steps. Game lighting saves the light state on entry and restores it on exit.
 */
#include "devices/Device.h"

#include <algorithm>
#include <chrono>

#include "platform/Debug.h"
#include "platform/TickClock.h"

namespace devices {

namespace {

// Indexed by the clamped speed, this is the number of counted passes per step: speed 0 steps every
// 8th pass, speed 4 every pass.
constexpr std::array<uint8_t, 5> kBaseThresholds = {8, 6, 4, 2, 1};

// Each row maps a mode number to its speed thresholds and the preview member that paints one step.
// A mode not found in the table in use goes to the sequence path in LightThreadProc.
constexpr LightModeRow kBaseModes[] = {
    {1, kBaseThresholds, &LightPreview::PreviewSpectrum},
    {2, kBaseThresholds, &LightPreview::PreviewBreathing},
    {3, kBaseThresholds, &LightPreview::PreviewStatic},
    {4, kBaseThresholds, &LightPreview::PreviewBlink},
    {7, kBaseThresholds, &LightPreview::PreviewBreathingSet},
    {8, kBaseThresholds, &LightPreview::PreviewBlinkSet},
    {10, kBaseThresholds, &LightPreview::PreviewOff},
};

// Sequence step modes and the preview each selects.
enum SequenceMode {
    kSeqWave = 0,
    kSeqSpectrum = 1,
    kSeqBreathing = 2,
    kSeqStatic = 3,
    kSeqBlink = 4
};

// Red goes in the low byte and alpha in the top byte. For example, r=0x11, g=0x22, b=0x33, a=0xFF
// packs to 0xFF332211, and Unpack reverses it.
uint32_t Pack(const Rgba& c) {
    return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24;
}

Rgba Unpack(uint32_t v) {
    return Rgba{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

// Waits for the tick index to move on from its value at the call. The result is used directly as
// NextLightPass's continue value.
bool NextPass(platform::StopEvent& stop) {
    return platform::TickClock::WaitForTickChange(platform::TickClock::TickIndex(), stop);
}

}  // namespace

std::span<const LightModeRow> BasePreviewModes() {
    return kBaseModes;
}

// A linear search that returns the first row with that mode, or null when no row has it.
const LightModeRow* FindLightMode(std::span<const LightModeRow> rows, int mode) {
    for (const auto& row : rows) {
        if (row.mode == mode) return &row;
    }
    return nullptr;
}

// A negative zone count gives zero lights. preview_ is sized from lightCount_, which relies on
// lightCount_ being declared, and so initialised, before preview_.
CDevice::CDevice(const KindTraits& traits)
    : traits_(traits),
      lightCount_(size_t(std::max(traits.Catalog().lightZoneCount, 0))),
      events_(traits, *this),
      preview_(lightCount_) {
    row_.typeCode = traits.cableType;
}

// The threads stop before the channel is marked closed.
CDevice::~CDevice() {
    StopThreads();
    command_.SetOpen(false);
}

void CDevice::StopThreads() {
    StopLightThread();
    events_.CloseEventInterface(traits_.cableType);
    if (traits_.HasReceiver()) events_.CloseEventInterface(traits_.receiverType);
}

void CDevice::Setup(const DeviceSetup& setup) {
    setup_ = setup;
    SetInterfaceRow(setup.row);
}

// Returns nullopt when the device is closed, when it needs the link and the link is down, or when
// the status read fails. Otherwise the block is marked with whether the device is on the receiver.
std::optional<StatusBlock> CDevice::ReadPowerStatus() {
    if (!IsOpen()) return std::nullopt;
    if (PowerStatusNeedsLink() && !command_.IsLinkUp()) return std::nullopt;
    StatusBlock status;
    if (!command_.ReadStatus(status).Ok()) return std::nullopt;
    status.SetLink(OnReceiver());
    return status;
}

// A nonzero status on an open device sends the host's lights again. A failure there is only
// logged.
void CDevice::OnLightControlStatus(int status) {
    SetLightControlStatus(status);
    if (status && IsOpen())
        if (const Result r = ReapplyHostLights(); !r.Ok())
            platform::DebugOutF("%s: the host's lights not taken (%d)", traits_.name, r.Code());
}

// A closed device gives kResultNoAnswer. When the host does not control the lights, nothing is
// sent and the result is kResultOk.
Result CDevice::ReapplyHostState() {
    if (!IsOpen()) return kResultNoAnswer;
    return LightControlStatus() ? ReapplyHostLights() : Result(kResultOk);
}

// The result of dropping stale macro assignments is ignored. An empty set of send steps gives a
// default-constructed outcome.
ProfileApplyOutcome CDevice::ApplyWholeProfile() {
    ReloadProfile();
    (void)DropStaleMacroAssignments();
    const ProfileSendSteps send = PrepareProfileSend();
    return send ? send() : ProfileApplyOutcome{};
}

// The state is saved only on the first call, so repeated calls keep the state from before game
// lighting began and change only the mode.
void CDevice::BeginGameLight(int mode) {
    command_.SetPaused(false);
    if (!inGameLight_) gameSaved_ = GetLightState();
    inGameLight_ = true;
    LightState state = gameSaved_;
    state.mode = mode;
    SetLightState(state);
}

// Does nothing when game lighting is not on. Otherwise it restores the state saved by the first
// BeginGameLight.
void CDevice::EndGameLight() {
    if (!inGameLight_) return;
    inGameLight_ = false;
    SetLightState(gameSaved_);
}

void CDevice::StartReloadTimer(int delayMs) {
    if (IDeviceListener* l = Listener()) l->OnReloadRequested(delayMs);
}

void CDevice::OnProfileSwitch(const events::ProfileSwitch& change) {
    if (IDeviceListener* l = Listener()) l->OnProfileSwitched(change);
}

hid::HidInterfaceEntry CDevice::InterfaceRow() const {
    std::lock_guard lock(rowMutex_);
    return row_;
}

void CDevice::SetInterfaceRow(const hid::HidInterfaceEntry& row) {
    std::lock_guard lock(rowMutex_);
    row_ = row;
}

hid::DeviceTypeCode CDevice::TypeCode() const {
    std::lock_guard lock(rowMutex_);
    return row_.typeCode;
}

void CDevice::SetLightColor(size_t index, uint32_t rgba) {
    std::lock_guard lock(lightMutex_);
    preview_.SetColour(index, Unpack(rgba));
}

uint32_t CDevice::GetLightColor(size_t index) const {
    std::lock_guard lock(lightMutex_);
    return Pack(preview_.Colour(index));
}

std::vector<Rgba> CDevice::LightColours() const {
    std::lock_guard lock(lightMutex_);
    return preview_.Colours();
}

void CDevice::SetLightState(const LightState& state) {
    std::lock_guard lock(lightMutex_);
    lightState_ = state;
}

LightState CDevice::GetLightState() const {
    std::lock_guard lock(lightMutex_);
    return lightState_;
}

void CDevice::WithPreview(const std::function<void(LightPreview&)>& fn) {
    std::lock_guard lock(lightMutex_);
    fn(preview_);
}

bool CDevice::StartLightThread() {
    return lightThread_.Start("lighting",
                              [this](platform::StopEvent& stop) { LightThreadProc(stop); });
}

void CDevice::StopLightThread() {
    lightThread_.Stop(1000);
}

// Clamping keeps the speed a valid index into the thresholds. A mode that is not in the table
// gives 0.
int CDevice::CurrentThreshold(const LightState& state) const {
    const LightState s = state.Clamped();
    const LightModeRow* row = FindLightMode(LightModes(), s.mode);
    return row ? row->thresholds[size_t(s.speed)] : 0;
}

// A stream at full speed (threshold 0) is paced by the link itself: each
// frame is computed as soon as the last one went out, but not more often
// than this, so that a device that answers at once does not spin the thread.
constexpr int kStreamFloorMs = 4;

// Example: with the last pass starting 1 ms ago, the wait is 4 − 1 = 3 ms. If 4 ms or more have
// passed, only the stop flag is checked.
bool CDevice::NextLightPass(platform::StopEvent& stop) {
    using Clock = std::chrono::steady_clock;
    // Only while frames go out: a still frame waits for the next tick change.
    if (!lastPassSent_ || !StreamsLights() || CurrentThreshold(GetLightState()) != 0)
        return NextPass(stop);
    // The floor counts from the start of the last pass: a slow link is not
    // slowed further.
    const auto since = Clock::now() - lastPass_;
    const auto floor = std::chrono::milliseconds(kStreamFloorMs);
    const int wait =
        since >= floor
            ? 0
            : int(std::chrono::duration_cast<std::chrono::milliseconds>(floor - since).count());
    const bool stopped = wait > 0 ? stop.Wait(wait) : stop.IsSet();
    // The time is taken after the wait, so lastPass_ marks the start of the pass about to run.
    lastPass_ = Clock::now();
    return !stopped;
}

// Each pass waits, then either idles, skips while paused, or steps. The counter is reset only when
// a table mode steps.
void CDevice::LightThreadProc(platform::StopEvent& stop) {
    int counter = 0;
    // An idle pass has already waited its 100 ms: the next one does not wait
    // for a tick change as well, so an idle thread wakes once a pass.
    bool idle = false;
    while (idle ? !stop.IsSet() : NextLightPass(stop)) {
        // The thread is idle while the channel is closed, or while no preview has been seen and
        // the device does not stream lights.
        idle = !command_.IsOpen() || (!previewsSeen_.load() && !StreamsLights());
        if (idle) {
            if (stop.Wait(100)) break;
            continue;
        }
        // A paused pass is not counted, so pausing does not bring the next step closer.
        if (command_.IsPaused()) continue;
        // One counted tick change per pass: the step rate follows the speed.
        ++counter;
        const LightState state = GetLightState();
        if (FindLightMode(LightModes(), state.mode) == nullptr) {
            if (RunsEffectSequence()) RunSequenceStep();
        } else if (counter >= CurrentThreshold(state)) {
            counter = 0;
            RunLightStep(state);
        }
        // Whether this pass sent a frame decides if the next wait uses the stream floor instead of
        // a tick change.
        lastPassSent_ = AfterLightPass(stop);
    }
    platform::DebugOut(traits_.lightStopTrace);
}

// The kind's own step runs first. The table's preview member runs only when that step returns
// false.
void CDevice::RunLightStep(const LightState& state) {
    const LightModeRow* row = FindLightMode(LightModes(), state.mode);
    if (!row) return;
    WithPreview([&](LightPreview& p) {
        p.SetLightState(state);
        if (!RunKindStep(state, p)) (p.*(row->step))();
    });
    lightSteps_.fetch_add(1);
}

// The step's state is stored as shared on every call. Painting happens only after
// kSequenceThresholds[speed] calls, and it paints the shared state read back, which may differ
// from the state stored here. With no current step, the preview is switched off at once.
void CDevice::RunSequenceStep() {
    const auto step = sequence_.Current(platform::TickClock::TickCount());
    if (!step) {
        PaintSequenceState(std::nullopt);
        return;
    }
    const LightState state = StepLightState(*step);
    StoreSharedSequenceState(traits_.kind, state);
    if (++sequenceCounter_ < kSequenceThresholds[size_t(state.speed)]) return;
    sequenceCounter_ = 0;
    PaintSequenceState(SharedSequenceState(traits_.kind));
}

void CDevice::PaintSequenceState(const std::optional<LightState>& shared) {
    WithPreview([&](LightPreview& p) {
        if (!shared) {
            p.PreviewOff();
            return;
        }
        p.SetLightState(*shared);
        switch (shared->mode) {
            case kSeqWave:
                p.PreviewWave();
                break;
            case kSeqSpectrum:
                p.PreviewSpectrum();
                break;
            case kSeqBreathing:
                p.PreviewBreathing();
                break;
            case kSeqStatic:
                p.PreviewStatic();
                break;
            case kSeqBlink:
                p.PreviewBlink();
                break;
            default:
                p.PreviewOff();
                break;
        }
    });
    lightSteps_.fetch_add(1);
}

// Paints one step right away, with no thread counter or threshold.
void CDevice::StepPreviewNow() {
    const LightState state = GetLightState();
    if (FindLightMode(LightModes(), state.mode)) {
        RunLightStep(state);
        return;
    }
    if (!RunsEffectSequence()) return;
    const auto step = sequence_.Current(platform::TickClock::TickCount());
    PaintSequenceState(step ? std::optional<LightState>(StepLightState(*step)) : std::nullopt);
}

}  // namespace devices
