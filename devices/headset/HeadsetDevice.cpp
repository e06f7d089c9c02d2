#include "devices/headset/HeadsetDevice.h"

namespace devices::headset {

namespace {
std::unique_ptr<CDevice> MakeHeadset() {
    return std::make_unique<CHeadsetDevice>();
}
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
    .takesLightControlStatus = false,
    .reloadsTexts = false,
    .defaultProfileFile = "HD.Json",
    .make = &MakeHeadset,
};

CHeadsetDevice::~CHeadsetDevice() {
    StopThreads();
}

void CHeadsetDevice::ReadDevice() {
    if (IsOpen()) StartLightThread();
}

}  // namespace devices::headset
