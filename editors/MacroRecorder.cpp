// The macro editor's live recorder: key presses and mouse buttons the main
// window's input hooks report become rows of the shown macro, placed at the
// end, before or after the selected row, or replacing the selected row's key
// or button, with measured, fixed or no delays.
#include <chrono>

#include "editors/MacroControl.h"
#include "ui/Controls.h"
#include "ui/InputControls.h"
#include "ui/List.h"

namespace editors {

namespace {

namespace km = devices::macro;
using km::MacroDelayMode;
using km::MacroEvent;
using km::RecordPlacement;

constexpr uint32_t kLButtonDown = 0x201, kLButtonUp = 0x202;

// The recording state's controls: these take no mouse input while recording,
constexpr const char* kNoMouseWhileRecording[] = {"macro_name_tab", "macro_action_list"};
// and these are disabled.
constexpr const char* kDisabledWhileRecording[] = {"macro_tab_macroaction_edit",
                                                   "macro_tab_macrodelay_edit"};

size_t Slot(RecordPlacement p) {
    return size_t(p);
}

}  // namespace

uint64_t CMacroControlUI::NowMs() {
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool CMacroControlUI::IsFixedDelayChosen() const {
    return fixedCheck_ && fixedCheck_->IsSelected();
}

MacroDelayMode CMacroControlUI::ChosenDelayMode() const {
    return IsFixedDelayChosen() ? MacroDelayMode::kFixed : MacroDelayMode::kMeasured;
}

void CMacroControlUI::ReadFixedDelay() {
    if (!fixedEdit_) return;
    const uint32_t value = km::FixedDelayFromText(fixedEdit_->GetText());
    if (value == fixedDelay_) return;
    fixedEdit_->SetText(std::to_string(value));
    fixedEdit_->SetCaretToEnd();
    fixedDelay_ = value;
}

void CMacroControlUI::StartRecord(MacroDelayMode mode) {
    delayMode_ = mode;
    lastEventMs_ = NowMs();
    if (mode == MacroDelayMode::kFixed) ReadFixedDelay();
    ShowRecording(true);
}

void CMacroControlUI::StopRecord() {
    ShowRecording(false);
}

void CMacroControlUI::ShowRecording(bool on) {
    recording_ = on;
    for (const char* name : kNoMouseWhileRecording)
        if (ui::CControlUI* c = Find(name)) {
            c->SetMouseEnabled(!on);
            c->SetMouseChildEnabled(!on);
        }
    for (const char* name : kDisabledWhileRecording)
        if (ui::CControlUI* c = Find(name)) c->SetEnabled(!on);
    if (ui::CControlUI* start = Find("macro_btn_starredio")) start->SetVisible(!on);
    if (ui::CControlUI* stop = Find("macro_btn_stopredio")) stop->SetVisible(on);
}

uint32_t CMacroControlUI::NextDelay() {
    switch (delayMode_) {
        case MacroDelayMode::kMeasured: {
            const uint64_t now = NowMs();
            const uint32_t d = km::MeasuredDelay(now, lastEventMs_);
            lastEventMs_ = now;
            return d;
        }
        case MacroDelayMode::kFixed:
            return fixedDelay_;
        case MacroDelayMode::kNone:
            break;
    }
    return 0;
}

void CMacroControlUI::OnKeyboardMacroEvent(RecordPlacement placement, uint32_t message,
                                           uint32_t scanCode, bool extended) {
    const bool down = km::IsKeyPress(message);
    if (!keyFilters_[Slot(placement)].Pass(scanCode, extended, down)) return;
    const std::optional<MacroEvent> event = km::RecordedKeyEvent(scanCode, extended, down);
    if (event) RecordEvent(placement, *event);
}

bool CMacroControlUI::OnStopButton(const QPoint& cursor) const {
    ui::CControlUI* stop = Find("macro_btn_stopredio");
    return stop && stop->IsVisible() && stop->GetScreenRect().contains(cursor);
}

void CMacroControlUI::OnMouseMacroEvent(RecordPlacement placement, uint32_t message,
                                        const QPoint& cursor, uint16_t extraButton) {
    const std::optional<MacroEvent> event = km::RecordedButtonEvent(message, extraButton);
    if (!event || !buttonFilters_[Slot(placement)].Pass(message)) return;
    // The click that ends the recording is not part of it.
    if ((message == kLButtonDown || message == kLButtonUp) && OnStopButton(cursor)) return;
    RecordEvent(placement, *event);
}

void CMacroControlUI::ReplaceSelected(const MacroEvent& event) {
    const int s = SelectedActionRow();
    const std::optional<MacroEvent> old = s >= 0 ? RowEvent(s) : std::nullopt;
    ui::CControlUI* row = s >= 0 ? actions_->GetItemAt(s) : nullptr;
    if (!old || !row) return;
    // Only the key or button changes; the action and the delay stay.
    MacroEvent changed = *old;
    changed.type = event.type;
    changed.button = event.button;
    FillRow(row, changed);
}

// Places one recorded event: the new row, its own delay, the delay of the row
// before it and the selection, by placement.
void CMacroControlUI::RecordEvent(RecordPlacement placement, MacroEvent event) {
    if (!actions_ || GetSelectedMacroIndex() < 0) return;
    if (placement == RecordPlacement::kReplace) {
        ReplaceSelected(event);
        return;
    }
    const int count = ActionRowCount();
    if (count >= int(km::kMacroEventLimit)) return;
    const int s = SelectedActionRow();
    if (placement != RecordPlacement::kAppend && s < 0) return;
    const uint32_t ownDelay = delayMode_ == MacroDelayMode::kFixed ? fixedDelay_ : 0;
    int at = count, before = count - 1, select = count;
    event.delay = count == 0 ? 0 : ownDelay;
    if (placement == RecordPlacement::kBefore) {
        at = s;
        before = s - 1;
        select = s + 1;
        event.delay = s == 0 ? 0 : ownDelay;
    } else if (placement == RecordPlacement::kAfter) {
        at = select = s + 1;
        before = s;
        event.delay = ownDelay;
    }
    const uint32_t d = NextDelay();
    InsertRow(event, at);
    // The time up to this event is stored on the one before it; the first
    // event this editor ever records has no measured time before it.
    if (before >= 0 && recordedBefore_) SetRowDelay(before, d);
    recordedBefore_ = true;
    SelectActionRow(select);
}

}  // namespace editors
