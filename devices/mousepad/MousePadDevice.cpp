#include "devices/mousepad/MousePadDevice.h"

namespace devices::mousepad {

namespace {

std::unique_ptr<CDevice> MakeMousePad() {
    return std::make_unique<CMousePadDevice>();
}

// The pad's lights run clockwise from the top left: 0-4 the top edge, 5 the
// cable hub, 6-7 the right edge, 8-12 the bottom, 13-14 the left. The flow
// runs from left to right over the lights that face each other.
constexpr size_t kLeft[] = {14, 13};
constexpr size_t kColumn1[] = {0, 12};
constexpr size_t kColumn2[] = {1, 11};
constexpr size_t kColumn3[] = {2, 10};
constexpr size_t kColumn4[] = {3, 9};
constexpr size_t kColumn5[] = {4, 8};
constexpr size_t kRight[] = {5, 6, 7};
constexpr lightpage::LightGroup kFlowGroups[] = {kLeft,    kColumn1, kColumn2, kColumn3,
                                                 kColumn4, kColumn5, kRight};

}  // namespace

const KindTraits kMousePadTraits{
    .kind = hid::kKindMousePad,
    .name = "mousepad",
    .cableType = hid::kTypeMousePad,
    .receiverType = 0,
    .addTrace = "添加一个鼠标垫设备",
    .removeTrace = "删除一个鼠标垫设备",
    .lostTrace = nullptr,
    .reloadDelayMs = 500,
    .readerGraceMs = 1000,
    .readerStopTrace = "MS设备同步线程设定退出",
    .lightStopTrace = "MS灯光线程设定退出",
    .pausesWhenHidden = false,
    .takesLightControlStatus = true,
    .reloadsTexts = false,
    .defaultProfileFile = "MousePad.Json",
    .make = &MakeMousePad,
};

const lightpage::LightPageKind kMousePadLightPage{
    .engine = {profiles::ProfileKind::kMousePad, 2},
    .readsInfoAtStart = true,
    .runsEffectSequence = false,
    .flowGroups = kFlowGroups,
};

CMousePadDevice::CMousePadDevice()
    : lightpage::CLightPageDevice(kMousePadTraits, kMousePadLightPage, profile_) {}

CMousePadDevice::~CMousePadDevice() {
    StopThreads();
}

}  // namespace devices::mousepad
