#pragma once
// CMousePadDevice: the lit mouse pad on the wire. It has no keys: a lighting
// page (devices/lightpage), its DeviceInfo read at start-up, and its power
// status with the phone it charges. The pad runs its effects itself; the
// program previews them on the page.
#include "devices/lightpage/LightPageDevice.h"
#include "profiles/BasicProfiledata.h"

namespace devices::mousepad {

extern const KindTraits kMousePadTraits;
extern const lightpage::LightPageKind kMousePadLightPage;

class CMousePadDevice : public lightpage::CLightPageDevice {
  public:
    CMousePadDevice();
    ~CMousePadDevice() override;
    profiles::CBasicProfiledata& Profile() { return profile_; }

  private:
    profiles::CBasicProfiledata profile_;
};

}  // namespace devices::mousepad
