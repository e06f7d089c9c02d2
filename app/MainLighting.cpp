// The main window's side of the lighting editor: its events go to the editor
// of the page that holds the control, and "deng_same_mode" synchronises the
// lighting of every device.
#include "app/MainWnd.h"
#include "app/pages/DeviceOption.h"
#include "app/pages/ProfileButtons.h"
#include "app/pages/UsbDevice.h"
#include "devices/links/LightSync.h"
#include "editors/LightControl.h"
#include "ui/Text.h"

namespace app {

void CMainWnd::OnLightEditorEvent(const ui::TNotifyUI& msg, const RouteHit& hit) {
    pages::CTervanicUSBDevice* page = msg.pSender ? pages::PageOfControl(msg.pSender) : nullptr;
    // A page that sends a profile is disabled; nothing reaches its device.
    if (!page || page->IsApplyingProfile()) return;
    if (msg.sType == "click" && ui::EqualsNoCase(msg.pSender->GetName(), "deng_same_mode")) {
        SynchroniseLighting(*page);
        return;
    }
    editors::CLightControlUI* editor = page->LightEditor();
    if (!editor) return;
    switch (hit.route) {
        case Route::LightingAudioRecord:
        case Route::AudioColours:
        case Route::AudioColourPreset:
            (void)editor->HandleAudioEvent(msg, hit.number);
            break;
        default:
            (void)editor->HandleLightEvent(msg, hit.number);
            break;
    }
}

void CMainWnd::SynchroniseLighting(pages::CTervanicUSBDevice& source) {
    // The devices of the pages; one that sends a profile keeps out of it.
    devices::links::DeviceLists lists;
    std::vector<pages::CTervanicUSBDevice*> taking;
    for (int i = 0; i < DeviceItemCount(); ++i) {
        pages::CTervanicUSBDevice* page = DeviceItem(i)->Device();
        if (!page || page->IsApplyingProfile()) continue;
        lists.byKind[size_t(page->Kind())].push_back(&page->Device());
        taking.push_back(page);
    }
    const auto sync = devices::links::SynchroniseLighting(lists, source.Device());
    if (!sync) return;
    if (lightSync_) lightSync_->SetCommonState(sync->common);
    for (pages::CTervanicUSBDevice* page : taking) {
        page->RefreshLightEditor();
        page->RefreshLightButtons();
    }
}

}  // namespace app
