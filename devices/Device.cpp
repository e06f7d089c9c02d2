#include "devices/Device.h"

#include <algorithm>

#include "platform/Debug.h"
#include "platform/TickClock.h"

namespace devices {

namespace {

constexpr std::array<uint8_t, 5> kBaseThresholds = {8, 6, 4, 2, 1};

constexpr LightModeRow kBaseModes[] = {
    {1, kBaseThresholds, &LightPreview::PreviewSpectrum},
    {2, kBaseThresholds, &LightPreview::PreviewBreathing},
    {3, kBaseThresholds, &LightPreview::PreviewStatic},
    {4, kBaseThresholds, &LightPreview::PreviewBlink},
    {7, kBaseThresholds, &LightPreview::PreviewBreathingSet},
    {8, kBaseThresholds, &LightPreview::PreviewBlinkSet},
    {10, kBaseThresholds, &LightPreview::PreviewOff},
};

// Sequence step modes and the preview each selects (3 wave is drawn here).
enum SequenceMode {
    kSeqWave = 0,
    kSeqSpectrum = 1,
    kSeqBreathing = 2,
    kSeqStatic = 3,
    kSeqBlink = 4
};

uint32_t Pack(const Rgba& c) {
    return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24;
}

Rgba Unpack(uint32_t v) {
    return Rgba{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

bool NextPass(platform::StopEvent& stop) {
    return platform::TickClock::WaitForTickChange(platform::TickClock::TickIndex(), stop);
}

}  // namespace

std::span<const LightModeRow> BasePreviewModes() {
    return kBaseModes;
}

const LightModeRow* FindLightMode(std::span<const LightModeRow> rows, int mode) {
    for (const auto& row : rows) {
        if (row.mode == mode) return &row;
    }
    return nullptr;
}

CDevice::CDevice(const KindTraits& traits)
    : traits_(traits),
      lightCount_(size_t(std::max(traits.Catalog().lightZoneCount, 0))),
      events_(traits, *this),
      preview_(lightCount_) {
    row_.typeCode = traits.cableType;
}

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

std::optional<StatusBlock> CDevice::ReadPowerStatus() {
    if (!IsOpen()) return std::nullopt;
    if (PowerStatusNeedsLink() && !command_.IsLinkUp()) return std::nullopt;
    StatusBlock status;
    if (!command_.ReadStatus(status).Ok()) return std::nullopt;
    status.SetLink(OnReceiver());
    return status;
}

ProfileApplyOutcome CDevice::ApplyWholeProfile() {
    ReloadProfile();
    (void)DropStaleMacroAssignments();
    const ProfileSendSteps send = PrepareProfileSend();
    return send ? send() : ProfileApplyOutcome{};
}

void CDevice::BeginGameLight(int mode) {
    command_.SetPaused(false);
    if (!inGameLight_) gameSaved_ = GetLightState();
    inGameLight_ = true;
    LightState state = gameSaved_;
    state.mode = mode;
    SetLightState(state);
}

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

int CDevice::CurrentThreshold(const LightState& state) const {
    const LightState s = state.Clamped();
    const LightModeRow* row = FindLightMode(LightModes(), s.mode);
    return row ? row->thresholds[size_t(s.speed)] : 0;
}

void CDevice::LightThreadProc(platform::StopEvent& stop) {
    int counter = 0;
    while (NextPass(stop)) {
        if (!command_.IsOpen() || (!previewsSeen_.load() && !StreamsLights())) {
            if (stop.Wait(100)) break;
            continue;
        }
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
        AfterLightPass();
    }
    platform::DebugOut(traits_.lightStopTrace);
}

void CDevice::RunLightStep(const LightState& state) {
    const LightModeRow* row = FindLightMode(LightModes(), state.mode);
    if (!row) return;
    WithPreview([&](LightPreview& p) {
        p.SetLightState(state);
        if (!RunKindStep(state, p)) (p.*(row->step))();
    });
    lightSteps_.fetch_add(1);
}

void CDevice::RunSequenceStep() {
    const auto step = sequence_.Current(platform::TickClock::TickCount());
    if (!step) {
        WithPreview([](LightPreview& p) { p.PreviewOff(); });
        lightSteps_.fetch_add(1);
        return;
    }
    const LightState state = StepLightState(*step);
    StoreSharedSequenceState(traits_.kind, state);
    if (++sequenceCounter_ < kSequenceThresholds[size_t(state.speed)]) return;
    sequenceCounter_ = 0;
    const LightState shared = SharedSequenceState(traits_.kind);
    WithPreview([&](LightPreview& p) {
        p.SetLightState(shared);
        switch (shared.mode) {
            case kSeqWave:
                SequenceWave(shared);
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

// A wave over the light buttons: neighbouring lights seven wheel entries
// apart, or with one colour a brightness wave along the breathing curve.
// Called with the light lock held.
void CDevice::SequenceWave(const LightState& state) {
    const int cycle = int(light::kWheelCycle);
    wavePosition_ =
        state.direction != 0 ? (wavePosition_ + 1) % cycle : (wavePosition_ + cycle - 1) % cycle;
    const uint8_t level = light::Level(state.brightness);
    for (size_t i = 0; i < lightCount_; ++i) {
        const size_t at = (size_t(wavePosition_) + 7 * i) % light::kWheelCycle;
        if (state.multiColour) {
            const Rgb c = light::Wheel(at);
            preview_.SetColour(i, Rgba{c.r, c.g, c.b, level});
        } else {
            const unsigned alpha =
                unsigned(light::BreathingCurve()[at % light::kCurveLength]) * level / 256;
            preview_.SetColour(i, Rgba{state.red, state.green, state.blue, uint8_t(alpha)});
        }
    }
}

}  // namespace devices
