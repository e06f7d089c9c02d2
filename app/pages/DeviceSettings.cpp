/*
 * Routes the mouse page's settings events. A table matches each event type and control name,
 * either exactly or as a prefix plus a number, to a handler. The handler updates the page and
 * writes one value into the profile's DPI stage list or into its three packed system words. It
 * then saves, and for values the mouse holds it sends the settings. HandleDeviceSettings first
 * passes keyboard routes on, then filters by the current device and the stage range before calling
 * the handler. The stage colour picker runs modally, and a file-level pointer to it blocks a
 * second one.
 */
#include "app/pages/DeviceSettings.h"

#include "platform/Debug.h"

#include <string>
#include <string_view>
#include <vector>

#include "app/ColorSelectWnd.h"
#include "app/MainWnd.h"
#include "app/pages/MouseDevice.h"
#include "devices/mouse/MouseDpi.h"
#include "ui/Controls.h"
#include "ui/InputControls.h"
#include "ui/PaintManager.h"
#include "ui/Text.h"

namespace app::pages {

namespace {

// Stage numbers a handler accepts (the page has five; a colour may name a
// few more, which grows the stage list).
constexpr int kMaxStageNumber = 32;

// What a handler does after changing the profile.
enum Effect {
    kSaveOnly,     // the value lives in the profile only
    kSaveAndSend,  // the value lives in the mouse too
};

// One matched event: the mouse page, the control that sent it, and the number parsed from the
// control name (0 for exact names).
struct Event {
    CTervanicMouseDevice& mouse;
    ui::CControlUI* sender;
    int n;
};

std::string Numbered(const char* prefix, int n) {
    return prefix + std::to_string(n);
}

// The named control's interface cast to T; nullptr when no control has that name.
template <class T>
T* Find(CTervanicMouseDevice& mouse, const std::string& name, const char* iface) {
    ui::CControlUI* c = ui::CPaintManagerUI::FindSubControlByName(&mouse, name);
    return c ? static_cast<T*>(c->GetInterface(iface)) : nullptr;
}

bool IsSelected(ui::CControlUI* c) {
    auto* o = c ? static_cast<ui::COptionUI*>(c->GetInterface("Option")) : nullptr;
    return o && o->IsSelected();
}

// A missing control counts as 0.
int SliderValue(ui::CControlUI* c) {
    auto* s = c ? static_cast<ui::CSliderUI*>(c->GetInterface("Slider")) : nullptr;
    return s ? s->GetValue() : 0;
}

// A failed save is only logged, and the settings are still sent. A failed send leaves the profile
// changed; the log keeps the result's meaning.
void Finish(CTervanicMouseDevice& mouse, Effect effect) {
    if (!mouse.SaveProfile()) platform::DebugOut("mouse settings: the profile was not saved");
    if (effect != kSaveAndSend) return;
    // The profile keeps the change; the mouse takes it at the next write.
    if (const devices::Result r = mouse.SendSettings(); !r.Ok())
        platform::DebugOutF("mouse settings not written: %s", devices::ResultMeaning(r));
}

// The stage list grown to hold stage n.
std::vector<profiles::DPIStage> StagesFor(CTervanicMouseDevice& mouse, int n) {
    // The list only grows, with default stages. n = 6 on a five-stage list gives seven entries; a
    // longer list is returned as is.
    std::vector<profiles::DPIStage> stages = mouse.GetDPIStages();
    if (stages.size() < size_t(n) + 1) stages.resize(size_t(n) + 1);
    return stages;
}

void StoreStageSteps(CTervanicMouseDevice& mouse, int n, int steps) {
    std::vector<profiles::DPIStage> stages = StagesFor(mouse, n);
    // The stage's steps are clamped into 16 bits.
    stages[size_t(n)].stageDPIX = uint16_t(std::clamp(steps, 0, 0xFFFF));
    mouse.SetDPIStages(stages);
}

// One 16-bit half of a system word.
enum Half { kLow, kHigh };
// Keeps the other half. For w[word] = 0x12345678 and value 0x1ABCD, v is 0xABCD: kLow gives
// 0x1234ABCD, kHigh gives 0xABCD5678.
void SetHalf(std::array<uint32_t, 3>& w, size_t word, Half half, int value) {
    const uint32_t v = uint32_t(value) & 0xFFFF;
    w[word] = half == kLow ? (w[word] & 0xFFFF0000u) | v : (w[word] & 0xFFFFu) | v << 16;
}
void StoreHalves(CTervanicMouseDevice& mouse,
                 std::initializer_list<std::tuple<size_t, Half, int>> halves) {
    // All halves go into one copy, which is stored once. Word 0 holds the double-click (low) and
    // the pointer speed (high). Word 1 holds the pointer precision (low) and page scrolling
    // (high). Word 2 holds the scroll lines (low) and the polling option (high).
    std::array<uint32_t, 3> w = mouse.GetSystemStages();
    for (const auto& [word, half, value] : halves)
        SetHalf(w, word, half, value);
    mouse.SetSystemStages(w);
}

// ---- selection changes ---------------------------------------------------------

void OnEnableStage(const Event& e) {
    // The page's stage state and the stored stageActive flag are set from the same check state.
    const bool on = IsSelected(e.sender);
    e.mouse.EnableStage(e.n, on);
    std::vector<profiles::DPIStage> stages = StagesFor(e.mouse, e.n);
    stages[size_t(e.n)].stageActive = on ? 1 : 0;
    e.mouse.SetDPIStages(stages);
    Finish(e.mouse, kSaveAndSend);
}

void OnSelectStage(const Event& e) {
    if (!IsSelected(e.sender)) return;  // the option the group just cleared
    e.mouse.SelectStage(e.n);
    // The list is grown to kStageCount stages, and every slider's value is stored, not only that
    // of the selected stage.
    std::vector<profiles::DPIStage> stages =
        StagesFor(e.mouse, CTervanicMouseDevice::kStageCount - 1);
    for (int i = 0; i < CTervanicMouseDevice::kStageCount; ++i) {
        const int v = SliderValue(
            ui::CPaintManagerUI::FindSubControlByName(&e.mouse, Numbered("DPI_slider_", i)));
        e.mouse.ShowStage(i, v);
        stages[size_t(i)].stageDPIX = uint16_t(std::clamp(v, 0, 0xFFFF));
    }
    e.mouse.SetDPIStages(stages);
    Finish(e.mouse, kSaveAndSend);
}

void OnSettingPageOption(const Event& e) {
    if (!IsSelected(e.sender)) return;
    auto* tab = Find<ui::CTabLayoutUI>(e.mouse, "mouse_device_seting_layout", "TabLayout");
    // A missing tab, or a number past its last page, falls back to page 0. With two pages, option
    // 3 shows page 0 and selects option "_0".
    const int page = tab && e.n < tab->GetCount() ? e.n : 0;
    if (tab) tab->SelectItem(page, false);
    auto* options = Find<ui::CContainerUI>(e.mouse, "mouse_option_layout", "Container");
    if (!options) return;
    const std::string wanted = Numbered("mouse_device_seting_option_", page);
    for (int i = 0; i < options->GetCount(); ++i) {
        ui::CControlUI* child = options->GetItemAt(i);
        // Makes the options exclusive by name; children without an Option interface are skipped.
        if (auto* o = static_cast<ui::COptionUI*>(child->GetInterface("Option")))
            o->Selected(ui::EqualsNoCase(child->GetName(), wanted), false);
    }
}

void OnPointerPrecision(const Event& e) {
    StoreHalves(e.mouse, {{1, kLow, IsSelected(e.sender) ? 1 : 0}});
    Finish(e.mouse, kSaveOnly);
}

void OnScrollPage(const Event& e) {
    // Page scrolling and the current line count are stored together, so the two stay in step.
    const int page = IsSelected(e.sender) ? 1 : 0;
    const int lines =
        SliderValue(ui::CPaintManagerUI::FindSubControlByName(&e.mouse, "scroll_speed_slider"));
    e.mouse.ShowScroll(page, lines);
    StoreHalves(e.mouse, {{1, kHigh, page}, {2, kLow, lines}});
    Finish(e.mouse, kSaveOnly);
}

void OnMousePolling(const Event& e) {
    if (!IsSelected(e.sender)) return;
    e.mouse.ShowPolling(e.n);
    // The page is shown the raw number; an out-of-range option is stored as 0.
    const int n = e.n >= 0 && e.n < CTervanicMouseDevice::kPollingOptions ? e.n : 0;
    StoreHalves(e.mouse, {{2, kHigh, n}});
    Finish(e.mouse, kSaveAndSend);
}

// ---- value changes ---------------------------------------------------------------

void OnStageSlider(const Event& e) {
    const int v = SliderValue(e.sender);
    e.mouse.ShowStage(e.n, v);
    StoreStageSteps(e.mouse, e.n, v);
    Finish(e.mouse, kSaveAndSend);
}

void OnPointerSpeed(const Event& e) {
    StoreHalves(e.mouse, {{0, kHigh, SliderValue(e.sender)}});
    Finish(e.mouse, kSaveOnly);
}

void OnScrollSpeed(const Event& e) {
    const int v = SliderValue(e.sender);
    e.mouse.ShowScroll(0, v);  // setting lines switches page scrolling off
    StoreHalves(e.mouse, {{1, kHigh, 0}, {2, kLow, v}});
    Finish(e.mouse, kSaveOnly);
}

void OnDoubleClick(const Event& e) {
    StoreHalves(e.mouse, {{0, kLow, SliderValue(e.sender)}});
    Finish(e.mouse, kSaveOnly);
}

// ---- drags: shown, never stored ------------------------------------------------------

void OnStageDrag(const Event& e) {
    // A drag only shows the value; the "valuechanged" row stores it.
    e.mouse.ShowStage(e.n, SliderValue(e.sender));
}

void OnKorvaDrag(const Event& e) {
    // Mirrors the slider into its edit box; nothing is stored.
    if (auto* edit = Find<ui::CEditUI>(e.mouse, Numbered("korva_DPI_edit_", e.n), "Edit"))
        edit->SetText(std::to_string(SliderValue(e.sender)));
}

// ---- edits -----------------------------------------------------------------------------

void OnStageEdit(const Event& e) {
    // The typed DPI is turned into slider steps for stage n before it is shown and stored.
    const int steps = e.mouse.TypedDpiToSteps(e.n, e.sender->GetText());
    e.mouse.ShowStage(e.n, steps);
    StoreStageSteps(e.mouse, e.n, steps);
    Finish(e.mouse, kSaveAndSend);
}

void OnKorvaEdit(const Event& e) {
    // The typed text is replaced by its parsed value, and the slider follows; nothing is stored.
    const int v = devices::mouse::KorvaDpiEditValue(e.sender->GetText());
    e.sender->SetText(std::to_string(v));
    if (auto* s = Find<ui::CSliderUI>(e.mouse, Numbered("korva_DPI_slider_", e.n), "Slider"))
        s->SetValue(v);
}

void OnStageColour(const Event& e) {
    PickStageColour(e.mouse, e.n);
}

// ---- the table -------------------------------------------------------------------------

struct Row {
    const char* type;
    const char* name;  // ending in "_": a prefix followed by the stage or option number
    void (*handler)(const Event&);
};

// Rows are tried in order and the first match wins. The event type separates a committed slider
// value from a drag, and losing focus and Return both commit an edit.
constexpr Row kMouseRows[] = {
    {"selectchanged", "DPI_enable_check_", OnEnableStage},
    {"selectchanged", "DPI_select_check_", OnSelectStage},
    {"selectchanged", "mouse_device_seting_option_", OnSettingPageOption},
    {"selectchanged", "pointer_precision_check", OnPointerPrecision},
    {"selectchanged", "scrolls_page_check", OnScrollPage},
    {"selectchanged", "polling_rate_option_", OnMousePolling},
    {"valuechanged", "DPI_slider_", OnStageSlider},
    {"valuechanged", "pointer_speed_slider", OnPointerSpeed},
    {"valuechanged", "scroll_speed_slider", OnScrollSpeed},
    {"valuechanged", "double_click_slider", OnDoubleClick},
    {"movevaluechanged", "DPI_slider_", OnStageDrag},
    {"movevaluechanged", "korva_DPI_slider_", OnKorvaDrag},
    {"killfocus", "DPI_edit_", OnStageEdit},
    {"killfocus", "korva_DPI_edit_", OnKorvaEdit},
    {"return", "DPI_edit_", OnStageEdit},
    {"return", "korva_DPI_edit_", OnKorvaEdit},
    {"click", "DPI_color_option_", OnStageColour},
};

// Prefix rows match the name's split prefix against the row name, ignoring case, and take the
// split number. Exact rows compare the whole name and give n = 0. An empty prefix never matches a
// prefix row.
const Row* MatchRow(std::string_view type, std::string_view name, int& n) {
    const ui::NameRoute split = ui::SplitNameRoute(name);
    for (const Row& row : kMouseRows) {
        if (type != row.type) continue;
        const std::string_view rowName = row.name;
        if (rowName.back() == '_') {
            if (!split.prefix.empty() && ui::EqualsNoCase(split.prefix, rowName)) {
                n = split.number;
                return &row;
            }
        } else if (ui::EqualsNoCase(name, rowName)) {
            n = 0;
            return &row;
        }
    }
    return nullptr;
}

bool IsPrefixRow(const Row& row) {
    return std::string_view(row.name).back() == '_';
}

bool IsPollingRow(const Row& row) {
    return std::string_view(row.name) == "polling_rate_option_";
}

// Points at the picker on PickStageColour's stack while its modal loop runs; nullptr at all other
// times.
CColorSelectWnd* g_openPicker = nullptr;

// Falls back to 96 when the window is not the main window.
int WindowDpiOf(ui::CWindowWnd* wnd) {
    auto* main = dynamic_cast<CMainWnd*>(wnd);
    return main ? main->WindowDpi() : 96;
}

}  // namespace

bool HandleDeviceSettings(CTervanicUSBDevice* current, const ui::TNotifyUI& msg,
                          const RouteHit& hit) {
    // Keyboard routes go on first. The polling route goes to the keyboard only when the current
    // device is a keyboard, and reaches the mouse rows otherwise.
    if (!msg.pSender) return false;
    // Which page's handlers act goes by the device's type code (its stored
    // row is the cable's, also through the receiver).
    const bool keyboard = current && current->TypeCode() == hid::kTypeKeyboard;
    if (hit.route == Route::KeyboardSettings || hit.route == Route::TypingTestReset ||
        (hit.route == Route::PollingRate && keyboard))
        return HandleKeyboardSettings(current, msg);
    int n = 0;
    const Row* row = MatchRow(msg.sType, msg.pSender->GetName(), n);
    if (!row) return false;
    // A matched control is claimed (true) even when nothing acts: there is no device, the device
    // is not a mouse, or the stage number is out of range.
    if (!current) return true;
    // The polling options exist on several pages: here only the mouse's act.
    if (IsPollingRow(*row) && current->TypeCode() != hid::kTypeMouse) return true;
    auto* mouse = static_cast<CTervanicMouseDevice*>(current->GetInterface("TervanicMouseDevice"));
    if (!mouse) return true;
    // The 0 to 32 range applies only to numbered controls; exact names carry 0.
    if (IsPrefixRow(*row) && (n < 0 || n > kMaxStageNumber)) return true;
    row->handler(Event{*mouse, msg.pSender, n});
    return true;
}

void ApplyStageColour(CTervanicMouseDevice& mouse, int n, uint32_t argb) {
    if (n < 0 || n > kMaxStageNumber) return;
    if (ui::CControlUI* button =
            ui::CPaintManagerUI::FindSubControlByName(&mouse, Numbered("DPI_color_option_", n)))
        button->SetBkColor(argb);
    std::vector<profiles::DPIStage> stages = StagesFor(mouse, n);
    // The alpha is dropped: 0xFF336699 gives red 0x33, green 0x66, blue 0x99.
    stages[size_t(n)].red = uint8_t(argb >> 16);
    stages[size_t(n)].green = uint8_t(argb >> 8);
    stages[size_t(n)].blue = uint8_t(argb);
    mouse.SetDPIStages(stages);
    Finish(mouse, kSaveAndSend);
}

int PickStageColour(CTervanicMouseDevice& mouse, int n) {
    // -1 with no picker shown: one is already open, n is outside 0 to 32, or the window cannot be
    // created.
    if (g_openPicker || n < 0 || n > kMaxStageNumber) return -1;
    ui::CControlUI* button =
        ui::CPaintManagerUI::FindSubControlByName(&mouse, Numbered("DPI_color_option_", n));
    const uint32_t initial = button ? button->GetBkColor() : 0;
    CColorSelectWnd picker;
    if (!picker.CreatePicker(mouse.MainWindow())) return -1;
    picker.SetWindowDpi(WindowDpiOf(mouse.MainWindow()));
    g_openPicker = &picker;
    picker.SetCurrentColor(initial);
    picker.EnableSevenColor(0);
    picker.CenterWindow();
    // The page may go while the picker runs; its life token tells.
    const ui::LifeWatch alive = mouse.Life();
    const int result = picker.ShowModal();
    // The colour is applied only when accepted and while the page still lives.
    if (result == CColorSelectWnd::kResultOk && !alive.expired())
        ApplyStageColour(mouse, n, picker.GetColor());
    // The window goes before the pointer is cleared, so OpenStageColourPicker never returns a
    // picker whose window is gone.
    if (picker.IsWindow()) picker.DestroyWindow();
    g_openPicker = nullptr;
    return result;
}

CColorSelectWnd* OpenStageColourPicker() {
    return g_openPicker;
}

}  // namespace app::pages
