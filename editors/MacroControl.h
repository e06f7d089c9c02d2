#pragma once
// CMacroControlUI: the macro editor of a mouse or keyboard page (skin
// "XML\CustomControlXML\MacroControl.xml", "MacroControlItem" on the page).
// The left side lists the device's macros ("macro_name_list"), the right side
// the events of the selected one ("macro_action_list"), one row per event.
// The macro list and the files belong to devices::macro::CMacroStore; the
// editor shows them and turns its rows into events and back.
//
// A row ("macro_action") holds the event's name label, its action label and
// the delay edit "macro_delay"; its user data is the event as JSON text
// (kind, code and action), the edit holds the delay. The rows on screen are
// the working copy: SaveMacro writes them to the macro's file.
//
// The live recorder (MacroRecorder.cpp) places the events the main window's
// input hooks report into the rows; the main window starts and stops it.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devices/macro/MacroRecording.h"
#include "devices/macro/MacroStore.h"
#include "ui/Containers.h"

namespace ui {
class CEditUI;
class CListUI;
class COptionUI;
}  // namespace ui

namespace editors {

class CMacroControlUI : public ui::CHorizontalLayoutUI {
  public:
    static constexpr const char* kSkin = "XML\\CustomControlXML\\MacroControl.xml";
    static constexpr const char* kActionMenu = "XML\\Menus\\macro_action_menu.xml";
    static constexpr int kRowHeight = 30;
    static constexpr uint32_t kInitialFixedDelay = 50;
    // The extra-button variants of InsertMouseAction.
    static constexpr int kForwardVariant = 0, kBackVariant = 1;
    // The move variants (message 0x200): left, right, up, down.
    static constexpr uint32_t kMoveMessage = 0x200;

    CMacroControlUI();
    ~CMacroControlUI() override;
    std::string_view GetClass() const override { return "MacroControl"; }
    void* GetInterface(std::string_view name) override;

    // Looks the controls up (building them from the editor's own skin when
    // the page skin gave the editor none); false when one is missing.
    bool InitControls();

    // --- the macro list ----------------------------------------------------
    // The device folder (ends with "/"); the list is read by LoadMacroList.
    void SetMacroFolder(const std::string& folder);
    const devices::macro::CMacroStore* Store() const { return store_.get(); }
    // Fills "macro_name_list" from the macro list file (nothing selected).
    void LoadMacroList();
    // The names, in macro-index order.
    std::vector<std::string> GetMacroNames() const;
    // The selected macro; -1 when none.
    int GetSelectedMacroIndex() const;
    // Selects macro `index` (-1: none) and shows it.
    void SelectMacro(int index);
    // Shows the selected macro's events from its file; with none selected,
    // an empty list.
    void ShowMacro();

    // Each returns the store's answer; after a change the list shows it.
    // A new macro "macro_N", selected.
    devices::macro::MacroChangeResult AddMacro();
    // The selected macro takes the name in "macro_edit_macroname".
    devices::macro::MacroChangeResult RenameMacro();
    // The selected macro and its file go; macro 0 is selected afterwards.
    devices::macro::MacroChangeResult DeleteMacro();
    // A checked macro file becomes a new macro, selected and shown.
    devices::macro::MacroChangeResult ImportMacro(const std::string& path);
    // The selected macro's file, as saved, to path.
    devices::macro::MacroChangeResult ExportMacro(const std::string& path);
    // Writes the rows as the selected macro's events.
    devices::macro::MacroChangeResult SaveMacro();

    // --- the rows ----------------------------------------------------------
    int ActionRowCount() const;
    int SelectedActionRow() const;
    void SelectActionRow(int row);
    // The event of a row: its user data with the delay of its edit.
    std::optional<devices::macro::MacroEvent> RowEvent(int row) const;
    // The events of the rows, up to the first row without an event.
    std::vector<devices::macro::MacroEvent> ShownEvents() const;
    // Moves of the selected row; false when it cannot move (nothing done).
    bool MoveEventUp();
    bool MoveEventDown();
    bool MoveEventToTop();
    bool MoveEventToBottom();
    bool DeleteEvent();
    bool DeleteAllEvents();
    // One mouse action after the selected row: a button press or release
    // (0x201 ... 0x20C; variant kForwardVariant / kBackVariant for the extra
    // buttons) or a move (kMoveMessage, variant 0..3 left, right, up, down,
    // its distance from the edit of that direction, low 8 bits). The delay
    // is the fixed delay. False for a message that names nothing.
    bool InsertMouseAction(uint32_t message, int variant);
    // A menu item of the action menu that inserts mouse actions: "left_down",
    // "left_up", "left_click", ... "back_click". False for any other name.
    bool InsertMenuAction(const std::string& item);

    // --- events as the main window routes them ------------------------------
    // The editing events the editor handles alone: the row buttons, save and
    // cancel, the move buttons, the delay edits on leaving, the macro list's
    // selection. Changes are saved at once. True when the event was one.
    bool HandleEvent(const std::string& type, const std::string& name);

    // --- the recorder (MacroRecorder.cpp) ------------------------------------
    // The delay mode a start button or menu item asks for: fixed when
    // "macro_check_time" is selected, else measured.
    devices::macro::MacroDelayMode ChosenDelayMode() const;
    bool IsFixedDelayChosen() const;
    // Recording starts: the delays count from now; in fixed mode the fixed
    // delay is read from "macro_fixed_time_edit". The list and the row
    // buttons stop taking input; only the stop button stays.
    void StartRecord(devices::macro::MacroDelayMode mode);
    void StopRecord();
    bool IsRecording() const { return recording_; }
    uint32_t FixedDelay() const { return fixedDelay_; }
    // A key press (message 0x100 / 0x104) or release the hooks reported.
    void OnKeyboardMacroEvent(devices::macro::RecordPlacement placement, uint32_t message,
                              uint32_t scanCode, bool extended);
    // A mouse button message (0x201 ... 0x20C) with the cursor in screen
    // pixels and the extra button's number.
    void OnMouseMacroEvent(devices::macro::RecordPlacement placement, uint32_t message,
                           const QPoint& cursor, uint16_t extraButton);
    // Milliseconds of the clock the measured delays use (steady, from an
    // arbitrary start).
    static uint64_t NowMs();

  private:
    ui::CControlUI* Find(const char* name) const;
    bool LoadOwnSkin();
    void EnableMacroControls(bool on);
    void ShowMacroName(int index);
    void ClearRows();
    // A row for the event at `index` (-1: at the end); the row itself.
    ui::CControlUI* InsertRow(const devices::macro::MacroEvent& event, int index);
    void FillRow(ui::CControlUI* row, const devices::macro::MacroEvent& event);
    ui::CEditUI* DelayEdit(int row) const;
    void SetRowDelay(int row, uint32_t delay);
    // Moves the selected row to `to`; false when nothing moves.
    bool MoveSelectedRow(int to);
    bool InsertAfterSelected(const devices::macro::MacroEvent& event);
    uint8_t MoveDistanceOf(int variant) const;

    // Recorder steps.
    void RecordEvent(devices::macro::RecordPlacement placement, devices::macro::MacroEvent event);
    void ReplaceSelected(const devices::macro::MacroEvent& event);
    uint32_t NextDelay();
    void ReadFixedDelay();
    void ShowRecording(bool on);
    bool OnStopButton(const QPoint& cursor) const;

    std::unique_ptr<devices::macro::CMacroStore> store_;
    ui::CListUI* names_ = nullptr;
    ui::CListUI* actions_ = nullptr;
    ui::CEditUI* nameEdit_ = nullptr;
    ui::CControlUI* nameTab_ = nullptr;
    ui::COptionUI* fixedCheck_ = nullptr;
    ui::CEditUI* fixedEdit_ = nullptr;

    // Recorder state.
    devices::macro::MacroDelayMode delayMode_ = devices::macro::MacroDelayMode::kMeasured;
    uint32_t fixedDelay_ = kInitialFixedDelay;
    uint64_t lastEventMs_ = 0;
    // Whether this editor recorded an event before; the first one recorded
    // in its life leaves the delay of the row before it alone.
    bool recordedBefore_ = false;
    bool recording_ = false;
    std::array<devices::macro::CKeyRepeatFilter, devices::macro::kRecordPlacements> keyFilters_;
    std::array<devices::macro::CButtonRepeatFilter, devices::macro::kRecordPlacements>
        buttonFilters_;
};

}  // namespace editors
