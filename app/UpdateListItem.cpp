/*
 * Drives one row of the update list from update records. A table of looks gives each item status
 * 0..8 a language key, whether the progress bar and percent show, whether the "downloaded" mark
 * shows, and the check box's text colours. Show applies the status through ShowStatus, which does
 * nothing when the status equals status_. It then sets the percent, the product name, the check
 * state, the versions and the download URL as user data. Sub-controls are looked up by name on
 * each use through Part, and a step whose control is absent is skipped.
 */
#include "app/UpdateListItem.h"

#include <QPainter>

#include "ui/Controls.h"
#include "ui/PaintManager.h"
#include "ui/Text.h"

namespace app {
namespace {

// The look of one status: its language key, whether the progress bar and percent show, whether the
// ok mark shows, and the check box colours.
struct StatusLook {
    const char* textKey;
    bool progress;
    bool ok;
    uint32_t text;      // text and selected text of the check box
    uint32_t disabled;  // its disabled text
};

// kPlain is used by the up-to-date and updated rows, kAccent by every row with pending or failed
// work.
constexpr uint32_t kPlain = 0xFFFFFFFF, kPlainOff = 0xFF666666;
constexpr uint32_t kAccent = 0xFF0099FF, kAccentOff = 0xFF0078C8;

// One row per item status 0..8.
constexpr StatusLook kLooks[] = {
    {"LessUpdateText", false, false, kPlain, kPlainOff},
    {"NeedUpdateText", false, false, kAccent, kAccentOff},
    {"NeedUpdateText", false, false, kAccent, kAccentOff},
    {"DownloadWaitText", false, false, kAccent, kAccentOff},
    {"DownloadIngText", true, false, kAccent, kAccentOff},
    {"DownloadOkText", false, true, kAccent, kAccentOff},
    {"UpdateIngText", true, false, kAccent, kAccentOff},
    {"UpdateOkText", false, false, kPlain, kPlainOff},
    {"UpdateFailText", false, false, kAccent, kAccentOff},
};

// A status outside 0..8, such as -1 or 9, gets the same look as kItemUpToDate.
const StatusLook& LookOf(int status) {
    return kLooks[status >= 0 && status <= 8 ? status : update::kItemUpToDate];
}

// The product's name in the current language, by its type code.
const char* ProductTextKey(const std::string& typeCode) {
    // Any type code other than these three gets "ap_name_text".
    if (typeCode == "MS") return "ms_device_name_text";
    if (typeCode == "KB") return "kb_device_name_text";
    if (typeCode == "J62") return "hard_mp_device_name_text";
    return "ap_name_text";
}

}  // namespace

const char* ItemStatusTextKey(int status) {
    return LookOf(status).textKey;
}

const char* WindowStatusTextKey(int status) {
    static constexpr const char* kKeys[] = {"GetUpdateInfoText", "HaveUpdateInfoText",
                                            "NoUpdateInfoText", "ISUpdateINGText",
                                            "UpdateIsLastText"};
    // Only window statuses 0..4 have a key; any other value yields an empty string.
    return status >= 0 && status <= 4 ? kKeys[status] : "";
}

CUpdateInfoListItemUI::CUpdateInfoListItemUI() {
    // Every row is 40 pixels high.
    fixedH_ = 40;
}

void* CUpdateInfoListItemUI::GetInterface(std::string_view name) {
    // The match ignores case and returns this row, so callers can cast it; other names go to the
    // base class.
    if (ui::EqualsNoCase(name, "UpdateInfoListItemUI")) return this;
    return ui::CListContainerElementUI::GetInterface(name);
}

ui::CControlUI* CUpdateInfoListItemUI::Part(const char* name) const {
    // const_cast because the finder takes a non-const root; the search stays inside this row.
    return ui::CPaintManagerUI::FindSubControlByName(const_cast<CUpdateInfoListItemUI*>(this),
                                                     name);
}

bool CUpdateInfoListItemUI::IsChecked() const {
    auto* box = dynamic_cast<ui::COptionUI*>(Part("check_name_select"));
    // False when the check box is absent.
    return box && box->IsSelected();
}

void CUpdateInfoListItemUI::DoEvent(ui::TEventUI& event) {
    // A context-menu event becomes a "menu" notification and does not reach the base class.
    if (event.Type == ui::UIEVENT_CONTEXTMENU) {
        SendNotify("menu");
        return;
    }
    ui::CListContainerElementUI::DoEvent(event);
}

void CUpdateInfoListItemUI::PaintBorder(QPainter& p) {
    ui::CListContainerElementUI::PaintBorder(p);
    // The hot border is drawn only while hovered, unchecked and owned. The rect is shrunk by one
    // so its right and bottom edges lie inside the item.
    if (!IsHot() || IsChecked() || !GetOwner()) return;
    p.setPen(ui::ToQColor(GetOwner()->ItemHotBorderColor()));
    p.drawRect(GetPos().adjusted(0, 0, -1, -1));
}

// The value is not clamped; 42 shows as "42%" on the label and the bar.
void CUpdateInfoListItemUI::ShowPercent(int percent) {
    if (auto* bar = dynamic_cast<ui::CProgressUI*>(Part("update_status_ing")))
        bar->SetValue(percent);
    if (ui::CControlUI* value = Part("update_progress_value"))
        value->SetText(std::to_string(percent) + "%");
}

void CUpdateInfoListItemUI::ShowStatus(int status) {
    // A repeated status changes nothing, so it does not reset the percent; status_ starts at -1,
    // so the first status 0..8 is applied.
    if (status == status_) return;
    status_ = status;
    const StatusLook& look = LookOf(status);
    if (ui::CControlUI* text = Part("update_status_text")) {
        text->SetResourceText(true);
        text->SetText(look.textKey);
    }
    for (const char* name : {"update_status_ing", "update_progress_value"})
        if (ui::CControlUI* c = Part(name)) c->SetVisible(look.progress);
    // Entering a progress status resets the bar to 0; Show then writes the record's percent.
    if (look.progress) ShowPercent(0);
    if (ui::CControlUI* ok = Part("update_status_ok")) ok->SetVisible(look.ok);
    if (auto* box = dynamic_cast<ui::COptionUI*>(Part("check_name_select"))) {
        box->SetTextColor(look.text);
        box->SetSelectedTextColor(look.text);
        box->SetDisabledTextColor(look.disabled);
    }
}

void CUpdateInfoListItemUI::Show(const update::UpdateItem& item) {
    const update::UpdateInfo& info = item.info;
    ShowStatus(info.status);
    // Written on every Show while the status has progress, even when ShowStatus returned early.
    if (LookOf(info.status).progress) ShowPercent(item.percent);
    if (auto* box = dynamic_cast<ui::COptionUI*>(Part("check_name_select"))) {
        box->SetResourceText(true);
        box->SetText(ProductTextKey(info.name));
        // The selection changes only when it differs from the record.
        if (box->IsSelected() != item.checked) box->Selected(item.checked, false);
        box->SetEnabled(item.checkEnabled);
    }
    if (ui::CControlUI* old = Part("OldRev")) old->SetText(info.currentVersionText);
    // An up-to-date row offers no version, so updateRev is hidden; it is also hidden when
    // newVersionText is empty.
    const std::string offered = info.status == update::kItemUpToDate ? "" : info.newVersionText;
    if (ui::CControlUI* rev = Part("updateRev")) {
        rev->SetText(offered);
        rev->SetVisible(!offered.empty());
    }
    // The download URL travels with the row as its user data.
    SetUserData(info.downloadUrl);
}

}  // namespace app
