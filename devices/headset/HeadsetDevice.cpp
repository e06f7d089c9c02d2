#include "devices/headset/HeadsetDevice.h"

#include <algorithm>
#include <array>

#include "platform/Debug.h"
#include "platform/Folders.h"

namespace devices::headset {

namespace {

std::unique_ptr<CDevice> MakeHeadset() {
    return std::make_unique<CHeadsetDevice>();
}

// Lights 0-5 ring the left cup, 6-11 the right one, 12 is the headband: the
// flow runs round both cups together, then over the band.
constexpr size_t kFlow0[] = {0, 6};
constexpr size_t kFlow1[] = {1, 7};
constexpr size_t kFlow2[] = {2, 8};
constexpr size_t kFlow3[] = {3, 9};
constexpr size_t kFlow4[] = {4, 10};
constexpr size_t kFlow5[] = {5, 11};
constexpr size_t kBand[] = {12};
constexpr lightpage::LightGroup kFlowGroups[] = {kFlow0, kFlow1, kFlow2, kFlow3,
                                                 kFlow4, kFlow5, kBand};

}  // namespace

const KindTraits kHeadsetTraits{
    .kind = hid::kKindHeadset,
    .name = "headset",
    .cableType = hid::kTypeHeadset,
    .receiverType = 0,
    .addTrace = nullptr,
    .removeTrace = nullptr,
    .lostTrace = nullptr,
    .reloadDelayMs = 500,
    .readerGraceMs = 1000,
    .readerStopTrace = "MS设备同步线程设定退出",
    .lightStopTrace = "MS灯光线程设定退出",
    .pausesWhenHidden = false,
    // Its LEDs follow the program's frames only while the program has the
    // lights.
    .takesLightControlStatus = true,
    .reloadsTexts = false,
    .defaultProfileFile = "HD.Json",
    .syncModes = {2, 3, 4, 1, 8},
    .make = &MakeHeadset,
};

const lightpage::LightPageKind kHeadsetLightPage{
    .engine = {profiles::ProfileKind::kHeadset, 3},
    .readsInfoAtStart = false,
    .runsEffectSequence = true,
    .flowGroups = kFlowGroups,
};

CHeadsetDevice::CHeadsetDevice()
    : lightpage::CLightPageDevice(kHeadsetTraits, kHeadsetLightPage, profile_),
      sound_(profile_, [this] { return SaveProfile(); }) {}

bool CHeadsetDevice::StartSound() {
    return SendSound().has_value();
}

std::optional<bool> CHeadsetDevice::SendSound() {
    sound_.LoadFromProfile();
    const std::string path = Command().CableInterface().Path();
    if (!sound_.Started()) {
        if (!sound_.Start(platform::SdkFolder(), path)) return std::nullopt;
        return true;
    }
    const bool sent = sound_.Restart(path);
    sound_.ReadChip();
    return sent;
}

Result CHeadsetDevice::ReapplyHostState() {
    const Result lights = CLightPageDevice::ReapplyHostState();
    if (!IsOpen()) return lights;
    // Without the library nothing can be sent, now or later.
    if (const std::optional<bool> sent = SendSound(); sent && !*sent) return kResultNoAnswer;
    return lights;
}

Result CHeadsetDevice::ReapplyHostLights() {
    std::lock_guard lock(streamLock_);
    repeat_.Forget();
    return kResultOk;
}

void CHeadsetDevice::ReloadProfile() {
    CLightPageDevice::ReloadProfile();
    ApplyProfileSound();
}

void CHeadsetDevice::ApplyProfileSound() {
    sound_.LoadFromProfile();
    if (sound_.Started() && !sound_.Reapply())
        platform::DebugOutF("headset: the profile's sound not all sent");
}

CHeadsetDevice::~CHeadsetDevice() {
    StopThreads();
}

bool CHeadsetDevice::IsHostDrivenMode(int mode) const {
    return FindLightMode(LightModes(), mode) == nullptr;
}

Result CHeadsetDevice::StreamFrame() {
    return *SendFrame(false);
}

std::optional<Result> CHeadsetDevice::SendFrame(bool skipRepeat) {
    const std::vector<Rgba> colours = LightColours();
    const LedFrame frame = BuildLedFrame(ComputeLedComponents(colours));
    std::array<uint8_t, kLedReportCount * kLedReportSize> bytes{};
    for (size_t n = 0; n < kLedReportCount; ++n)
        std::copy(frame[n].begin(), frame[n].end(), bytes.begin() + long(n * kLedReportSize));
    std::lock_guard lock(streamLock_);
    const auto now = CFrameRepeatGate::Clock::now();
    if (skipRepeat && repeat_.IsRepeat(bytes, now)) return std::nullopt;
    const uint64_t droppedBefore = Command().DroppedLightChunks();
    const Result r = Command().SendOutputReports(bytes, kLedReportSize);
    if (!r.Ok()) failedFrames_.fetch_add(1);
    // A dropped frame counts as sent on the channel; only one that went out
    // is one the LEDs show.
    if (r.Ok() && Command().DroppedLightChunks() == droppedBefore)
        repeat_.MarkSent(bytes, now);
    else
        repeat_.Forget();
    return r;
}

bool CHeadsetDevice::AfterLightPass(platform::StopEvent& stop) {
    (void)stop;
    if (!LightControlStatus()) return false;
    // A still frame goes again only now and then; a frame that does not
    // arrive is followed by the next one a tick later, and the count says
    // how many did not.
    const std::optional<Result> r = SendFrame(true);
    if (!r) return false;
    if (!r->Ok() && FailedFrames() == 1)
        platform::DebugOutF("headset: LED frame not sent (%d)", r->Code());
    return r->Ok();
}

Result CHeadsetDevice::ApplyLightRecord(const profiles::LightInfo& light) {
    const Result r = CLightPageDevice::ApplyLightRecord(light);
    if (LightControlStatus() && IsOpen() && IsHostDrivenMode(light.selectItem)) {
        StepPreviewNow();
        if (const Result frame = StreamFrame(); !frame.Ok())
            platform::DebugOutF("headset: LED frame not sent (%d)", frame.Code());
    }
    return r;
}

}  // namespace devices::headset
