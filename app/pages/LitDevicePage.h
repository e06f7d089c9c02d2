#pragma once
// The page of a device whose settings are one lighting page (the mouse pad,
// the headset's light half): the picture with its lights in the select
// panel, the profile item and the lighting editor item. The page owns the
// kind's wire-side device (devices::lightpage::CLightPageDevice), shows its
// profile and paints the frames its lighting thread computes; it never
// computes a frame or builds a report.
//
// Threads: page work runs on the UI thread; the device's lighting thread
// computes the previews the page paints.
#include <memory>

#include "app/pages/UsbDevice.h"
#include "devices/lightpage/LightPageDevice.h"

namespace app::pages {

class CLitDevicePage : public CTervanicUSBDevice {
  public:
    // `lightArea`: the name of the page's picture row ("mousepad_device_key_light").
    CLitDevicePage(hid::DeviceKind kind,
                   std::unique_ptr<devices::lightpage::CLightPageDevice> device,
                   const char* lightArea);

    devices::lightpage::CLightPageDevice& LitDevice() { return lit_; }

    // The select panel with its lights, then the page's own parts.
    void BindPageButtons() override;
    // The profile file and its light record into the device's light state.
    void ApplyProfileToPage() override;
    // The lists again and the lights painted from the device's preview.
    void RefreshPage() override;
    // The settings read, then the main window hears the current profile.
    void ReloadSettings() override;
    // The factory profile replaces the profile (saved) and is shown; false
    // when the factory file is no valid profile of the kind.
    bool LoadDefaultProfile();

    ui::CControlUI* LightArea() const { return lightArea_; }
    ui::CControlUI* ProfileItem() const { return profileItem_; }
    ui::CControlUI* LightControlItem() const { return lightItem_; }

  private:
    devices::lightpage::CLightPageDevice& lit_;
    const char* lightAreaName_;
    ui::CControlUI* lightArea_ = nullptr;
    ui::CControlUI* profileItem_ = nullptr;
    ui::CControlUI* lightItem_ = nullptr;
};

}  // namespace app::pages
