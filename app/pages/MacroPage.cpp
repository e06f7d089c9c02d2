// The page's side of the macro editor: it finds the editor in the page skin,
// runs the macro list's buttons (asking the user first where a change needs
// it), renumbers the keys of every profile of the device when a macro is
// deleted, and keeps the key assignment editor and the device in step with
// the macro list. The list and its files are the editor's store.
#include <algorithm>

#include "app/MsgWnd.h"
#include "app/pages/UsbDevice.h"
#include "devices/KeyEngine.h"
#include "devices/ProfiledDevice.h"
#include "editors/DeviceProfile.h"
#include "editors/MacroControl.h"
#include "platform/Debug.h"
#include "profiles/FolderFiles.h"
#include "ui/Dialogs.h"
#include "ui/PaintManager.h"
#include "ui/Resources.h"
#include "ui/Text.h"

namespace app::pages {

namespace {

namespace km = devices::macro;
using km::MacroChange;
using km::MacroChangeResult;

constexpr const char* kMacroFileFilter = "Macro Files(*.mac)|*.mac;";
constexpr int kNoDpi = 96;

}  // namespace

void CTervanicUSBDevice::BindMacroEditor() {
    macroEditor_.Prepare(ui::CPaintManagerUI::FindSubControlByName(this, "MacroControlItem"),
                         "MacroControl", [this](editors::CMacroControlUI& editor) {
                             if (!device_->KeyEngine() || !editor.InitControls()) return false;
                             editor.SetMacroFolder(DeviceFolder());
                             editor.LoadMacroList();
                             return true;
                         });
}

bool CTervanicUSBDevice::HandleMacroListButton(const std::string& name) {
    struct Button {
        const char* name;
        void (CTervanicUSBDevice::*run)();
    };
    static const Button kButtons[] = {
        {"macro_btn_name_add", &CTervanicUSBDevice::AddMacro},
        {"macro_btn_name_sub", &CTervanicUSBDevice::DeleteMacro},
        {"macro_btn_name_edit", &CTervanicUSBDevice::RenameMacro},
        {"macro_btn_import", &CTervanicUSBDevice::ImportMacro},
        {"macro_btn_export", &CTervanicUSBDevice::ExportMacro},
    };
    for (const Button& b : kButtons) {
        if (!ui::EqualsNoCase(name, b.name)) continue;
        if (!MacroEditor()) return false;
        // While a profile goes out the lists stay as they are.
        if (!applying_) (this->*b.run)();
        return true;
    }
    return false;
}

bool CTervanicUSBDevice::AskMacroQuestion(const char* key) {
    lastMacroMessage_ = key;
    return ShowMessageBox(MainWindow(), "", key, kNoDpi, true, kMsgButtonsQuestion) == 1;
}

void CTervanicUSBDevice::TellMacroRefusal(const MacroChangeResult& r) {
    const char* key = nullptr;
    switch (r.change) {
        case MacroChange::kDuplicateName:
            key = "message_text_5";
            break;
        case MacroChange::kLimit:
            key = "macro_limit_text";
            break;
        case MacroChange::kNotAMacro:
            key = "macro_import_refused_text";
            break;
        case MacroChange::kNoEvents:
            key = "macro_no_events_text";
            break;
        case MacroChange::kFileError:
        case MacroChange::kBadIdentifier:
            key = "macro_file_failed_text";
            break;
        default:
            return;  // nothing selected, a blank name: nothing to say
    }
    lastMacroMessage_ = key;
    std::string text = ui::CResourceManager::Instance().GetText(key);
    if (!r.reason.empty()) text += "\n" + r.reason;
    ShowMessageBox(MainWindow(), "", text, kNoDpi, false, kMsgButtonsNotice);
}

void CTervanicUSBDevice::FollowMacroList() {
    if (devices::CKeyEngine* keys = device_->KeyEngine()) keys->LoadConfigLists();
    // A key editor not built yet takes the device's lists when it is.
    editors::CKeySetControlUI* keyEditor = keyEditor_.IfBuilt();
    editors::CMacroControlUI* macroEditor = macroEditor_.IfBuilt();
    if (!keyEditor || !macroEditor) return;
    keyEditor->SetMacroList(macroEditor->GetMacroNames());
    // The key shown takes its assignment again: its macro may have moved.
    if (keyEditor->IsPanelShown())
        if (const auto record = KeyRecordAt(keyEditor->GetKeyRecord().index))
            keyEditor->SetKeyRecord(*record);
}

void CTervanicUSBDevice::AddMacro() {
    if (!AskMacroQuestion("message_text_28")) return;
    const MacroChangeResult r = MacroEditor()->AddMacro();
    if (!r.Ok()) {
        TellMacroRefusal(r);
        return;
    }
    FollowMacroList();
}

void CTervanicUSBDevice::RenameMacro() {
    const MacroChangeResult r = MacroEditor()->RenameMacro();
    if (!r.Ok()) {
        TellMacroRefusal(r);
        return;
    }
    FollowMacroList();
    // The device shows macro names nowhere, but its captions here do; the
    // settings go out as they are now.
    RefreshPage();
    ApplySelectedProfile();
}

std::vector<std::string> CTervanicUSBDevice::MacroProfilePaths() const {
    std::vector<std::string> paths;
    auto* owner = dynamic_cast<devices::CProfiledDevice*>(device_.get());
    if (owner) paths.push_back(owner->ProfilePath());
    if (profilePanel_)
        for (int i = 0; i < profilePanel_->GetProfileCount(); ++i)
            if (std::string path = profilePanel_->GetProfilePath(i);
                !path.empty() && std::find(paths.begin(), paths.end(), path) == paths.end())
                paths.push_back(std::move(path));
    return paths;
}

void CTervanicUSBDevice::RestoreMacroProfiles(const profiles::CFileSnapshot& before) {
    for (const std::string& path : before.Restore())
        platform::DebugOut("macro delete: " + path + " could not be restored");
    if (auto* owner = dynamic_cast<devices::CProfiledDevice*>(device_.get())) owner->LoadProfile();
}

std::optional<bool> CTervanicUSBDevice::RenumberKeysAfterMacroDelete(int k) {
    auto* owner = dynamic_cast<devices::CProfiledDevice*>(device_.get());
    devices::CKeyEngine* keys = device_->KeyEngine();
    if (!owner || !keys) return std::nullopt;
    profiles::CBasicProfiledata& profile = keys->KeyProfile();
    // The other profiles of the device, through the profile's second root.
    std::vector<std::string> others = MacroProfilePaths();
    std::erase(others, owner->ProfilePath());
    const std::vector<std::string> failed =
        km::RenumberProfileFilesAfterMacroDelete(profile, others, k);
    if (!failed.empty()) {
        TellMacroRefusal({MacroChange::kFileError, k, {}, failed.front() + " cannot be written"});
        return std::nullopt;
    }
    // The current profile through the page's own profile object.
    std::vector<profiles::KeyRecord> list = profile.GetKeyList();
    if (!km::RenumberKeysAfterMacroDelete(list, k)) return false;
    profile.SetKeyList(list);
    if (!owner->SaveProfile()) platform::DebugOut("macro delete: the profile was not saved");
    return true;
}

void CTervanicUSBDevice::DeleteMacro() {
    if (!AskMacroQuestion("message_text_4")) return;
    const int k = MacroEditor()->GetSelectedMacroIndex();
    if (k < 0) return;
    devices::CKeyEngine* keys = device_->KeyEngine();
    if (keys && km::KeysUseMacro(keys->KeyProfile().GetKeyList(), k) &&
        !AskMacroQuestion("message_text_2"))
        return;
    // The keys of every profile are renumbered first; when that or the list
    // fails, the profiles get their keys back (on disk and in the page), so
    // no key ends up holding the wrong macro.
    const profiles::CFileSnapshot before(MacroProfilePaths());
    const std::optional<bool> currentChanged = RenumberKeysAfterMacroDelete(k);
    if (!currentChanged) {
        RestoreMacroProfiles(before);
        return;
    }
    const MacroChangeResult r = MacroEditor()->DeleteMacro();
    if (!r.Ok()) {
        TellMacroRefusal(r);
        RestoreMacroProfiles(before);
        FollowMacroList();
        RefreshPage();
        return;
    }
    FollowMacroList();
    if (*currentChanged) {
        RefreshPage();
        ApplySelectedProfile();
    }
}

void CTervanicUSBDevice::ImportMacro() {
    const std::optional<std::string> path = ui::OpenFileDialog(MainWindow(), kMacroFileFilter);
    if (!path || path->empty()) return;
    const MacroChangeResult r = MacroEditor()->ImportMacro(*path);
    if (!r.Ok()) {
        TellMacroRefusal(r);
        return;
    }
    FollowMacroList();
}

void CTervanicUSBDevice::ExportMacro() {
    const int index = MacroEditor()->GetSelectedMacroIndex();
    const km::MacroListEntry* entry =
        MacroEditor()->Store() ? MacroEditor()->Store()->Entry(index) : nullptr;
    if (!entry) return;
    const std::optional<std::string> path =
        ui::SaveFileDialog(MainWindow(), kMacroFileFilter, entry->name + ".mac", "mac");
    if (!path || path->empty()) return;
    TellMacroRefusal(MacroEditor()->ExportMacro(*path));
}

}  // namespace app::pages
