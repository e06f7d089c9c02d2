#pragma once
// CHeadsetDevice: the headset's HID side. So far it reads its power status
// and runs the shared light previews.
#include "devices/Device.h"

namespace devices::headset {

extern const KindTraits kHeadsetTraits;

class CHeadsetDevice : public CDevice {
  public:
    CHeadsetDevice() : CDevice(kHeadsetTraits) {}
    ~CHeadsetDevice() override;
    void ReadDevice() override;
};

}  // namespace devices::headset
