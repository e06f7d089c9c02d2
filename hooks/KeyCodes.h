#pragma once
// The key codes of Linux input (evdev codes; an X key code is the evdev code
// plus 8) as the low-level keyboard record carries them: the virtual-key code
// and the PC set-1 scan code with its extended flag (the E0 prefix: Num Enter
// against Enter, the right-hand modifiers, the navigation block, ...).
#include <cstdint>
#include <optional>

#include "hooks/HookTypes.h"

namespace hooks {

struct PcKeyCode {
    uint16_t vk = 0;
    uint8_t scan = 0;
    bool extended = false;
    friend bool operator==(const PcKeyCode&, const PcKeyCode&) = default;
};

// X key codes are evdev codes moved up by 8.
inline constexpr uint32_t kXKeycodeOffset = 8;

// None for a code the table does not know.
std::optional<PcKeyCode> PcKeyOfEvdev(uint32_t evdevCode);
std::optional<PcKeyCode> PcKeyOfXKeycode(uint32_t xKeycode);

// Caps Lock, Num Lock and Scroll Lock: they keep acting while a hook is on.
bool IsLockKey(uint32_t vk);

// Turns key presses and releases into keyboard hook messages and records:
// while an Alt key is down the messages are the system-key ones (0x104,
// 0x105), as a desktop reports Alt combinations. One per input source.
class CKeyMessageMaker {
  public:
    struct Made {
        uint32_t message = 0;
        KeyboardHookRecord record;
    };
    // None for a key the table does not know.
    std::optional<Made> Make(uint32_t evdevCode, bool pressed, uint32_t timeMs);

  private:
    bool altDown_[2] = {false, false};
};

}  // namespace hooks
