/*
 * Runs the settings window: the language list, the autostart check box and the update list fed by
 * an update::CUpdateService. The service is created on "windowinit" and reports through
 * OnUpdateChanged and OnUpdateStartFailed. Those post messages, so HandleCustomMessage redraws
 * from the service's snapshot on the window thread. User choices in the list go back through
 * SetChecked and ConfirmUpdate. A close request is held back while the service says it cannot
 * close, except through StopAndClose, which the close buttons and the system close command use.
 */
#include "app/SetWnd.h"

#include "app/AppMessages.h"
#include "app/Dpi.h"
#include "app/MsgWnd.h"
#include "app/UpdateListItem.h"
#include "platform/Debug.h"
#include "profiles/AppFolders.h"
#include "profiles/Autostart.h"
#include "ui/Containers.h"
#include "ui/Controls.h"
#include "ui/InputControls.h"
#include "ui/List.h"
#include "ui/Text.h"
#include "update/UpdateConfig.h"

namespace app {

CSetWnd::CSetWnd() : setup_(std::make_unique<update::UpdateServiceSetup>()) {}

// The service is also stopped in the destructor, after any stop on the close paths.
CSetWnd::~CSetWnd() {
    // The threads may still post to this window: they end first.
    StopUpdateService();
}

void CSetWnd::InitWindow() {
    ResizeClient(kWidth, kHeight);
    // Found while the list is empty: each list item has an
    // "update_status_text" of its own, and names compare without case.
    statusText_ = FindControl("Update_Status_text");
    statusRing_ = FindControl("update_status_ring");
    statusImage_ = FindControl("update_status_image");
    ShowAutostart();
    // The service starts only once the controls exist, since its first report redraws the list.
    AddNotifyHandler("windowinit", [this](ui::TNotifyUI&) { StartUpdateService(); });
}

void CSetWnd::SetDpi(int dpi) {
    // Applies the DPI and resizes even when the value has not changed.
    dpi_ = ValidDpiOr96(dpi, "SET_WND DPI SET ERROR");
    pm_.SetDPI(dpi_);
    ResizeClient(pm_.ScaleValue(kWidth), pm_.ScaleValue(kHeight));
}

void CSetWnd::SetMainWindow(ui::CWindowWnd* main, int languageIndex) {
    main_ = main;
    languageIndex_ = languageIndex;
    FillLanguageList();
}

void CSetWnd::FillLanguageList() {
    auto* combo = FindControlAs<ui::CComboUI>("Language_combox_info");
    if (!combo) return;
    // filling_ makes Notify ignore item selections caused by the refill, so rebuilding the list
    // never sends a language change to the main window.
    filling_ = true;
    combo->RemoveAll();
    for (const LanguageEntry& entry : ReadLanguageConfig()) {
        auto* item = new ui::CListLabelElementUI();
        item->SetText(entry.text);
        combo->Add(item);
    }
    // An index outside the rebuilt list leaves the selection to the combo.
    if (languageIndex_ >= 0 && languageIndex_ < combo->GetCount())
        combo->SelectItem(languageIndex_, false, false);
    filling_ = false;
}

// ---- the start with the session ------------------------------------------

void CSetWnd::ShowAutostart() {
    if (auto* check = FindControlAs<ui::CCheckBoxUI>("autostart_check"))
        check->SetCheck(profiles::IsAutostartOn(), false);
}

void CSetWnd::OnAutostartChanged(ui::CControlUI* option) {
    auto* check = dynamic_cast<ui::CCheckBoxUI*>(option);
    if (!check) return;
    const bool on = check->GetCheck();
    // Writes or removes the entry for this executable; a failure is only traced.
    if (!profiles::SetAutostart(on, profiles::ProgramExecutable())) {
        platform::DebugOutF("autostart %s failed: %s", on ? "on" : "off",
                            profiles::AutostartFilePath().c_str());
    }
    // The option says what the session will do, whatever was asked.
    check->SetCheck(profiles::IsAutostartOn(), false);
}

// ---- the update service ---------------------------------------------------

void CSetWnd::SetUpdateEntries(std::vector<update::UpdateEntry> entries) {
    setup_->entries = std::move(entries);
}

void CSetWnd::SetUpdateSetup(update::UpdateServiceSetup setup) {
    *setup_ = std::move(setup);
}

void CSetWnd::StartUpdateService() {
    // Calling again while a service exists does nothing.
    if (service_) return;
    // An empty appDataRoot means no setup was given, so the configuration and folders are read
    // here; a setup that sets appDataRoot keeps its own config.
    if (setup_->appDataRoot.empty()) {
        setup_->config = update::ReadUpdateConfig();
        setup_->appDataRoot = profiles::GetAppDataRoot();
        setup_->updateFolder = profiles::GetUpdateFolder();
    }
    service_ = std::make_unique<update::CUpdateService>(*setup_, this, &runner_);
    service_->StartUpdateService();
}

void CSetWnd::StopUpdateService() {
    if (service_) service_->StopUpdateService();
}

void CSetWnd::OnUpdateChanged() {
    // Posting hands the report to the window's thread, since the service calls this from its own
    // threads.
    PostMessage(kMsgUpdateChanged, 0, 0);
}

void CSetWnd::OnUpdateStartFailed() {
    PostMessage(kMsgUpdateStartFailed, 0, 0);
}

CUpdateInfoListItemUI* CSetWnd::ListItem(int index) const {
    auto* list = FindControlAs<ui::CListUI>("device_update_list_info");
    if (!list || index < 0 || index >= list->GetCount()) return nullptr;
    return dynamic_cast<CUpdateInfoListItemUI*>(list->GetItemAt(index));
}

void CSetWnd::ShowUpdateSnapshot() {
    if (!service_) return;
    const update::UpdateSnapshot s = service_->Snapshot();
    auto* list = FindControlAs<ui::CListUI>("device_update_list_info");
    // showing_ marks check-box changes as coming from Show, so OnUpdateControl does not send them
    // back to the service.
    showing_ = true;
    for (size_t k = 0; list && k < s.items.size(); ++k) {
        // The list only grows. A missing row is built from the item skin, a failed build ends the
        // loop, and rows beyond the snapshot are left as they are.
        if (int(k) >= list->GetCount()) {
            ui::CDialogBuilder builder;
            ui::CControlUI* item = builder.Create(kUpdateListItemSkin, this, &pm_);
            if (!item) break;
            list->Add(item);
        }
        if (CUpdateInfoListItemUI* item = ListItem(int(k))) item->Show(s.items[k]);
    }
    showing_ = false;
    if (ui::CControlUI* button = FindControl("update_fw_and_ap")) {
        button->SetEnabled(s.updateButton);
        button->SetVisible(s.updateButton);
    }
    SetUpdateStatus(s.windowStatus, s.lastCheckDate);
}

void CSetWnd::SetUpdateStatus(int status, const std::string& date) {
    // A negative status leaves the status area unchanged. Status 0 shows the ring, and any other
    // value shows the image.
    if (status < 0) return;
    if (statusRing_) statusRing_->SetVisible(status == 0);
    if (statusImage_) statusImage_->SetVisible(status != 0);
    ui::CControlUI* text = statusText_;
    if (!text) return;
    text->SetResourceText(true);
    text->SetText(WindowStatusTextKey(status));
    if (status == update::kWindowLatest) {
        // The label keeps the composed text unchanged from here on.
        const std::string composed = text->GetText() + date;
        text->SetResourceText(false);
        text->SetText(composed);
        // The main window's update mark is cleared only when the shown status changes to latest,
        // not on each redraw.
        if (main_ && shownWindowStatus_ != status) main_->PostMessage(kMsgClearUpdateMark, 0, 0);
    }
    shownWindowStatus_ = status;
}

void CSetWnd::OnUpdateControl(ui::TNotifyUI& msg) {
    if (!service_) return;
    if (msg.sType == "selectchanged" && msg.pSender->IsName("check_name_select")) {
        if (showing_) return;
        ui::CControlUI* c = msg.pSender;
        // The check box sits inside a list item, so parents are walked until one answers to the
        // item's interface.
        while (c && !c->GetInterface("UpdateInfoListItemUI"))
            c = c->GetParent();
        auto* item = c ? static_cast<CUpdateInfoListItemUI*>(c) : nullptr;
        if (item) service_->SetChecked(item->GetIndex(), item->IsChecked());
        return;
    }
    if (msg.sType != "click") return;
    auto* tabs = FindControlAs<ui::CTabLayoutUI>("get_update_tab_layout");
    if (msg.pSender->IsName("update_fw_and_ap")) {
        if (tabs) tabs->SelectItem(1);
    } else if (msg.pSender->IsName("update_OK_btn")) {
        service_->ConfirmUpdate();
        // Disabled until a later snapshot enables it again through updateButton.
        if (ui::CControlUI* button = FindControl("update_fw_and_ap")) button->SetEnabled(false);
        if (tabs) tabs->SelectItem(0);
    } else if (msg.pSender->IsName("set_in_update_wnd_btn")) {
        if (ui::CControlUI* tip = FindControl("update_tishi_layout")) tip->SetVisible(false);
        // With the tip hidden, the window goes back to its base size at the current DPI.
        ResizeClient(pm_.ScaleValue(kWidth), pm_.ScaleValue(kHeight));
    }
}

// ---- closing ----------------------------------------------------------------

void CSetWnd::StopAndClose() {
    StopUpdateService();
    // forceClose_ lets OnClose pass even while an item is busy.
    forceClose_ = true;
    Close(0);
}

ui::LRESULT CSetWnd::OnClose(ui::UINT, ui::WPARAM, ui::LPARAM, bool& handled) {
    // A close request waits while an item downloads or updates.
    if (!forceClose_ && service_ && !service_->CanClose()) {
        // Marking the close handled swallows the request, and the window stays open.
        handled = true;
        return 0;
    }
    StopUpdateService();
    // Left unhandled, so the base class goes on closing.
    handled = false;
    return 0;
}

ui::LRESULT CSetWnd::OnSysCommand(ui::UINT, ui::WPARAM w, ui::LPARAM, bool& handled) {
    // The low four bits of the system command are masked off before the comparison with SC_CLOSE.
    handled = (w & 0xFFF0) == ui::SC_CLOSE;
    if (handled) StopAndClose();
    return 0;
}

void CSetWnd::Notify(ui::TNotifyUI& msg) {
    if (msg.sType == "itemselect" && msg.pSender && msg.pSender->IsName("Language_combox_info")) {
        auto* combo = dynamic_cast<ui::CComboUI*>(msg.pSender);
        if (filling_ || !combo) return;
        // The user's choice is kept and sent to the main window; -1, meaning nothing selected, is
        // not sent.
        languageIndex_ = combo->GetCurSel();
        if (main_ && languageIndex_ >= 0)
            main_->SendMessage(kMsgLanguageChanged, ui::WPARAM(languageIndex_), 0);
        return;
    }
    if (msg.sType == "selectchanged" && msg.pSender && msg.pSender->IsName("autostart_check")) {
        OnAutostartChanged(msg.pSender);
        return;
    }
    if (msg.sType == "click" && msg.pSender &&
        (msg.pSender->IsName("laterbtn") || msg.pSender->IsName("closebtn"))) {
        StopAndClose();
        return;
    }
    // Other notifications from named controls go to the update handler before the base class sees
    // them.
    if (msg.pSender) OnUpdateControl(msg);
    WindowImplBase::Notify(msg);
}

ui::LRESULT CSetWnd::HandleCustomMessage(ui::UINT msg, ui::WPARAM w, ui::LPARAM l, bool& handled) {
    // Each branch below counts as handled; the flag is cleared only for messages passed to the
    // base class.
    handled = true;
    if (msg == kMsgLanguageChanged) {
        pm_.ReloadText();
        pm_.NeedUpdate();
        return 0;
    }
    if (msg == kMsgUpdateChanged) {
        ShowUpdateSnapshot();
        return 0;
    }
    if (msg == kMsgUpdateStartFailed) {
        // An empty title leaves the skin's title, and the text is shown as given, not as a
        // resource key.
        ShowMessageBox(this, "", "Update failed!", dpi_, false, kMsgButtonsNotice);
        return 0;
    }
    // The msg != 0 test keeps a zero identity from matching any message.
    if (msg == Registered().identity[kFirstIdentity] && msg != 0) {
        // The external updater's report, then a close request (it succeeds
        // once no item is busy, so a finished update closes the window).
        if (service_) service_->OnUpdateProgress(int(w), int(l));
        Close(0);
        return 0;
    }
    handled = false;
    return WindowImplBase::HandleCustomMessage(msg, w, l, handled);
}

}  // namespace app
