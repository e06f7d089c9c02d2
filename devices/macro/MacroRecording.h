#pragma once
// What the live recorder makes of the input it is handed: the event a key
// press or a mouse button stands for, the filters that drop key repeats and
// repeated button messages, and the delays of the three timing modes. The
// editor places the events (editors/MacroControl.h); this part holds no
// controls and no clock.
#include <cstdint>
#include <optional>

#include "devices/macro/MacroModel.h"

namespace devices::macro {

// How the time between recorded events is stored.
enum class MacroDelayMode : int {
    kMeasured = 1,  // the time that passed, at most 65535 ms
    kFixed = 2,     // the fixed delay of the editor
    kNone = 3,      // 0
};

// Where recorded events go.
enum class RecordPlacement : int {
    kAppend = 0,   // after the last row
    kBefore = 1,   // before the selected row
    kAfter = 2,    // after the selected row
    kReplace = 3,  // the selected row's key or button is replaced, no row is added
};
inline constexpr int kRecordPlacements = 4;

// The event a key press or release records: a modifier (kind 9, its bit) or
// a key (kind 10, its HID usage), found by the key's set-1 scan code and
// extended flag; none for a key the capture table lacks (media keys ...).
std::optional<MacroEvent> RecordedKeyEvent(uint32_t scanCode, bool extended, bool down);

// The event a mouse button message records (kind 1 with the button's bit):
// 0x201..0x208 the left, right and middle button, 0x20B / 0x20C the extra
// button whose number (1 back, 2 forward) is the high word of the mouse
// data. Moves, the wheel and other extra buttons record nothing.
std::optional<MacroEvent> RecordedButtonEvent(uint32_t message, uint16_t extraButton);

// Whether a keyboard message is a press (key down or system key down).
bool IsKeyPress(uint32_t message);

// Milliseconds from `last` to `now`, held at 65535 (also for a clock that
// went backwards: 0).
uint32_t MeasuredDelay(uint64_t nowMs, uint64_t lastMs);

// A typed fixed delay: an unsigned decimal number held at 65535; text that
// is no number reads 0.
uint32_t FixedDelayFromText(const std::string& text);

// Drops a key's repeats: a press of the key last pressed is dropped until
// that key is released. Releases always pass.
class CKeyRepeatFilter {
  public:
    [[nodiscard]] bool Pass(uint32_t scanCode, bool extended, bool down);

  private:
    uint32_t scan_ = 0;
    bool extended_ = false;
};

// Drops a mouse button message equal to the last one that passed (two
// presses in a row without the release between them give one event).
class CButtonRepeatFilter {
  public:
    [[nodiscard]] bool Pass(uint32_t message);

  private:
    uint32_t last_ = 0;
};

}  // namespace devices::macro
