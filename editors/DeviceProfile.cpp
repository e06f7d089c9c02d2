/*
 * Binds once to its named children, keeps a profiles::CProfileList built from the device folder
 * and type code, and makes the combo, name edit and tabs show that list. The device page calls
 * SetDeviceType before SetPaths, because SetPaths picks the profile kind from the stored type
 * code, and then InitProfileList. Each change is handed to the list first and followed by
 * ShowList, so the combo always ends up matching the list's names. Bind runs lazily from the
 * "tabgroup" attribute, InitProfileList, ShowTab and ShowMenu.
 */
#include "editors/DeviceProfile.h"

#include "ui/Builder.h"
#include "ui/Controls.h"
#include "ui/List.h"
#include "ui/PaintManager.h"
#include "ui/Text.h"

#include <vector>

namespace editors {

namespace {

using profiles::ProfileChange;
using profiles::ProfileChangeResult;

// Which kind of profile a catalogue type code keeps (receivers as their devices).
profiles::ProfileKind KindOfType(int typeCode) {
    // Codes 1 and 9 keep keyboard profiles, 2 and 6 mouse profiles and 7 headset profiles; every
    // other code, including 3, 4 and 5, falls to mouse pad.
    switch (typeCode) {
        case 1:
        case 9:
            return profiles::ProfileKind::kKeyboard;
        case 2:
        case 6:
            return profiles::ProfileKind::kMouse;
        case 7:
            return profiles::ProfileKind::kHeadset;
        default:
            return profiles::ProfileKind::kMousePad;
    }
}

// The tabs a device type hides (1-based types), and those it shows.
struct TypeTabs {
    // Every row whose code matches is applied, hidden tabs first and shown tabs second, so a tab
    // named in both lists ends visible; a type with no row, such as 2, keeps the visibility its
    // skin gave.
    int typeCode;
    std::vector<int> hidden;
    std::vector<int> shown;
};
const TypeTabs kTypeTabs[] = {
    {1, {5}, {}},       {3, {5, 3, 4, 2}, {}},        {5, {5, 3, 4, 2}, {}},
    {4, {5, 3, 2}, {}}, {7, {5, 3, 4, 2}, {6, 7, 8}},
};

// Strips trailing slashes and keeps everything up to and including the last remaining slash, so
// "a/b/c/" gives "a/b/"; a folder without a slash gives an empty string.
std::string ParentFolder(const std::string& folder) {
    std::string f = folder;
    while (!f.empty() && f.back() == '/')
        f.pop_back();
    const size_t slash = f.find_last_of('/');
    return slash == std::string::npos ? std::string() : f.substr(0, slash + 1);
}

// Index -1 marks that no profile was touched, because the list, the combo or a selection is
// missing.
ProfileChangeResult NoList() {
    return ProfileChangeResult{ProfileChange::kNoProfile, -1, {}};
}

}  // namespace

CDeviceProfileUI::CDeviceProfileUI() = default;
CDeviceProfileUI::~CDeviceProfileUI() = default;

void* CDeviceProfileUI::GetInterface(std::string_view name) {
    if (ui::EqualsNoCase(name, "DeviceProfile")) return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

void CDeviceProfileUI::SetAttribute(std::string_view name, std::string_view value) {
    if (ui::EqualsNoCase(name, "tabgroup")) {
        // Binding here fills the tabs before InitProfileList runs; tabs the skin lacks stay null
        // and are skipped.
        Bind();
        for (ui::COptionUI* tab : tabs_)
            if (tab) tab->SetGroup(std::string(value));
        return;
    }
    CHorizontalLayoutUI::SetAttribute(name, value);
}

void CDeviceProfileUI::Bind() {
    if (bound_) return;
    // The flag is set before the lookups, so binding happens once and a child missing at that
    // moment stays null for good.
    bound_ = true;
    auto find = [this](const char* name) {
        return ui::CPaintManagerUI::FindSubControlByName(this, name);
    };
    if (ui::CControlUI* c = find("device_profile_combo"))
        combo_ = static_cast<ui::CComboUI*>(c->GetInterface("Combo"));
    nameEdit_ = find("device_profile_name_edit");
    menu_ = find("profile_menu_layout");
    for (size_t i = 0; i < tabs_.size(); ++i)
        if (ui::CControlUI* c = find(kProfileTabNames[i]))
            tabs_[i] = static_cast<ui::COptionUI*>(c->GetInterface("Option"));
}

void CDeviceProfileUI::SetDeviceType(int typeCode) {
    // Only stored: SetPaths reads it to choose the profile kind and InitProfileList reads it to
    // choose tabs, so it must be set before both.
    typeCode_ = typeCode;
}

void CDeviceProfileUI::SetPaths(const std::string& deviceFolder,
                                const std::string& defaultProfile) {
    // The factory profile's own folder, up to its last slash; "d/default.json" gives "d/".
    const size_t slash = defaultProfile.find_last_of('/');
    profiles::ProfileListPaths paths{
        deviceFolder, defaultProfile, ParentFolder(deviceFolder),
        slash == std::string::npos ? std::string() : defaultProfile.substr(0, slash + 1)};
    // Replaces any list made earlier for this panel.
    list_ = std::make_unique<profiles::CProfileList>(std::move(paths), KindOfType(typeCode_));
}

void CDeviceProfileUI::InitProfileList() {
    Bind();
    if (!list_) return;
    list_->Load();
    ShowList(list_->Selected());
    // The stored selection is passed through SelectProfile without an event, so the name edit and
    // current identifier are filled and the list file records the index it settled on.
    SelectProfile(list_->Selected(), false);
    ShowTabsOfType();
}

void CDeviceProfileUI::ShowTabsOfType() {
    for (const TypeTabs& t : kTypeTabs) {
        if (t.typeCode != typeCode_) continue;
        for (int type : t.hidden)
            if (ui::COptionUI* tab = Tab(type)) tab->SetVisible(false);
        for (int type : t.shown)
            if (ui::COptionUI* tab = Tab(type)) tab->SetVisible(true);
    }
}

int CDeviceProfileUI::ItemCount() const {
    return combo_ ? combo_->GetCount() : 0;
}

std::string CDeviceProfileUI::ItemText(int index) const {
    if (!combo_ || index < 0 || index >= combo_->GetCount()) return {};
    return combo_->GetItemAt(index)->GetText();
}

void CDeviceProfileUI::ShowList(int select) {
    if (!combo_ || !list_) return;
    const auto& entries = list_->Entries();
    // Items are rebuilt only when the count or any name differs, so an unchanged list keeps its
    // existing items.
    bool same = int(entries.size()) == combo_->GetCount();
    for (size_t i = 0; same && i < entries.size(); ++i)
        same = ItemText(int(i)) == entries[i].name;
    if (!same) {
        combo_->RemoveAll();
        for (const profiles::ProfileEntry& e : entries) {
            auto* item = new ui::CListLabelElementUI;
            item->SetFixedHeight(kItemHeight);
            item->SetText(e.name);
            item->SetToolTip(e.name);
            combo_->Add(item);
        }
    }
    // An index past the end becomes the last item, and -1 on an empty combo; the selection is
    // changed silently and only when it differs.
    if (select >= combo_->GetCount()) select = combo_->GetCount() - 1;
    if (select != combo_->GetCurSel()) combo_->SelectItem(select, false, false);
}

void CDeviceProfileUI::ShowName(int index) {
    if (nameEdit_) nameEdit_->SetText(ItemText(index));
}

void CDeviceProfileUI::SelectProfile(int index, bool notify) {
    if (!list_) return;
    // The list file is the authority: a stale index becomes 0 there and here.
    const int selected = list_->Select(index);
    ShowList(selected);
    // ShowList has already selected silently; this second selection with its event flag set is
    // what raises "itemselect".
    if (combo_ && notify) combo_->SelectItem(selected, false, true);
    ShowName(selected);
    const profiles::ProfileEntry* entry = list_->Entry(selected);
    // Empty when the list has no entry at that index.
    currentId_ = entry ? entry->identifier : std::string();
}

int CDeviceProfileUI::GetCurSel() const {
    return combo_ ? combo_->GetCurSel() : -1;
}

int CDeviceProfileUI::GetProfileCount() {
    if (!list_) return 0;
    // Reads the list file again on every call, so the count can change between calls.
    list_->Load();
    return int(list_->Count());
}

std::string CDeviceProfileUI::GetProfilePath(int index) const {
    return list_ ? list_->ProfilePath(index) : std::string();
}

std::string CDeviceProfileUI::GetNameEditText() const {
    return nameEdit_ ? nameEdit_->GetText() : std::string();
}

ProfileChangeResult CDeviceProfileUI::AddProfile() {
    if (!combo_ || !list_) return NoList();
    const ProfileChangeResult r = list_->Add();
    // Keeps the current selection while showing the new names; the new profile is selected after.
    ShowList(GetCurSel());
    // The list names the new profile as the selected one; the page follows.
    if (r.Ok()) SelectProfile(r.index, true);
    return r;
}

ProfileChangeResult CDeviceProfileUI::DeleteProfile() {
    const int selected = GetCurSel();
    // GetCurSel gives -1 without a combo, so passing this check also guarantees a combo for the
    // calls below.
    if (!list_ || selected < 0) return NoList();
    const ProfileChangeResult r = list_->Delete(selected);
    if (!r.Ok()) return r;
    // The combo selects the profile now at that place and raises "itemselect".
    combo_->RemoveAt(selected);
    ShowList(list_->Selected());
    ShowName(GetCurSel());
    return r;
}

ProfileChangeResult CDeviceProfileUI::CopyProfile() {
    const int selected = GetCurSel();
    if (!list_ || selected < 0) return NoList();
    const ProfileChangeResult r = list_->Copy(selected);
    // A copy leaves the selection where it was.
    ShowList(selected);
    return r;
}

ProfileChangeResult CDeviceProfileUI::RenameProfile(const std::string& name) {
    const int selected = GetCurSel();
    if (!list_ || selected < 0) return NoList();
    const ProfileChangeResult r = list_->Rename(selected, name);
    if (!r.Ok()) return r;
    // The item text is set directly, so ShowList then finds the names equal and does not rebuild
    // the items.
    if (ui::CControlUI* item = combo_->GetItemAt(selected)) {
        item->SetText(name);
        item->SetToolTip(name);
    }
    combo_->Refresh();
    ShowList(selected);
    ShowName(selected);
    return r;
}

ProfileChangeResult CDeviceProfileUI::ResetProfile() {
    const int selected = GetCurSel();
    if (!list_ || selected < 0) return NoList();
    // Reset and Export return the list's result without touching the combo.
    return list_->Reset(selected);
}

ProfileChangeResult CDeviceProfileUI::ImportProfile(const std::string& path) {
    if (!list_) return NoList();
    const ProfileChangeResult r = list_->Import(path);
    ShowList(GetCurSel());
    return r;
}

ProfileChangeResult CDeviceProfileUI::ExportProfile(const std::string& path) {
    const int selected = GetCurSel();
    if (!list_ || selected < 0) return NoList();
    return list_->Export(selected, path);
}

ui::COptionUI* CDeviceProfileUI::Tab(int type) const {
    // Types 1..8 map to tabs_[type - 1]; anything else gives nullptr.
    return type >= 1 && type <= int(tabs_.size()) ? tabs_[size_t(type - 1)] : nullptr;
}

void CDeviceProfileUI::ShowTab(int type) {
    Bind();
    for (int t = 1; t <= int(tabs_.size()); ++t)
        if (ui::COptionUI* tab = Tab(t)) tab->Selected(t == type, false);
}

bool CDeviceProfileUI::IsMenuShown() const {
    return menu_ && menu_->IsOwnVisible();
}

void CDeviceProfileUI::ShowMenu(bool shown) {
    Bind();
    // Returns when the menu's visibility already matches, so the panel's height is never adjusted
    // twice for one state.
    if (!menu_ || menu_->IsOwnVisible() == shown) return;
    menu_->SetVisible(shown);
    // The row opens below the others: the panel grows by it and its gap.
    if (GetFixedHeight() > 0) {
        const int row = menu_->GetFixedHeight() + kRowGap;
        SetFixedHeight(GetFixedHeight() + (shown ? row : -row));
    }
}

void RegisterDeviceProfileControls() {
    ui::CControlFactory& f = ui::CControlFactory::Instance();
    f.RegisterControl("CDeviceProfileUI", [] { return new CDeviceProfileUI; });
    // The placeholder builds the whole panel from its skin instead of making a bare
    // CDeviceProfileUI.
    f.RegisterControl("DeviceProfileUI", []() -> ui::CControlUI* {
        ui::CDialogBuilder builder;
        return builder.Create(kDeviceProfileSkin);
    });
}

}  // namespace editors
