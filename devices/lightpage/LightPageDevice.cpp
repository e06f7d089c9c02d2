/*
 * Binds a kind's profile to a lighting-page engine that Setup creates; until then engine_ is null
 * and the operations return early with no answer, -1 or 0. A read runs the optional start-up read
 * and loads the profile and light state. It then reloads the page from the device and starts the
 * lighting thread. A new light record goes to the profile, is saved, becomes the light state and
 * then goes to the device. For modes 6 and 7 the lighting thread's steps go to the kind's own
 * preview, which restarts whenever the mode changes.
 */
#include "devices/lightpage/LightPageDevice.h"

#include <vector>

#include "devices/EffectSequence.h"
#include "platform/Debug.h"

namespace devices::lightpage {

namespace {
// One pass count per speed, shared by every row below.
constexpr std::array<uint8_t, 5> kThresholds = {8, 6, 4, 2, 1};

// Rows whose step is PreviewOff carry the thresholds of the kind's own steps.
constexpr LightModeRow kModes[] = {
    {0, kThresholds, &LightPreview::PreviewWave},
    {1, kThresholds, &LightPreview::PreviewSpectrum},
    {2, kThresholds, &LightPreview::PreviewBreathing},
    {3, kThresholds, &LightPreview::PreviewStatic},
    {4, kThresholds, &LightPreview::PreviewBlink},
    {kModeRunning, kThresholds, &LightPreview::PreviewOff},
    {kModeFlow, kThresholds, &LightPreview::PreviewOff},
    {8, kThresholds, &LightPreview::PreviewOff},
};
}  // namespace

std::span<const LightModeRow> LightPageModes() {
    return kModes;
}

CLightPageDevice::CLightPageDevice(const KindTraits& traits, const LightPageKind& kind,
                                   profiles::CBasicProfiledata& profile)
    : CProfiledDevice(traits, profile), kind_(kind), profile_(profile), preview_(kind.flowGroups) {}

CLightPageDevice::~CLightPageDevice() {
    // Called in the body, so it runs before preview_ and engine_ are destroyed.
    StopThreads();
}

void CLightPageDevice::Setup(const DeviceSetup& setup) {
    CDevice::Setup(setup);
    // Profile paths come first, because the engine takes the light config path from the profile.
    SetupProfileFiles(setup);
    const LightPageFiles files{setup.defaultDataFolder + "default_light.json",
                               setup.defaultDataFolder + Traits().defaultProfileFile,
                               profile_.GetLightConfigPath()};
    engine_ = std::make_unique<CLightPageEngine>(Command(), profile_, files, kind_.engine);
    engine_->LoadConfigLists();
}

// --- profile ----------------------------------------------------------------------

void CLightPageDevice::LoadLightState() {
    // Light state first, then the mirror's light bytes, then the effect sequence for kinds that
    // run it.
    SetLightState(LightStateOf(profile_.GetLightInfo()));
    if (engine_) engine_->LoadLightState();
    if (kind_.runsEffectSequence) Sequence().SetSteps(profile_.GetCustomEffectList());
}

ProfileSendSteps CLightPageDevice::PrepareProfileSend() {
    if (!engine_) return {};
    // A profile of another kind at the kind's path is not sent.
    std::optional<profiles::LightInfo> light;
    // The record is copied here, so the returned step reads nothing of the profile when it runs
    // later.
    if (engine_->ProfileIsOwnKind()) light = profile_.GetLightInfo();
    return [engine = engine_.get(), channel = &Command(), light] {
        ProfileApplyOutcome out;
        out.sent = true;
        out.open = channel->IsOpen();
        // Without an own-kind record the step still reports sent and the channel state, with
        // settings of no answer.
        out.settings = light ? engine->WriteLight(0, *light) : Result(kResultNoAnswer);
        return out;
    };
}

int CLightPageDevice::CurrentDeviceProfile() const {
    return engine_ ? engine_->CurrentProfile() : -1;
}

bool CLightPageDevice::LoadDefaultProfile() {
    if (!engine_ || !engine_->LoadDefaultProfile()) return false;
    LoadLightState();
    return true;
}

// --- operations --------------------------------------------------------------------

void CLightPageDevice::ReadDevice() {
    if (!engine_) return;
    ReadState();
    StartLightThread();
}

void CLightPageDevice::ReadState() {
    if (!engine_) return;
    if (kind_.readsInfoAtStart && IsOpen() && !engine_->ReadStartup().Ok())
        platform::DebugOutF("%s: no device information", Traits().name);
    // The file's light state is loaded before the device is read, so it stands when the device
    // does not answer.
    LoadProfile();
    LoadLightState();
    // A device that does not answer keeps what it had: its mirror stays
    // unread, and the first write reads it again.
    if (IsOpen()) (void)ReloadSettings();
}

Result CLightPageDevice::ReloadSettings() {
    if (!engine_) return kResultNoAnswer;
    const Result r = engine_->ReloadSettings();
    if (r.Ok()) LoadLightState();
    return r;
}

Result CLightPageDevice::SendSettings() {
    return engine_ ? engine_->WriteSettings(0) : Result(kResultNoAnswer);
}

Result CLightPageDevice::ApplyLightRecord(const profiles::LightInfo& light) {
    profile_.SetLightInfo(light);
    SaveProfile();
    LoadLightState();
    return SendSettings();
}

int CLightPageDevice::LightModeCount() const {
    return engine_ ? int(engine_->Lists().modes.size()) : 0;
}

bool CLightPageDevice::RunKindStep(const LightState& state, LightPreview& p) {
    // Other modes return false and stay with the shared previews. previewMode_ starts at -1, so
    // the first call always resets, and switching from 6 to 7 restarts at position 0 with the tail
    // at the first cell.
    if (state.mode != kModeRunning && state.mode != kModeFlow) return false;
    if (state.mode != previewMode_) {
        previewMode_ = state.mode;
        preview_.Reset();
    }
    if (state.mode == kModeRunning) preview_.PreviewRunning(state, p);
    if (state.mode == kModeFlow) preview_.PreviewFlow(state, p);
    return true;
}

}  // namespace devices::lightpage
