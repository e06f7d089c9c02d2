#pragma once
// CShootControlUI: the fire-key editor of the mouse page (skin
// "XML\CustomControlXML\ShootControl.xml", "ShootControlItem" on the page).
// It shows one bullet of one of the four guns at a time: the gun options
// "shoot_gun_op_0..3", the bullet options "bullet_op_0..29" with previous
// and next, the two direction checks and the distance and delay edits. A
// bullet is saved when one of its edits loses the focus. The gun files are
// devices::macro::CGunFiles'; the editor shows them.
#include <array>
#include <memory>
#include <string>

#include "devices/macro/GunFiles.h"
#include "ui/Containers.h"

namespace ui {
class CEditUI;
class COptionUI;
class CTabLayoutUI;
}  // namespace ui

namespace editors {

class CShootControlUI : public ui::CHorizontalLayoutUI {
  public:
    static constexpr const char* kSkin = "XML\\CustomControlXML\\ShootControl.xml";
    static constexpr int kGunCount = devices::macro::kGunCount;
    static constexpr int kBulletCount = devices::macro::kBulletCount;

    CShootControlUI();
    ~CShootControlUI() override;
    std::string_view GetClass() const override { return "ShootControl"; }
    void* GetInterface(std::string_view name) override;

    // Both end with "/".
    void SetShootDataFolder(const std::string& folder);
    void SetShootDefaultFolder(const std::string& folder);
    // Looks the controls up (building them from the editor's own skin when
    // the page skin gave none) and gives every gun whose file is missing or
    // unreadable its factory copy. False when a control is missing.
    bool InitShootControls();
    const devices::macro::CGunFiles* Files() const { return files_.get(); }

    int GunIndex() const { return gun_; }
    int BulletIndex() const { return bullet_; }
    // Clamped to the guns; the bullet stays.
    void SelectGun(int gun);
    // Clamped to the bullets (previous and next stop at the ends); shown.
    void SelectBullet(int bullet);
    void ShowBullet();
    // The bullet shown as the edits and checks hold it, written to its gun.
    devices::macro::GunChangeResult SaveBullet();
    // The check's text follows its state; the file only at the next save.
    void ShowDirectionX();
    void ShowDirectionY();
    devices::macro::GunChangeResult ImportGunFile(const std::string& path);
    devices::macro::GunChangeResult ExportGunFile(const std::string& path) const;
    devices::macro::GunChangeResult ResetGun(int gun);
    // The bullet the controls hold now.
    devices::macro::Bullet ShownBullet() const;

    // The editor's own events: gun and bullet options, previous and next,
    // the checks, the edits on leaving, reset. Import, export and the write
    // to the mouse are the page's. True when the event was one.
    bool HandleEvent(const std::string& type, const std::string& name);

  private:
    ui::CControlUI* Find(const std::string& name) const;
    void ShowDirection(ui::COptionUI* check, const char* selectedText, const char* otherText);

    std::string dataFolder_;
    std::string defaultFolder_;
    std::unique_ptr<devices::macro::CGunFiles> files_;
    int gun_ = 0;
    int bullet_ = -1;
    std::array<ui::COptionUI*, kGunCount> guns_{};
    std::array<ui::COptionUI*, kBulletCount> bullets_{};
    ui::CTabLayoutUI* pictures_ = nullptr;
    ui::CControlUI* indexLabel_ = nullptr;
    ui::COptionUI* xCheck_ = nullptr;
    ui::COptionUI* yCheck_ = nullptr;
    ui::CEditUI* xEdit_ = nullptr;
    ui::CEditUI* yEdit_ = nullptr;
    ui::CEditUI* delayEdit_ = nullptr;
};

}  // namespace editors
