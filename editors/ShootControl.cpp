/*
 * Edits one bullet of one gun at a time, using controls found by name in InitShootControls, a
 * CGunFiles store built from the two folders, and events routed through HandleEvent. Showing reads
 * the selected bullet from the store into the checks and edits. Saving reads them back through
 * ShownBullet, writes, and then shows what was stored. Each method skips controls that were not
 * found. bullet_ starts at -1, so nothing is read or saved until SelectBullet runs.
 */
#include "editors/ShootControl.h"

#include <algorithm>

#include "devices/macro/MacroRecording.h"
#include "editors/CustomControls.h"
#include "editors/SkinnedEditor.h"
#include "ui/Controls.h"
#include "ui/InputControls.h"
#include "ui/PaintManager.h"
#include "ui/Text.h"

namespace editors {

namespace {

namespace km = devices::macro;

// Resource keys for the direction checks' text; ShowDirection picks one by the check's state.
constexpr const char* kLeftText = "mouse_move_to_left_text";
constexpr const char* kRightText = "mouse_move_to_right_text";
constexpr const char* kUpText = "mouse_move_to_up_text";
constexpr const char* kDownText = "mouse_move_to_down_text";
// A distance goes to the mouse in one byte, the delay in 16 bits.
constexpr uint32_t kMaxDistance = 0xFF;

// Parses the text as a delay and holds any value above 255 at 255, so "300" gives 255.
uint8_t DistanceFromText(const std::string& text) {
    return uint8_t(std::min(km::FixedDelayFromText(text), kMaxDistance));
}

// What every file operation returns when the store was never created.
km::GunChangeResult NoFiles() {
    return km::GunChangeResult{km::GunChange::kNoGun, {}};
}

}  // namespace

CShootControlUI::CShootControlUI() = default;
CShootControlUI::~CShootControlUI() = default;

void* CShootControlUI::GetInterface(std::string_view name) {
    if (ui::EqualsNoCase(name, "ShootControl")) return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

ui::CControlUI* CShootControlUI::Find(const std::string& name) const {
    return ui::CPaintManagerUI::FindSubControlByName(const_cast<CShootControlUI*>(this), name);
}

void CShootControlUI::SetShootDataFolder(const std::string& folder) {
    dataFolder_ = folder;
}

void CShootControlUI::SetShootDefaultFolder(const std::string& folder) {
    defaultFolder_ = folder;
}

bool CShootControlUI::InitShootControls() {
    // The editor's own skin is loaded only when the page gave no children; a failed load returns
    // before any lookup.
    if (GetCount() == 0 && !LoadEditorSkin(*this, kSkin)) return false;
    // Each lookup gives nullptr when the name is missing or the control lacks that interface.
    auto option = [this](const std::string& name) {
        ui::CControlUI* c = Find(name);
        return c ? static_cast<ui::COptionUI*>(c->GetInterface("Option")) : nullptr;
    };
    auto edit = [this](const char* name) {
        ui::CControlUI* c = Find(name);
        return c ? static_cast<ui::CEditUI*>(c->GetInterface("Edit")) : nullptr;
    };
    // all records whether every gun and bullet option was found. The return also requires the
    // other controls, but every field is set either way.
    bool all = true;
    for (int g = 0; g < kGunCount; ++g)
        all &= (guns_[size_t(g)] = option("shoot_gun_op_" + std::to_string(g))) != nullptr;
    for (int b = 0; b < kBulletCount; ++b)
        all &= (bullets_[size_t(b)] = option("bullet_op_" + std::to_string(b))) != nullptr;
    ui::CControlUI* switcher = Find("shoot_image_display_switch");
    pictures_ =
        switcher ? static_cast<ui::CTabLayoutUI*>(switcher->GetInterface("TabLayout")) : nullptr;
    indexLabel_ = Find("bullet_select_index");
    xCheck_ = option("bullet_x_check");
    yCheck_ = option("bullet_y_check");
    xEdit_ = edit("bullet_x_eidt");
    yEdit_ = edit("bullet_y_eidt");
    delayEdit_ = edit("bullet_delay_eidt");
    // The store is built even when controls are missing, from folders set beforehand; the result
    // of EnsureGunFiles is not checked.
    files_ = std::make_unique<km::CGunFiles>(dataFolder_, defaultFolder_);
    (void)files_->EnsureGunFiles();
    return all && pictures_ && indexLabel_ && xCheck_ && yCheck_ && xEdit_ && yEdit_ && delayEdit_;
}

void CShootControlUI::SelectGun(int gun) {
    // Only the gun, its options and the picture tab change; the caller must call ShowBullet for
    // the new gun's data.
    gun_ = std::clamp(gun, 0, kGunCount - 1);
    for (int g = 0; g < kGunCount; ++g)
        if (guns_[size_t(g)]) guns_[size_t(g)]->Selected(g == gun_, false);
    if (pictures_) pictures_->SelectItem(gun_, false);
}

void CShootControlUI::SelectBullet(int bullet) {
    bullet_ = std::clamp(bullet, 0, kBulletCount - 1);
    for (int b = 0; b < kBulletCount; ++b)
        if (bullets_[size_t(b)]) bullets_[size_t(b)]->Selected(b == bullet_, false);
    // Shown one-based, so bullet 0 reads "1".
    if (indexLabel_) indexLabel_->SetText(std::to_string(bullet_ + 1));
    ShowBullet();
}

void CShootControlUI::ShowDirection(ui::COptionUI* check, const char* selectedText,
                                    const char* otherText) {
    if (!check) return;
    check->SetResourceText(true);
    check->SetText(check->IsSelected() ? selectedText : otherText);
}

void CShootControlUI::ShowDirectionX() {
    ShowDirection(xCheck_, kLeftText, kRightText);
}

void CShootControlUI::ShowDirectionY() {
    ShowDirection(yCheck_, kUpText, kDownText);
}

void CShootControlUI::ShowBullet() {
    // Before any SelectBullet, bullet_ is -1 and nothing is shown.
    if (!files_ || bullet_ < 0) return;
    const km::Bullet b = files_->ReadBullet(gun_, bullet_);
    if (xCheck_) xCheck_->Selected(b.left, false);
    if (yCheck_) yCheck_->Selected(b.up, false);
    // The texts are set after the checks so that they match the stored directions.
    ShowDirectionX();
    ShowDirectionY();
    if (xEdit_) xEdit_->SetText(std::to_string(b.x));
    if (yEdit_) yEdit_->SetText(std::to_string(b.y));
    if (delayEdit_) delayEdit_->SetText(std::to_string(b.delay));
}

km::Bullet CShootControlUI::ShownBullet() const {
    km::Bullet b;
    // A missing edit or check gives 0 or false for its field.
    b.x = xEdit_ ? DistanceFromText(xEdit_->GetText()) : 0;
    b.y = yEdit_ ? DistanceFromText(yEdit_->GetText()) : 0;
    b.delay = delayEdit_ ? uint16_t(km::FixedDelayFromText(delayEdit_->GetText())) : 0;
    b.left = xCheck_ && xCheck_->IsSelected();
    b.up = yCheck_ && yCheck_->IsSelected();
    return b;
}

km::GunChangeResult CShootControlUI::SaveBullet() {
    if (!files_ || bullet_ < 0) return NoFiles();
    const km::Bullet b = ShownBullet();
    const km::GunChangeResult r = files_->WriteBullet(gun_, bullet_, b);
    // The edits show what was stored (numbers beyond a field are held).
    if (r.Ok()) ShowBullet();
    return r;
}

km::GunChangeResult CShootControlUI::ImportGunFile(const std::string& path) {
    if (!files_) return NoFiles();
    const km::GunChangeResult r = files_->Import(gun_, path);
    // Reselecting shows the current bullet from the imported file; with bullet_ still -1, the
    // clamp selects bullet 0.
    SelectBullet(bullet_);
    return r;
}

km::GunChangeResult CShootControlUI::ExportGunFile(const std::string& path) const {
    return files_ ? files_->Export(gun_, path) : NoFiles();
}

km::GunChangeResult CShootControlUI::ResetGun(int gun) {
    if (!files_) return NoFiles();
    const km::GunChangeResult r = files_->Reset(gun);
    // gun may differ from the shown gun; the shown bullet is reread either way.
    SelectBullet(bullet_);
    return r;
}

bool CShootControlUI::HandleEvent(const std::string& type, const std::string& name) {
    const ui::NameRoute split = ui::SplitNameRoute(name);
    auto is = [&name](const char* n) { return ui::EqualsNoCase(name, n); };
    // chosen is true only for an in-range option that is now selected, so a deselect event from
    // another option changes nothing.
    auto chosen = [](const auto& options, int n) {
        return n >= 0 && size_t(n) < options.size() && options[size_t(n)] &&
               options[size_t(n)]->IsSelected();
    };
    if (type == "selectchanged") {
        // A click on the option already chosen leaves it chosen.
        if (ui::EqualsNoCase(split.prefix, "shoot_gun_op_")) {
            // ShowBullet runs for every gun option event, since SelectGun does not show the
            // bullet.
            if (chosen(guns_, split.number) || split.number == gun_) SelectGun(split.number);
            ShowBullet();
        } else if (ui::EqualsNoCase(split.prefix, "bullet_op_")) {
            if (chosen(bullets_, split.number) || split.number == bullet_)
                SelectBullet(split.number);
        } else if (is("bullet_x_check")) {
            ShowDirectionX();
        } else if (is("bullet_y_check")) {
            ShowDirectionY();
        } else {
            return false;
        }
        return true;
    }
    // Leaving any of the three edits saves the whole bullet, and the result is dropped.
    if (type == "killfocus" &&
        (is("bullet_x_eidt") || is("bullet_y_eidt") || is("bullet_delay_eidt"))) {
        (void)SaveBullet();
        return true;
    }
    if (type != "click") return false;
    // Previous and next go through SelectBullet's clamp, so they stop at the first and last
    // bullet.
    if (is("bullet_selected_prev"))
        SelectBullet(bullet_ - 1);
    else if (is("bullet_selected_next"))
        SelectBullet(bullet_ + 1);
    else
        return false;
    return true;
}

}  // namespace editors
