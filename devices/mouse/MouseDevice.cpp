/*
 * Registers the mouse kind (its traits and its factory) and runs the mouse on top of
 * CProfiledDevice. Setup builds the engine; before that, each operation returns a neutral value
 * (-1, 0, kResultNoAnswer, or None). Light state travels from the profile to the device's light
 * state and on to the engine through LoadLightState. The lighting thread runs the wave, flow and
 * reactive steps in RunKindStep; other modes report false there.
 */
#include "devices/mouse/MouseDevice.h"

#include <chrono>
#include <vector>

#include "devices/KeyApply.h"

namespace devices::mouse {

namespace {

constexpr int kStageCount = 5;

std::unique_ptr<CDevice> MakeMouse() {
    return std::make_unique<CMouseDevice>();
}

bool IsMouseOwnMode(int mode) {
    return mode == kModeWave || mode == kModeFlow || mode == kModeReactive;
}

}  // namespace

// The values the device layer reads for the mouse kind: which device types it matches, its trace
// texts, its timings, its default profile file and its factory.
const KindTraits kMouseTraits{
    .kind = hid::kKindMouse,
    .name = "mouse",
    .cableType = hid::kTypeMouse,
    .receiverType = hid::kTypeMouseReceiver,
    .addTrace = "添加一个鼠标设备",
    .removeTrace = "删除一个鼠标设备",
    .lostTrace = "鼠标设备丢失",
    .reloadDelayMs = 50,
    .readerGraceMs = 500,
    .readerStopTrace = "MS 设备同步线程设定退出",
    .lightStopTrace = "MS灯光线程设定退出",
    .pausesWhenHidden = true,
    .takesLightControlStatus = true,
    .reloadsTexts = true,
    .defaultProfileFile = "mouse.Json",
    .make = &MakeMouse,
};

std::span<const LightModeRow> MouseLightModes() {
    // The table is built once, on the first call. The shared previews come first, then the three
    // mouse modes, whose rows point at PreviewOff while their real steps run in RunKindStep.
    static const std::vector<LightModeRow> rows = [] {
        std::vector<LightModeRow> r(BasePreviewModes().begin(), BasePreviewModes().end());
        r.push_back({kModeWave, {8, 6, 4, 2, 1}, &LightPreview::PreviewOff});
        r.push_back({kModeFlow, {16, 12, 8, 4, 2}, &LightPreview::PreviewOff});
        r.push_back({kModeReactive, {8, 6, 4, 2, 1}, &LightPreview::PreviewOff});
        return r;
    }();
    return rows;
}

CMouseDevice::CMouseDevice() : CProfiledDevice(kMouseTraits, profile_), preview_(LightCount()) {}

CMouseDevice::~CMouseDevice() {
    // The threads are stopped in the body, before preview_ and engine_ are destroyed, because the
    // lighting thread touches them.
    StopThreads();
}

void CMouseDevice::Setup(const DeviceSetup& setup) {
    CDevice::Setup(setup);
    SetupProfileFiles(setup);
    // The engine works on the same profile_ object, and the folders give it the device's data and
    // the defaults.
    engine_ = std::make_unique<CMouseEngine>(
        Command(), profile_, MouseEngineFolders{DeviceFolder(), setup.defaultDataFolder});
    engine_->SetScreenSize(setup.screenWidth, setup.screenHeight);
    engine_->LoadConfigLists();
}

bool CMouseDevice::DropStaleMacroAssignments() {
    return engine_ && engine_->DropStaleMacroAssignments();
}

ProfileSendSteps CMouseDevice::PrepareProfileSend() {
    return KeyProfileSendSteps(engine_.get(), Command());
}

int CMouseDevice::CurrentDeviceProfile() const {
    return engine_ ? engine_->CurrentProfile() : -1;
}

void CMouseDevice::LoadLightState() {
    const profiles::LightInfo info = profile_.GetLightInfo();
    const LightState state = LightStateOf(info);
    // The preview is only reset when the mode changes, under the preview lock, so reloading an
    // unchanged mode keeps the animation running.
    if (state.mode != GetLightState().mode) WithPreview([this](auto&) { preview_.Reset(); });
    SetLightState(state);
    if (engine_) engine_->SetLightState(info);
}

void CMouseDevice::ReadDevice() {
    if (!engine_) return;
    ReadState();
    StartLightThread();
}

void CMouseDevice::ReadState() {
    if (!engine_) return;
    // A mouse that does not answer keeps what it had: the reads below say
    // so by leaving their valid flags unset, and the writes read again.
    if (IsOpen()) (void)engine_->ReadStartup();
    LoadProfile();
    LoadLightState();
    if (IsOpen()) (void)engine_->ReloadSettings();
    // This runs a second time because reading the settings page can change the profile's light
    // info.
    LoadLightState();
    // Set up without a screen (the tool): the page keeps the screen the
    // mouse was given last.
    if (SetupValues().screenWidth == 0 && engine_->SettingsValid()) {
        const MouseSettingsPage mirror = engine_->Mirror();
        engine_->SetScreenSize(mirror.ScreenWidth(), mirror.ScreenHeight());
    }
}

Result CMouseDevice::ApplyLightRecord(const profiles::LightInfo& light) {
    profile_.SetLightInfo(light);
    SaveProfile();
    LoadLightState();
    return SendSettings();
}

int CMouseDevice::LightModeCount() const {
    return engine_ ? int(engine_->Lists().modes.size()) : 0;
}

Result CMouseDevice::ReloadSettings() {
    if (!engine_) return kResultNoAnswer;
    const Result r = engine_->ReloadSettings();
    // After a failed read, the light state is left as it was.
    if (r.Ok()) LoadLightState();
    return r;
}

bool CMouseDevice::IsReceiverLinkUp() {
    return IsOpen() && OnReceiver() && Command().IsLinkUp();
}

SwitchFollowUp CMouseDevice::ApplyProfileSwitch(const events::ProfileSwitch& change) {
    if (!engine_) return SwitchFollowUp::None;
    const bool withStage = change.dpiStage >= 0;
    // Without a stage the switch always counts as another profile. For example, stage 2 on the
    // current profile only stores the stage and asks for a Refresh.
    const bool otherProfile = !withStage || change.profile != engine_->CurrentProfile();
    engine_->OnProfileSwitch(change);
    // A stage of kStageCount (5) or more is not stored, but it still decides between Refresh and
    // Reload.
    if (withStage && change.dpiStage < kStageCount) {
        profile_.SetActiveStage(change.dpiStage);
        SaveProfile();
    }
    // Another profile of the mouse holds another settings page: it is read.
    // A stage switch alone only shows the profile again.
    if (!otherProfile) return SwitchFollowUp::Refresh;
    (void)ReloadSettings();  // a failed read leaves mirror and profile as they were
    return SwitchFollowUp::Reload;
}

Result CMouseDevice::SendSettings() {
    return engine_ ? engine_->WriteSettings() : Result(kResultNoAnswer);
}

bool CMouseDevice::RunKindStep(const LightState& state, LightPreview& p) {
    if (!IsMouseOwnMode(state.mode)) return false;
    // A new mode starts its preview from a reset state. previewMode_ is only touched here, on the
    // lighting thread.
    if (state.mode != previewMode_) {
        previewMode_ = state.mode;
        preview_.Reset();
    }
    if (state.mode == kModeWave) preview_.PreviewWave(state, p);
    if (state.mode == kModeFlow) preview_.PreviewFlow(state, p);
    if (state.mode == kModeReactive) preview_.PreviewReactive(state, p);
    return true;
}

void CMouseDevice::OnReactiveTrigger() {
    if (GetLightState().mode != kModeReactive) return;
    // The seed is the steady clock's tick count cut to 32 bits. It is only used to arm the
    // reactive preview under the preview lock.
    const auto seed = uint32_t(std::chrono::steady_clock::now().time_since_epoch().count());
    WithPreview([&](LightPreview&) { preview_.Arm(seed); });
}

}  // namespace devices::mouse
