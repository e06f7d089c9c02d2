// The mouse page's side of the fire-key editor: it sets the editor up on the
// mouse's device folder, runs import, export and reset of the chosen gun
// (saying why a file was refused) and writes the four guns to the mouse.
#include "app/MsgWnd.h"
#include "app/pages/MouseDevice.h"
#include "editors/ShootControl.h"
#include "profiles/AppFolders.h"
#include "ui/Dialogs.h"
#include "ui/PaintManager.h"
#include "ui/Resources.h"
#include "ui/Text.h"

namespace app::pages {

namespace {

namespace km = devices::macro;

// File filter for the gun import and export dialogs.
constexpr const char* kShootFileFilter = "Shoot Files(*.shoot)|*.shoot;";
// Gun messages use a fixed 96 DPI instead of asking the window.
constexpr int kNoDpi = 96;

// Maps a gun change result to the language key of its message. It returns nullptr for success and
// for results that need no message, so ImportGun then stays silent.
const char* TroubleKey(const km::GunChangeResult& r) {
    switch (r.change) {
        case km::GunChange::kNotAGunFile:
        case km::GunChange::kNoSource:
            return "shoot_import_refused_text";
        case km::GunChange::kFileError:
            return "shoot_file_failed_text";
        default:
            return nullptr;
    }
}

}  // namespace

void CTervanicMouseDevice::BindShootEditor() {
    // The lambda runs when the editor is built. It returns false when the page has no device name
    // or the controls fail to initialise; otherwise gun 0 and bullet 0 start selected.
    shootEditor_.Prepare(ui::CPaintManagerUI::FindSubControlByName(this, "ShootControlItem"),
                         "ShootControl", [this](editors::CShootControlUI& editor) {
                             if (DeviceName().empty()) return false;
                             editor.SetShootDataFolder(DeviceFolder());
                             editor.SetShootDefaultFolder(profiles::GetDefaultDataFolder());
                             if (!editor.InitShootControls()) return false;
                             editor.SelectGun(0);
                             editor.SelectBullet(0);
                             return true;
                         });
}

void CTervanicMouseDevice::TellShootTrouble(const char* key, const std::string& detail) {
    // Keeps the language key of the message shown last, before the box appears.
    lastShootMessage_ = key;
    std::string text = ui::CResourceManager::Instance().GetText(key);
    if (!detail.empty()) text += "\n" + detail;
    ShowMessageBox(MainWindow(), "", text, kNoDpi, false, kMsgButtonsNotice);
}

void CTervanicMouseDevice::HandleShootEvent(const std::string& type, const std::string& name) {
    editors::CShootControlUI* editor = ShootEditor();
    // Without an editor (not built yet, or none on the page), every shoot event is ignored.
    if (!editor) return;
    auto is = [&name](const char* n) { return ui::EqualsNoCase(name, n); };
    // Only clicks on these four buttons are handled here. Every other event, including clicks on
    // other controls, goes to the editor, and its answer is dropped.
    if (type == "click" && is("shootdate_import_btn"))
        ImportGun();
    else if (type == "click" && is("shootdate_export_btn"))
        ExportGun();
    else if (type == "click" && is("shootdate_reset_btn"))
        ResetGun();
    else if (type == "click" && is("shootdate_save_btn"))
        WriteGuns();
    else
        (void)editor->HandleEvent(type, name);
}

void CTervanicMouseDevice::ImportGun() {
    const std::optional<std::string> path = ui::OpenFileDialog(MainWindow(), kShootFileFilter);
    // A cancelled dialog or an empty path ends quietly.
    if (!path || path->empty()) return;
    const km::GunChangeResult r = ShootEditor()->ImportGunFile(*path);
    if (const char* key = TroubleKey(r)) TellShootTrouble(key, r.reason);
}

void CTervanicMouseDevice::ExportGun() {
    // The suggested file name is derived from the index of the gun shown now.
    const std::string name = km::GunFileName(ShootEditor()->GunIndex());
    const std::optional<std::string> path =
        ui::SaveFileDialog(MainWindow(), kShootFileFilter, name, "Shoot");
    if (!path || path->empty()) return;
    const km::GunChangeResult r = ShootEditor()->ExportGunFile(*path);
    if (!r.Ok()) TellShootTrouble("shoot_file_failed_text", r.reason);
}

void CTervanicMouseDevice::ResetGun() {
    // Only the gun currently shown is reset.
    const km::GunChangeResult r = ShootEditor()->ResetGun(ShootEditor()->GunIndex());
    if (!r.Ok()) TellShootTrouble("shoot_file_failed_text", r.reason);
}

void CTervanicMouseDevice::WriteGuns() {
    devices::mouse::CMouseEngine* engine = Engine();
    // While a profile is being applied, the write is skipped without a message.
    if (IsApplyingProfile()) return;  // the channel is the apply's meanwhile
    // A missing engine and a failed upload give the same message, with no detail.
    if (!engine || !engine->UploadShootData().Ok()) TellShootTrouble("shoot_write_failed_text", {});
}

}  // namespace app::pages
