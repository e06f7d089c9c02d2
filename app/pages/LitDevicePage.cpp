/*
 * Implements the lit page's steps on top of the USB device page. The constructor keeps a typed
 * reference to the light-page device the base now owns. Binding looks up the light area, profile
 * item and lighting editor item by name once the base has bound its buttons. Loading a profile,
 * refreshing and reloading settings all read from that device.
 */
#include "app/pages/LitDevicePage.h"

#include "app/AppMessages.h"
#include "ui/PaintManager.h"

namespace app::pages {

CLitDevicePage::CLitDevicePage(hid::DeviceKind kind,
                               std::unique_ptr<devices::lightpage::CLightPageDevice> device,
                               const char* lightArea)
    : CTervanicUSBDevice(kind, std::move(device)),
      lit_(static_cast<devices::lightpage::CLightPageDevice&>(Device())),
      lightAreaName_(lightArea) {}

void CLitDevicePage::BindPageButtons() {
    CTervanicUSBDevice::BindPageButtons();
    lightArea_ = ui::CPaintManagerUI::FindSubControlByName(this, lightAreaName_);
    profileItem_ = ui::CPaintManagerUI::FindSubControlByName(this, "DeviceProfileItem");
    lightItem_ = ui::CPaintManagerUI::FindSubControlByName(this, "LightControlItem");
}

void CLitDevicePage::ApplyProfileToPage() {
    lit_.LoadProfile();
    lit_.LoadLightState();
}

void CLitDevicePage::RefreshPage() {
    if (lit_.Engine()) lit_.Engine()->LoadConfigLists();
    RefreshLightButtons();
}

void CLitDevicePage::ReloadSettings() {
    CTervanicUSBDevice::ReloadSettings();
    const auto* engine = lit_.Engine();
    // The current profile is sent only when there is both a main window and an engine; otherwise
    // the base reload is all that happens.
    if (MainWindow() && engine)
        MainWindow()->SendMessage(kMsgSettingsRead, ui::WPARAM(engine->CurrentProfile()), 0);
}

bool CLitDevicePage::LoadDefaultProfile() {
    // A factory profile that fails to load leaves the page as it was, with no refresh.
    if (!lit_.LoadDefaultProfile()) return false;
    RefreshPage();
    return true;
}

}  // namespace app::pages
