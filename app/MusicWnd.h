#pragma once
// The music window: the four audio colour styles (a name and red, green and
// blue levels 0..9 each) and the selected one. It edits its own copy of the
// record; the main window takes it back when the window is confirmed
// (result 1) and forgets it otherwise (result 0).
//
// A style value outside 0..3 selects the first group in the window, but the
// record keeps it until the window is confirmed.
#include <array>

#include "audiolight/AudioStyle.h"
#include "ui/Window.h"

namespace ui {
class COptionUI;
class CEditUI;
class CSliderUI;
}  // namespace ui

namespace app {

class MusicWnd : public ui::WindowImplBase {
  public:
    static constexpr int kWidth = 369;
    static constexpr int kHeight = 276;

    MusicWnd();
    std::string GetWindowClassName() const override { return "MusicWnd"; }
    std::string GetSkinFile() override { return "music.xml"; }
    void InitWindow() override;
    void Notify(ui::TNotifyUI& msg) override;
    ui::LRESULT HandleCustomMessage(ui::UINT msg, ui::WPARAM w, ui::LPARAM l,
                                    bool& handled) override;

    // 48, 72, 96, 120, 144, 168 or 192; anything else is 96 with a trace line.
    void SetDpi(int dpi);
    int GetDpi() const { return dpi_; }
    void SetAudioStyleInfo(const audiolight::AudioStyleInfo& info);
    // The record as edited; confirmed, its style is the selected group.
    const audiolight::AudioStyleInfo& GetAudioStyleInfo() const { return info_; }

  private:
    void ShowRecord();
    void ShowGroup(int group);
    // The first selected group option, 0 when none is.
    int SelectedGroup();
    void OnGroupSelected(int group);
    void OnSlider(ui::CControlUI* sender);
    void OnNameEdited(ui::CControlUI* sender);
    ui::COptionUI* GroupOption(int group);
    ui::CEditUI* NameEdit(int group);
    ui::CSliderUI* Slider(audiolight::StyleChannel channel);

    audiolight::AudioStyleInfo info_;
    int dpi_ = 96;
    bool initialised_ = false;
};

}  // namespace app
