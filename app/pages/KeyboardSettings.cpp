// The keyboard's settings controls: polling rate, the three switches (sent
// to the keyboard), repeat rate and delay (kept in the profile only) and the
// typing test box. Each handler updates the page, changes one half of a
// system word, saves the profile and, for the values the keyboard keeps,
// sends the settings page.
#include <array>
#include <string_view>

#include "app/pages/DeviceSettings.h"
#include "app/pages/KeyboardDevice.h"
#include "platform/Debug.h"
#include "ui/Controls.h"
#include "ui/InputControls.h"
#include "ui/Text.h"

namespace app::pages {

namespace {

enum Half { kLow, kHigh };
enum Effect { kSaveOnly, kSaveAndSend };

struct Event {
    CTervanicKeyboardDevice& keyboard;
    ui::CControlUI* sender;
    int n;
};

bool IsSelected(ui::CControlUI* c) {
    auto* o = c ? static_cast<ui::COptionUI*>(c->GetInterface("Option")) : nullptr;
    return o && o->IsSelected();
}

// Word w's half takes value; the profile is saved and, when the keyboard
// keeps the value, the settings page sent.
void Store(CTervanicKeyboardDevice& keyboard, size_t word, Half half, int value, Effect effect) {
    std::array<uint32_t, 3> w = keyboard.GetSystemStages();
    const uint32_t v = uint32_t(value) & 0xFFFF;
    w[word] = half == kLow ? (w[word] & 0xFFFF0000u) | v : (w[word] & 0xFFFFu) | v << 16;
    keyboard.SetSystemStages(w);
    if (!keyboard.SaveProfile()) platform::DebugOut("keyboard settings: the profile was not saved");
    if (effect != kSaveAndSend) return;
    if (const devices::Result r = keyboard.SendSettings(); !r.Ok())
        platform::DebugOutF("keyboard settings not written: %s", devices::ResultMeaning(r));
}

void OnPolling(const Event& e) {
    if (!IsSelected(e.sender)) return;  // the option the group just cleared
    const int n = e.n >= 0 && e.n < CTervanicKeyboardDevice::kPollingOptions ? e.n : 0;
    e.keyboard.ShowPolling(n);
    Store(e.keyboard, 1, kHigh, n, kSaveAndSend);
}

void OnRepeatDelay(const Event& e) {
    if (!IsSelected(e.sender)) return;
    const int n = e.n >= 0 && e.n < CTervanicKeyboardDevice::kRepeatDelays ? e.n : 0;
    e.keyboard.ShowRepeatDelay(n);
    Store(e.keyboard, 0, kHigh, n, kSaveOnly);
}

void OnRepeatRate(const Event& e) {
    auto* s = static_cast<ui::CSliderUI*>(e.sender->GetInterface("Slider"));
    Store(e.keyboard, 0, kLow, s ? s->GetValue() : 0, kSaveOnly);
}

void OnWinLock(const Event& e) {
    Store(e.keyboard, 2, kHigh, IsSelected(e.sender) ? 1 : 0, kSaveAndSend);
}

void OnWFlag(const Event& e) {
    Store(e.keyboard, 2, kLow, IsSelected(e.sender) ? 1 : 0, kSaveAndSend);
}

void OnRollover(const Event& e) {
    Store(e.keyboard, 1, kLow, IsSelected(e.sender) ? 1 : 0, kSaveAndSend);
}

void OnResetTypingTest(const Event& e) {
    e.keyboard.ResetTypingTest();
}

struct Row {
    const char* type;
    const char* name;  // ending in "_": a prefix followed by the option number
    void (*handler)(const Event&);
};

constexpr Row kKeyboardRows[] = {
    {"selectchanged", "polling_rate_option_", OnPolling},
    {"selectchanged", "repeat_delay_check_", OnRepeatDelay},
    {"selectchanged", "winlockflag_option", OnWinLock},
    {"selectchanged", "wflag_option", OnWFlag},
    {"selectchanged", "6flag_option", OnRollover},
    {"valuechanged", "repeat_rate_slider", OnRepeatRate},
    {"click", "reset_repeat_btn", OnResetTypingTest},
};

}  // namespace

bool HandleKeyboardSettings(CTervanicUSBDevice* current, const ui::TNotifyUI& msg) {
    if (!msg.pSender) return false;
    const ui::NameRoute split = ui::SplitNameRoute(msg.pSender->GetName());
    for (const Row& row : kKeyboardRows) {
        if (msg.sType != row.type) continue;
        const std::string_view name = row.name;
        const bool prefix = name.back() == '_';
        if (prefix ? !ui::EqualsNoCase(split.prefix, name)
                   : !ui::EqualsNoCase(msg.pSender->GetName(), name))
            continue;
        // The repeat, switch and test-box controls act only on a keyboard
        // (its stored row is the cable's, also through the receiver).
        if (!current || current->TypeCode() != hid::kTypeKeyboard) return true;
        auto* keyboard =
            static_cast<CTervanicKeyboardDevice*>(current->GetInterface("TervanicKeyboardDevice"));
        if (keyboard) row.handler(Event{*keyboard, msg.pSender, prefix ? split.number : 0});
        return true;
    }
    return false;
}

}  // namespace app::pages
