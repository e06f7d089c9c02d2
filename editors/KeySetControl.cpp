/*
 * Implements the key-assignment editor, which shows one key's record as a function page with its
 * controls and turns those controls back into assignment bytes. ShowAssignment maps the record's
 * type byte to a page and fills that page's controls. BuildForPage reads the selected page back
 * into a type and two data bytes, falling back to the current or default bytes when nothing usable
 * is selected. HandleEvent routes notifications: selections and lost focus on "keyset_" controls
 * save at once through the host, and the buttons save, send, restore defaults or revert. Before
 * InitControls runs, the cached pointers are null, so most members do nothing.
 */
#include "editors/KeySetControl.h"

#include <cstdlib>
#include <memory>

#include "devices/macro/KeyFunctions.h"
#include "devices/macro/KeyTable.h"
#include "editors/CustomControls.h"
#include "editors/SkinnedEditor.h"
#include "ui/Builder.h"
#include "ui/Controls.h"
#include "ui/InputControls.h"
#include "ui/List.h"
#include "ui/PaintManager.h"
#include "ui/Text.h"

namespace editors {

namespace {

namespace km = devices::macro;
using devices::KeyAssignmentBytes;

// Device type codes of a keyboard, by cable and by receiver.
constexpr int kKeyboardCable = 1;
// A keyboard reports either of these two codes, and IsKeyboardMode accepts both.
constexpr int kKeyboardReceiver = 9;
constexpr int kMacroItemHeight = 30;
// The first key-table row of the keys (after the eight modifiers).
constexpr size_t kFirstKeyRow = 8;
// This is the highest single modifier bit, so any data1 above it has more than one bit set.
constexpr uint8_t kHighestModifierBit = 0x80;

// Returns -1 when the combo is missing, the same value as no selection.
int SelectedIndex(const ui::CComboUI* combo) {
    return combo ? combo->GetCurSel() : -1;
}

void SelectIndex(ui::CComboUI* combo, int index) {
    // An index past the end becomes -1, which clears the selection. Negative indices pass through
    // unchanged.
    if (combo) combo->SelectItem(index < combo->GetCount() ? index : -1, false, false);
}

// The key-table row of a key (data1 0) with this usage, from row 8 on.
std::optional<size_t> KeyRowOfUsage(uint8_t usage) {
    const auto table = km::KeyTable();
    // The scan starts at kFirstKeyRow, so the eight modifier rows are never returned. The first
    // matching row wins.
    for (size_t i = kFirstKeyRow; i < table.size(); ++i)
        if (table[i].type == km::kTypeKey && table[i].data1 == 0 && table[i].data2 == usage)
            return i;
    return std::nullopt;
}

}  // namespace

void* CKeySetControlUI::GetInterface(std::string_view name) {
    if (ui::EqualsNoCase(name, "KeySetControl")) return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

ui::CControlUI* CKeySetControlUI::Find(const char* name) const {
    return FindInEditor(this, name);
}

template <class T>
T* CKeySetControlUI::FindAs(const char* name, const char* iface) const {
    ui::CControlUI* c = Find(name);
    // Returns nullptr for a name that is not found. Otherwise it casts whatever GetInterface
    // returns for iface to T.
    return c ? static_cast<T*>(c->GetInterface(iface)) : nullptr;
}

bool CKeySetControlUI::InitControls() {
    // An editor with no children is built from kSkin first, and a failed load returns false before
    // any lookup.
    if (GetCount() == 0 && !LoadEditorSkin(*this, kSkin)) return false;
    layout_ = Find("keyset_layout");
    function_ = FindAs<ui::CComboUI>("keyset_function_combo", "Combo");
    pages_ = FindAs<ui::CTabLayoutUI>("function_switch_tablayout", "TabLayout");
    saveButton_ = Find("key_butt_keysave");
    cancelButton_ = Find("key_butt_keycancel");
    sendButton_ = Find("key_butt_prosave");
    mouseKey_ = FindAs<ui::CComboUI>("keyset_mousekey_combo", "Combo");
    // The swing and wheel pages share the same layout, a combo plus three edits, which
    // FindRepetition finds by name prefix.
    swing_ = FindRepetition("keyset_mouseswing");
    wheel_ = FindRepetition("keyset_mousewheel");
    dpi_ = FindAs<ui::CComboUI>("keyset_mousedpi_combo", "Combo");
    fireInterval_ = FindAs<ui::CEditUI>("keyset_mousefire_interval_edit", "Edit");
    fireClicks_ = FindAs<ui::CEditUI>("keyset_mousefire_num_edit", "Edit");
    keyText_ = FindAs<ui::CEditUI>("keyset_keyboard_text_edit", "Edit");
    // Modifier options are named from "key_ComBox_check_0" upward, matching their index in
    // modifiers_.
    for (int i = 0; i < kModifierOptions; ++i) {
        const std::string name = "key_ComBox_check_" + std::to_string(i);
        modifiers_[i] = FindAs<ui::COptionUI>(name.c_str(), "Option");
    }
    media_ = FindAs<ui::CComboUI>("keyset_media_combo", "Combo");
    system_ = FindAs<ui::CComboUI>("keyset_system_combo", "Combo");
    macro_ = FindAs<ui::CComboUI>("keyset_macro_combo", "Combo");
    macroEnd_ = FindAs<ui::CComboUI>("keyset_macro_over_combo", "Combo");
    macroCycleLayout_ = Find("keyset_macro_cycle_layout");
    macroCycle_ = FindAs<ui::CEditUI>("keyset_macro_cycle_edit", "Edit");
    gun_ = FindAs<ui::CComboUI>("keyset_gunkey_combo", "Combo");
    combination_ = FindAs<ui::CComboUI>("keyset_combokey_combo", "Combo");
    textProbe_ = Find("text_test");
    captureNote_ = Find("keyset_capture_note");
    // The capture edit tells when it gains and loses the focus.
    if (keyText_) keyText_->SetNotifiesFocus(true);
    // Only these six controls are required. Members that use the others skip them when missing or
    // fall back to 0 for a number and -1 for a selection.
    return layout_ && function_ && pages_ && keyText_ && macro_ && macroEnd_;
}

bool CKeySetControlUI::IsKeyboardMode() const {
    return deviceMode_ == kKeyboardCable || deviceMode_ == kKeyboardReceiver;
}

void CKeySetControlUI::SetDeviceMode(int typeCode) {
    deviceMode_ = typeCode;
    // The mode is stored even without a function combo, so IsKeyboardMode still answers correctly.
    if (!function_) return;
    // A keyboard has no DPI function and no gun key.
    for (int i = 0; i < function_->GetCount(); ++i) {
        ui::CControlUI* item = function_->GetItemAt(i);
        // Each function item carries its page number as user-data text. atoi turns empty or
        // non-numeric text into 0.
        const int page = std::atoi(item->GetUserData().c_str());
        const bool pointerOnly = page == km::kPageDpi || page == km::kPageGun;
        // Visibility is reset for every item on each call, so the DPI and gun items reappear when
        // the mode changes back from keyboard.
        item->SetVisible(!(pointerOnly && IsKeyboardMode()));
    }
}

std::string CKeySetControlUI::Text(const std::string& key) const {
    // Without the probe control, the key comes back untranslated.
    if (!textProbe_) return key;
    textProbe_->SetResourceText(true);
    textProbe_->SetText(key);
    // Switches the probe to resource text, sets the key and reads the text back, which yields the
    // text that the control resolves for that key.
    return textProbe_->GetText();
}

void CKeySetControlUI::SetCaptureWindowOnly(bool windowOnly) {
    if (captureNote_) captureNote_->SetVisible(windowOnly);
}

// ---- macros ------------------------------------------------------------------

void CKeySetControlUI::SetMacroList(const std::vector<std::string>& names) {
    if (!macro_) return;
    macro_->RemoveAll();
    for (const std::string& name : names)
        AddMacroName(name);
    // Rebuilds the list from scratch and leaves nothing selected, so no index from the old list
    // stays selected.
    macro_->SelectItem(-1, false, false);
}

void CKeySetControlUI::AddMacroName(const std::string& name) {
    // Empty names are skipped and take no index in the combo.
    if (!macro_ || name.empty()) return;
    auto* item = new ui::CListLabelElementUI;
    item->SetText(name);
    item->SetFixedHeight(kMacroItemHeight);
    macro_->Add(item);
}

void CKeySetControlUI::RemoveMacroName(int index) {
    if (macro_ && index >= 0 && index < macro_->GetCount()) macro_->RemoveAt(index);
}

void CKeySetControlUI::RenameMacroName(int index, const std::string& name) {
    if (!macro_ || name.empty() || index < 0 || index >= macro_->GetCount()) return;
    macro_->GetItemAt(index)->SetText(name);
}

int CKeySetControlUI::MacroCount() const {
    return macro_ ? macro_->GetCount() : 0;
}

// ---- the key record ----------------------------------------------------------------

KeyAssignmentBytes CKeySetControlUI::Current() const {
    return {record_.type, record_.data1, record_.data2};
}

KeyAssignmentBytes CKeySetControlUI::Default() const {
    return {record_.defaultType, record_.defaultData1, record_.defaultData2};
}

void CKeySetControlUI::SetKeyRecord(const profiles::KeyRecord& record) {
    record_ = record;
    // The record is stored first because ShowAssignment compares against Default(), which reads
    // the new record's defaults.
    ShowAssignment(Current());
}

void CKeySetControlUI::ShowDefault() {
    ShowAssignment(Default());
}

void CKeySetControlUI::ShowCurrent() {
    ShowAssignment(Current());
}

void CKeySetControlUI::SetCurrent(KeyAssignmentBytes a) {
    record_.type = a.type;
    record_.data1 = a.first;
    record_.data2 = a.second;
}

// ---- controls from an assignment -----------------------------------------------------

void CKeySetControlUI::ShowAssignment(KeyAssignmentBytes a) {
    // Bytes equal to the record's default are shown on the default page, whatever their own type.
    // For example, a key assignment that matches the default selects kPageDefault.
    if (a == Default()) a.type = km::kTypeDefault;
    // An unknown type leaves kPageNone here, and ShowPage then hides the panel.
    int page = km::kPageNone;
    switch (a.type) {
        case km::kTypeDefault:
            page = km::kPageDefault;
            break;
        case km::kTypeMouseButton:
        case km::kTypeDpi:
        case km::kTypeMedia:
        case km::kTypeSystem: {
            page = a.type == km::kTypeMouseButton ? km::kPageMouseButton
                   : a.type == km::kTypeDpi       ? km::kPageDpi
                   : a.type == km::kTypeMedia     ? km::kPageMedia
                                                  : km::kPageSystem;
            ui::CComboUI* combo = a.type == km::kTypeMouseButton ? mouseKey_
                                  : a.type == km::kTypeDpi       ? dpi_
                                  : a.type == km::kTypeMedia     ? media_
                                                                 : system_;
            const auto item = km::FindItem(km::ItemsOfPage(page), a);
            // When FindItem finds nothing in the page's item list, the combo's selection is
            // cleared.
            SelectIndex(combo, item ? int(*item) : -1);
            break;
        }
        case km::kTypeSwing:
            page = km::kPageSwing;
            // The two data bytes decode into a delay, speed, count and direction, which fill the
            // swing controls.
            ShowRepetition(km::DecodeSwing(a.first, a.second), swing_);
            break;
        case km::kTypeWheel:
            page = km::kPageWheel;
            ShowRepetition(km::DecodeWheel(a.first, a.second), wheel_);
            break;
        case km::kTypeFire:
            page = km::kPageFire;
            // Fire keeps its interval in the first data byte and its click count in the second.
            SetNumber(fireInterval_, a.first);
            SetNumber(fireClicks_, a.second);
            break;
        case km::kTypeKey:
            // A key-type record whose first byte is kCombinationMark is a combination entry, not a
            // modifier plus a key.
            if (a.first == km::kCombinationMark) {
                page = km::kPageCombination;
                const auto item = km::FindItem(km::CombinationItems(), a);
                SelectIndex(combination_, item ? int(*item) : -1);
            } else {
                page = km::kPageKey;
                ShowKey(a);
            }
            break;
        case km::kTypeMacro:
        // Plain and repeating macros share one page, and ShowMacro tells them apart by their type.
        case km::kTypeMacroRepeat:
            page = km::kPageMacro;
            ShowMacro(a);
            break;
        case km::kTypeGun:
            page = km::kPageGun;
            // The first data byte is used directly as the gun combo index.
            SelectIndex(gun_, a.first);
            break;
        case km::kTypeCombinationPage:
            page = km::kPageCombination;
            break;
        default:
            break;
    }
    ShowPage(page);
}

CKeySetControlUI::RepetitionControls CKeySetControlUI::FindRepetition(const std::string& prefix) {
    auto edit = [&](const char* what) {
        return FindAs<ui::CEditUI>((prefix + what).c_str(), "Edit");
    };
    // Builds all four control names from one prefix. For example, "keyset_mouseswing" gives
    // "keyset_mouseswing_combo", "_delay_edit", "_speed_edit" and "_num_edit".
    return {FindAs<ui::CComboUI>((prefix + "_combo").c_str(), "Combo"), edit("_delay_edit"),
            edit("_speed_edit"), edit("_num_edit")};
}

void CKeySetControlUI::ShowRepetition(const km::Repetition& r, const RepetitionControls& c) {
    SetNumber(c.delay, r.delay);
    SetNumber(c.speed, r.speed);
    SetNumber(c.count, r.count);
    SelectIndex(c.direction, r.direction);
}

km::Repetition CKeySetControlUI::ReadRepetition(const RepetitionControls& c) const {
    // Missing edits read as 0, and a missing combo reads as -1.
    return {ReadNumber(c.delay), ReadNumber(c.speed), ReadNumber(c.count),
            SelectedIndex(c.direction)};
}

void CKeySetControlUI::ShowKey(KeyAssignmentBytes a) {
    const auto table = km::KeyTable();
    // A data1 of 0 means a key with no modifier, shown with option 0 selected.
    if (a.first == 0) {
        if (const auto row = KeyRowOfUsage(a.second)) {
            SelectModifier(0);
            ShowKeyText(*row);
        } else {
            // Nothing the table knows: no key, and none stored either.
            SelectModifier(-1);
            ClearKeyText();
            // Resets the stored bytes as well as the controls.
            record_.data1 = record_.data2 = 0;
        }
        return;
    }
    // Several modifiers at once cannot be shown: the page stays as it was.
    if (a.first > kHighestModifierBit) return;
    int option = 0;
    for (size_t i = 0; i < kFirstKeyRow; ++i)
        if (table[i].data1 == a.first) option = km::ModifierOptionOfRow(i);
    SelectModifier(option);
    if (const auto row = KeyRowOfUsage(a.second))
        ShowKeyText(*row);
    else
        ClearKeyText();
}

void CKeySetControlUI::ShowKeyText(size_t row) {
    keyName_ = km::KeyTable()[row].name;
    // Both the name and the usage are kept: the name for the edit's text and the usage for
    // BuildForPage.
    capturedUsage_ = km::KeyTable()[row].data2;
    if (keyText_) keyText_->SetText(Text(keyName_));
}

void CKeySetControlUI::ClearKeyText() {
    keyName_.clear();
    capturedUsage_ = 0;
    if (keyText_) keyText_->SetText("");
}

void CKeySetControlUI::ShowMacro(KeyAssignmentBytes a) {
    // A macro byte at or past the number of listed macros counts as invalid, and then both combos
    // are cleared.
    const bool valid = a.first < MacroCount();
    const bool repeat = a.type == km::kTypeMacroRepeat;
    SelectIndex(macro_, valid ? a.first : -1);
    if (repeat && valid) {
        // For a repeating macro, the end combo shows the repeat item and the second byte goes into
        // the cycle edit. Otherwise the second byte is itself the end combo's index.
        SelectIndex(macroEnd_, km::kMacroRepeatItem);
        SetNumber(macroCycle_, a.second);
    } else {
        SelectIndex(macroEnd_, valid ? a.second : -1);
    }
    if (macroCycleLayout_) macroCycleLayout_->SetVisible(repeat && valid);
}

void CKeySetControlUI::ShowPage(int page) {
    int item = -1;
    // Finds the first function item whose user data names the page. Items with empty data are
    // skipped, because atoi would otherwise read them as page 0.
    if (page >= 0 && function_)
        for (int i = 0; i < function_->GetCount() && item < 0; ++i)
            if (!function_->GetItemAt(i)->GetUserData().empty() &&
                std::atoi(function_->GetItemAt(i)->GetUserData().c_str()) == page)
                item = i;
    if (item < 0) {
        // No page for this assignment: no controls rather than wrong ones.
        ShowPanel(false);
        return;
    }
    ShowPanel(true);
    function_->SelectItem(item, false, false);
    // The tab layout is indexed by page number, so the tab order in the skin has to follow the
    // page numbers.
    if (pages_) pages_->SelectItem(page, false);
}

// ---- an assignment from the controls ---------------------------------------------------

int CKeySetControlUI::SelectedPage() const {
    const int index = SelectedIndex(function_);
    if (index < 0) return km::kPageNone;
    const std::string data = function_->GetItemAt(index)->GetUserData();
    // An item with no user data means no page.
    return data.empty() ? km::kPageNone : std::atoi(data.c_str());
}

int CKeySetControlUI::ShownPage() const {
    // Reads the visible tab from the tab layout rather than from the function combo.
    return pages_ ? pages_->GetCurSel() : -1;
}

KeyAssignmentBytes CKeySetControlUI::BuildForPage(int page) const {
    switch (page) {
        case km::kPageMouseButton:
        case km::kPageDpi:
        case km::kPageMedia:
        case km::kPageSystem:
        case km::kPageCombination: {
            const ui::CComboUI* combo = page == km::kPageMouseButton ? mouseKey_
                                        : page == km::kPageDpi       ? dpi_
                                        : page == km::kPageMedia     ? media_
                                        : page == km::kPageSystem    ? system_
                                                                     : combination_;
            const auto items = km::ItemsOfPage(page);
            const int i = SelectedIndex(combo);
            // The selected index is looked up in the page's item list. When nothing is selected,
            // or the index is past the list, the current bytes are kept.
            return i >= 0 && size_t(i) < items.size() ? items[size_t(i)].bytes : Current();
        }
        case km::kPageSwing:
            return km::EncodeSwing(ReadRepetition(swing_));
        case km::kPageWheel:
            return km::EncodeWheel(ReadRepetition(wheel_));
        case km::kPageFire:
            return km::EncodeFire(ReadNumber(fireInterval_), ReadNumber(fireClicks_));
        case km::kPageKey: {
            // The captured usage counts only while the edit shows a key name. An empty edit gives
            // usage 0, meaning a modifier with no key.
            const uint8_t usage = keyText_ && !keyText_->GetText().empty() ? capturedUsage_ : 0;
            return {km::kTypeKey, km::ModifierBitsOfOption(GetSelectedModifier()), usage};
        }
        case km::kPageMacro: {
            const int index = SelectedIndex(macro_);
            // With no macro selected, or one beyond the list, the current bytes are kept.
            if (index < 0 || index >= MacroCount()) return Current();
            const int end = SelectedIndex(macroEnd_);
            if (end == km::kMacroRepeatItem)
                return {km::kTypeMacroRepeat, uint8_t(index), uint8_t(ReadNumber(macroCycle_))};
            // Otherwise the ending's index becomes the second byte, or 0 when no ending is
            // selected.
            return {km::kTypeMacro, uint8_t(index), uint8_t(end < 0 ? 0 : end)};
        }
        case km::kPageGun: {
            const int i = SelectedIndex(gun_);
            return i >= 0 ? KeyAssignmentBytes{km::kTypeGun, uint8_t(i), 0} : Current();
        }
        default:
            // Any other page, including the default page and kPageNone, yields the record's
            // default bytes.
            return Default();
    }
}

profiles::KeyRecord CKeySetControlUI::BuildAssignment() {
    // Writes the built bytes into record_ before returning it, so Current() reflects them even
    // when no host stores the record.
    SetCurrent(BuildForPage(SelectedPage()));
    return record_;
}

// ---- small controls --------------------------------------------------------------------

void CKeySetControlUI::SelectModifier(int n) {
    for (int i = 0; i < kModifierOptions; ++i)
        if (modifiers_[i]) modifiers_[i]->Selected(i == n, false);
}

int CKeySetControlUI::GetSelectedModifier() const {
    // The first selected option wins, and -1 means none is selected.
    for (int i = 0; i < kModifierOptions; ++i)
        if (modifiers_[i] && modifiers_[i]->IsSelected()) return i;
    return -1;
}

void CKeySetControlUI::EnableButtons(bool on) {
    for (ui::CControlUI* b : {saveButton_, cancelButton_, sendButton_})
        if (b) b->SetEnabled(on);
}

void CKeySetControlUI::ShowPanel(bool on) {
    if (layout_) layout_->SetVisible(on);
}

bool CKeySetControlUI::IsPanelShown() const {
    return layout_ && layout_->IsOwnVisible();
}

int CKeySetControlUI::ReadNumber(ui::CEditUI* edit) const {
    // Empty or non-numeric text counts as 0.
    return edit ? std::atoi(edit->GetText().c_str()) : 0;
}

void CKeySetControlUI::SetNumber(ui::CEditUI* edit, int value) {
    if (edit) edit->SetText(std::to_string(value));
}

// ---- events ----------------------------------------------------------------------------------

void CKeySetControlUI::OnFunctionSelected() {
    const int page = SelectedPage();
    // A function item without a page number does nothing.
    if (page < 0) return;
    if (pages_) pages_->SelectItem(page, false);
    if (page == km::kPageKey) {
        // Switching to the key page starts from an empty key and no modifier.
        ClearKeyText();
        SelectModifier(-1);
    }
}

void CKeySetControlUI::OnMacroEndSelected() {
    if (macroCycleLayout_)
        macroCycleLayout_->SetVisible(SelectedIndex(macroEnd_) == km::kMacroRepeatItem);
}

void CKeySetControlUI::Save() {
    const profiles::KeyRecord record = BuildAssignment();
    if (host_) host_->StoreKeyRecord(record);
    // The buttons are enabled after every save, so the saved change can then be sent or cancelled.
    EnableButtons(true);
}

void CKeySetControlUI::Send() {
    if (!host_) return;
    // A result of -1 and a positive result each show a message, and the positive count is passed
    // along. A result of 0 shows nothing.
    const int result = host_->SendKeyAssignments();
    if (result == -1) host_->ShowKeyMessage("message_text_7", 0);
    if (result > 0) host_->ShowKeyMessage("message_text_16", result);
}

void CKeySetControlUI::CaptureKey(uint8_t scan, bool extended) {
    const std::optional<size_t> row = km::CaptureRow(scan, extended);
    // Scan codes the table cannot place, and rows that are not plain keys, are ignored.
    if (!row || km::KeyTable()[*row].type != km::kTypeKey) return;
    if (*row < kFirstKeyRow) {
        // A modifier alone: that modifier with no key.
        SelectModifier(km::ModifierOptionOfRow(*row));
        ClearKeyText();
    } else {
        // A key captured with no modifier chosen gets option 0, the same option ShowKey uses for
        // an unmodified key.
        if (GetSelectedModifier() < 0) SelectModifier(0);
        ShowKeyText(*row);
    }
    // Every accepted capture is saved at once.
    Save();
}

bool CKeySetControlUI::HandleEvent(const std::string& type, const std::string& name) {
    // Splits the name into its prefix and trailing number, which the modifier branch below uses.
    const ui::NameRoute split = ui::SplitNameRoute(name);
    if (type == "itemselect") {
        if (ui::EqualsNoCase(name, "keyset_function_combo")) OnFunctionSelected();
        if (ui::EqualsNoCase(name, "keyset_macro_over_combo")) OnMacroEndSelected();
        // Any item selection in a "keyset_" control saves, but only after the two combos above
        // have updated their pages. Other names are left to other handlers.
        if (!ui::EqualsNoCase(name.substr(0, 7), "keyset_")) return false;
        Save();
        return true;
    }
    if (type == "selectchanged" && ui::EqualsNoCase(split.prefix, "key_ComBox_check_")) {
        // The option a group deselects reports too; only the chosen one counts.
        const int n = split.number;
        // A number outside the option range, a missing option, or an option that has just been
        // deselected is consumed without saving.
        if (n < 0 || n >= kModifierOptions || !modifiers_[n] || !modifiers_[n]->IsSelected())
            return true;
        SelectModifier(n);
        Save();
        return true;
    }
    if (type == "setfocus" || type == "killfocus") {
        if (ui::EqualsNoCase(name, "keyset_keyboard_text_edit")) {
            // The host is told true when the capture edit gains focus and false when it loses it.
            if (host_) host_->RequestKeyCapture(type == "setfocus");
            return true;
        }
        // Losing focus on any other "keyset_" control saves its value.
        if (type == "killfocus" && ui::EqualsNoCase(name.substr(0, 7), "keyset_")) {
            Save();
            return true;
        }
        return false;
    }
    if (type != "click") return false;
    if (ui::EqualsNoCase(name, "key_butt_keysave")) {
        Save();
    } else if (ui::EqualsNoCase(name, "key_butt_prosave")) {
        Send();
    } else if (ui::EqualsNoCase(name, "key_butt_keydefalut")) {
        ShowDefault();
        // A keyboard also saves and sends the default at once. Other devices wait for the save and
        // send buttons.
        if (IsKeyboardMode()) {
            Save();
            Send();
        }
    } else if (ui::EqualsNoCase(name, "key_butt_keycancel")) {
        ShowCurrent();
        // Reverts the controls to the record's current bytes and disables the buttons until the
        // next save enables them again.
        EnableButtons(false);
    } else {
        return false;
    }
    return true;
}

}  // namespace editors
