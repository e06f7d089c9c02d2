#pragma once
// CKeyboardDevice: the keyboard on the wire. So far it reads its DeviceInfo,
// runs the shared light previews, watches its receiver link and takes the
// host light control when the program controls the lights.
#include "devices/Device.h"

namespace devices::keyboard {

extern const KindTraits kKeyboardTraits;

class CKeyboardDevice : public CDevice {
  public:
    CKeyboardDevice() : CDevice(kKeyboardTraits) {}
    ~CKeyboardDevice() override;

    void ReadDevice() override;
    // Only a keyboard that is open and reached through its receiver can have
    // its radio link down; on the cable or closed there is no receiver link.
    bool IsReceiverLinkUp() override;
    void OnLightControlStatus(int status) override;

  protected:
    bool PowerStatusNeedsLink() const override { return true; }
};

}  // namespace devices::keyboard
