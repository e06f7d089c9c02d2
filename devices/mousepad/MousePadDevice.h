#pragma once
// CMousePadDevice: the lit mouse pad on the wire. So far it reads its
// DeviceInfo, its power status (with the phone it charges) and runs the
// shared light previews.
#include "devices/Device.h"

namespace devices::mousepad {

extern const KindTraits kMousePadTraits;

class CMousePadDevice : public CDevice {
  public:
    CMousePadDevice() : CDevice(kMousePadTraits) {}
    ~CMousePadDevice() override;
    void ReadDevice() override;
};

}  // namespace devices::mousepad
