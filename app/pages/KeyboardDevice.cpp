/*
 * Builds the keyboard's page on the USB device page. The constructor creates the keyboard wire
 * device, hands it to the base and keeps a typed reference to it. The overrides extend the base
 * steps: setup may replace the update tool, reading reports a failed tool, and refresh reloads the
 * lists before redrawing captions, lights, system values and the light editor. The system controls
 * are drawn from three 32-bit profile words, each with one value in its low 16 bits and one in its
 * high 16 bits. Text is translated through the page's "text_test" control.
 */
#include "app/pages/KeyboardDevice.h"

#include "app/IniFile.h"
#include "app/MainWnd.h"
#include "app/MsgWnd.h"
#include "app/pages/MouseKeyNames.h"
#include "devices/keyboard/KeyboardKeys.h"
#include "editors/CustomControls.h"
#include "ui/Controls.h"
#include "ui/InputControls.h"
#include "ui/PaintManager.h"
#include "ui/Text.h"

namespace app::pages {

namespace {

// Delay option n shows (n + 1) × 250 ms, e.g. option 2 → 750ms.
constexpr int kDelayStepMs = 250;

// Numbered("polling_rate_option_", 3) gives "polling_rate_option_3".
std::string Numbered(const char* prefix, int n) {
    return prefix + std::to_string(n);
}

// For w = 0x00020005, Low gives 5 and High gives 2.
uint16_t Low(uint32_t w) {
    return uint16_t(w & 0xFFFF);
}
uint16_t High(uint32_t w) {
    return uint16_t(w >> 16);
}

}  // namespace

// The base is built first and owns the device, so Device() already returns it here; the cast holds
// because that device was made as a CKeyboardDevice.
CTervanicKeyboardDevice::CTervanicKeyboardDevice()
    : CTervanicUSBDevice(hid::kKindKeyboard,
                         std::make_unique<devices::keyboard::CKeyboardDevice>()),
      keyboard_(static_cast<devices::keyboard::CKeyboardDevice&>(Device())) {}

void* CTervanicKeyboardDevice::GetInterface(std::string_view name) {
    // Matched without regard to case; this is how the settings handlers reach the keyboard page
    // from a base page pointer.
    if (ui::EqualsNoCase(name, "TervanicKeyboardDevice")) return this;
    return CTervanicUSBDevice::GetInterface(name);
}

ui::CControlUI* CTervanicKeyboardDevice::Find(const std::string& name) const {
    // The finder takes a non-const control, hence the const_cast.
    return ui::CPaintManagerUI::FindSubControlByName(const_cast<CTervanicKeyboardDevice*>(this),
                                                     name);
}

std::string CTervanicKeyboardDevice::Text(const std::string& key) const {
    // The probe translates a key when it is given as resource text; without the probe the key
    // itself comes back. The probe's text is overwritten each time.
    ui::CControlUI* probe = Find("text_test");
    if (!probe) return key;
    probe->SetResourceText(true);
    probe->SetText(key);
    return probe->GetText();
}

void CTervanicKeyboardDevice::SelectOption(const std::string& name, bool on) {
    // A missing control, or one that is not an option, is skipped.
    if (auto* o = dynamic_cast<ui::COptionUI*>(Find(name))) o->Selected(on, false);
}

int CTervanicKeyboardDevice::WindowDpi() const {
    auto* main = dynamic_cast<CMainWnd*>(MainWindow());
    // 96 is used when the main window is not a CMainWnd.
    return main ? main->WindowDpi() : 96;
}

void CTervanicKeyboardDevice::Setup(const DevicePageSetup& setup) {
    // A missing or empty setting keeps the device's own tool; the tool is set before the base
    // setup runs.
    if (const auto tool = CIniFile(RegistryFilePath()).Read("Tools", "KeyboardUpdateTool");
        tool && !tool->empty())
        keyboard_.SetUpdateTool(*tool);
    CTervanicUSBDevice::Setup(setup);
}

void CTervanicKeyboardDevice::BindPageButtons() {
    CTervanicUSBDevice::BindPageButtons();
    if (auto* box = dynamic_cast<ui::CRichEditUI*>(Find("repeat_input_richedit")))
        box->SetTipValue("Repeat_input_text");
}

void CTervanicKeyboardDevice::ReadDevice() {
    CTervanicUSBDevice::ReadDevice();
    // Only a tool that failed is reported; the check is taken once, after the base read.
    if (keyboard_.TakeFirmwareCheck() == devices::keyboard::FirmwareCheck::ToolFailed)
        ShowMessageBox(MainWindow(), "", "Update failed!", WindowDpi(), false, 0);
}

void CTervanicKeyboardDevice::ApplyProfileToPage() {
    keyboard_.LoadProfile();
    keyboard_.LoadLightState();
    ShowSystemValues();
}

void CTervanicKeyboardDevice::RefreshPage() {
    // Lists are reloaded first because captions name macros from them.
    if (keyboard_.Engine()) keyboard_.Engine()->LoadConfigLists();
    RefreshKeyCaptions();
    RefreshLightButtons();
    ShowSystemValues();
    RefreshLightEditor();
}

// The macro and system tabs need the page's height: the keyboard picture, which
// they do not use, makes way for them.
void CTervanicKeyboardDevice::SetFunctionMode(int mode) {
    CTervanicUSBDevice::SetFunctionMode(mode);
    if (ui::CControlUI* picture = Find("keyboard_device_key_light"))
        picture->SetVisible(mode != kModeMacros && mode != kModeSystem);
}

// ---- system controls ----------------------------------------------------------------

void CTervanicKeyboardDevice::ShowPolling(int n) {
    // Out-of-range values fall back to option 0, e.g. 7 → 0.
    if (n < 0 || n >= kPollingOptions) n = 0;
    for (int i = 0; i < kPollingOptions; ++i)
        SelectOption(Numbered("polling_rate_option_", i), i == n);
}

void CTervanicKeyboardDevice::ShowRepeatDelay(int n) {
    if (n < 0 || n >= kRepeatDelays) n = 0;
    for (int i = 0; i < kRepeatDelays; ++i)
        SelectOption(Numbered("repeat_delay_check_", i), i == n);
    if (ui::CControlUI* label = Find("repeat_delay_time_label1"))
        label->SetText(Text("Repeat_Delay_Time") + std::to_string(n * kDelayStepMs + kDelayStepMs) +
                       "ms");
}

void CTervanicKeyboardDevice::ShowSystemValues() {
    // Repeat | RepeatDelay << 16, Key6Flag | PollingRate << 16, WFlag | WinFlag << 16.
    const std::array<uint32_t, 3> w = GetSystemStages();
    // The slider takes the low half of word 0; the delay options take its high half.
    if (auto* s = dynamic_cast<ui::CSliderUI*>(Find("repeat_rate_slider"))) s->SetValue(Low(w[0]));
    ShowRepeatDelay(High(w[0]));
    SelectOption("6flag_option", Low(w[1]) != 0);
    ShowPolling(High(w[1]));
    SelectOption("wflag_option", Low(w[2]) != 0);
    SelectOption("winlockflag_option", High(w[2]) != 0);
}

void CTervanicKeyboardDevice::ResetTypingTest() {
    if (ui::CControlUI* box = Find("repeat_input_richedit")) box->SetText("");
}

// ---- key captions ------------------------------------------------------------------------

std::string CTervanicKeyboardDevice::AssignmentCaption(uint8_t type, uint8_t p1, uint8_t p2) {
    // A static empty list, so the reference passed on stays valid when there is no engine.
    static const std::vector<std::string> kNoMacros;
    const AssignmentName name = KeyboardAssignmentName(
        type, p1, p2, keyboard_.Engine() ? keyboard_.Engine()->Lists().macroNames : kNoMacros);
    switch (name.kind) {
        case AssignmentName::kLanguageKeys: {
            std::string joined;
            for (const std::string& key : name.keys) {
                if (!joined.empty()) joined += '+';
                // Each key is translated, then joined with '+': keys a and b give
                // Text(a)+"+"+Text(b).
                joined += Text(key);
            }
            return joined;
        }
        case AssignmentName::kLiteral:
            return name.text;
        default:
            // Any other kind gives an empty caption.
            return {};
    }
}

// Each key shows its default caption as title; the key-set mark appears when
// its assignment is named otherwise.
void CTervanicKeyboardDevice::RefreshKeyCaptions() {
    const std::vector<profiles::KeyRecord> list = Profile().GetKeyList();
    const auto defaults = devices::keyboard::PositionDefaults();
    const auto& buttons = KeyButtons();
    // The loop stops at the shorter of the button list and the default table.
    for (size_t i = 0; i < buttons.size() && i < defaults.size(); ++i) {
        editors::CDeviceKeyButtonUI* button = buttons[i];
        if (!button) continue;
        const devices::KeyAssignmentBytes& d = defaults[i];
        const char* captionKey = DefaultKeyCaption(d.type, d.first, d.second);
        // A default with no caption key gets an empty title.
        const std::string caption = captionKey ? Text(captionKey) : std::string();
        button->SetToolTipTitle(caption);
        // Keys past the profile list or kKeyPositions get only the title, with the mark hidden.
        if (i >= list.size() || i >= devices::keyboard::kKeyPositions) {
            button->SetKeySetImageHidden(1);
            continue;
        }
        const std::string name = AssignmentCaption(list[i].type, list[i].data1, list[i].data2);
        // The match ignores case; 1 hides the mark, so it shows only when the assigned name
        // differs from the default caption.
        button->SetKeySetImageHidden(ui::EqualsNoCase(name, caption) ? 1 : 0);
        button->SetToolTip(caption + Text("Key_Set") + name);
    }
}

}  // namespace app::pages
