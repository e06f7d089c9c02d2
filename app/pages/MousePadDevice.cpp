/*
 * Builds the mouse pad's page on the shared lighting page around a mouse-pad device, and answers
 * the page's own class name when a caller asks for this type.
 */
#include "app/pages/MousePadDevice.h"

#include "ui/Text.h"

namespace app::pages {

CTervanicMousePadDevice::CTervanicMousePadDevice()
    : CLitDevicePage(hid::kKindMousePad, std::make_unique<devices::mousepad::CMousePadDevice>(),
                     "mousepad_device_key_light"),
      pad_(static_cast<devices::mousepad::CMousePadDevice&>(LitDevice())) {}

void* CTervanicMousePadDevice::GetInterface(std::string_view name) {
    if (ui::EqualsNoCase(name, "TervanicMousePadDevice")) return this;
    return CLitDevicePage::GetInterface(name);
}

}  // namespace app::pages
