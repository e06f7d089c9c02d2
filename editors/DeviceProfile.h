#pragma once
// CDeviceProfileUI: the profile panel of a device page (skin
// "XML\CustomControlXML\DeviceProfile.xml", found on the page as
// "DeviceProfileItem"). It shows the device's profile list in
// "device_profile_combo" and the selected name in "device_profile_name_edit",
// holds the management buttons in "profile_menu_layout", and carries the
// eight tab buttons that switch the page's feature areas. What the list holds
// and how it changes is the profile list's (profiles::CProfileList); the
// panel shows it, and after every change the combo shows the list again.
//
// The main window routes the panel's events: it asks the user, calls the
// operations below and shows their refusals; the device page does the rest
// of a profile switch (loading the profile and sending it).
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "profiles/ProfileList.h"
#include "ui/Containers.h"
#include "ui/InputControls.h"

namespace editors {

// The skin of the panel; "DeviceProfileUI" in a page skin stands for it.
inline constexpr const char* kDeviceProfileSkin = "XML\\CustomControlXML\\DeviceProfile.xml";

// The tab buttons by type 1..8: lighting, keys, macros, system, pointer,
// sound, voice effects, surround.
inline constexpr std::array<const char*, 8> kProfileTabNames = {
    "deng_Op_tab",   "key_Op_tab",        "macro_Op_tab", "system_Op_tab",
    "cursor_Op_tab", "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"};

class CDeviceProfileUI : public ui::CHorizontalLayoutUI {
  public:
    static constexpr int kItemHeight = 30;
    // The gap between the panel's rows (its skin's "childpadding").
    static constexpr int kRowGap = 6;

    CDeviceProfileUI();
    ~CDeviceProfileUI() override;
    std::string_view GetClass() const override { return "DeviceProfile"; }
    void* GetInterface(std::string_view name) override;
    // "tabgroup": the option group of the eight tabs. Groups are window-wide,
    // so every page gives its panel one of its own.
    void SetAttribute(std::string_view name, std::string_view value) override;

    // --- set-up by the device page ----------------------------------------
    // Catalogue type code: 1 keyboard, 2 mouse, 3 mouse pad, 7 headset (4
    // and 5 only choose tabs). It also says which kind of profile an import
    // must be.
    void SetDeviceType(int typeCode);
    int DeviceType() const { return typeCode_; }
    // The device folder (ends with "/") and the kind's factory profile; the
    // application data root is the device folder's parent.
    void SetPaths(const std::string& deviceFolder, const std::string& defaultProfile);
    // Loads or creates the list, fills the combo, selects the stored profile
    // and shows the tabs of the device type.
    void InitProfileList();
    // nullptr before SetPaths.
    profiles::CProfileList* List() { return list_.get(); }

    // --- the list -----------------------------------------------------------
    // The identifier of the selected profile.
    const std::string& GetCurrentUUID() const { return currentId_; }
    // Selects a profile (one outside the list selects profile 0) and records
    // it in the list file; "itemselect" is raised only with notify.
    void SelectProfile(int index, bool notify);
    // The combo's selection; -1 without a combo or selection.
    int GetCurSel() const;
    // Reads the list file again; the number of profiles.
    int GetProfileCount();
    // Device folder + identifier + ".Json"; empty when there is none.
    std::string GetProfilePath(int index) const;
    std::string GetNameEditText() const;
    int ItemCount() const;
    std::string ItemText(int index) const;

    // --- changes (each on the selected profile) -----------------------------
    // The new profile becomes the selected one ("itemselect" is raised, so
    // the device switches to it as for any selection).
    profiles::ProfileChangeResult AddProfile();
    // The combo then selects the profile at the same place and raises
    // "itemselect".
    profiles::ProfileChangeResult DeleteProfile();
    profiles::ProfileChangeResult CopyProfile();
    profiles::ProfileChangeResult RenameProfile(const std::string& name);
    profiles::ProfileChangeResult ResetProfile();
    profiles::ProfileChangeResult ImportProfile(const std::string& path);
    profiles::ProfileChangeResult ExportProfile(const std::string& path);

    // --- tabs and menu ---------------------------------------------------------
    // Marks tab `type` (1..8) selected and the others not, without events;
    // any other type clears all eight.
    void ShowTab(int type);
    ui::COptionUI* Tab(int type) const;
    bool IsMenuShown() const;
    void ShowMenu(bool shown);

  private:
    void Bind();
    // The combo's items become the list's names (only when they differ);
    // the item selected is `select`, without an event.
    void ShowList(int select);
    void ShowName(int index);
    void ShowTabsOfType();

    int typeCode_ = 0;
    std::unique_ptr<profiles::CProfileList> list_;
    std::string currentId_;
    ui::CComboUI* combo_ = nullptr;
    ui::CControlUI* nameEdit_ = nullptr;
    ui::CControlUI* menu_ = nullptr;
    std::array<ui::COptionUI*, 8> tabs_{};
    bool bound_ = false;
};

// Registers "CDeviceProfileUI" (the panel's own element, "DeviceProfile") and
// "DeviceProfileUI" (the placeholder a page skin holds, built from the panel's
// skin) with the control factory.
void RegisterDeviceProfileControls();

}  // namespace editors
