// The page's side of the lighting editor: it finds the editor in the page
// skin and binds it to the page's device (the device keeps the records, the
// profile and the wire), with the page's light buttons as its preview.
#include "app/pages/UsbDevice.h"
#include "editors/LightControl.h"
#include "ui/PaintManager.h"

namespace app::pages {

void CTervanicUSBDevice::BindLightEditor() {
    lightEditor_.Prepare(ui::CPaintManagerUI::FindSubControlByName(this, "LightControlItem"),
                         "LightControl", [this](editors::CLightControlUI& editor) {
                             if (!editor.InitControls()) return false;
                             editor.SetDeviceType(TypeCode());
                             editor.Bind(device_.get(), [this] { RefreshLightButtons(); });
                             editor.ShowDevice();
                             if (lightSync_) editor.SetSyncAvailable(*lightSync_);
                             return true;
                         });
}

void CTervanicUSBDevice::RefreshLightEditor() {
    if (editors::CLightControlUI* editor = lightEditor_.IfBuilt()) editor->ShowDevice();
}

void CTervanicUSBDevice::SetLightSyncAvailable(bool on) {
    lightSync_ = on;
    if (editors::CLightControlUI* editor = lightEditor_.IfBuilt()) editor->SetSyncAvailable(on);
}

}  // namespace app::pages
