#include "devices/keyboard/KeyboardDevice.h"

#include "devices/SmallKinds.h"
#include "platform/Debug.h"

namespace devices::keyboard {

namespace {
std::unique_ptr<CDevice> MakeKeyboard() {
    return std::make_unique<CKeyboardDevice>();
}
}  // namespace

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
    .make = &MakeKeyboard,
};

CKeyboardDevice::~CKeyboardDevice() {
    StopThreads();
}

void CKeyboardDevice::ReadDevice() {
    if (!IsOpen()) return;
    if (!ReadInfoBlock(Command())) platform::DebugOut("keyboard: no device information");
    StartLightThread();
}

bool CKeyboardDevice::IsReceiverLinkUp() {
    return IsOpen() && OnReceiver() && Command().IsLinkUp();
}

void CKeyboardDevice::OnLightControlStatus(int status) {
    if (status && TypeCode() == hid::kTypeKeyboard && !Command().HostLightControl().Ok())
        platform::DebugOut("host light control not taken");
}

}  // namespace devices::keyboard
