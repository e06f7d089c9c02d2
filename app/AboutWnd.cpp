/*
 * Fills the about window's title and version label in the current language and keeps them current.
 * ShowVersion runs when the window is initialised and again on each language-change message. Timer
 * 1 is killed the first time it fires, whether it arrives as a notification or as a raw message.
 * Clicks on the homepage button stop here and never reach the base handler.
 */
#include "app/AboutWnd.h"

#include "app/AppMessages.h"
#include "hid/Catalog.h"
#include "ui/Resources.h"
#include "ui/Text.h"

namespace app {

std::string ApplicationVersionText() {
    // The version is the text of the first catalog row whose updateKind is 0. With no such row the
    // label shows only the prefix text.
    for (const hid::UpdateCatalogEntry& row : hid::UpdateCatalog())
        if (row.updateKind == 0) return row.versionText;
    return {};
}

void CAboutWnd::InitWindow() {
    ShowVersion();
}

void CAboutWnd::ShowVersion() {
    // The desktop's task list names the window by its title, in the current language.
    const std::string title = ui::CResourceManager::Instance().GetText("about_title_text");
    if (!title.empty()) SetWindowText(title);
    ui::CControlUI* probe = FindControl("text_test");
    ui::CControlUI* label = FindControl("software_ver_label");
    if (!probe || !label) return;
    // The text_test control turns the resource key software_rev_text into text in the current
    // language, and that text becomes the label's prefix.
    probe->SetResourceText(true);
    probe->SetText("software_rev_text");
    label->SetText(probe->GetText() + ApplicationVersionText());
}

void CAboutWnd::Notify(ui::TNotifyUI& msg) {
    if (msg.sType == "click" && msg.pSender && msg.pSender->IsName("homepage_btn")) return;
    if (msg.sType == "timer" && msg.wParam == 1) {
        KillTimer(1);
        return;
    }
    WindowImplBase::Notify(msg);
}

ui::LRESULT CAboutWnd::HandleCustomMessage(ui::UINT msg, ui::WPARAM w, ui::LPARAM l,
                                           bool& handled) {
    if (msg == kMsgLanguageChanged) {
        ShowVersion();
        // The label and title have just changed, so the manager is told to lay out and repaint
        // again.
        pm_.Invalidate();
        pm_.NeedUpdate();
        handled = true;
        return 0;
    }
    if (msg == ui::WM_TIMER && w == 1) {
        KillTimer(1);
        handled = true;
        return 0;
    }
    return WindowImplBase::HandleCustomMessage(msg, w, l, handled);
}

}  // namespace app
