// The main window's input hooks: the install request 0x41E, the hook
// messages and what they reach (the key capture of the key assignment
// editor; the recording modes' messages go to MainMacros.cpp), and the
// routes of the key buttons and the editor's controls.
#include <algorithm>

#include "app/AppMessages.h"
#include "app/MainWnd.h"
#include "app/ipc/MessageNames.h"
#include "app/pages/UsbDevice.h"
#include "hid/Catalog.h"
#include "platform/Debug.h"

namespace app {

namespace {

static_assert(ipc::kHookMessages[hooks::kMsgKeySingleKey] == "WM_HOOK_KEY_SINGLEKEY_MSG");
static_assert(ipc::kHookMessages[hooks::kMsgKeyKbMacro] == "WM_HOOK_KEY_KBMACRO_MSG");
static_assert(ipc::kHookMessages[hooks::kMsgKeyMsMacroLater] == "WM_HOOK_KEY_MSMACROLATER_MSG");

// The hook message a registered number stands for; -1 for none.
int HookMessageIndex(ui::UINT msg) {
    const auto& hook = Registered().hook;
    const auto it = std::find(hook.begin(), hook.end(), msg);
    return msg != 0 && it != hook.end() ? int(it - hook.begin()) : -1;
}

bool TakesKeyCapture(const pages::CTervanicUSBDevice* page) {
    if (!page) return false;
    const hid::DeviceKind kind = page->Kind();
    return kind == hid::kKindMouse || kind == hid::kKindKeyboard;
}

}  // namespace

void CMainWnd::SetHookMode(int mode, bool install, bool withKeyboard, bool withLibrary) {
    // Hooks removed from anywhere (a device switch) end a recording too.
    if (!install && recordingPage_) {
        StopMacroRecording();
        return;
    }
    if (install)
        (void)deviceHook_.InstallHooks(0, mode, this, withKeyboard, withLibrary);
    else
        (void)deviceHook_.RemoveHooks();
    const bool on = deviceHook_.AnyInstalled();
    if (ui::CControlUI* selector = FindControl("device_select_layout")) selector->SetEnabled(!on);
    if (current_)
        if (ui::CControlUI* profiles =
                ui::CPaintManagerUI::FindSubControlByName(current_, "DeviceProfileItem"))
            profiles->SetEnabled(!on);
}

void CMainWnd::OnInputHookRequest(ui::WPARAM w) {
    if (w == 1)
        SetHookMode(hooks::kModeSingleKey, true, true, true);
    else if (w == 0)
        SetHookMode(hooks::kModeNone, false, false, false);
}

void CMainWnd::DeliverHookMessage(hooks::HookMessage message, uint32_t wParam, const void* record) {
    const size_t index = size_t(message);
    if (index < Registered().hook.size())
        SendMessage(Registered().hook[index], wParam, reinterpret_cast<ui::LPARAM>(record));
}

void CMainWnd::OnHookMessage(ui::UINT msg, ui::WPARAM w, ui::LPARAM l) {
    const int index = HookMessageIndex(msg);
    const void* record = reinterpret_cast<const void*>(l);
    // A record is read only while our own hook delivers it, in a mode that
    // sends this message: a pointer from anywhere else is never followed.
    if (index < 0 || !deviceHook_.Produces(hooks::HookMessage(index)) ||
        !deviceHook_.IsDelivering(record)) {
        platform::DebugOutF("hook message %d ignored", index);
        return;
    }
    if (index != hooks::kMsgKeySingleKey) {
        OnMacroHookMessage(index, w, record);
        return;
    }
    const auto* key = static_cast<const hooks::KeyboardHookRecord*>(record);
    const bool down = w == hooks::kKeyDown || w == hooks::kSysKeyDown;
    if (!down || key->Released() || !TakesKeyCapture(current_)) return;
    if (editors::CKeySetControlUI* editor = current_->KeyEditor())
        editor->CaptureKey(uint8_t(key->scanCode), key->Extended());
}

void CMainWnd::OnKeyButton(const ui::TNotifyUI& msg, const RouteHit& hit) {
    // In the lighting mode a key takes the lighting's colour where the
    // device colours its keys one by one (the keyboard's custom mode).
    if (current_ && current_->GetFunctionMode() == pages::kModeLighting &&
        !current_->IsApplyingProfile()) {
        const devices::Result r = current_->Device().SetCustomKeyColor(hit.number);
        if (r.Code() != devices::kResultNoAnswer) {
            current_->Device().RefreshLightPreview();
            current_->RefreshLightButtons();
            return;
        }
    }
    // Outside the key-assignment mode a key click belongs to another editor.
    if (!current_ || !current_->KeyEditor() || current_->GetFunctionMode() != pages::kModeKeys) {
        OnFeatureRoute(msg, hit);
        return;
    }
    (void)current_->OpenKeyEditor(hit.number);
}

void CMainWnd::OnKeyEditorEvent(const ui::TNotifyUI& msg, const RouteHit& hit) {
    // The function and end-mode combos arrive twice (their own handler, then
    // the refresh); the editor does both at the refresh.
    if (hit.route == Route::KeyComboOwnHandler) return;
    editors::CKeySetControlUI* editor = current_ ? current_->KeyEditor() : nullptr;
    if (!editor || !msg.pSender) return;
    editor->SetCaptureWindowOnly(deviceHook_.Backend() &&
                                 !deviceHook_.Backend()->SeesWholeSession());
    (void)editor->HandleEvent(msg.sType, msg.pSender->GetName());
}

}  // namespace app
