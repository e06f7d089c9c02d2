#include "devices/mousepad/MousePadDevice.h"

#include "devices/SmallKinds.h"
#include "platform/Debug.h"

namespace devices::mousepad {

namespace {
std::unique_ptr<CDevice> MakeMousePad() {
    return std::make_unique<CMousePadDevice>();
}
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

CMousePadDevice::~CMousePadDevice() {
    StopThreads();
}

void CMousePadDevice::ReadDevice() {
    if (!IsOpen()) return;
    if (!ReadInfoBlock(Command())) platform::DebugOut("mouse pad: no device information");
    StartLightThread();
}

}  // namespace devices::mousepad
