#pragma once
// The keyboard's page: the 170 key and light positions with their preview,
// the key captions, and the system controls (polling rate, the three
// switches, repeat rate and delay with the typing test box). The wire side
// is the page's devices::keyboard::CKeyboardDevice.
#include <array>
#include <cstdint>
#include <string>

#include "app/pages/UsbDevice.h"
#include "devices/keyboard/KeyboardDevice.h"

namespace app::pages {

class CTervanicKeyboardDevice : public CTervanicUSBDevice {
  public:
    static constexpr int kPollingOptions = 4;
    static constexpr int kRepeatDelays = 4;

    CTervanicKeyboardDevice();
    std::string_view GetClass() const override { return "TervanicKeyboardDevice"; }
    void* GetInterface(std::string_view name) override;

    devices::keyboard::CKeyboardDevice& Keyboard() { return keyboard_; }
    profiles::CKeyboardProfiledata& Profile() { return keyboard_.Profile(); }

    // The update tool configured in the program's settings ("Tools",
    // "KeyboardUpdateTool" of registry.ini) replaces the default one.
    void Setup(const DevicePageSetup& setup) override;
    void BindPageButtons() override;
    // Reads the keyboard; an update tool that could not be started says so.
    void ReadDevice() override;
    void ApplyProfileToPage() override;
    void RefreshPage() override;
    // The picture is hidden in the macro and system tabs.
    void SetFunctionMode(int mode) override;

    // --- page operations of the system controls ------------------------------
    // Polling option n selected (an n outside 0..3 selects option 0).
    void ShowPolling(int n);
    // Repeat delay option n selected and its time in the label (n outside
    // 0..3: option 0).
    void ShowRepeatDelay(int n);
    void ShowSystemValues();
    // The typing test box emptied.
    void ResetTypingTest();

    std::array<uint32_t, 3> GetSystemStages() { return Profile().GetSystemStages(); }
    void SetSystemStages(const std::array<uint32_t, 3>& w) {
        Profile().SetSystemStages(w[0], w[1], w[2]);
    }
    bool SaveProfile() { return keyboard_.SaveProfile(); }
    devices::Result SendSettings() { return keyboard_.SendSettings(); }

    // The caption of an assignment, empty when the name table has none.
    std::string AssignmentCaption(uint8_t type, uint8_t p1, uint8_t p2);

  private:
    int WindowDpi() const;
    void RefreshKeyCaptions();
    std::string Text(const std::string& key) const;
    ui::CControlUI* Find(const std::string& name) const;
    void SelectOption(const std::string& name, bool on);

    devices::keyboard::CKeyboardDevice& keyboard_;
};

}  // namespace app::pages
