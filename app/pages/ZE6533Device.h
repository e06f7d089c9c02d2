#pragma once
// The headset's page, its light half ("ze6533_device_key_light": the headset
// with its 13 lights, the profile and lighting items) on the shared lighting
// page; its power item shows the headset's battery. The sound editors come
// with the audio chip.
#include "app/pages/LitDevicePage.h"
#include "devices/headset/HeadsetDevice.h"

namespace app::pages {

class CTervanicZE6533Device : public CLitDevicePage {
  public:
    CTervanicZE6533Device();
    std::string_view GetClass() const override { return "TervanicZE6533Device"; }
    void* GetInterface(std::string_view name) override;
    // The headset has a battery: its power item shows it.
    void Setup(const DevicePageSetup& setup) override;
    devices::headset::CHeadsetDevice& Headset() { return headset_; }

  private:
    devices::headset::CHeadsetDevice& headset_;
};

}  // namespace app::pages
