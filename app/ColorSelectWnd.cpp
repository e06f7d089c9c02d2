#include "app/ColorSelectWnd.h"

#include <QRect>
#include <array>
#include <optional>
#include <utility>

#include "app/AppMessages.h"
#include "app/Dpi.h"
#include "profiles/ColorOptions.h"
#include "ui/Controls.h"
#include "ui/InputControls.h"

namespace app {
namespace {

constexpr const char* kPaletteName = "Pallet";
constexpr const char* kSampleName = "color_show_btn";
constexpr const char* kSevenColorName = "7color";
constexpr const char* kSevenColorLayoutName = "7color_layout";
constexpr const char* kPresetPrefix = "color_option_";
constexpr const char* kCollectionPrefix = "collect_color_option_";
constexpr const char* kSevenColorImage = "common/base1.png";
// An unfilled collection slot is shown in opaque white.
constexpr uint32_t kEmptySlotColor = 0xFFFFFFFFu;
constexpr std::array<const char*, 3> kComponentEdits = {"color_edit_r", "color_edit_g",
                                                        "color_edit_b"};
// The shifts 16, 8 and 0 pick R, G and B out of 0xAARRGGBB. For example, 0xFF1E90FF gives 30, 144
// and 255.
constexpr std::array<int, 3> kComponentShifts = {16, 8, 0};

// The slot number after prefix: 0..19, or -1 for any other name.
int SlotNumber(const std::string& name, std::string_view prefix) {
    // A bare prefix or any other start gives -1, so only a name with digits after the prefix can
    // name a slot.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
    int n = 0;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        n = n * 10 + (name[i] - '0');
        // Parsing stops as soon as the number reaches kColorSlotCount, so long digit runs cannot
        // overflow. Leading zeros are accepted, so "color_option_07" reads 7.
        if (n >= profiles::kColorSlotCount) return -1;
    }
    return n;
}

std::string SlotName(std::string_view prefix, int index) {
    return std::string(prefix) + std::to_string(index);
}

// The decimal number at the start of text, limited to 0..255; empty text
// reads 0. fixedText receives the text the edit shows afterwards, when it
// has to change.
int ComponentValue(const std::string& text, std::optional<std::string>& fixedText) {
    if (text.empty()) {
        fixedText = "0";
        return 0;
    }
    int value = 0;
    for (char c : text) {
        // Reading stops at the first non-digit and the text is left as typed. For example, "12a"
        // gives 12, and "x" gives 0. For "300" the value runs 3, 30, 300, passes 255, and returns
        // 255 with the edit reset to "255".
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        if (value > 255) {
            fixedText = "255";
            return 255;
        }
    }
    return value;
}

bool IsFilled(const ui::CControlUI* slot) {
    const std::string data = slot->GetUserData();
    // A slot counts as filled only when its user data is exactly "1", the mark that CommitColor
    // writes.
    return data == "1";
}

}  // namespace

CColorSelectWnd::CColorSelectWnd() {
    SetNotifyFilter([this](ui::TNotifyUI& msg) { return OnPaletteFilter(msg); });
    AddNotifyHandler("windowinit", [this](ui::TNotifyUI&) {
        // The user colour file is created from the default file if needed, before anything reads
        // it. Then color_ and sevenColor_ are pushed to the controls, and the presets and
        // collection are loaded.
        profiles::CColorOptionFile(userFile_, defaultFile_).EnsureUserFile();
        SetCurrentColor(color_);
        SetSevenColor(sevenColor_);
        LoadPresets();
        LoadCollection();
    });
    AddNotifyHandler("click", [this](ui::TNotifyUI& msg) { OnButtonClick(msg); });
    AddNotifyHandler("selectchanged", [this](ui::TNotifyUI& msg) { OnSelectChanged(msg); });
    AddNotifyHandler("checkclick", [this](ui::TNotifyUI& msg) { OnCheckClick(msg); });
    AddNotifyHandler("killfocus", [this](ui::TNotifyUI& msg) { OnKillFocus(msg); });
    AddNotifyHandler("itemselect", [](ui::TNotifyUI&) {});
}

CColorSelectWnd::~CColorSelectWnd() = default;

void CColorSelectWnd::SetColorFiles(std::string userPath, std::string defaultPath) {
    userFile_ = std::move(userPath);
    defaultFile_ = std::move(defaultPath);
}

bool CColorSelectWnd::CreatePicker(ui::CWindowWnd* owner) {
    // Empty paths fall back to the profile defaults, so SetColorFiles only takes effect when it is
    // called before CreatePicker.
    if (userFile_.empty()) userFile_ = profiles::ColorOptionsUserPath();
    if (defaultFile_.empty()) defaultFile_ = profiles::ColorOptionsDefaultPath();
    return Create(owner, "PalletDialog", ui::WS_POPUP | ui::WS_VISIBLE, ui::WS_EX_TOOLWINDOW, 0, 0,
                  kWidth, kHeight);
}

void CColorSelectWnd::InitWindow() {
    // palette_ stays null when the layout has no Pallet control, and every use checks for that.
    palette_ = FindControlAs<ui::CColorPaletteUI>(kPaletteName);
}

void CColorSelectWnd::Notify(ui::TNotifyUI& msg) {
    WindowImplBase::Notify(msg);
}

// ---- notifications ----------------------------------------------------------

bool CColorSelectWnd::OnPaletteFilter(ui::TNotifyUI& msg) {
    if (msg.sType != "colorchanged" || !msg.pSender || !msg.pSender->IsName(kPaletteName))
        return false;
    // With no palette, color_ keeps its old value and is committed again unchanged.
    if (palette_) color_ = palette_->GetSelectColor();
    CommitColor();
    ShowComponents(color_);
    return true;
}

void CColorSelectWnd::OnButtonClick(ui::TNotifyUI& msg) {
    if (!msg.pSender) return;
    const std::string& name = msg.pSender->GetName();
    struct Action {
        const char* name;
        void (*run)(CColorSelectWnd&);
    };
    // Button names map to actions, and an unknown name does nothing. Both close and later return a
    // cancel result.
    static const Action kActions[] = {
        {"closebtn", [](CColorSelectWnd& w) { w.Close(kResultCancel); }},
        {"laterbtn", [](CColorSelectWnd& w) { w.Close(kResultCancel); }},
        {"minbtn", [](CColorSelectWnd& w) { w.SendMessage(ui::WM_SYSCOMMAND, ui::SC_MINIMIZE); }},
        {"maxbtn", [](CColorSelectWnd& w) { w.SendMessage(ui::WM_SYSCOMMAND, ui::SC_MAXIMIZE); }},
        {"restorebtn",
         [](CColorSelectWnd& w) { w.SendMessage(ui::WM_SYSCOMMAND, ui::SC_RESTORE); }},
        {"menubtn", [](CColorSelectWnd&) {}},
        {"okbtn",
         [](CColorSelectWnd& w) {
             // With no palette the dialog closes with kResultNoPalette, so PickColor does not
             // write the chosen colour.
             if (!w.palette_) {
                 w.Close(kResultNoPalette);
                 return;
             }
             // OK returns the sample's background, not the last color_. A recalled collection
             // colour, which changes only the sample, is what gets returned. With no sample the
             // result is 0.
             const ui::CControlUI* sample = w.FindControl(kSampleName);
             w.color_ = sample ? sample->GetBkColor() : 0;
             w.Close(kResultOk);
         }},
    };
    for (const Action& action : kActions)
        if (name == action.name) return action.run(*this);
}

void CColorSelectWnd::OnSelectChanged(ui::TNotifyUI& msg) {
    auto* option = dynamic_cast<ui::COptionUI*>(msg.pSender);
    // Options of a group also report being cleared; only the new choice counts.
    if (!option || !option->IsSelected()) return;
    const std::string& name = option->GetName();
    if (int n = SlotNumber(name, kCollectionPrefix); n >= 0) return SelectCollectionSlot(n, option);
    if (int n = SlotNumber(name, kPresetPrefix); n >= 0) return SelectPreset(n, option);
}

void CColorSelectWnd::OnCheckClick(ui::TNotifyUI& msg) {
    auto* option = dynamic_cast<ui::COptionUI*>(msg.pSender);
    if (!option || !option->IsName(kSevenColorName)) return;
    // The sample shows the seven-colour image while the option is checked and a plain background
    // otherwise.
    sevenColor_ = option->IsSelected() ? 1 : 0;
    if (ui::CControlUI* sample = FindControl(kSampleName))
        sample->SetBkImage(sevenColor_ ? kSevenColorImage : "");
}

void CColorSelectWnd::OnKillFocus(ui::TNotifyUI& msg) {
    if (!msg.pSender) return;
    bool isComponent = false;
    // Only losing focus from one of the three component edits rebuilds the colour.
    for (const char* name : kComponentEdits)
        isComponent |= msg.pSender->IsName(name);
    if (!isComponent) return;
    // Alpha is always 0xFF, and a missing edit leaves its component at 0. For example, "255", "0"
    // and "128" give 0xFFFF0080.
    uint32_t color = 0xFF000000u;
    for (std::size_t i = 0; i < kComponentEdits.size(); ++i) {
        ui::CControlUI* edit = FindControl(kComponentEdits[i]);
        if (!edit) continue;
        std::optional<std::string> fixedText;
        const int value = ComponentValue(edit->GetText(), fixedText);
        if (fixedText) edit->SetText(*fixedText);
        color |= uint32_t(value) << kComponentShifts[i];
    }
    color_ = color;
    PaletteSelect(color_);
    CommitColor();
}

void CColorSelectWnd::SelectPreset(int index, ui::CControlUI* preset) {
    presetIndex_ = index;
    // Choosing a preset saves the preset index at once, then takes the preset's background as the
    // new colour.
    SavePresets();
    color_ = preset->GetBkColor();
    PaletteSelect(color_);
    CommitColor();
    ShowComponents(color_);
}

void CColorSelectWnd::SelectCollectionSlot(int index, ui::CControlUI* slot) {
    collectionIndex_ = index;
    if (!IsFilled(slot)) return;  // the next committed colour fills it
    // A filled slot saves the new collection index and shows its colour on the sample and palette.
    // color_ is left as it was.
    SaveCollection();
    const uint32_t color = slot->GetBkColor();
    if (ui::CControlUI* sample = FindControl(kSampleName)) {
        sample->SetBkColor(color);
        sample->Invalidate();
    }
    SetSevenColor(0);
    PaletteSelect(color);
    ShowComponents(color);
}

// ---- colour state -------------------------------------------------------------

void CColorSelectWnd::SetCurrentColor(uint32_t argb) {
    if (ui::CControlUI* sample = FindControl(kSampleName)) {
        // The seven-colour image is cleared so that it cannot cover the new background.
        sample->SetBkImage("");
        sample->SetBkColor(argb);
        sample->Invalidate();
    }
    PaletteSelect(argb);
    color_ = argb;
    ShowComponents(argb);
}

void CColorSelectWnd::CommitColor() {
    auto* slot = FindControlAs<ui::COptionUI>(SlotName(kCollectionPrefix, collectionIndex_));
    // The index check keeps -1, which builds the name "collect_color_option_-1", from ever
    // committing. Only a selected slot takes the colour: it is recoloured, marked "1", loses its
    // border, and the whole collection is saved.
    if (collectionIndex_ >= 0 && slot && slot->IsSelected()) {
        slot->SetBkColor(color_);
        slot->SetSelectedBkColor(color_);
        slot->SetUserData("1");
        slot->SetBorderSize(0);
        SaveCollection();
    }
    if (ui::CControlUI* sample = FindControl(kSampleName)) {
        sample->SetBkColor(color_);
        sample->Invalidate();
    }
    // Each commit clears the seven-colour flag, so a plain colour choice replaces the seven-colour
    // effect.
    SetSevenColor(0);
}

void CColorSelectWnd::ShowComponents(uint32_t argb) {
    for (std::size_t i = 0; i < kComponentEdits.size(); ++i)
        if (ui::CControlUI* edit = FindControl(kComponentEdits[i]))
            edit->SetText(std::to_string((argb >> kComponentShifts[i]) & 0xFFu));
}

void CColorSelectWnd::PaletteSelect(uint32_t argb) {
    if (palette_) palette_->SetSelectColor(argb);
}

void CColorSelectWnd::SetSevenColor(int flag) {
    sevenColor_ = flag;
    if (auto* option = FindControlAs<ui::COptionUI>(kSevenColorName))
        option->Selected(flag != 0, false);
    if (ui::CControlUI* sample = FindControl(kSampleName))
        sample->SetBkImage(flag ? kSevenColorImage : "");
}

void CColorSelectWnd::EnableSevenColor(int flag) {
    ui::CControlUI* option = FindControl(kSevenColorName);
    if (option) option->SetEnabled(flag != 0);
    if (ui::CControlUI* layout = FindControl(kSevenColorLayoutName)) layout->SetVisible(flag != 0);
    // Disabling also unchecks the option, while enabling leaves its checked state as it was.
    if (auto* opt = dynamic_cast<ui::COptionUI*>(option); opt && flag == 0)
        opt->Selected(false, false);
}

void CColorSelectWnd::SetWindowDpi(int dpi) {
    // An unchanged DPI does nothing. Otherwise the value goes through ValidDpiOr96, and the client
    // is resized from kWidth and kHeight scaled to it.
    if (dpi == dpi_) return;
    dpi_ = ValidDpiOr96(dpi, "SET_WND DPI SET ERROR");
    pm_.SetDPI(dpi_);
    ResizeClient(pm_.ScaleValue(kWidth), pm_.ScaleValue(kHeight));
}

// ---- colour file ----------------------------------------------------------------

void CColorSelectWnd::LoadPresets() {
    const profiles::ColorOptions options =
        profiles::CColorOptionFile(userFile_, defaultFile_).Load();
    // The preset index is replaced only when the file holds one.
    if (options.presetIndex) presetIndex_ = *options.presetIndex;
}

void CColorSelectWnd::LoadCollection() {
    const profiles::ColorOptions options =
        profiles::CColorOptionFile(userFile_, defaultFile_).Load();
    for (int i = 0; i < profiles::kColorSlotCount; ++i) {
        const std::optional<profiles::ColorSlot>& stored = options.collection[std::size_t(i)];
        auto* slot = FindControlAs<ui::COptionUI>(SlotName(kCollectionPrefix, i));
        if (!stored || !slot) continue;
        // Stored slots that are not filled show white. Their user data is copied too, so IsFilled
        // agrees with the file.
        const uint32_t color = stored->Filled() ? stored->color : kEmptySlotColor;
        slot->SetBkColor(color);
        slot->SetSelectedBkColor(color);
        slot->SetUserData(stored->userData);
        if (stored->Filled()) slot->SetBorderSize(0);
    }
    // When the file records a collection index, collectionIndex_ is set to -1, so no slot takes
    // commits until one is chosen.
    if (options.hasCollectionIndex) collectionIndex_ = -1;
}

void CColorSelectWnd::SavePresets() {
    std::array<std::optional<uint32_t>, profiles::kColorSlotCount> colors;
    // Preset controls that are not found leave their entries empty in what is saved.
    for (int i = 0; i < profiles::kColorSlotCount; ++i)
        if (const ui::CControlUI* preset = FindControl(SlotName(kPresetPrefix, i)))
            colors[std::size_t(i)] = preset->GetBkColor();
    profiles::CColorOptionFile(userFile_, defaultFile_).SavePresets(colors, presetIndex_);
}

void CColorSelectWnd::SaveCollection() {
    std::array<std::optional<profiles::ColorSlot>, profiles::kColorSlotCount> slotColors;
    for (int i = 0; i < profiles::kColorSlotCount; ++i)
        if (const ui::CControlUI* slot = FindControl(SlotName(kCollectionPrefix, i)))
            slotColors[std::size_t(i)] =
                profiles::ColorSlot{slot->GetBkColor(), slot->GetUserData()};
    profiles::CColorOptionFile(userFile_, defaultFile_)
        .SaveCollection(slotColors, collectionIndex_);
}

// ---- window messages ----------------------------------------------------------------

ui::LRESULT CColorSelectWnd::HandleCustomMessage(ui::UINT msg, ui::WPARAM w, ui::LPARAM l,
                                                 bool& handled) {
    if (msg == ui::WM_DPICHANGED) {
        dpi_ = FollowDpiChange(*this, w, l);
    } else if (msg == kMsgLanguageChanged) {
        // A language change reloads the control texts and lays out and repaints the window.
        pm_.ReloadText();
        pm_.NeedUpdate();
        pm_.Invalidate();
    }
    return WindowImplBase::HandleCustomMessage(msg, w, l, handled);
}

// The system close only ends the picker (result 0); the program keeps running.
ui::LRESULT CColorSelectWnd::OnSysCommand(ui::UINT msg, ui::WPARAM w, ui::LPARAM l, bool& handled) {
    // The low four bits of wParam are masked off before the command is compared with SC_CLOSE.
    if ((w & 0xFFF0) == ui::SC_CLOSE) {
        Close(kResultCancel);
        handled = true;
        return 0;
    }
    return WindowImplBase::OnSysCommand(msg, w, l, handled);
}

// ---- one pick ---------------------------------------------------------------------

int PickColor(ui::CWindowWnd* owner, int dpi, uint32_t initial, uint32_t* chosen) {
    CColorSelectWnd picker;
    // A dialog that cannot be created is reported as a cancel.
    if (!picker.CreatePicker(owner)) return CColorSelectWnd::kResultCancel;
    picker.SetWindowDpi(dpi);
    picker.SetCurrentColor(initial);
    // A single pick has no seven-colour choice: the option is disabled and unchecked, and its
    // layout is hidden.
    picker.EnableSevenColor(0);
    picker.CenterWindow();
    const int result = picker.ShowModal();
    // chosen is written only on OK and only when the pointer is non-null.
    if (result == CColorSelectWnd::kResultOk && chosen) *chosen = picker.GetColor();
    picker.DestroyWindow();
    return result;
}

}  // namespace app
