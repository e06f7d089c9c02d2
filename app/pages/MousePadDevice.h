#pragma once
// The mouse pad's page ("mousepad_device_key_light": the pad with its 15
// lights, the profile and lighting items) on the shared lighting page.
#include "app/pages/LitDevicePage.h"
#include "devices/mousepad/MousePadDevice.h"

namespace app::pages {

class CTervanicMousePadDevice : public CLitDevicePage {
  public:
    CTervanicMousePadDevice();
    std::string_view GetClass() const override { return "TervanicMousePadDevice"; }
    void* GetInterface(std::string_view name) override;
    devices::mousepad::CMousePadDevice& Pad() { return pad_; }

  private:
    devices::mousepad::CMousePadDevice& pad_;
};

}  // namespace app::pages
