/*
 * Edits a copy of an AudioStyleInfo with red, green and blue sliders, one name edit per group and
 * one option per group. Controls are filled only after the "windowinit" notification; before that
 * SetAudioStyleInfo just stores the record. Slider and option notifications write into info_ for
 * the group whose option is selected and repaint the colour preview, and a name edit is stored
 * when it loses focus. Confirming writes the selected group into style and closes with 1; the
 * close button gives 0.
 */
#include "app/MusicWnd.h"

#include <cstdio>

#include "app/AppMessages.h"
#include "app/Dpi.h"
#include "ui/Controls.h"
#include "ui/InputControls.h"
#include "ui/PaintManager.h"
#include "ui/Text.h"

namespace app {
namespace {

// Control lookups that the window needs; a skin without them is faulty.
constexpr const char* kMissingControl = "GetAudioLightInfo control is NULL";
constexpr std::array<const char*, 3> kSliderNames = {"audio_r_slider", "audio_g_slider",
                                                     "audio_b_slider"};
constexpr const char* kGroupPrefix = "audio_select_tab";
constexpr const char* kNamePrefix = "audio_edit_name";

// The group (0..3) of a name "<prefix>1".."<prefix>4", -1 for anything else.
int GroupOf(const std::string& name, std::string_view prefix) {
    // For example, "audio_edit_name3" has the prefix length plus one, matches the prefix ignoring
    // case and ends in '3', so it gives 2. "audio_edit_name0" gives -1, and "audio_edit_name12"
    // fails the length test.
    if (name.size() != prefix.size() + 1) return -1;
    if (!ui::EqualsNoCase(std::string_view(name).substr(0, prefix.size()), prefix)) return -1;
    const int n = name.back() - '1';
    return n >= 0 && n < audiolight::kStyleGroups ? n : -1;
}

}  // namespace

MusicWnd::MusicWnd() {
    // Controls exist only from "windowinit" on, so the first ShowRecord waits for it; initialised_
    // then lets SetAudioStyleInfo redraw at once.
    AddNotifyHandler("windowinit", [this](ui::TNotifyUI&) {
        initialised_ = true;
        ShowRecord();
    });
}

void MusicWnd::InitWindow() {
    // kWidth and kHeight are in 96-DPI units; ScaleValue converts them for the current DPI.
    ResizeClient(pm_.ScaleValue(kWidth), pm_.ScaleValue(kHeight));
}

void MusicWnd::SetDpi(int dpi) {
    const int valid = ValidDpiOr96(dpi, "SET_WND DPI SET ERROR");
    if (valid == dpi_) return;
    dpi_ = valid;
    pm_.SetDPI(dpi_);
    ResizeClient(pm_.ScaleValue(kWidth), pm_.ScaleValue(kHeight));
}

void MusicWnd::SetAudioStyleInfo(const audiolight::AudioStyleInfo& info) {
    info_ = info;
    if (initialised_) ShowRecord();
}

ui::COptionUI* MusicWnd::GroupOption(int group) {
    return ui::FindRequiredAs<ui::COptionUI>(&pm_, kGroupPrefix + std::to_string(group + 1),
                                             kMissingControl);
}

ui::CEditUI* MusicWnd::NameEdit(int group) {
    return ui::FindRequiredAs<ui::CEditUI>(&pm_, kNamePrefix + std::to_string(group + 1),
                                           kMissingControl);
}

ui::CSliderUI* MusicWnd::Slider(audiolight::StyleChannel channel) {
    return ui::FindRequiredAs<ui::CSliderUI>(&pm_, kSliderNames[size_t(channel)], kMissingControl);
}

void MusicWnd::ShowRecord() {
    // The range is set on every show, so the sliders run from 0 to kStyleLevelMax whatever the
    // skin gives.
    for (int c = 0; c < 3; ++c) {
        if (ui::CSliderUI* s = Slider(audiolight::StyleChannel(c))) {
            s->SetMinValue(0);
            s->SetMaxValue(audiolight::kStyleLevelMax);
        }
    }
    const int group = audiolight::UsedGroup(info_.style);
    // The option is selected before ShowGroup, so SelectedGroup reads the same group when a slider
    // moves later.
    if (ui::COptionUI* option = GroupOption(group)) option->Selected(true, false);
    ShowGroup(group);
    for (int g = 0; g < audiolight::kStyleGroups; ++g)
        if (ui::CEditUI* edit = NameEdit(g)) edit->SetText(info_.names[size_t(g)]);
}

void MusicWnd::ShowGroup(int group) {
    for (int c = 0; c < 3; ++c) {
        const auto channel = audiolight::StyleChannel(c);
        if (ui::CSliderUI* s = Slider(channel)) s->SetValue(info_.Level(group, channel));
    }
    // The group's colour as the capture program makes it: level × 255 ÷ 9.
    if (ui::CControlUI* preview = FindControl("audio_color_preview")) {
        // Starts as opaque black, and each channel fills one byte: red at bit 16, green at 8, blue
        // at 0. Levels above the maximum are clamped first. With a maximum of 9, levels 9, 0 and 5
        // give 255, 0 and 5*255/9 = 141, so the colour is 0xFFFF008D.
        uint32_t argb = 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
            const unsigned level = std::min<unsigned>(
                info_.Level(group, audiolight::StyleChannel(c)), audiolight::kStyleLevelMax);
            argb |= uint32_t(level * 255 / audiolight::kStyleLevelMax) << (16 - 8 * c);
        }
        preview->SetBkColor(argb);
    }
}

int MusicWnd::SelectedGroup() {
    for (int g = 0; g < audiolight::kStyleGroups; ++g)
        if (ui::COptionUI* option = GroupOption(g); option && option->IsSelected()) return g;
    return 0;
}

void MusicWnd::OnGroupSelected(int group) {
    // The record's style follows the option at once; okbtn writes it again from the options.
    info_.style = uint8_t(group);
    ShowGroup(group);
}

void MusicWnd::OnSlider(ui::CControlUI* sender) {
    auto* slider = dynamic_cast<ui::CSliderUI*>(sender);
    if (!slider) return;
    // Only the slider whose name matches goes on. Its value is cast to uint8_t and stored for the
    // selected group, and then the preview is redrawn.
    for (int c = 0; c < 3; ++c) {
        if (!sender->IsName(kSliderNames[size_t(c)])) continue;
        const int group = SelectedGroup();
        info_.SetLevel(group, audiolight::StyleChannel(c), uint8_t(slider->GetValue()));
        ShowGroup(group);
    }
}

void MusicWnd::OnNameEdited(ui::CControlUI* sender) {
    const int group = GroupOf(sender->GetName(), kNamePrefix);
    if (group < 0) return;
    // An emptied name is replaced by the group's default name, in the edit and in the record
    // alike.
    if (sender->GetText().empty())
        sender->SetText(std::string(audiolight::DefaultStyleName(group)));
    info_.names[size_t(group)] = sender->GetText();
}

void MusicWnd::Notify(ui::TNotifyUI& msg) {
    ui::CControlUI* sender = msg.pSender;
    const std::string name = sender ? sender->GetName() : std::string();
    // A name edit is taken before the toolkit's own handling.
    if (msg.sType == "killfocus" && sender) OnNameEdited(sender);
    if (msg.sType == "click" && name == "okbtn") {
        // Read from the options rather than from info_.style, so a style outside the groups ends
        // up as the group the window showed.
        info_.style = uint8_t(SelectedGroup());
        Close(1);
        return;
    }
    if (msg.sType == "click" && ui::EqualsNoCase(name, "closebtn")) {
        Close(0);
        return;
    }
    if (msg.sType == "selectchanged" && sender) {
        const int group = GroupOf(name, kGroupPrefix);
        auto* option = dynamic_cast<ui::COptionUI*>(sender);
        // Only an option turning on acts; the notification for an option turning off is skipped.
        if (group >= 0 && option && option->IsSelected()) OnGroupSelected(group);
    }
    if (msg.sType == "valuechanged" && sender) OnSlider(sender);
    WindowImplBase::Notify(msg);
}

ui::LRESULT MusicWnd::HandleCustomMessage(ui::UINT msg, ui::WPARAM w, ui::LPARAM l, bool& handled) {
    if (msg == ui::WM_DPICHANGED) {
        // FollowDpiChange updates the window and returns the DPI kept in dpi_; the message still
        // goes on to the base handler.
        dpi_ = FollowDpiChange(*this, w, l);
    } else if (msg == kMsgLanguageChanged) {
        // After a language change the texts are reloaded and a new layout is requested.
        pm_.ReloadText();
        pm_.NeedUpdate();
    }
    return WindowImplBase::HandleCustomMessage(msg, w, l, handled);
}

}  // namespace app
