/*
 * Binds the mouse page's controls to the wrapped devices::mouse::CMouseDevice. It finds controls
 * by name under this page and pushes profile values into them: the key list, DPI stages, packed
 * system words and light previews. It also rebuilds key captions, tooltips and the key information
 * list. ApplyProfileToPage reloads profile and light state from the device before showing them,
 * while RefreshPage first reloads the engine's config lists and then redraws every view.
 * Operations check Engine() and do nothing or fall back when it is null, and DPI text waits until
 * the engine's DPI rule is Known.
 */
#include "app/pages/MouseDevice.h"

#include <algorithm>

#include "app/pages/MouseKeyNames.h"
#include "devices/mouse/MouseKeys.h"
#include "editors/CustomControls.h"
#include "ui/Controls.h"
#include "ui/InputControls.h"
#include "ui/PaintManager.h"
#include "ui/Text.h"

namespace app::pages {

namespace {

// Thumb images that mark the active DPI stage's slider apart from the others; ShowStage picks one
// per slider.
constexpr const char* kActiveThumb = "Control/SliderBar1_Thumb.png";
constexpr const char* kOtherThumb = "Control/SliderBar2_Thumb.png";
constexpr int kInfoRowHeight = 24;  // eleven rows fit the list's 272 inner pixels
// Widths of the title and caption labels in each row RefreshKeyInfoRow creates; the caption label
// ends with an ellipsis when its text is too long.
constexpr int kInfoTitleWidth = 200;
constexpr int kInfoTextWidth = 180;
// ARGB colours of those row labels, the title first and then the caption.
constexpr uint32_t kInfoTitleColour = 0xFFFFFFFF;
constexpr uint32_t kInfoTextColour = 0xFF0099FF;
// The light under the logo (the last of the wave's groups).
constexpr size_t kLogoLight = 14;

// Builds per-stage control names, e.g. Numbered("DPI_slider_", 3) gives "DPI_slider_3".
std::string Numbered(const char* prefix, int n) {
    return prefix + std::to_string(n);
}

// Packs a colour as 0x00RRGGBB with no alpha byte, e.g. r 0x12, g 0x34, b 0x56 give 0x123456;
// callers add alpha themselves where they need it.
uint32_t Rgb(const devices::Rgba& c) {
    return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
}

// Low and High split a 32-bit system word into two 16-bit fields, e.g. 0x000A0003 gives High 10
// and Low 3.
uint16_t Low(uint32_t w) {
    return uint16_t(w & 0xFFFF);
}
uint16_t High(uint32_t w) {
    return uint16_t(w >> 16);
}

}  // namespace

// The new CMouseDevice goes to the base as a unique_ptr; mouse_ refers to that same object through
// Device(), cast to its known type so the mouse-specific API is reachable.
CTervanicMouseDevice::CTervanicMouseDevice()
    : CTervanicUSBDevice(hid::kKindMouse, std::make_unique<devices::mouse::CMouseDevice>()),
      mouse_(static_cast<devices::mouse::CMouseDevice&>(Device())) {}

CTervanicMouseDevice::~CTervanicMouseDevice() = default;

// Answers the mouse's own interface name case-insensitively and passes any other name to the base.
void* CTervanicMouseDevice::GetInterface(std::string_view name) {
    if (ui::EqualsNoCase(name, "TervanicMouseDevice")) return this;
    return CTervanicUSBDevice::GetInterface(name);
}

// Searches this page's sub-controls by name; the const_cast lets this const helper pass itself to
// the lookup.
ui::CControlUI* CTervanicMouseDevice::Find(const std::string& name) const {
    return ui::CPaintManagerUI::FindSubControlByName(const_cast<CTervanicMouseDevice*>(this), name);
}

// Yields nullptr both when the control is missing and when its GetInterface returns null for
// iface, so callers only test one pointer.
template <class T>
T* CTervanicMouseDevice::FindAs(const std::string& name, const char* iface) const {
    ui::CControlUI* c = Find(name);
    return c ? static_cast<T*>(c->GetInterface(iface)) : nullptr;
}

// Translates a language key by loading it as resource text into the text_test control and reading
// back the resolved text. Without that control the key itself is returned. The probe keeps the
// last key's text afterwards.
std::string CTervanicMouseDevice::Text(const std::string& key) const {
    ui::CControlUI* probe = Find("text_test");
    if (!probe) return key;
    probe->SetResourceText(true);
    probe->SetText(key);
    return probe->GetText();
}

// ---- set-up and profile -----------------------------------------------------

devices::Result CTervanicMouseDevice::SendSettings() {
    // knewRules is taken before the write, so only the write that first makes the DPI rule known
    // redraws ranges and stages; later writes skip the redraw.
    devices::mouse::CMouseEngine* engine = Engine();
    if (!engine) return devices::kResultNoAnswer;
    const bool knewRules = engine->Dpi().Known();
    const devices::Result r = mouse_.SendSettings();
    // The write read DeviceInfo that the start-up read missed: the stages
    // can show their DPI now.
    if (!knewRules && engine->Dpi().Known()) ShowDpiStageValues();
    return r;
}

// Returns false without refreshing when there is no engine or the engine reports that nothing
// changed.
bool CTervanicMouseDevice::DropStaleMacroAssignments() {
    if (!Engine() || !Engine()->DropStaleMacroAssignments()) return false;
    RefreshPage();
    return true;
}

// After the engine replaces the profile, the page reloads it from the device and then redraws
// everything.
bool CTervanicMouseDevice::LoadDefaultProfile() {
    if (!Engine() || !Engine()->LoadDefaultProfile()) return false;
    ApplyProfileToPage();
    RefreshPage();
    return true;
}

// With no engine the results are default-constructed. The page is loaded first; the engine runs
// the lambda to refresh the page at its own point in the apply sequence.
devices::mouse::MouseApplyResults CTervanicMouseDevice::ApplyWholeProfile() {
    if (!Engine()) return {};
    ApplyProfileToPage();
    return Engine()->ApplyWholeProfile([this] { RefreshPage(); });
}

// Without an engine the steps pass through unchanged, so the edit shows raw steps.
int CTervanicMouseDevice::StepsToDpi(int steps) const {
    return Engine() ? Engine()->Dpi().StepsToDpi(steps) : steps;
}

// While the DPI rule is unknown, it first tries EnsureDeviceInfo and, on success, redraws ranges
// and stages before converting. If the rule stays unknown, stage 2 returns stages[2].stageDPIX,
// the steps it already had. A stage outside the profile's list returns 0.
int CTervanicMouseDevice::TypedDpiToSteps(int stage, const std::string& text) {
    devices::mouse::CMouseEngine* engine = Engine();
    if (engine && !engine->Dpi().Known() && engine->EnsureDeviceInfo()) ShowDpiStageValues();
    if (engine && engine->Dpi().Known()) return engine->Dpi().DpiToSteps(std::string_view(text));
    // Without the mouse's DPI rule a typed value means nothing: the stage
    // keeps its steps.
    const std::vector<profiles::DPIStage> stages = GetDPIStages();
    return stage >= 0 && size_t(stage) < stages.size() ? stages[size_t(stage)].stageDPIX : 0;
}

void CTervanicMouseDevice::ShowDpiStageValues() {
    ShowDpiRanges();
    ShowDpiStages();
}

// ---- page binding ---------------------------------------------------------------

void CTervanicMouseDevice::BindPageButtons() {
    // The base binds its buttons first; then the mouse page selects its first settings option and
    // tab, and the fire-key editor is bound.
    CTervanicUSBDevice::BindPageButtons();
    InitMousePage();
    BindShootEditor();
}

// Caches the settings layout and logo pointers that later calls use. If the layout is not a tab
// layout, the dynamic_cast gives null and tab selection is skipped.
void CTervanicMouseDevice::InitMousePage() {
    settingLayout_ = Find("mouse_device_seting_layout");
    logo_ = Find("logo");
    if (auto* first = FindAs<ui::COptionUI>("mouse_device_seting_option_0", "Option"))
        first->Selected(true, false);
    if (auto* tab = dynamic_cast<ui::CTabLayoutUI*>(settingLayout_)) tab->SelectItem(0, false);
}

void CTervanicMouseDevice::SetFunctionMode(int mode) {
    CTervanicUSBDevice::SetFunctionMode(mode);
    // The device hint control is hidden after every mode change, whatever the mode.
    if (ui::CControlUI* tip = Find("device_tishi_info")) tip->SetVisible(false);
}

// ---- profile to page --------------------------------------------------------------

void CTervanicMouseDevice::ApplyProfileToPage() {
    // The device reloads its profile before the key list is shown, and reloads its light state
    // before the stage and system values are drawn from the profile.
    mouse_.LoadProfile();
    ShowKeyList();
    mouse_.LoadLightState();
    ShowDpiStages();
    ShowSystemValues();
}

// Buttons and profile records are matched by position; the key-set image shows (0) only for a
// record that is not default. E.g. with 3 records and 5 buttons, buttons 3 and 4 always get 1.
void CTervanicMouseDevice::ShowKeyList() {
    const std::vector<profiles::KeyRecord> list = Profile().GetKeyList();
    const auto& buttons = KeyButtons();
    // A key the list has no entry for keeps its default.
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i])
            buttons[i]->SetKeySetImageHidden(i < list.size() && !list[i].IsDefault() ? 0 : 1);
}

void CTervanicMouseDevice::RefreshPage() {
    // The config lists (macro names, modes, custom effect names) are reloaded before the captions
    // and logo tip that read them.
    if (Engine()) Engine()->LoadConfigLists();
    ShowKeyList();
    RefreshKeyCaptions();
    RefreshLightButtons();
    ShowDpiRanges();
    ShowDpiStages();
    ShowSystemValues();
    RefreshLightEditor();
}

void CTervanicMouseDevice::ShowDpiRanges() {
    // Nothing is set without an engine or until the rule gives a positive slider maximum.
    if (!Engine() || Engine()->Dpi().SliderMax() <= 0) return;
    const devices::mouse::CMouseDpiRules& dpi = Engine()->Dpi();
    // The edits reach the highest DPI a slider shows (with the two-slope rule
    // that is above slider maximum × step).
    const int editMax = std::max(dpi.EditMax(), dpi.StepsToDpi(dpi.SliderMax()));
    // Each stage's slider runs 0..SliderMax in steps, while its edit accepts DPI values
    // 0..editMax. E.g. EditMax 16000 with StepsToDpi(SliderMax) 26000 gives editMax 26000.
    for (int n = 0; n < kStageCount; ++n) {
        if (auto* s = FindAs<ui::CSliderUI>(Numbered("DPI_slider_", n), "Slider")) {
            s->SetMinValue(0);
            s->SetMaxValue(dpi.SliderMax());
        }
        if (auto* e = FindAs<ui::CEditUI>(Numbered("DPI_edit_", n), "Edit"))
            e->SetValueRange(0, editMax);
    }
}

void CTervanicMouseDevice::ShowDpiStages() {
    // A stage is on only when the profile has it and its stageActive is nonzero. Its row follows
    // the check, and its colour swatch is painted opaque from the stage's RGB. Stages beyond the
    // profile's list are off and keep their old swatch.
    const std::vector<profiles::DPIStage> stages = GetDPIStages();
    for (int n = 0; n < kStageCount; ++n) {
        const bool on = size_t(n) < stages.size() && stages[size_t(n)].stageActive != 0;
        if (auto* check = FindAs<ui::CCheckBoxUI>(Numbered("DPI_enable_check_", n), "CheckBox"))
            check->SetCheck(on, false);
        if (ui::CControlUI* row = Find(Numbered("DPI_layout_", n))) row->SetEnabled(on);
        if (auto* colour = Find(Numbered("DPI_color_option_", n));
            colour && size_t(n) < stages.size()) {
            const profiles::DPIStage& s = stages[size_t(n)];
            colour->SetBkColor(0xFF000000u | uint32_t(s.red) << 16 | uint32_t(s.green) << 8 |
                               s.blue);
        }
    }
    // This second pass runs after every check is set, because ShowStage counts the checked boxes
    // to decide which one to lock. Stages missing from the profile show 0 steps.
    for (int n = 0; n < kStageCount; ++n)
        ShowStage(n, size_t(n) < stages.size() ? stages[size_t(n)].stageDPIX : 0);
}

void CTervanicMouseDevice::ShowSystemValues() {
    // w[0] holds pointer speed (high) and double-click (low). w[1] holds the scroll-page flag
    // (high) and pointer precision (low). w[2] holds scroll lines (low) and the polling option
    // (high).
    const std::array<uint32_t, 3> w = GetSystemStages();
    if (auto* s = FindAs<ui::CSliderUI>("pointer_speed_slider", "Slider")) s->SetValue(High(w[0]));
    if (auto* s = FindAs<ui::CSliderUI>("double_click_slider", "Slider")) s->SetValue(Low(w[0]));
    if (auto* c = FindAs<ui::CCheckBoxUI>("pointer_precision_check", "CheckBox"))
        c->SetCheck(Low(w[1]) != 0, false);
    ShowScroll(High(w[1]), Low(w[2]));
    ShowPolling(High(w[2]));
}

// ---- page operations of the settings controls ----------------------------------------

namespace {

// How many of the five enable checks are selected.
int SelectedChecks(const std::function<ui::CCheckBoxUI*(int)>& check) {
    // The finder is passed in so the count covers exactly the controls the caller looks up;
    // missing controls are not counted.
    int selected = 0;
    for (int i = 0; i < CTervanicMouseDevice::kStageCount; ++i)
        if (ui::CCheckBoxUI* c = check(i); c && c->GetCheck()) ++selected;
    return selected;
}

}  // namespace

void CTervanicMouseDevice::ShowStage(int n, int steps) {
    const bool active = n == Profile().GetActiveStage();
    if (auto* s = FindAs<ui::CSliderUI>(Numbered("DPI_slider_", n), "Slider")) {
        s->SetValue(steps);
        s->SetThumbImage(active ? kActiveThumb : kOtherThumb);
    }
    // Until the mouse told its DPI rule there is no DPI to show.
    if (auto* e = FindAs<ui::CEditUI>(Numbered("DPI_edit_", n), "Edit"))
        e->SetText(!Engine() || Engine()->Dpi().Known() ? std::to_string(StepsToDpi(steps)) : "");
    // The same finder goes to SelectedChecks. A check is locked when its stage is active or it is
    // the only checked box. E.g. with stages 1 and 3 checked and stage 1 active, stage 3's check
    // stays enabled.
    auto check = [this](int i) {
        return FindAs<ui::CCheckBoxUI>(Numbered("DPI_enable_check_", i), "CheckBox");
    };
    if (ui::CCheckBoxUI* c = check(n)) {
        // The active stage and the last enabled stage cannot be switched off.
        const bool last = c->GetCheck() && SelectedChecks(check) == 1;
        c->SetEnabled(!active && !last);
    }
    if (auto* o = FindAs<ui::COptionUI>(Numbered("DPI_select_check_", n), "Option"))
        o->Selected(active, false);
}

// When a stage is turned on, or when any count other than one remains checked, every non-active
// check is enabled. When exactly one remains after turning a stage off, that one is disabled. E.g.
// with stages 0 and 2 checked, turning 2 off locks check 0.
void CTervanicMouseDevice::EnableStage(int n, bool on) {
    if (ui::CControlUI* row = Find(Numbered("DPI_layout_", n))) row->SetEnabled(on);
    auto check = [this](int i) {
        return FindAs<ui::CCheckBoxUI>(Numbered("DPI_enable_check_", i), "CheckBox");
    };
    if (ui::CCheckBoxUI* c = check(n)) c->SetCheck(on, false);
    if (on || SelectedChecks(check) != 1) {
        // A second stage is on again: the checks of the other enabled stages
        // are free, except the active one.
        for (int i = 0; i < kStageCount; ++i)
            if (ui::CCheckBoxUI* c = check(i); c && i != Profile().GetActiveStage())
                c->SetEnabled(true);
        return;
    }
    for (int i = 0; i < kStageCount; ++i)
        if (ui::CCheckBoxUI* c = check(i); c && c->GetCheck()) c->SetEnabled(false);
}

void CTervanicMouseDevice::SelectStage(int n) {
    // The profile is updated first, then exactly the option for n is selected; slider thumbs and
    // check locks are not redrawn here.
    Profile().SetActiveStage(n);
    for (int i = 0; i < kStageCount; ++i)
        if (auto* o = FindAs<ui::COptionUI>(Numbered("DPI_select_check_", i), "Option"))
            o->Selected(i == n, false);
}

void CTervanicMouseDevice::ShowPolling(int n) {
    // An out-of-range index falls back to option 0, e.g. 7 selects the first polling option.
    if (n < 0 || n >= kPollingOptions) n = 0;
    for (int i = 0; i < kPollingOptions; ++i)
        if (auto* o = FindAs<ui::COptionUI>(Numbered("polling_rate_option_", i), "Option"))
            o->Selected(i == n, false);
}

void CTervanicMouseDevice::ShowScroll(int page, int lines) {
    // Any nonzero page ticks the scroll-by-page check; lines goes to the slider unchanged.
    if (auto* c = FindAs<ui::CCheckBoxUI>("scrolls_page_check", "CheckBox"))
        c->SetCheck(page != 0, false);
    if (auto* s = FindAs<ui::CSliderUI>("scroll_speed_slider", "Slider")) s->SetValue(lines);
}

// ---- key captions and the key information list ------------------------------------

std::string CTervanicMouseDevice::AssignmentCaption(uint8_t type, uint8_t p1, uint8_t p2) {
    // An empty static list stands in for the macro names when there is no engine, so the reference
    // passed stays valid.
    static const std::vector<std::string> kNoMacros;
    const AssignmentName name =
        MouseAssignmentName(type, p1, p2, Engine() ? Engine()->Lists().macroNames : kNoMacros);
    // Language-key names are translated one by one and joined with '+', e.g. keys {"A","B"} give
    // Text("A") + "+" + Text("B"). Literal names are returned untranslated, and kNone gives an
    // empty caption.
    switch (name.kind) {
        case AssignmentName::kLanguageKeys: {
            std::string joined;
            for (const std::string& key : name.keys) {
                if (!joined.empty()) joined += '+';
                joined += Text(key);
            }
            return joined;
        }
        case AssignmentName::kLiteral:
            return name.text;
        default:
            return {};
    }
}

void CTervanicMouseDevice::RefreshKeyCaptions() {
    const std::vector<profiles::KeyRecord> list = Profile().GetKeyList();
    const auto& positions = devices::mouse::MouseKeyPositions();
    const auto& buttons = KeyButtons();
    // The loop stops at the shorter of the position table and the button list, so neither is
    // overrun.
    for (size_t i = 0; i < positions.size() && i < buttons.size(); ++i) {
        editors::CDeviceKeyButtonUI* button = buttons[i];
        if (!button) continue;
        button->SetToolTipTitle(Text(positions[i].controlName));
        // A key the list has no entry for shows its default.
        const devices::KeyAssignmentBytes a =
            i < list.size()
                ? devices::KeyAssignmentBytes{list[i].type, list[i].data1, list[i].data2}
                : positions[i].defaultAssignment;
        // When the name table gives no caption, the tooltip keeps its previous text, and the info
        // row then copies that old tooltip.
        const std::string name = AssignmentCaption(a.type, a.first, a.second);
        if (!name.empty()) button->SetToolTip(name);
        RefreshKeyInfoRow(i, button);
    }
    RefreshLogoTip();
}

void CTervanicMouseDevice::RefreshKeyInfoRow(size_t position, ui::CControlUI* button) {
    // Does nothing without the info list. Rows are found by their position-based name, so each
    // position gets one row, created on its first refresh and reused afterwards.
    auto* list = FindAs<ui::CContainerUI>("device_setkeyinfo_list", "Container");
    if (!list) return;
    const std::string rowName = "device_setkeyinfo_row_" + std::to_string(position);
    auto* row = dynamic_cast<ui::CHorizontalLayoutUI*>(
        ui::CPaintManagerUI::FindSubControlByName(list, rowName));
    if (!row) {
        // A new row holds the title label and then the caption label, at item indexes 0 and 1 as
        // the updates below assume.
        row = new ui::CHorizontalLayoutUI;
        row->SetName(rowName);
        row->SetFixedHeight(kInfoRowHeight);
        auto* title = new ui::CLabelUI;
        title->SetFixedWidth(kInfoTitleWidth);
        title->SetTextColor(kInfoTitleColour);
        auto* text = new ui::CLabelUI;
        text->SetFixedWidth(kInfoTextWidth);
        text->SetTextColor(kInfoTextColour);
        text->SetTextStyle(text->GetTextStyle() | ui::DT_END_ELLIPSIS);
        row->Add(title);
        row->Add(text);
        list->Add(row);
    }
    row->GetItemAt(0)->SetText(button->GetToolTipTitle());
    row->GetItemAt(1)->SetText(button->GetToolTip());
    // A row is hidden while its key button is hidden.
    row->SetVisible(button->IsVisible());
}

void CTervanicMouseDevice::RefreshLogoTip() {
    if (!logo_) return;
    // A selectItem below kBuiltInModeCount names a built-in mode, translated through Text; larger
    // values index the custom effect names untranslated. A negative value converts to a huge
    // size_t and matches nothing, as do out-of-range indexes, leaving modeName empty.
    const int mode = Profile().GetLightInfo().selectItem;
    std::string modeName;
    if (Engine()) {
        constexpr int kBuiltIn = devices::mouse::kBuiltInModeCount;
        const profiles::ConfigLists& lists = Engine()->Lists();
        if (mode < kBuiltIn && size_t(mode) < lists.modes.size())
            modeName = Text(lists.modes[size_t(mode)].name);
        else if (mode >= kBuiltIn && size_t(mode - kBuiltIn) < lists.customEffectNames.size())
            modeName = lists.customEffectNames[size_t(mode - kBuiltIn)];
    }
    logo_->SetToolTipTitle("Logo");
    // The mode name follows the translated text directly, with no separator.
    logo_->SetToolTip(Text("Light_Set") + "\n" + Text("Overall_Light_Set") + modeName);
}

// ---- lighting preview ----------------------------------------------------------------

void CTervanicMouseDevice::RefreshLightButtons() {
    // Key button i and light button i both read colour entry i. Hidden buttons and indexes past
    // the colour list are skipped.
    const std::vector<devices::Rgba> colours = mouse_.LightColours();
    auto paint = [&colours](editors::CDeviceKeyButtonUI* button, size_t light) {
        if (!button || !button->IsVisible() || light >= colours.size()) return;
        button->SetLightPaint(Rgb(colours[light]), colours[light].a, true);
    };
    for (size_t i = 0; i < KeyButtons().size(); ++i)
        paint(KeyButtons()[i], i);
    for (size_t i = 0; i < LightButtons().size(); ++i)
        paint(LightButtons()[i], i);
    // The logo takes light kLogoLight, or the last light when fewer colours exist, with that
    // colour's alpha as the top byte; e.g. 10 colours use colours[9].
    if (logo_ && logo_->IsVisible() && !colours.empty()) {
        const devices::Rgba c = colours[std::min(kLogoLight, colours.size() - 1)];
        logo_->SetBkColor(uint32_t(c.a) << 24 | Rgb(c));
    }
    CTervanicUSBDevice::RefreshLightButtons();
}

}  // namespace app::pages
