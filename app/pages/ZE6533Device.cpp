#include "app/pages/ZE6533Device.h"

#include "app/pages/DeviceOption.h"
#include "ui/Text.h"

namespace app::pages {

CTervanicZE6533Device::CTervanicZE6533Device()
    : CLitDevicePage(hid::kKindHeadset, std::make_unique<devices::headset::CHeadsetDevice>(),
                     "ze6533_device_key_light"),
      headset_(static_cast<devices::headset::CHeadsetDevice&>(LitDevice())) {}

void* CTervanicZE6533Device::GetInterface(std::string_view name) {
    if (ui::EqualsNoCase(name, "TervanicZE6533Device")) return this;
    return CLitDevicePage::GetInterface(name);
}

void CTervanicZE6533Device::Setup(const DevicePageSetup& setup) {
    CLitDevicePage::Setup(setup);
    if (CMpDevicePowerUI* power = PowerItem()) power->ShowPowerArea(true);
}

}  // namespace app::pages
