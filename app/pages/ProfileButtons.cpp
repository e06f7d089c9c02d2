/*
 * Routes clicks on a device page's profile-panel buttons to that panel. HandleProfileButton picks
 * the action by button name and asks the user first where the action needs it. It then calls the
 * panel and passes the returned ProfileChangeResult to TellFileTrouble, which maps a refused file
 * change to a language key and shows the reason under it. Asker bundles the owner window and DPI
 * that every message box here needs. Rename and Export are kept apart because each has its own
 * early exits. PageOfControl finds the page by walking up from a control, so a button nested
 * anywhere inside the page still reaches it.
 */
#include "app/pages/ProfileButtons.h"

#include "app/MsgWnd.h"
#include "app/pages/UsbDevice.h"
#include "editors/DeviceProfile.h"
#include "ui/Dialogs.h"
#include "ui/Resources.h"
#include "ui/Text.h"

namespace app::pages {

namespace {

using profiles::ProfileChange;
using profiles::ProfileChangeResult;

struct Asker {
    ui::CWindowWnd* owner;
    int dpi;

    // The key goes in as a language key (true), and only a box answer of 1 counts as yes, so
    // closing the box declines.
    bool Confirm(const char* key) const {
        return ShowMessageBox(owner, "", key, dpi, true, kMsgButtonsQuestion) == 1;
    }
    void Tell(const char* key) const {
        ShowMessageBox(owner, "", key, dpi, true, kMsgButtonsNotice);
    }
    // The language text with the technical detail on a line of its own.
    void Tell(const char* key, const std::string& detail) const {
        std::string text = ui::CResourceManager::Instance().GetText(key);
        // Without a detail the box shows the language text alone, with no trailing newline; the
        // text is resolved here, so false is passed.
        if (!detail.empty()) text += "\n" + detail;
        ShowMessageBox(owner, "", text, dpi, false, kMsgButtonsNotice);
    }
};

// What the user is told when a change was refused for a file.
void TellFileTrouble(const Asker& ask, const ProfileChangeResult& r) {
    // Only file-related refusals are reported; success and every other result fall to default and
    // show nothing, so callers can pass any result through here.
    switch (r.change) {
        case ProfileChange::kNotAProfile:
            ask.Tell("profile_import_refused_text", r.reason);
            break;
        case ProfileChange::kNoFactoryProfile:
            ask.Tell("profile_reset_refused_text", r.reason);
            break;
        case ProfileChange::kFileError:
        case ProfileChange::kBadIdentifier:
            ask.Tell("profile_file_failed_text", r.reason);
            break;
        default:
            break;
    }
}

void Rename(editors::CDeviceProfileUI& panel, const Asker& ask) {
    const std::string name = panel.GetNameEditText();
    // An empty name field means no rename and no message.
    if (name.empty()) return;
    const ProfileChangeResult r = panel.RenameProfile(name);
    // Name refusals get their own messages; every other result, success included, goes to
    // TellFileTrouble, which stays silent for results it does not list.
    switch (r.change) {
        case ProfileChange::kBlankName:
            ask.Tell("message_text_25");
            break;
        case ProfileChange::kDuplicateName:
            ask.Tell("message_text_5");
            break;
        case ProfileChange::kNameTooLong:
            ask.Tell("profile_name_too_long_text");
            break;
        default:
            TellFileTrouble(ask, r);
            break;
    }
}

void Export(editors::CDeviceProfileUI& panel, const Asker& ask) {
    const int selected = panel.GetCurSel();
    // With no selection (-1) there is nothing to export. The suggested file name is the entry's
    // list text plus ".json", so "Game" becomes "Game.json".
    if (selected < 0) return;
    const std::optional<std::string> path = ui::SaveFileDialog(
        ask.owner, kProfileFileFilter, panel.ItemText(selected) + ".json", "json");
    // A cancelled dialog gives no path, and nothing is written.
    if (path) TellFileTrouble(ask, panel.ExportProfile(*path));
}

}  // namespace

CTervanicUSBDevice* PageOfControl(ui::CControlUI* control) {
    // The control itself is checked first, then each parent; the first one that answers
    // "TervanicUSBDevice" is the page.
    for (ui::CControlUI* c = control; c; c = c->GetParent())
        if (void* page = c->GetInterface("TervanicUSBDevice"))
            return static_cast<CTervanicUSBDevice*>(page);
    return nullptr;
}

bool HandleProfileButton(CTervanicUSBDevice& page, const std::string& name, ui::CWindowWnd* owner,
                         int dpi, const std::function<void()>& afterReset) {
    editors::CDeviceProfileUI* panel = page.ProfilePanel();
    const Asker ask{owner, dpi};
    auto is = [&name](const char* n) { return ui::EqualsNoCase(name, n); };
    // Without a panel the button counts as unhandled (false), so the caller can route it
    // elsewhere.
    if (!panel) return false;
    // While a profile is being sent, every button is swallowed (true), so the profile list cannot
    // change under the worker.
    if (page.IsApplyingProfile()) return true;
    if (is("profile_fun_spread_btn")) {
        // Toggles the panel's menu.
        panel->ShowMenu(!panel->IsMenuShown());
    } else if (is("device_add_btn")) {
        // The new profile is selected, which switches the device to it.
        if (ask.Confirm("message_text_27")) TellFileTrouble(ask, panel->AddProfile());
    } else if (is("device_sub_btn")) {
        if (ask.Confirm("message_text_29")) TellFileTrouble(ask, panel->DeleteProfile());
    } else if (is("device_copy_btn")) {
        if (ask.Confirm("message_text_26")) TellFileTrouble(ask, panel->CopyProfile());
    } else if (is("device_profile_edit_save_btn")) {
        Rename(*panel, ask);
    } else if (is("device_reset_btn")) {
        // Declining still returns true, because the button was handled.
        if (!ask.Confirm("message_text_22")) return true;
        const ProfileChangeResult r = panel->ResetProfile();
        // Only a reset that succeeded re-sends the selected profile and then runs afterReset; a
        // refused reset just reports why.
        if (!r.Ok()) {
            TellFileTrouble(ask, r);
            return true;
        }
        page.ApplySelectedProfile();
        if (afterReset) afterReset();
    } else if (is("device_import_btn")) {
        if (const std::optional<std::string> path = ui::OpenFileDialog(owner, kProfileFileFilter))
            TellFileTrouble(ask, panel->ImportProfile(*path));
    } else if (is("device_export_btn")) {
        Export(*panel, ask);
    } else {
        // Unknown names return false, so the caller can try its other handlers.
        return false;
    }
    return true;
}

}  // namespace app::pages
