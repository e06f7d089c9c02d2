// The main window's side of the macro editor: its events go to the editor of
// the current page (mouse or keyboard), the list buttons through the page,
// the action menu's items to the editor, and the recorder: the start buttons
// and menu items install the input hooks in the placement's mode, the hook
// messages of the four recording modes reach the recording editor, and the
// stop button ends it and saves the macro. The fire-key editor's events go
// to the page of the current mouse.
#include <QCursor>
#include <utility>

#include "app/MainWnd.h"
#include "app/pages/MouseDevice.h"
#include "app/pages/UsbDevice.h"
#include "editors/MacroControl.h"
#include "platform/Debug.h"
#include "ui/Menu.h"
#include "ui/Text.h"

namespace app {

namespace {

namespace km = devices::macro;
using km::MacroDelayMode;
using km::RecordPlacement;

// The hook mode each placement records in.
constexpr int kPlacementModes[km::kRecordPlacements] = {
    hooks::kModeMacroAppend, hooks::kModeMacroBefore, hooks::kModeMacroAfter,
    hooks::kModeMacroReplace};

// The hook messages of the recording modes: where their events go and
// whether they carry a key (else a mouse button).
struct RecordMessage {
    hooks::HookMessage message;
    RecordPlacement placement;
    bool keyboard;
};
constexpr RecordMessage kRecordMessages[] = {
    {hooks::kMsgKeyKbMacro, RecordPlacement::kAppend, true},
    {hooks::kMsgKeyMsMacro, RecordPlacement::kAppend, false},
    {hooks::kMsgKeyKbMacroPrevious, RecordPlacement::kBefore, true},
    {hooks::kMsgKeyMsMacroPrevious, RecordPlacement::kBefore, false},
    {hooks::kMsgKeyKbMacroLater, RecordPlacement::kAfter, true},
    {hooks::kMsgKeyMsMacroLater, RecordPlacement::kAfter, false},
    {hooks::kMsgKeyKbMacroSingle, RecordPlacement::kReplace, true},
    {hooks::kMsgKeyMsMacroSingle, RecordPlacement::kReplace, false},
};

// The action menu's items that start a recording; `fixedOrMeasured` takes
// the delay mode the fixed-delay option chooses.
struct RecordItem {
    const char* name;
    RecordPlacement placement;
    MacroDelayMode mode;
    bool fixedOrMeasured;
};
constexpr RecordItem kRecordItems[] = {
    {"redio_previous_record_time", RecordPlacement::kBefore, MacroDelayMode::kMeasured, true},
    {"redio_previous_constant_time", RecordPlacement::kBefore, MacroDelayMode::kFixed, false},
    {"redio_previous_ignore_time", RecordPlacement::kBefore, MacroDelayMode::kNone, false},
    {"redio_later_record_time", RecordPlacement::kAfter, MacroDelayMode::kMeasured, true},
    {"redio_later_constant_time", RecordPlacement::kAfter, MacroDelayMode::kFixed, false},
    {"redio_later_ignore_time", RecordPlacement::kAfter, MacroDelayMode::kNone, false},
    {"macro_action_edit", RecordPlacement::kReplace, MacroDelayMode::kNone, false},
};

bool HasMacroEditor(const pages::CTervanicUSBDevice* page) {
    return page && (page->Kind() == hid::kKindMouse || page->Kind() == hid::kKindKeyboard) &&
           page->MacroEditor();
}

}  // namespace

editors::CMacroControlUI* CMainWnd::CurrentMacroEditor() const {
    return HasMacroEditor(current_) ? current_->MacroEditor() : nullptr;
}

void CMainWnd::OnMacroEditorEvent(const ui::TNotifyUI& msg, const RouteHit&) {
    editors::CMacroControlUI* editor = CurrentMacroEditor();
    if (!editor || !msg.pSender || recordingPage_) return;
    const std::string name = msg.pSender->GetName();
    if (msg.sType == "menu") {
        ShowMacroActionMenu();
        return;
    }
    if (msg.sType == "click" && current_->HandleMacroListButton(name)) return;
    (void)editor->HandleEvent(msg.sType, name);
}

void CMainWnd::ShowMacroActionMenu() {
    ui::CMenuWnd::CloseCurrent();
    const QPoint at = QCursor::pos();
    ui::CMenuWnd::ShowMenu(this, editors::CMacroControlUI::kActionMenu, at,
                           ui::CMenuWnd::AlignForTaskbar(at), dpi_);
}

bool CMainWnd::OnMacroMenuItem(const std::string& name) {
    editors::CMacroControlUI* editor = CurrentMacroEditor();
    if (!editor || recordingPage_) return false;
    if (editor->InsertMenuAction(name)) {
        (void)editor->SaveMacro();
        return true;
    }
    for (const RecordItem& item : kRecordItems) {
        if (!ui::EqualsNoCase(name, item.name)) continue;
        StartMacroRecording(item.placement,
                            item.fixedOrMeasured ? editor->ChosenDelayMode() : item.mode);
        return true;
    }
    return false;
}

void CMainWnd::OnMacroRecorderEvent(const ui::TNotifyUI& msg, const RouteHit&) {
    editors::CMacroControlUI* editor = CurrentMacroEditor();
    if (!editor || !msg.pSender || msg.sType != "click") return;
    const std::string name = msg.pSender->GetName();
    if (ui::EqualsNoCase(name, "macro_btn_starredio") && !recordingPage_)
        StartMacroRecording(RecordPlacement::kAppend, editor->ChosenDelayMode());
    else if (ui::EqualsNoCase(name, "macro_btn_stopredio"))
        StopMacroRecording();
}

void CMainWnd::StartMacroRecording(RecordPlacement placement, MacroDelayMode mode) {
    editors::CMacroControlUI* editor = CurrentMacroEditor();
    if (!editor || recordingPage_ || editor->GetSelectedMacroIndex() < 0) return;
    editor->StartRecord(mode);
    SetHookMode(kPlacementModes[size_t(placement)], true, true, true);
    if (!deviceHook_.KeyboardInstalled()) {
        // The keyboard is taken elsewhere: nothing can be recorded.
        platform::DebugOut("macro recording: the keyboard hook was not installed");
        editor->StopRecord();
        SetHookMode(hooks::kModeNone, false, false, false);
        return;
    }
    recordingPage_ = current_;
}

void CMainWnd::StopMacroRecording() {
    pages::CTervanicUSBDevice* page = std::exchange(recordingPage_, nullptr);
    SetHookMode(hooks::kModeNone, false, false, false);
    editors::CMacroControlUI* editor = page ? page->MacroEditor() : nullptr;
    if (!editor) return;
    editor->StopRecord();
    (void)editor->SaveMacro();
}

void CMainWnd::OnMacroHookMessage(int index, ui::WPARAM w, const void* record) {
    editors::CMacroControlUI* editor = recordingPage_ ? recordingPage_->MacroEditor() : nullptr;
    if (!editor || !editor->IsRecording()) return;
    for (const RecordMessage& m : kRecordMessages) {
        if (int(m.message) != index) continue;
        if (m.keyboard) {
            const auto* key = static_cast<const hooks::KeyboardHookRecord*>(record);
            editor->OnKeyboardMacroEvent(m.placement, uint32_t(w), key->scanCode, key->Extended());
        } else {
            const auto* mouse = static_cast<const hooks::MouseHookRecord*>(record);
            editor->OnMouseMacroEvent(m.placement, uint32_t(w), QPoint(mouse->x, mouse->y),
                                      mouse->HighWord());
        }
        return;
    }
}

void CMainWnd::OnFireKeyEditorEvent(const ui::TNotifyUI& msg, const RouteHit&) {
    auto* mouse = dynamic_cast<pages::CTervanicMouseDevice*>(current_);
    if (!mouse || !msg.pSender || mouse->TypeCode() != hid::kTypeMouse) return;
    mouse->HandleShootEvent(msg.sType, msg.pSender->GetName());
}

}  // namespace app
