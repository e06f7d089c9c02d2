// The page's side of the lighting editor: it finds the editor in the page
// skin and binds it to the page's device (the device keeps the records, the
// profile and the wire), with the page's light buttons as its preview.
#include "app/pages/UsbDevice.h"
#include "editors/LightControl.h"
#include "ui/PaintManager.h"

namespace app::pages {

void CTervanicUSBDevice::BindLightEditor() {
    lightEditor_ = nullptr;
    ui::CControlUI* c = ui::CPaintManagerUI::FindSubControlByName(this, "LightControlItem");
    auto* editor =
        c ? static_cast<editors::CLightControlUI*>(c->GetInterface("LightControl")) : nullptr;
    if (!editor || !editor->InitControls()) return;
    lightEditor_ = editor;
    editor->SetDeviceType(TypeCode());
    editor->Bind(device_.get(), [this] { RefreshLightButtons(); });
    editor->ShowDevice();
}

void CTervanicUSBDevice::RefreshLightEditor() {
    if (lightEditor_) lightEditor_->ShowDevice();
}

}  // namespace app::pages
