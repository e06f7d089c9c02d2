/*
 * Edits the device's macros: a CMacroStore created by SetMacroFolder owns the macro list and
 * files, and the name list and action list show them. InitControls must run first to bind the
 * control pointers. LoadMacroList then fills the names, and ShowMacro rebuilds one row per event
 * of the selected macro. Each row keeps its event as JSON user data next to a delay edit; RowEvent
 * and ShownEvents turn rows back into events, which SaveMacro hands to the store. HandleEvent
 * routes the row buttons, move buttons, save and cancel, and saves at once after a change that
 * went through.
 */
#include "editors/MacroControl.h"

#include <memory>

#include "editors/CustomControls.h"
#include "editors/SkinnedEditor.h"
#include "profiles/JsonFile.h"
#include "ui/Controls.h"
#include "ui/InputControls.h"
#include "ui/List.h"
#include "ui/PaintManager.h"
#include "ui/Text.h"

namespace editors {

namespace {

namespace km = devices::macro;
using km::MacroChangeResult;
using km::MacroEvent;

// Size and look of each row's delay edit; kDelayEditChars caps the typed length, while
// SetValueRange in InsertRow caps the value.
constexpr int kDelayEditHeight = 25;
constexpr int kDelayEditChars = 6;
constexpr uint32_t kDelayEditColour = 0xFF444444;
constexpr const char* kRowName = "macro_action";
// HandleEvent matches this name on killfocus, so leaving any row's delay edit saves the whole
// macro.
constexpr const char* kDelayEditName = "macro_delay";

// The controls a shown macro enables and an empty list disables.
constexpr const char* kMacroControls[] = {"macro_action_layout", "mouse_move_layout",
                                          "macro_btn_export", "macro_btn_name_sub",
                                          "macro_btn_name_edit"};

// The distance edits of the four move buttons, by variant.
constexpr const char* kMoveEdits[] = {"mouse_x_left_edit", "mouse_x_right_edit", "mouse_y_up_edit",
                                      "mouse_y_down_edit"};

// The action menu's mouse items: the button's press and release messages.
struct MenuButton {
    const char* prefix;
    uint32_t down, up;
    // Forward and back share the same messages; only the variant tells them apart, and
    // ButtonOfMessage turns it into the extra button number.
    int variant;
};
// Each entry matches the menu items prefix_down, prefix_up and prefix_click in InsertMenuAction.
constexpr MenuButton kMenuButtons[] = {
    {"left", 0x201, 0x202, 0},
    {"right", 0x204, 0x205, 0},
    {"middle", 0x207, 0x208, 0},
    {"forward", 0x20B, 0x20C, CMacroControlUI::kForwardVariant},
    {"back", 0x20B, 0x20C, CMacroControlUI::kBackVariant},
};

// The answer given when there is no store or no selected macro; the store is not asked.
MacroChangeResult NoMacro() {
    MacroChangeResult r;
    r.change = km::MacroChange::kNoMacro;
    return r;
}

bool IsKeyKind(int type) {
    return type == km::kMacroKey || type == km::kMacroModifier;
}

bool IsMoveKind(int type) {
    return type == km::kMacroHorizontalMove || type == km::kMacroVerticalMove;
}

// Key and modifier events get the keyboard label style; every other kind gets the mouse style.
const char* NameStyle(int type) {
    return IsKeyKind(type) ? "macro_label_keyboard_style" : "macro_label_mouse_style";
}

// The event of an inserted button message; none for a message that names none.
std::optional<MacroEvent> ButtonOfMessage(uint32_t message, int variant) {
    // The back variant gives extra button 1, and any other variant gives 2, including forward and
    // the three standard buttons, for which it is passed along as well.
    const uint16_t extra = variant == CMacroControlUI::kBackVariant ? 1 : 2;
    return km::RecordedButtonEvent(message, extra);
}

}  // namespace

CMacroControlUI::CMacroControlUI() = default;
CMacroControlUI::~CMacroControlUI() = default;

void* CMacroControlUI::GetInterface(std::string_view name) {
    // Lets callers find the editor by the interface name, case-insensitively; other names go to
    // the layout base.
    if (ui::EqualsNoCase(name, "MacroControl")) return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

ui::CControlUI* CMacroControlUI::Find(const char* name) const {
    // The lookup takes a non-const root, hence the cast; null when no sub-control has that name.
    return ui::CPaintManagerUI::FindSubControlByName(const_cast<CMacroControlUI*>(this), name);
}

bool CMacroControlUI::LoadOwnSkin() {
    return LoadEditorSkin(*this, kSkin);
}

bool CMacroControlUI::InitControls() {
    // The editor's own skin is loaded only when the page skin gave it no children; a failed load
    // returns false before any pointer is bound.
    if (GetCount() == 0 && !LoadOwnSkin()) return false;
    // Null when the control is missing or lacks the interface, so each static_cast below only sees
    // a pointer the control itself returned for that interface.
    auto as = [this](const char* name, const char* iface) {
        ui::CControlUI* c = Find(name);
        return c ? c->GetInterface(iface) : nullptr;
    };
    names_ = static_cast<ui::CListUI*>(as("macro_name_list", "List"));
    actions_ = static_cast<ui::CListUI*>(as("macro_action_list", "List"));
    nameEdit_ = static_cast<ui::CEditUI*>(as("macro_edit_macroname", "Edit"));
    nameTab_ = Find("macro_name_tab");
    fixedCheck_ = static_cast<ui::COptionUI*>(as("macro_check_time", "Option"));
    fixedEdit_ = static_cast<ui::CEditUI*>(as("macro_fixed_time_edit", "Edit"));
    // Shows fixedDelay_, kInitialFixedDelay (50) at this point, in the fixed-delay edit.
    if (fixedEdit_) fixedEdit_->SetText(std::to_string(fixedDelay_));
    // The editor starts with the macro controls disabled and the stop button hidden, even when
    // some lookups failed.
    EnableMacroControls(false);
    ShowRecording(false);
    // True only when all six controls were found.
    return names_ && actions_ && nameEdit_ && nameTab_ && fixedCheck_ && fixedEdit_;
}

// ---- the macro list ----------------------------------------------------------

void CMacroControlUI::SetMacroFolder(const std::string& folder) {
    // Replaces any earlier store; the name list keeps its old rows until LoadMacroList runs.
    store_ = std::make_unique<km::CMacroStore>(folder);
}

void CMacroControlUI::LoadMacroList() {
    if (!store_ || !names_) return;
    store_->Read();
    // Rows are recreated, so the previous selection is lost.
    names_->RemoveAll();
    for (const km::MacroListEntry& e : store_->Entries()) {
        auto* row = new ui::CListTextElementUI;
        row->SetFixedHeight(kRowHeight);
        names_->Add(row);
        row->SetText(e.name);
        // The guid rides on the row as user data.
        row->SetUserData(e.guid);
    }
    // Nothing is selected after RemoveAll, so this shows an empty action list and disables the
    // macro controls.
    ShowMacro();
}

std::vector<std::string> CMacroControlUI::GetMacroNames() const {
    // Names come from the store's entries, not from the rows on screen.
    std::vector<std::string> names;
    if (store_)
        for (const km::MacroListEntry& e : store_->Entries())
            names.push_back(e.name);
    return names;
}

int CMacroControlUI::GetSelectedMacroIndex() const {
    // -1 for a missing or empty list; otherwise GetCurSel, which may itself be -1.
    return names_ && names_->GetCount() > 0 ? names_->GetCurSel() : -1;
}

void CMacroControlUI::SelectMacro(int index) {
    if (!names_) return;
    // An index past the end clears the selection: with 3 macros, index 5 becomes -1.
    names_->SelectItem(index < names_->GetCount() ? index : -1, false, false);
    ShowMacro();
}

void CMacroControlUI::EnableMacroControls(bool on) {
    for (const char* name : kMacroControls)
        if (ui::CControlUI* c = Find(name)) c->SetEnabled(on);
}

void CMacroControlUI::ShowMacroName(int index) {
    const km::MacroListEntry* entry = store_ ? store_->Entry(index) : nullptr;
    // With no entry the edit shows a single space.
    if (nameEdit_) nameEdit_->SetText(entry ? entry->name : std::string(" "));
}

void CMacroControlUI::ShowMacro() {
    const int index = GetSelectedMacroIndex();
    const km::MacroListEntry* entry = store_ ? store_->Entry(index) : nullptr;
    // Rows are cleared first so that every exit below leaves no stale rows.
    ClearRows();
    // An entry with an empty guid is treated as no macro.
    if (!entry || entry->guid.empty()) {
        if (nameEdit_) nameEdit_->SetText(" ");
        EnableMacroControls(false);
        return;
    }
    EnableMacroControls(true);
    // A hand-edited file is shown only as far as a macro may hold events.
    const std::vector<MacroEvent> events = store_->Events(index);
    // Rows stop at kMacroEventLimit however many events the file holds.
    for (size_t i = 0; i < events.size() && i < km::kMacroEventLimit; ++i)
        InsertRow(events[i], -1);
    ShowMacroName(index);
}

MacroChangeResult CMacroControlUI::AddMacro() {
    if (!store_) return NoMacro();
    // The store picks the name and index; on success the list is reread and r.index selected,
    // which also shows the new macro.
    const MacroChangeResult r = store_->Add();
    if (r.Ok()) {
        LoadMacroList();
        SelectMacro(r.index);
    }
    return r;
}

MacroChangeResult CMacroControlUI::RenameMacro() {
    const int index = GetSelectedMacroIndex();
    if (!store_ || index < 0) return NoMacro();
    // An empty name is passed when the edit is missing; the store decides whether a name is
    // accepted.
    const MacroChangeResult r = store_->Rename(index, nameEdit_ ? nameEdit_->GetText() : "");
    if (r.Ok()) {
        // Only this row and the edit change, so the selection stays; both show the name the store
        // returned.
        if (ui::CControlUI* row = names_->GetItemAt(index)) row->SetText(r.name);
        nameEdit_->SetText(r.name);
    }
    return r;
}

MacroChangeResult CMacroControlUI::DeleteMacro() {
    const int index = GetSelectedMacroIndex();
    if (!store_ || index < 0) return NoMacro();
    const MacroChangeResult r = store_->Delete(index);
    if (!r.Ok()) return r;
    // Reloading drops the selection, so the first macro is selected again when one is left.
    LoadMacroList();
    if (names_->GetCount() > 0) {
        SelectMacro(0);
    } else {
        EnableMacroControls(false);
        nameEdit_->SetText("");
    }
    return r;
}

MacroChangeResult CMacroControlUI::ImportMacro(const std::string& path) {
    if (!store_) return NoMacro();
    const MacroChangeResult r = store_->Import(path);
    if (r.Ok()) {
        LoadMacroList();
        SelectMacro(r.index);
    }
    return r;
}

MacroChangeResult CMacroControlUI::ExportMacro(const std::string& path) {
    const int index = GetSelectedMacroIndex();
    if (!store_ || index < 0) return NoMacro();
    // The store exports from its file; unsaved rows are not passed.
    return store_->Export(index, path);
}

MacroChangeResult CMacroControlUI::SaveMacro() {
    const int index = GetSelectedMacroIndex();
    if (!store_ || index < 0) return NoMacro();
    // Each edit shows the delay as saved: empty reads as 0.
    const std::vector<MacroEvent> events = ShownEvents();
    for (size_t i = 0; i < events.size(); ++i) {
        SetRowDelay(int(i), events[i].delay);
    }
    return store_->Save(index, events);
}

// ---- the rows -------------------------------------------------------------------

int CMacroControlUI::ActionRowCount() const {
    return actions_ ? actions_->GetCount() : 0;
}

int CMacroControlUI::SelectedActionRow() const {
    return actions_ ? actions_->GetCurSel() : -1;
}

void CMacroControlUI::SelectActionRow(int row) {
    // A row past the end clears the selection.
    if (actions_) actions_->SelectItem(row < ActionRowCount() ? row : -1, false, false);
}

void CMacroControlUI::ClearRows() {
    if (actions_) actions_->RemoveAll();
}

ui::CEditUI* CMacroControlUI::DelayEdit(int row) const {
    // Only a row with exactly three children, the layout InsertRow builds, has an edit, and it is
    // the third child.
    auto* r = actions_ ? dynamic_cast<ui::CContainerUI*>(actions_->GetItemAt(row)) : nullptr;
    ui::CControlUI* edit = r && r->GetCount() == 3 ? r->GetItemAt(2) : nullptr;
    return edit ? static_cast<ui::CEditUI*>(edit->GetInterface("Edit")) : nullptr;
}

std::optional<MacroEvent> CMacroControlUI::RowEvent(int row) const {
    ui::CControlUI* r = actions_ ? actions_->GetItemAt(row) : nullptr;
    if (!r) return std::nullopt;
    // The user data is the JSON text FillRow or SetRowDelay wrote; empty or broken text is not an
    // object and gives no event.
    const Json::Value data = profiles::CJsonFile::ParseJsonText(r->GetUserData());
    if (!data.isObject()) return std::nullopt;
    MacroEvent e = km::MacroEventFromJson(data);
    const ui::CEditUI* edit = DelayEdit(row);
    // The delay comes from the edit, not from the JSON; a row without an edit gets 0.
    e.delay = edit ? km::FixedDelayFromText(edit->GetText()) : 0;
    return e;
}

std::vector<MacroEvent> CMacroControlUI::ShownEvents() const {
    std::vector<MacroEvent> events;
    for (int i = 0; i < ActionRowCount(); ++i) {
        const std::optional<MacroEvent> e = RowEvent(i);
        if (!e) break;  // a row without an event ends the macro
        events.push_back(*e);
    }
    return events;
}

ui::CControlUI* CMacroControlUI::InsertRow(const MacroEvent& event, int index) {
    // The list takes ownership of the row through AddAt.
    auto* row = new ui::CListContainerElementUI;
    row->SetName(kRowName);
    row->SetFixedHeight(kRowHeight);
    row->SetAttribute("childvalign", "vcenter");
    row->SetContextMenuUsed(true);
    // An out-of-range index appends: with 4 rows, -1 becomes 4.
    if (index < 0 || index > ActionRowCount()) index = ActionRowCount();
    actions_->AddAt(row, index);
    // Children go in the order name, action, delay edit; FillRow and DelayEdit rely on indexes 0,
    // 1 and 2.
    row->Add(new ui::CLabelUI);
    row->Add(new ui::CLabelUI);
    auto* edit = new ui::CEditUI;
    row->Add(edit);
    edit->SetName(kDelayEditName);
    edit->SetAttribute("style", "macro_label_text_style");
    edit->SetBkColor(kDelayEditColour);
    edit->SetFixedHeight(kDelayEditHeight);
    edit->SetMaxChar(kDelayEditChars);
    edit->SetNumberOnly(true);
    edit->SetValueRange(0, int(km::kMaxMacroDelay));
    FillRow(row, event);
    return row;
}

// The name and action labels, the delay edit and the user data of a row.
void CMacroControlUI::FillRow(ui::CControlUI* row, const MacroEvent& event) {
    // Assumes a row built by InsertRow.
    auto* r = static_cast<ui::CContainerUI*>(row->GetInterface("Container"));
    ui::CControlUI* name = r->GetItemAt(0);
    ui::CControlUI* action = r->GetItemAt(1);
    name->SetAttribute("style", NameStyle(event.type));
    name->SetResourceText(true);
    name->SetText(km::MacroEventName(event));
    // Key, modifier and mouse button rows show press or release as a style; other kinds show text.
    if (IsKeyKind(event.type) || event.type == km::kMacroMouseButton) {
        action->SetAttribute("style",
                             event.down ? "macro_label_down_style" : "macro_label_up_style");
    } else {
        action->SetAttribute("style", "macro_label_text_style");
        action->SetResourceText(false);
        // For moves, button holds the distance, shown as a number; other kinds show nothing.
        action->SetText(IsMoveKind(event.type) ? std::to_string(event.button) : std::string());
    }
    MacroEvent shown = event;
    // A stored delay above kMaxMacroDelay is shown and stored as kMaxMacroDelay.
    shown.delay = std::min(event.delay, km::kMaxMacroDelay);
    if (ui::CControlUI* edit = r->GetItemAt(2)) edit->SetText(std::to_string(shown.delay));
    row->SetUserData(profiles::CJsonFile::StyledText(km::MacroEventToJson(shown)));
}

void CMacroControlUI::SetRowDelay(int row, uint32_t delay) {
    // The row's current event is read first so that its kind, code and action are kept; a row
    // without valid user data is left alone.
    const std::optional<MacroEvent> e = RowEvent(row);
    ui::CControlUI* r = actions_ ? actions_->GetItemAt(row) : nullptr;
    if (!e || !r) return;
    MacroEvent changed = *e;
    changed.delay = delay;
    if (ui::CEditUI* edit = DelayEdit(row)) edit->SetText(std::to_string(delay));
    r->SetUserData(profiles::CJsonFile::StyledText(km::MacroEventToJson(changed)));
}

bool CMacroControlUI::MoveSelectedRow(int to) {
    const int from = SelectedActionRow();
    ui::CControlUI* row = from >= 0 ? actions_->GetItemAt(from) : nullptr;
    // False with no selection, a target out of range, or a target equal to the current place.
    if (!row || to < 0 || to >= ActionRowCount() || to == from) return false;
    // The row is built again from its user data: an unsaved delay goes.
    const Json::Value data = profiles::CJsonFile::ParseJsonText(row->GetUserData());
    if (!data.isObject()) return false;
    const MacroEvent event = km::MacroEventFromJson(data);
    // The target index counts after the removal: with rows 0..4, moving row 1 to 3 leaves it at
    // position 3.
    actions_->RemoveAt(from);
    InsertRow(event, to);
    SelectActionRow(to);
    return true;
}

bool CMacroControlUI::MoveEventUp() {
    // From row 0 the target is -1 and is rejected.
    return MoveSelectedRow(SelectedActionRow() - 1);
}

bool CMacroControlUI::MoveEventDown() {
    const int s = SelectedActionRow();
    return s >= 0 && MoveSelectedRow(s + 1);
}

bool CMacroControlUI::MoveEventToTop() {
    // A row already at the top gives false, so nothing is saved.
    return SelectedActionRow() > 0 && MoveSelectedRow(0);
}

bool CMacroControlUI::MoveEventToBottom() {
    return SelectedActionRow() >= 0 && MoveSelectedRow(ActionRowCount() - 1);
}

bool CMacroControlUI::DeleteEvent() {
    const int s = SelectedActionRow();
    // Reports whether the list removed the row.
    return s >= 0 && actions_->RemoveAt(s);
}

bool CMacroControlUI::DeleteAllEvents() {
    // An empty list gives false, so HandleEvent saves nothing.
    if (ActionRowCount() == 0) return false;
    ClearRows();
    return true;
}

uint8_t CMacroControlUI::MoveDistanceOf(int variant) const {
    // Callers pass variant 0..3, the order of kMoveEdits; the distance is kept as a uint8_t.
    ui::CControlUI* edit = Find(kMoveEdits[variant]);
    return edit ? km::MoveDistance(edit->GetText()) : 0;
}

bool CMacroControlUI::InsertAfterSelected(const MacroEvent& event) {
    // Nothing is inserted once the macro holds kMacroEventLimit rows.
    if (!actions_ || ActionRowCount() >= int(km::kMacroEventLimit)) return false;
    if (ActionRowCount() == 0) {
        // The only row of an empty list stays unselected.
        InsertRow(event, 0);
        return true;
    }
    const int s = SelectedActionRow();
    // With no selection the event lands after row 0; with row 2 selected it lands at 3, which
    // becomes selected, so repeated inserts follow one another.
    const int at = (s < 0 ? 0 : s) + 1;
    InsertRow(event, at);
    SelectActionRow(at);
    return true;
}

bool CMacroControlUI::InsertMouseAction(uint32_t message, int variant) {
    MacroEvent event;
    if (message == kMoveMessage) {
        // Variants 0 and 1 are horizontal moves, 2 and 3 vertical.
        if (variant < 0 || variant > 3) return false;
        event.type = variant < 2 ? km::kMacroHorizontalMove : km::kMacroVerticalMove;
        event.down = variant % 2 == 0;  // left and up are "down"
        event.button = MoveDistanceOf(variant);
    } else {
        const std::optional<MacroEvent> button = ButtonOfMessage(message, variant);
        if (!button) return false;
        event = *button;
    }
    // Inserted actions take fixedDelay_ as last read, at InitControls or a fixed-mode recording
    // start, not the edit's current text.
    event.delay = fixedDelay_;
    return InsertAfterSelected(event);
}

bool CMacroControlUI::InsertMenuAction(const std::string& item) {
    for (const MenuButton& b : kMenuButtons) {
        const std::string prefix = std::string(b.prefix) + "_";
        // Case-insensitive prefix match: "Left_Click" gives prefix "left_" and rest "Click".
        if (!ui::EqualsNoCase(item.substr(0, prefix.size()), prefix)) continue;
        const std::string what = item.substr(prefix.size());
        if (ui::EqualsNoCase(what, "down")) return InsertMouseAction(b.down, b.variant);
        if (ui::EqualsNoCase(what, "up")) return InsertMouseAction(b.up, b.variant);
        if (ui::EqualsNoCase(what, "click")) {
            // The release lands after the press: the press became the selected row.
            const bool pressed = InsertMouseAction(b.down, b.variant);
            // The press is tried first; true when either went in, so with one slot left below the
            // limit only the press is added.
            return InsertMouseAction(b.up, b.variant) || pressed;
        }
    }
    return false;
}

// ---- events ---------------------------------------------------------------------------

bool CMacroControlUI::HandleEvent(const std::string& type, const std::string& name) {
    // Control names compare case-insensitively; the event type must match exactly.
    auto is = [&name](const char* n) { return ui::EqualsNoCase(name, n); };
    if (type == "itemselect" && is("macro_name_list")) {
        ShowMacro();
        return true;
    }
    if (type == "killfocus" && is(kDelayEditName)) {
        (void)SaveMacro();
        return true;
    }
    if (type != "click") return false;
    struct RowButton {
        const char* name;
        bool (CMacroControlUI::*op)();
    };
    // Row operations by button name, called through member pointers.
    static const RowButton kRowButtons[] = {
        {"macro_btn_up", &CMacroControlUI::MoveEventUp},
        {"macro_btn_down", &CMacroControlUI::MoveEventDown},
        {"macro_btn_uptop", &CMacroControlUI::MoveEventToTop},
        {"macro_btn_downbottom", &CMacroControlUI::MoveEventToBottom},
        {"macro_btn_delete", &CMacroControlUI::DeleteEvent},
        {"macro_btn_deleteall", &CMacroControlUI::DeleteAllEvents},
    };
    for (const RowButton& b : kRowButtons) {
        if (!is(b.name)) continue;
        // The macro is saved only when the operation changed the rows.
        if ((this->*b.op)()) (void)SaveMacro();
        return true;
    }
    // The index here is the move variant, so the order must match kMoveEdits.
    static const char* const kMoveButtons[] = {
        "macro_inset_moveleftkey_btn", "macro_inset_moverightkey_btn", "macro_inset_moveupkey_btn",
        "macro_inset_movedownkey_btn"};
    for (int v = 0; v < 4; ++v) {
        if (!is(kMoveButtons[v])) continue;
        if (InsertMouseAction(kMoveMessage, v)) (void)SaveMacro();
        return true;
    }
    if (is("macro_btn_save")) {
        (void)SaveMacro();
    } else if (is("macro_btn_cancel")) {
        // Cancel drops unsaved row edits by rebuilding the rows from the macro's file.
        ShowMacro();
    } else {
        // Any other click is left to the main window.
        return false;
    }
    return true;
}

}  // namespace editors
