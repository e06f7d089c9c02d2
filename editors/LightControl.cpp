/*
 * Connects one device's lighting to the editor's skin controls: it shows the device's light record
 * and audio light record in combos, sliders, options, edits and palettes, and turns each control
 * event into a changed record that the device applies. Controls are found by name under the editor
 * and cached. Which controls are shown or enabled comes from a layout table chosen by the device
 * type code and a row chosen by the selected mode. The audio path first finds every audio control
 * it needs and throws a skin fault if any is missing, before it changes anything. The expected
 * order is: the skin is loaded (DoInit or InitControls), Bind sets the device, then ShowDevice
 * fills the controls.
 */
#include "editors/LightControl.h"

#include <algorithm>

#include "devices/Device.h"
#include "editors/ColourComponent.h"
#include "editors/CustomControls.h"
#include "editors/LightLayouts.h"
#include "editors/SkinnedEditor.h"
#include "platform/Debug.h"
#include "ui/Builder.h"
#include "ui/Controls.h"
#include "ui/InputControls.h"
#include "ui/List.h"
#include "ui/PaintManager.h"
#include "ui/SkinFault.h"
#include "ui/Text.h"

namespace editors {

namespace {

// Names of controls in the lighting skin. The event handlers compare them with the sender's name,
// ignoring case.
constexpr const char* kModeCombo = "light_combo_modeSelect";
constexpr const char* kCustomCombo = "light_combo_custommodeSelect";
constexpr const char* kSecondaryCombo = "light_combo_ZZCCmodeSelect";
constexpr const char* kBrightnessSlider = "deng_light_slider";
constexpr const char* kSpeedSlider = "deng_speed_slider";
constexpr const char* kLeft = "deng_FXL_check";
constexpr const char* kRight = "deng_FXR_check";
constexpr const char* kSevenColour = "deng_7color_check";
constexpr const char* kPalette = "deng_Color_Pallet";
constexpr const char* kColourButton = "deng_colordp_btn";
constexpr const char* kSameMode = "deng_same_mode";
// Prefix of the preset colour buttons. Preset n is named with n appended, so n = 3 gives
// "color_option_3", and a click is matched on this prefix alone.
constexpr const char* kPreset = "color_option_";
// Edit names in red, green, blue order, matching component indices 0..2 in ComponentOf and
// LightComponent.
constexpr const char* kEdits[] = {"deng_edit_R", "deng_edit_G", "deng_edit_B"};

constexpr const char* kAudioModeCombo = "light_combo_audiomodeSelect";
constexpr const char* kAudioBack = "audio_BkColor_check";
constexpr const char* kAudioFore = "audio_FgColor_check";
constexpr const char* kAudioSevenColour = "deng_7audiocolor_check";
constexpr const char* kAudioPalette = "deng_audioColor_Pallet";
constexpr const char* kAudioButton = "deng_audiocolordp_btn";
constexpr const char* kAudioPreset = "audiocolor_option_";
constexpr const char* kAudioEdits[] = {"deng_audioedit_R", "deng_audioedit_G", "deng_audioedit_B"};
// Both layouts are enabled or disabled together. FindAudioControls indexes this array by
// a.layouts' size, so it needs at least as many names as a.layouts holds.
constexpr const char* kAudioLayouts[] = {"light_audiocolor_layout", "audiocolorpallet_layout"};
// The audio mode whose colours cannot be chosen.
constexpr int kAudioModeWithoutColours = 3;

// Height of each mode item that SetModeList builds.
constexpr int kModeItemHeight = 30;
// ShowDevice passes this as both slider maxima.
constexpr int kLevels = 4;  // brightness and speed run 0..4

// The alpha is always opaque: r=0x12, g=0x34, b=0x56 gives 0xFF123456.
uint32_t Argb(uint8_t r, uint8_t g, uint8_t b) {
    return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}
// c = 0, 1, 2 shifts by 16, 8, 0, and the byte cast drops everything above. So 0xFF123456 with c =
// 1 gives 0x34.
uint8_t ComponentOf(uint32_t argb, int c) {
    return uint8_t(argb >> (16 - 8 * c));
}

uint32_t LightColour(const profiles::LightInfo& l) {
    return Argb(l.red, l.green, l.blue);
}
void SetLightColour(profiles::LightInfo& l, uint32_t argb) {
    l.red = ComponentOf(argb, 0);
    l.green = ComponentOf(argb, 1);
    l.blue = ComponentOf(argb, 2);
}
// Any c other than 0 or 1 yields blue.
uint8_t* LightComponent(profiles::LightInfo& l, int c) {
    return c == 0 ? &l.red : c == 1 ? &l.green : &l.blue;
}

// colorTypeFlags 1 means the foreground is edited; every other value means the background.
bool Foreground(const profiles::AudioLightInfo& a) {
    return a.colorTypeFlags == 1;
}
// c indexes three-element arrays, so it must be 0..2.
uint8_t* AudioComponent(profiles::AudioLightInfo& a, int c) {
    uint8_t* bk[] = {&a.bkRed, &a.bkGreen, &a.bkBlue};
    uint8_t* fg[] = {&a.fgRed, &a.fgGreen, &a.fgBlue};
    return Foreground(a) ? fg[c] : bk[c];
}
// The colour being edited: the foreground (type 1) or the background.
uint32_t EditedAudioColour(const profiles::AudioLightInfo& a) {
    return Foreground(a) ? Argb(a.fgRed, a.fgGreen, a.fgBlue) : Argb(a.bkRed, a.bkGreen, a.bkBlue);
}

// The component an edit stands for; -1 when the name is none of them.
int EditComponent(std::string_view name, const char* const (&edits)[3]) {
    for (int c = 0; c < 3; ++c)
        if (ui::EqualsNoCase(name, edits[c])) return c;
    return -1;
}

// The four-iterator std::equal treats lists of different lengths as unequal, and order matters.
bool SameModes(const std::vector<profiles::BuiltInLightMode>& a,
               const std::vector<profiles::BuiltInLightMode>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.name == y.name && x.visible == y.visible && x.code == y.code;
    });
}

}  // namespace

CLightControlUI::CLightControlUI() = default;
CLightControlUI::~CLightControlUI() = default;

// The name is compared ignoring case; other names go to the base layout.
void* CLightControlUI::GetInterface(std::string_view name) {
    if (ui::EqualsNoCase(name, "LightControl")) return this;
    return CVerticalLayoutUI::GetInterface(name);
}

// ---- controls --------------------------------------------------------------------

// Looked up on first use and kept (the editor's controls live as long as it).
ui::CControlUI* CLightControlUI::Control(std::string_view name) const {
    // The cache key is lowercased, so names differing only in case share one entry. Only found
    // controls are cached, so a missing name is searched again on each call.
    const std::string key = ui::ToLower(name);
    if (auto it = found_.find(key); it != found_.end()) return it->second;
    ui::CControlUI* c =
        ui::CPaintManagerUI::FindSubControlByName(const_cast<CLightControlUI*>(this), name);
    if (c) found_.emplace(key, c);
    return c;
}

template <class T>
T* CLightControlUI::ControlAs(std::string_view name, const char* iface) const {
    ui::CControlUI* c = Control(name);
    // Null when the control is missing or does not offer the interface.
    return c ? static_cast<T*>(c->GetInterface(iface)) : nullptr;
}

// Unlike Control, a missing control throws CSkinFault with the caller's text instead of returning
// null.
ui::CControlUI* CLightControlUI::AudioControl(std::string_view name, const char* fault) const {
    if (ui::CControlUI* c = Control(name)) return c;
    throw ui::CSkinFault(fault);
}

ui::COptionUI* CLightControlUI::Option(std::string_view name) const {
    return ControlAs<ui::COptionUI>(name, "Option");
}

ui::CComboUI* CLightControlUI::Combo(std::string_view name) const {
    return ControlAs<ui::CComboUI>(name, "Combo");
}

void CLightControlUI::SelectComboItem(std::string_view name, int i) {
    ui::CComboUI* combo = Combo(name);
    if (!combo) return;
    // A value from a file or a device outside the list selects nothing.
    combo->SelectItem(i >= 0 && i < combo->GetCount() ? i : -1, false, false);
}

int CLightControlUI::ComboSelection(std::string_view name) const {
    const ui::CComboUI* combo = Combo(name);
    // -1 when the combo is missing.
    return combo ? combo->GetCurSel() : -1;
}

void CLightControlUI::SetSlider(std::string_view name, int v) {
    if (auto* s = ControlAs<ui::CSliderUI>(name, "Slider")) s->SetValue(v);
}

int CLightControlUI::SliderValue(std::string_view name) const {
    const auto* s = ControlAs<ui::CSliderUI>(name, "Slider");
    // 0 when the slider is missing.
    return s ? s->GetValue() : 0;
}

// ---- binding ---------------------------------------------------------------------

void CLightControlUI::DoInit() {
    WhenFirstShown([this] {
        // The skin is loaded only when the page's skin gave the editor no children. Its result is
        // ignored here, while InitControls reports it.
        if (GetCount() == 0) (void)LoadEditorSkin(*this, kLightControlSkin);
    });
}

bool CLightControlUI::InitControls() {
    // Returns false when the skin cannot be loaded. Otherwise success depends only on finding the
    // mode combo.
    if (GetCount() == 0 && !LoadEditorSkin(*this, kLightControlSkin)) return false;
    ForgetControls();
    return Combo(kModeCombo) != nullptr;
}

void CLightControlUI::Bind(devices::CDevice* device, std::function<void()> repaintPreview) {
    device_ = device;
    // Called after each applied change, so the caller's preview repaints.
    repaintPreview_ = std::move(repaintPreview);
}

void CLightControlUI::ShowDevice() {
    // Without a device nothing is shown.
    if (!device_) return;
    SetModeList(device_->LightModeList(), kLevels, kLevels);
    // A device with no light record leaves the light controls as they were.
    if (const auto light = device_->LightRecord()) ShowLightInfo(*light);
    // Outside the routing (a refresh from a timer) a skin fault ends here.
    if (const auto audio = device_->AudioRecord())
        ui::RunSkinGuarded([&] { SetAudioLightInfo(*audio); });
}

// ---- the interface ----------------------------------------------------------------

void CLightControlUI::SetModeList(const std::vector<profiles::BuiltInLightMode>& modes,
                                  int maxBrightness, int maxSpeed) {
    // The maxima are set before the combo work, so they apply even when the mode combo is missing.
    if (auto* s = ControlAs<ui::CSliderUI>(kBrightnessSlider, "Slider"))
        s->SetMaxValue(maxBrightness);
    if (auto* s = ControlAs<ui::CSliderUI>(kSpeedSlider, "Slider")) s->SetMaxValue(maxSpeed);
    ui::CComboUI* combo = Combo(kModeCombo);
    if (!combo) return;
    // The combo's items are read back as text key, own visibility and tag-as-code. When they
    // already equal `modes`, the combo is not rebuilt, so its current selection survives.
    std::vector<profiles::BuiltInLightMode> shown;
    for (int i = 0; i < combo->GetCount(); ++i)
        if (auto* item = combo->GetItemAt(i))
            shown.push_back({item->GetTextKey(), item->IsOwnVisible(), int(item->GetTag())});
    if (SameModes(shown, modes)) return;
    combo->RemoveAll();
    for (const profiles::BuiltInLightMode& mode : modes) {
        auto* item = new ui::CListLabelElementUI;
        item->SetFixedHeight(kModeItemHeight);
        item->SetResourceText(true);  // a name the language knows is translated
        item->SetText(mode.name);
        item->SetToolTip(mode.name);
        // The tag holds the mode code that the comparison above reads back.
        item->SetTag(uintptr_t(mode.code));
        // A hidden mode still takes its index, so an item's index stays its position in `modes`.
        item->SetVisible(mode.visible);
        combo->Add(item);
    }
}

// SelectMode already lays out for the new mode. The layout is run again at the end, after all
// values are set.
void CLightControlUI::ShowLightInfo(const profiles::LightInfo& light) {
    SelectMode(light.selectItem);
    SetBrightness(light.light);
    SetSpeed(light.speed);
    // The colour is composed and split back per component for the edits, so red 255 shows "255".
    const uint32_t colour = LightColour(light);
    for (int c = 0; c < 3; ++c)
        SetColorText(Component(c), std::to_string(ComponentOf(colour, c)));
    SetPaletteColor(colour);
    // Any non-zero multiColor checks the seven-colour option.
    SetMultiColor(light.multiColor != 0);
    SelectSecondaryMode(light.zzccLedMode);
    SelectCustomGroup(light.customGroup);
    // A non-zero fx selects left.
    SetDirection(light.fx != 0);
    UpdateLayout(typeCode_, GetMode());
}

void CLightControlUI::SelectMode(int i) {
    // The layout is re-run even when the index is out of range and nothing ends up selected.
    SelectComboItem(kModeCombo, i);
    UpdateLayout(typeCode_, GetMode());
}

int CLightControlUI::GetMode() const {
    return ComboSelection(kModeCombo);
}

void CLightControlUI::SelectCustomGroup(int i) {
    SelectComboItem(kCustomCombo, i);
}

int CLightControlUI::GetCustomGroup() const {
    return ComboSelection(kCustomCombo);
}

void CLightControlUI::SelectSecondaryMode(int i) {
    SelectComboItem(kSecondaryCombo, i);
}

int CLightControlUI::GetSecondaryMode() const {
    return ComboSelection(kSecondaryCombo);
}

void CLightControlUI::SetBrightness(int v) {
    SetSlider(kBrightnessSlider, v);
}
int CLightControlUI::GetBrightness() const {
    return SliderValue(kBrightnessSlider);
}
void CLightControlUI::SetSpeed(int v) {
    SetSlider(kSpeedSlider, v);
}
int CLightControlUI::GetSpeed() const {
    return SliderValue(kSpeedSlider);
}

void CLightControlUI::SetColorText(Component c, const std::string& text) {
    // c indexes kEdits, so it must be 0..2.
    if (ui::CControlUI* edit = Control(kEdits[c])) edit->SetText(text);
}

std::string CLightControlUI::GetColorText(Component c) const {
    const ui::CControlUI* edit = Control(kEdits[c]);
    return edit ? edit->GetText() : std::string();
}

void CLightControlUI::SetPaletteColor(uint32_t argb) {
    if (auto* p = ControlAs<ui::CColorPaletteUI>(kPalette, "ColorPalette")) p->SetSelectColor(argb);
    // The button's background is forced opaque whatever alpha comes in.
    if (ui::CControlUI* button = Control(kColourButton)) button->SetBkColor(argb | 0xFF000000u);
}

uint32_t CLightControlUI::GetPaletteColor() const {
    const auto* p = ControlAs<ui::CColorPaletteUI>(kPalette, "ColorPalette");
    // Opaque black when the palette is missing.
    return p ? p->GetSelectColor() : 0xFF000000u;
}

void CLightControlUI::SetMultiColor(bool on) {
    if (ui::COptionUI* check = Option(kSevenColour)) check->Selected(on, false);
}

bool CLightControlUI::GetMultiColor() const {
    const ui::COptionUI* check = Option(kSevenColour);
    return check && check->IsSelected();
}

void CLightControlUI::SetDirection(bool left) {
    // Both options are set, so the pair stays exclusive without relying on the option group.
    if (ui::COptionUI* l = Option(kLeft)) l->Selected(left, false);
    if (ui::COptionUI* r = Option(kRight)) r->Selected(!left, false);
}

uint32_t CLightControlUI::GetPresetColor(int n) const {
    const ui::CControlUI* preset = Control(kPreset + std::to_string(n));
    // 0 when there is no preset n.
    return preset ? preset->GetBkColor() : 0;
}

// ---- layout ---------------------------------------------------------------------

void CLightControlUI::ApplyStep(const LayoutStep& step) {
    // SameMode names no control. It is handled before the lookup so it still runs, and
    // ShowSameMode shows the button only when sync is available.
    if (step.op == LayoutOp::SameMode) {
        ShowSameMode(true);
        return;
    }
    ui::CControlUI* c = Control(step.control);
    // A step naming a missing control is skipped.
    if (!c) return;
    switch (step.op) {
        case LayoutOp::Show:
        case LayoutOp::Hide:
            c->SetVisible(step.op == LayoutOp::Show);
            break;
        case LayoutOp::Enable:
        case LayoutOp::Disable:
            c->SetEnabled(step.op == LayoutOp::Enable);
            break;
        case LayoutOp::Page:
            // A page step acts only on a tab layout; other controls ignore it.
            if (auto* tabs = dynamic_cast<ui::CTabLayoutUI*>(c)) tabs->SelectItem(step.page, false);
            break;
        case LayoutOp::Caption:
            c->SetResourceText(true);
            c->SetText(step.text);
            break;
        // Never reached, since SameMode returns above; it is listed so the switch covers every
        // operation.
        case LayoutOp::SameMode:
            break;
    }
}

void CLightControlUI::ApplyParts(uint8_t parts, uint8_t enabled) {
    // Walks single bits 1, 2, 4, ... up to kPartDirection. With parts 0b101 and enabled 0b001,
    // part 1 is enabled, part 4 disabled and part 2 untouched. Bits above kPartDirection are never
    // applied.
    for (uint8_t bit = 1; bit <= kPartDirection; bit <<= 1) {
        if (!(parts & bit)) continue;
        if (ui::CControlUI* c = Control(LightPartControl(LightPart(bit))))
            c->SetEnabled((enabled & bit) != 0);
    }
}

void CLightControlUI::UpdateLayout(int typeCode, int mode) {
    // A type code with no table changes nothing.
    const LayoutTable* table = LightLayoutFor(typeCode);
    if (!table) return;
    // The preamble runs first, then the row's part bits, then the row's steps, so the row's steps
    // have the last word over the preamble.
    for (const LayoutStep& step : table->preamble)
        ApplyStep(step);
    const LayoutRow& row = LightLayoutRow(*table, mode);
    ApplyParts(row.parts, row.enabled);
    for (const LayoutStep& step : row.steps)
        ApplyStep(step);
    // The effects layout ends enabled whatever the steps did.
    if (ui::CControlUI* effects = Control("lighteffect_layout")) effects->SetEnabled(true);
}

void CLightControlUI::SetSyncAvailable(bool on) {
    // Kept so that later ShowSameMode calls respect it.
    syncAvailable_ = on;
    // Turning sync off hides the button. Turning it on re-runs the layout, whose SameMode steps
    // show it only where the current row has one.
    if (!on)
        ShowSameMode(false);
    else
        UpdateLayout(typeCode_, GetMode());
}

void CLightControlUI::ShowSameMode(bool on) {
    // The button is visible only when sync is available and `on` asks for it.
    if (ui::CControlUI* button = Control(kSameMode)) button->SetVisible(syncAvailable_ && on);
}

// ---- the audio record ------------------------------------------------------------

// Every audio control, found before anything changes, so that a faulty skin
// changes nothing. `modeFault` is the text for a missing audio mode combo.
CLightControlUI::AudioControls CLightControlUI::FindAudioControls(const char* modeFault) const {
    // A missing control and a missing interface both throw the same fault text.
    auto as = [this](const char* name, const char* iface, const char* fault) {
        void* c = AudioControl(name, fault)->GetInterface(iface);
        if (!c) throw ui::CSkinFault(fault);
        return c;
    };
    AudioControls a;
    // Only the mode combo uses the caller's fault text. The edits use kAudioEditFault and every
    // other control kGetAudioFault.
    a.modes = static_cast<ui::CComboUI*>(as(kAudioModeCombo, "Combo", modeFault));
    a.fore = static_cast<ui::COptionUI*>(as(kAudioFore, "Option", kGetAudioFault));
    a.back = static_cast<ui::COptionUI*>(as(kAudioBack, "Option", kGetAudioFault));
    a.seven = static_cast<ui::COptionUI*>(as(kAudioSevenColour, "Option", kGetAudioFault));
    a.palette =
        static_cast<ui::CColorPaletteUI*>(as(kAudioPalette, "ColorPalette", kGetAudioFault));
    a.button = AudioControl(kAudioButton, kGetAudioFault);
    for (int c = 0; c < 3; ++c)
        a.edits[size_t(c)] = AudioControl(kAudioEdits[c], kAudioEditFault);
    for (size_t i = 0; i < a.layouts.size(); ++i)
        a.layouts[i] = AudioControl(kAudioLayouts[i], kGetAudioFault);
    return a;
}

void CLightControlUI::SetAudioLightInfo(const profiles::AudioLightInfo& audio) {
    // Controls are found first, so a skin fault throws before audio_ changes.
    const AudioControls a = FindAudioControls(kSetAudioFault);
    audio_ = audio;
    // An audioMode beyond the list selects nothing (-1).
    const int mode = audio.audioMode < a.modes->GetCount() ? int(audio.audioMode) : -1;
    a.modes->SelectItem(mode, false, false);
    ShowAudioColour(a, true);
}

// The colour being edited in the edits (when `edits`), the palette and the
// colour button; which colour that is on the options; the layouts enabled
// except in the audio mode without colours.
void CLightControlUI::ShowAudioColour(const AudioControls& a, bool edits) {
    const bool foreground = Foreground(audio_);
    a.fore->Selected(foreground, false);
    a.back->Selected(!foreground, false);
    // The check always shows the flag, so that reading the controls back
    // while the background is edited keeps it.
    a.seven->SetEnabled(foreground);
    a.seven->Selected(audio_.sevenColorFlags != 0, false);
    const uint32_t colour = EditedAudioColour(audio_);
    if (edits)
        for (int c = 0; c < 3; ++c)
            a.edits[size_t(c)]->SetText(std::to_string(ComponentOf(colour, c)));
    a.palette->SetSelectColor(colour);
    // The colour comes from Argb, so the button's background is opaque.
    a.button->SetBkColor(colour);
    for (ui::CControlUI* layout : a.layouts)
        layout->SetEnabled(audio_.audioMode != kAudioModeWithoutColours);
}

profiles::AudioLightInfo CLightControlUI::GetAudioLightInfo(bool takeButtonColour) {
    // Built from audio_, so fields without a control keep their last stored values.
    const AudioControls c = FindAudioControls(kGetAudioFault);
    profiles::AudioLightInfo a = audio_;
    // With nothing selected, the previous mode is kept.
    if (const int mode = c.modes->GetCurSel(); mode >= 0) a.audioMode = uint8_t(mode);
    a.sevenColorFlags = c.seven->IsSelected() ? 1 : 0;
    // The colour type flips only when the option opposite the current type is selected. Type 1
    // with the background option selected becomes 0.
    if (Foreground(a) && c.back->IsSelected())
        a.colorTypeFlags = 0;
    else if (!Foreground(a) && c.fore->IsSelected())
        a.colorTypeFlags = 1;
    // The button still shows the colour edited before any type flip. HandleAudioEvent passes false
    // when the foreground option changes, so that old colour is not copied into the newly chosen
    // colour.
    if (takeButtonColour) {
        const uint32_t colour = c.button->GetBkColor();
        for (int i = 0; i < 3; ++i)
            *AudioComponent(a, i) = ComponentOf(colour, i);
    }
    return a;
}

uint32_t CLightControlUI::GetAudioPresetColor(int n) const {
    // n = 2 gives "audiocolor_option_2".
    const std::string name = kAudioPreset + std::to_string(n);
    platform::DebugOutF("%s GetLightAudioColor", name.c_str());
    const ui::CControlUI* preset = Control(name);
    return preset ? preset->GetBkColor() : 0;
}

uint32_t CLightControlUI::GetAudioPaletteColor() const {
    // Throws kGetAudioFault when any audio control is missing, not only the palette.
    return FindAudioControls(kGetAudioFault).palette->GetSelectColor();
}

std::string CLightControlUI::GetAudioColorText(Component c) const {
    // Throws kAudioEditFault when the edit is missing.
    return AudioControl(kAudioEdits[c], kAudioEditFault)->GetText();
}

// ---- lighting events -------------------------------------------------------------

// "Apply": the device stores the record in the profile (saved) and sends it;
// a change made on this device alone ends its part in synchronised lighting;
// the preview shows it at once.
void CLightControlUI::Apply(const profiles::LightInfo& light) {
    if (!device_) return;
    // Command() is taken out of pause before the record is applied.
    device_->Command().SetPaused(false);
    // A failed apply is only logged; the preview is still refreshed and repainted.
    if (const devices::Result r = device_->ApplyLightRecord(light); !r.Ok())
        platform::DebugOutF("lighting: the %s did not take the change: %s", device_->Traits().name,
                            devices::ResultMeaning(r));
    device_->RefreshLightPreview();
    // The repaint callback is optional.
    if (repaintPreview_) repaintPreview_();
}

// A single colour: the seven-colour flag goes off.
void CLightControlUI::ApplyColour(uint32_t argb) {
    if (!device_) return;
    // Starts from the device's stored record, so only the colour and the seven-colour flag change.
    std::optional<profiles::LightInfo> light = device_->LightRecord();
    if (!light) return;
    SetLightColour(*light, argb);
    light->multiColor = 0;
    Apply(*light);
}

void CLightControlUI::ShowColour(uint32_t argb, bool edits) {
    // Callers pass false while the user types in an edit, so the typed text is not overwritten.
    if (edits)
        for (int c = 0; c < 3; ++c)
            SetColorText(Component(c), std::to_string(ComponentOf(argb, c)));
    // Unchecked to match multiColor 0 in the applied record.
    SetMultiColor(false);
}

void CLightControlUI::OnModeSelected() {
    const int mode = GetMode();
    // The same index is re-selected to refresh the layout for the new mode.
    SelectMode(mode);
    // No selection (-1) or no device applies nothing.
    if (mode < 0 || !device_) return;
    std::optional<profiles::LightInfo> light = device_->LightRecord();
    if (!light) return;
    light->selectItem = uint8_t(mode);
    Apply(*light);
}

void CLightControlUI::OnDirection(const ui::TNotifyUI& msg) {
    const auto* option = static_cast<ui::COptionUI*>(msg.pSender->GetInterface("Option"));
    // The option its group just cleared says nothing.
    if (!option || !option->IsSelected() || !device_) return;
    // A sender named kLeft means left; otherwise, which here can only be kRight, it means right.
    const bool left = ui::EqualsNoCase(msg.pSender->GetName(), kLeft);
    SetDirection(left);
    std::optional<profiles::LightInfo> light = device_->LightRecord();
    if (!light) return;
    light->fx = left ? 1 : 0;
    Apply(*light);
}

void CLightControlUI::OnColourEdit(const ui::TNotifyUI& msg) {
    const int c = EditComponent(msg.pSender->GetName(), kEdits);
    if (c < 0 || !device_) return;
    // When `shown` is empty, the edit keeps what was typed.
    const TypedComponent typed = ParseColourComponent(msg.pSender->GetText());
    if (!typed.shown.empty()) msg.pSender->SetText(typed.shown);
    std::optional<profiles::LightInfo> light = device_->LightRecord();
    if (!light) return;
    *LightComponent(*light, c) = typed.value;
    light->multiColor = 0;
    Apply(*light);
    // The palette follows the new colour, but the edits are not rewritten, so typing is not
    // disturbed.
    SetPaletteColor(LightColour(*light));
    ShowColour(LightColour(*light), false);
}

void CLightControlUI::OnCustomGroup() {
    const int group = GetCustomGroup();
    if (group < 0 || !device_) return;
    std::optional<profiles::LightInfo> light = device_->LightRecord();
    if (!light) return;
    light->customGroup = uint8_t(group);
    Apply(*light);
}

// `number` is the preset index for preset clicks. Returns true when the event was one of these,
// even when there is no device to apply it to.
bool CLightControlUI::HandleLightEvent(const ui::TNotifyUI& msg, int number) {
    if (!msg.pSender) return false;
    const std::string& name = msg.pSender->GetName();
    auto is = [&](const char* n) { return ui::EqualsNoCase(name, n); };
    // Writes one byte field of the device's current record and applies it; without a device or a
    // record nothing happens.
    auto field = [&](uint8_t profiles::LightInfo::*f, int value) {
        if (!device_) return;
        std::optional<profiles::LightInfo> light = device_->LightRecord();
        if (!light) return;
        (*light).*f = uint8_t(value);
        Apply(*light);
    };
    const std::string& type = msg.sType;
    if (type == "itemselect" && is(kModeCombo)) {
        OnModeSelected();
    } else if (type == "itemselect" && is(kSecondaryCombo)) {
        // No selection (-1) is not applied.
        if (GetSecondaryMode() >= 0) field(&profiles::LightInfo::zzccLedMode, GetSecondaryMode());
    } else if (type == "itemselect" && is(kCustomCombo)) {
        OnCustomGroup();
    } else if (type == "valuechanged" && is(kBrightnessSlider)) {
        field(&profiles::LightInfo::light, GetBrightness());
    } else if (type == "valuechanged" && is(kSpeedSlider)) {
        field(&profiles::LightInfo::speed, GetSpeed());
    } else if (type == "selectchanged" && (is(kLeft) || is(kRight))) {
        OnDirection(msg);
    } else if (type == "selectchanged" && is(kSevenColour)) {
        field(&profiles::LightInfo::multiColor, GetMultiColor() ? 1 : 0);
    } else if (type == "colorchanged" && is(kPalette)) {
        // Applies the colour, then updates the button and rewrites the edits.
        const uint32_t colour = GetPaletteColor();
        ApplyColour(colour);
        if (ui::CControlUI* button = Control(kColourButton)) button->SetBkColor(colour);
        ShowColour(colour, true);
    } else if (type == "click" && ui::EqualsNoCase(ui::SplitNameRoute(name).prefix, kPreset)) {
        const uint32_t colour = GetPresetColor(number);
        ApplyColour(colour);
        SetPaletteColor(colour);
        ShowColour(colour, true);
    } else if (type == "killfocus" && EditComponent(name, kEdits) >= 0) {
        OnColourEdit(msg);
    } else if (type == "click" && (is("custom_bright_color_btn") || is("custom_off_color_btn"))) {
        // Counted as handled even without a device.
        if (!device_) return true;
        // The group takes the palette's colour, or goes off.
        const uint32_t palette = GetPaletteColor();
        const devices::Rgb colour =
            is("custom_bright_color_btn")
                ? devices::Rgb{ComponentOf(palette, 0), ComponentOf(palette, 1),
                               ComponentOf(palette, 2)}
                : devices::Rgb{};
        (void)device_->SetCustomGroupColour(colour);
        device_->RefreshLightPreview();
        if (repaintPreview_) repaintPreview_();
    } else {
        return false;
    }
    return true;
}

// ---- audio events -----------------------------------------------------------------

// The record into the device (profile, saved, sent), then shown.
void CLightControlUI::StoreAudio(const profiles::AudioLightInfo& audio, bool showEdits) {
    // Controls are found first, so a faulty skin throws before audio_ or the device changes.
    const AudioControls a = FindAudioControls(kGetAudioFault);
    audio_ = audio;
    // audio_ is stored and shown even without a device.
    if (device_) (void)device_->ApplyAudioRecord(audio);
    ShowAudioColour(a, showEdits);
}

// A new foreground colour ends the foreground's seven colours.
void CLightControlUI::SetEditedAudioColour(uint32_t argb) {
    profiles::AudioLightInfo a = audio_;
    for (int c = 0; c < 3; ++c)
        *AudioComponent(a, c) = ComponentOf(argb, c);
    // Only a foreground change clears the seven-colour flag; a background change keeps it.
    if (Foreground(a)) a.sevenColorFlags = 0;
    StoreAudio(a, true);
}

void CLightControlUI::OnAudioEdit(const ui::TNotifyUI& msg) {
    const int c = EditComponent(msg.pSender->GetName(), kAudioEdits);
    if (c < 0) return;
    // The edit keeps its text; the value is held to 0..255.
    const uint8_t value = ParseColourComponent(GetAudioColorText(Component(c))).value;
    profiles::AudioLightInfo a = audio_;
    *AudioComponent(a, c) = value;
    if (Foreground(a)) a.sevenColorFlags = 0;
    // false keeps the edit's text as typed.
    StoreAudio(a, false);
}

bool CLightControlUI::HandleAudioEvent(const ui::TNotifyUI& msg, int number) {
    if (!msg.pSender) return false;
    const std::string& name = msg.pSender->GetName();
    auto is = [&](const char* n) { return ui::EqualsNoCase(name, n); };
    const std::string& type = msg.sType;
    if ((type == "itemselect" && is(kAudioModeCombo)) ||
        (type == "selectchanged" && is(kAudioSevenColour))) {
        // A mode or seven-colour change rebuilds the record from the controls, taking the button's
        // colour too.
        StoreAudio(GetAudioLightInfo(true), true);
    } else if (type == "selectchanged" && is(kAudioFore)) {
        // The colour type may flip here, so the button's colour is not taken.
        StoreAudio(GetAudioLightInfo(false), true);
    } else if (type == "colorchanged" && is(kAudioPalette)) {
        SetEditedAudioColour(GetAudioPaletteColor());
    } else if (type == "click" && ui::EqualsNoCase(ui::SplitNameRoute(name).prefix, kAudioPreset)) {
        SetEditedAudioColour(GetAudioPresetColor(number));
    } else if (type == "killfocus" && EditComponent(name, kAudioEdits) >= 0) {
        OnAudioEdit(msg);
    } else if (type == "click" && is("Close_bkColor_btn")) {
        // Clears only the background colour, leaving every other field unchanged.
        profiles::AudioLightInfo a = audio_;
        a.bkRed = a.bkGreen = a.bkBlue = 0;
        StoreAudio(a, true);
    } else {
        return false;
    }
    return true;
}

// Lets a skin that names "CLightControlUI" build this editor.
void RegisterLightControls() {
    ui::CControlFactory::Instance().RegisterControl("CLightControlUI",
                                                    [] { return new CLightControlUI; });
}

}  // namespace editors
