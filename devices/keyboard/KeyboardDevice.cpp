/*
 * Defines the keyboard device kind. Its traits give the name, HID types, trace texts, timings and
 * a factory. CKeyboardDevice creates a CKeyboardEngine in Setup and forwards settings, profiles
 * and custom colours to it, keeping the profile record, the light state and the audio style in
 * step. Reading at start checks the firmware, reads the keyboard, loads the profile and light
 * state, then starts the light thread. On that thread, RunKindStep renders CKeyboardLighting into
 * frame_ and the preview. AfterLightPass takes each fresh frame inside WithPreview and streams it
 * in the host-driven modes, skipping repeats.
 */
#include "devices/keyboard/KeyboardDevice.h"

#include <chrono>
#include <thread>

#include "devices/KeyApply.h"
#include "platform/Debug.h"
#include "platform/Process.h"

namespace devices::keyboard {

namespace {

std::unique_ptr<CDevice> MakeKeyboard() {
    return std::make_unique<CKeyboardDevice>();
}

}  // namespace

// make points at MakeKeyboard, so every keyboard of this kind is created by the factory above.
const KindTraits kKeyboardTraits{
    .kind = hid::kKindKeyboard,
    .name = "keyboard",
    .cableType = hid::kTypeKeyboard,
    .receiverType = hid::kTypeKeyboardReceiver,
    .addTrace = "添加一个键盘设备",
    .removeTrace = "删除一个键盘设备",
    .lostTrace = "键盘设备丢失",
    .reloadDelayMs = 50,
    .readerGraceMs = 500,
    .readerStopTrace = "MS 设备同步线程设定退出",
    .lightStopTrace = "KB灯光线程设定退出",
    .pausesWhenHidden = true,
    .takesLightControlStatus = true,
    .reloadsTexts = true,
    .defaultProfileFile = "keyboard.Json",
    .syncModes = {4, 5, 22, 3, 27},
    .make = &MakeKeyboard,
};

// The base receives a reference to profile_, a member that is built only after the base, so the
// base constructor may store it but must not use it.
CKeyboardDevice::CKeyboardDevice() : CProfiledDevice(kKeyboardTraits, profile_) {}

CKeyboardDevice::~CKeyboardDevice() {
    // The threads stop before the members they use, such as engine_ and lighting_, are destroyed.
    StopThreads();
}

void CKeyboardDevice::Setup(const DeviceSetup& setup) {
    CDevice::Setup(setup);
    SetupProfileFiles(setup);
    // The default tool path is used only when no tool path has been set.
    if (updateTool_.empty()) updateTool_ = setup.defaultDataFolder + kUpdateToolName;
    // The engine is built after the profile files are set up, and it is rebuilt on every Setup.
    // Every method that uses the engine returns early while it is null.
    engine_ = std::make_unique<CKeyboardEngine>(
        Command(), profile_, KeyEngineFolders{DeviceFolder(), setup.defaultDataFolder});
    engine_->LoadConfigLists();
}

namespace {

// The audio record's first eight bytes are the engine's audio style: the
// style, the background (base) colour, the foreground (peak) colour and the
// foreground's seven-colour flag.
AudioStyle AudioStyleOf(const profiles::AudioLightInfo& a) {
    AudioStyle style;
    style.style = a.audioMode;
    style.base = {a.bkRed, a.bkGreen, a.bkBlue};
    style.peak = {a.fgRed, a.fgGreen, a.fgBlue};
    // Any nonzero flag turns on the multicolour peak.
    style.peakMultiColour = a.sevenColorFlags != 0;
    return style;
}

}  // namespace

void CKeyboardDevice::LoadLightState() {
    SetLightState(LightStateOf(profile_.GetLightInfo()));
    SetAudioStyle(AudioStyleOf(profile_.GetAudioLightInfo()));
}

bool CKeyboardDevice::DropStaleMacroAssignments() {
    // Reports false without an engine.
    return engine_ && engine_->DropStaleMacroAssignments();
}

ProfileSendSteps CKeyboardDevice::PrepareProfileSend() {
    return KeyProfileSendSteps(engine_.get(), Command());
}

int CKeyboardDevice::CurrentDeviceProfile() const {
    // Reports -1 without an engine.
    return engine_ ? engine_->CurrentProfile() : -1;
}

// --- start-up read --------------------------------------------------------------

FirmwareCheck CKeyboardDevice::CheckFirmware() {
    const uint16_t version = Command().CableInterface().Attributes().versionNumber;
    // Through the receiver the keyboard's own version is not known here.
    if (OnReceiver() || version == 0 || version >= kOldestCurrentFirmware)
        return FirmwareCheck::Current;
    platform::DebugOutF("keyboard firmware %04x: starting %s", version, updateTool_.c_str());
    const platform::ProcessResult run = platform::RunAndWait(updateTool_, {});
    // Only whether the tool started is checked; its exit result is not examined, so a tool that
    // started always gives ToolRan.
    if (!run.started) return FirmwareCheck::ToolFailed;
    return FirmwareCheck::ToolRan;
}

FirmwareCheck CKeyboardDevice::TakeFirmwareCheck() {
    // The check is taken once: a second call, or a call with no check since the last one, gives
    // Current.
    const FirmwareCheck check = lastCheck_.value_or(FirmwareCheck::Current);
    lastCheck_.reset();
    return check;
}

void CKeyboardDevice::ReadDevice() {
    if (!engine_) return;
    // The firmware is checked only while the device is open, but the state is read and the light
    // thread started either way.
    if (IsOpen()) lastCheck_ = CheckFirmware();
    ReadState();
    StartLightThread();
}

void CKeyboardDevice::ReadState() {
    if (!engine_) return;
    // A keyboard that does not answer keeps what it had: the reads leave
    // their valid flags unset, and the writes read again.
    if (IsOpen()) (void)engine_->ReadStartup();
    // The profile and light state load even when the keyboard is closed or did not answer.
    LoadProfile();
    LoadLightState();
    if (IsOpen()) (void)ReloadSettings();
}

Result CKeyboardDevice::ApplyLightRecord(const profiles::LightInfo& light) {
    const profiles::LightInfo before = profile_.GetLightInfo();
    // The bank counts as new when the previous mode was not custom colours or the group changed.
    // Custom colours are read from the keyboard only when entering custom mode or switching bank;
    // custom bank 2 to custom bank 2 does not read them again.
    const bool newBank =
        before.selectItem != kModeCustomColours || before.customGroup != light.customGroup;
    const bool custom = light.selectItem == kModeCustomColours && newBank;
    profile_.SetLightInfo(light);
    // The group index is written to the profile only when it changed.
    if (light.customGroup != before.customGroup)
        profile_.SetCustomLightModeGroupIndex(light.customGroup);
    // The record is saved before the send, so a refused send still keeps the new record in the
    // profile.
    SaveProfile();
    LoadLightState();
    const Result r = SendSettings();
    // The colours are read only after a successful send.
    if (r.Ok() && custom) PrepareCustomColours();
    return r;
}

std::vector<profiles::BuiltInLightMode> CKeyboardDevice::LightModeList() const {
    return engine_ ? engine_->Lists().modes : std::vector<profiles::BuiltInLightMode>{};
}

std::optional<profiles::AudioLightInfo> CKeyboardDevice::AudioRecord() {
    // The profile's record is always returned, so the result always holds a value.
    return profile_.GetAudioLightInfo();
}

Result CKeyboardDevice::ApplyAudioRecord(const profiles::AudioLightInfo& audio) {
    // Saved and applied to the audio style before the send; a refused send leaves both as they
    // are.
    profile_.SetAudioLightInfo(audio);
    SaveProfile();
    SetAudioStyle(AudioStyleOf(audio));
    return SendSettings();
}

Result CKeyboardDevice::ReloadSettings() {
    if (!engine_) return kResultNoAnswer;
    // Taking the mark clears it, so the profile is reloaded first only once per mark.
    if (events::TakeReapplyMark()) {
        LoadProfile();
        LoadLightState();
    }
    KeyboardSettingsRead read;
    const Result r = engine_->ReloadSettings(&read);
    // On failure the light state is not reloaded, and no custom colours are read.
    if (!r.Ok()) return r;
    LoadLightState();
    // The mode checked is the one just read back from the keyboard, not the one the profile had.
    if (read.light.selectItem == kModeCustomColours) PrepareCustomColours();
    return r;
}

void CKeyboardDevice::PrepareCustomColours() {
    const int bank = profile_.GetLightInfo().customGroup;
    std::array<Rgb, kPositions> colours{};
    // A failed read leaves the colours and the profile untouched.
    if (!engine_->ReadCustomColours(bank, colours).Ok()) return;
    customColours_ = colours;
    std::vector<profiles::CustomLightColor> stored(kPositions);
    for (size_t pos = 0; pos < kPositions; ++pos)
        stored[pos] = {colours[pos].r, colours[pos].g, colours[pos].b, 255};
    profile_.SetCustomLightColors(stored, bank);
    SaveProfile();
    // WriteCustomColours refuses unless the light state is in custom-colours mode, so this can log
    // even after a successful read.
    if (!WriteCustomColours().Ok()) platform::DebugOut("keyboard: custom colours not written");
}

bool CKeyboardDevice::IsReceiverLinkUp() {
    return IsOpen() && OnReceiver() && Command().IsLinkUp();
}

Result CKeyboardDevice::ReapplyHostLights() {
    const Result r = Command().HostLightControl();
    // On success the next frame is sent even if it matches the last one, because AfterLightPass
    // clears the repeat gate when it sees this flag.
    if (r.Ok()) resendFrame_.store(true);
    return r;
}

SwitchFollowUp CKeyboardDevice::ApplyProfileSwitch(const events::ProfileSwitch& change) {
    if (!engine_) return SwitchFollowUp::None;
    // Any switch with an engine asks for a refresh.
    engine_->OnProfileSwitch(change);
    return SwitchFollowUp::Refresh;
}

Result CKeyboardDevice::SendSettings() {
    return engine_ ? engine_->WriteSettings() : Result(kResultNoAnswer);
}

// --- custom colours -------------------------------------------------------------

Result CKeyboardDevice::WriteCustomColours() {
    // Writes happen only in custom-colours mode, with the bank taken from the profile's light
    // record.
    if (!engine_ || GetLightState().mode != kModeCustomColours) return kResultNoAnswer;
    const Result r =
        engine_->WriteCustomColours(customColours_, profile_.GetLightInfo().customGroup);
    // A failed write is not retried; the next one comes after a pause.
    if (!r.Ok()) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return r;
}

Result CKeyboardDevice::WriteProfileCustomColours() {
    if (!engine_) return kResultNoAnswer;
    return engine_->WriteProfileCustomColours(profile_.GetLightInfo().customGroup);
}

Result CKeyboardDevice::SetCustomGroupColour(Rgb colour) {
    const int bank = profile_.GetLightInfo().customGroup;
    // Every position gets the same colour with alpha 255. The profile is saved first, then the
    // live copy is filled under the preview lock and written.
    const std::vector<profiles::CustomLightColor> stored(
        kPositions, profiles::CustomLightColor{colour.r, colour.g, colour.b, 255});
    profile_.SetCustomLightColors(stored, bank);
    SaveProfile();
    WithPreview([&](LightPreview&) { customColours_.fill(colour); });
    return WriteCustomColours();
}

Result CKeyboardDevice::SetCustomKeyColor(int position) {
    const LightState state = GetLightState();
    // Positions run from 0 to kPositions - 1; the colour comes from the light state's red, green
    // and blue.
    if (state.mode != kModeCustomColours || position < 0 || size_t(position) >= kPositions)
        return kResultNoAnswer;
    customColours_[size_t(position)] = {state.red, state.green, state.blue};
    const int bank = profile_.GetLightInfo().customGroup;
    std::vector<profiles::CustomLightColor> stored =
        profile_.GetCustomLightColors(bank, int(kPositions));
    // When the profile's list is too short for the position, only the live copy changes, and it is
    // still written.
    if (size_t(position) < stored.size()) {
        stored[size_t(position)] = {state.red, state.green, state.blue, 255};
        profile_.SetCustomLightColors(stored, bank);
        SaveProfile();
    }
    return WriteCustomColours();
}

// --- lighting ----------------------------------------------------------------

namespace {

// The keyboard's schedule as mode rows: every mode the lighting engine has a
// step for, with its thresholds by speed (the step itself runs in
// RunKindStep). A mode without a row runs the effect sequence.
std::vector<LightModeRow> KeyboardModeRows() {
    std::vector<LightModeRow> rows;
    // Modes 0..63 are scanned, and only those CKeyboardLighting has a step for get a row.
    for (int mode = 0; mode < 64; ++mode) {
        if (!CKeyboardLighting::HasMode(mode)) continue;
        LightModeRow row{mode, {}, &LightPreview::PreviewOff};
        // Five speeds, 0..4. Each threshold is pinned to a byte, so 300 becomes 255 and -1 becomes
        // 0.
        for (int speed = 0; speed < 5; ++speed) {
            LightState s;
            s.mode = mode;
            s.speed = speed;
            row.thresholds[size_t(speed)] =
                uint8_t(std::clamp(CKeyboardLighting::Threshold(s), 0, 255));
        }
        rows.push_back(row);
    }
    return rows;
}

bool StreamedMode(int mode) {
    // Only these two modes are streamed frame by frame from the host.
    return mode == kModeAudio || mode == kModeAmbientColour;
}

}  // namespace

std::span<const LightModeRow> CKeyboardDevice::LightModes() const {
    // Built on the first call and shared by every keyboard; the language makes this static
    // initialisation run once.
    static const std::vector<LightModeRow> rows = KeyboardModeRows();
    return rows;
}

bool CKeyboardDevice::RunKindStep(const LightState& state, LightPreview& preview) {
    // Returns false for modes the lighting engine cannot run, without touching the frame or the
    // preview.
    if (!CKeyboardLighting::HasMode(state.mode)) return false;
    // The state is set on every step, so a change of mode or speed takes effect on the next frame.
    lighting_.SetLightState(state, profile_.GetLightInfo().zzccLedMode);
    if (state.mode == kModeCustomColours) lighting_.SetCustomColours(customColours_);
    lighting_.Step(frame_);
    // Tells AfterLightPass that a new frame is waiting.
    frameReady_ = true;
    // Only as many colours as both the frame and the preview hold are copied.
    const size_t n = std::min(frame_.size(), LightCount());
    for (size_t i = 0; i < n; ++i)
        preview.SetColour(i, frame_[i]);
    return true;
}

bool CKeyboardDevice::StreamsLights() const {
    // Streaming needs a nonzero light-control status and one of the two streamed modes.
    return LightControlStatus() != 0 && StreamedMode(GetLightState().mode);
}

// In the host-driven modes, while the program controls the lights, each new
// frame goes to the keyboard through its LED map. A frame that finds the
// channel busy is dropped whole (the next carries the newest state); a failed
// send pauses the thread 200 ms.
bool CKeyboardDevice::AfterLightPass(platform::StopEvent& stop) {
    if (!engine_ || !StreamsLights() || !IsOpen()) return false;
    CKeyboardLighting::Frame frame;
    bool fresh = false;
    // The flag is read and cleared together with the frame copy, under the preview lock, so each
    // frame is sent at most once.
    WithPreview([&](LightPreview&) {
        fresh = frameReady_;
        frameReady_ = false;
        frame = frame_;
    });
    if (!fresh) return false;
    const std::array<uint8_t, kPositions> leds = engine_->LedMap();
    std::array<uint8_t, kStreamBufferSize> bytes{};
    const size_t length = EncodeStreamFrame(frame, leds, engine_->FrameLength(), bytes);
    // An encoding of zero length sends nothing.
    if (length == 0) return false;
    const std::span<const uint8_t> encoded = std::span<const uint8_t>(bytes).first(length);
    const auto now = CFrameRepeatGate::Clock::now();
    // A resend request clears the gate before the repeat test, so the frame goes out even if it is
    // unchanged.
    if (resendFrame_.exchange(false)) repeat_.Forget();
    if (repeat_.IsRepeat(encoded, now)) return false;
    const Result r = Command().StreamLightFrame(encoded);
    if (r.Ok()) {
        streamed_.fetch_add(1);
        repeat_.MarkSent(encoded, now);
        return true;
    }
    // After a failure the gate forgets the frame, so the same frame can be sent again on the next
    // pass.
    repeat_.Forget();
    // A dropped frame does not pause; any other failure waits on the stop event for 200 ms.
    if (r != kResultDropped) stop.Wait(200);
    return false;
}

void CKeyboardDevice::OnKeyTrigger(int deviceKey, int kind) {
    if (!engine_) return;
    // The engine maps the keyboard's key number to a page position; negative means no mapping.
    const int position = engine_->PositionOfDeviceKey(deviceKey);
    if (position < 0) return;  // a key the page has no position for
    WithPreview([&](LightPreview&) { lighting_.TriggerKey(position, kind); });
}

void CKeyboardDevice::FeedAudioSpectrum(std::span<const int32_t> levels) {
    WithPreview([&](LightPreview&) { lighting_.FeedAudioSpectrum(levels); });
}

void CKeyboardDevice::FeedAudioColor(std::span<const uint32_t> values) {
    WithPreview([&](LightPreview&) { lighting_.FeedAudioColor(values); });
}

void CKeyboardDevice::SetAudioStyle(const AudioStyle& style) {
    WithPreview([&](LightPreview&) { lighting_.SetAudioStyle(style); });
}

int32_t CKeyboardDevice::AudioBand(size_t band) {
    int32_t level = 0;
    // Read under the preview lock, since the light thread changes lighting_ while it steps.
    WithPreview([&](LightPreview&) { level = lighting_.Band(band); });
    return level;
}

Rgb CKeyboardDevice::AudioColour() {
    Rgb colour;
    WithPreview([&](LightPreview&) { colour = lighting_.AudioColour(); });
    return colour;
}

void CKeyboardDevice::SeedLighting(uint32_t seed) {
    WithPreview([&](LightPreview&) { lighting_.Seed(seed); });
}

}  // namespace devices::keyboard
