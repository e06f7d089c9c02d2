#pragma once
// The hook modes, the messages each mode produces, and the two records a hook
// message carries by pointer. The records keep the byte layout other code
// reads them by; it is written out here once, next to the structs, and
// checked at compile time.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace hooks {

// What an installed hook is for; the keyboard and mouse messages follow it.
enum HookMode : int {
    kModeNone = 0,
    kModeSingleKey = 1,    // capture one key (key assignment editor)
    kModeHitKey = 2,       // not used by the program
    kModeMacroAppend = 4,  // macro recording, the four placements
    kModeMacroBefore = 8,
    kModeMacroAfter = 16,
    kModeMacroReplace = 32,
    kModeMouseSingleKey = 256,  // not used by the program
    kModeMouseHitKey = 512,
    kModeMouseMacro = 1024,
};

// The hook messages by their place in the registration order of the twenty
// hook and mouse message names (app/ipc/MessageNames.h).
enum HookMessage : int {
    kMsgKeySingleKey = 0,
    kMsgKeyHitKey = 1,
    kMsgKeyKbMacro = 2,
    kMsgKeyMsMacro = 3,
    kMsgKeyKbMacroSingle = 4,
    kMsgKeyKbMacroPrevious = 5,
    kMsgKeyKbMacroLater = 6,
    kMsgMouSingleKey = 7,
    kMsgMouHitKey = 8,
    kMsgMouKbMacro = 9,
    kMsgMouMsMacro = 10,
    kMsgKeyMsMacroSingle = 11,
    kMsgKeyMsMacroPrevious = 12,
    kMsgKeyMsMacroLater = 13,
};

// The message the keyboard hook sends in a mode; none for a mode without one.
std::optional<HookMessage> KeyboardMessageOf(int mode);
// The message mouse buttons arrive as in a mode; none where nothing is sent.
std::optional<HookMessage> MouseMessageOf(int mode);

// Keyboard messages (wParam of a keyboard hook message).
inline constexpr uint32_t kKeyDown = 0x100;
inline constexpr uint32_t kKeyUp = 0x101;
inline constexpr uint32_t kSysKeyDown = 0x104;
inline constexpr uint32_t kSysKeyUp = 0x105;
// Mouse messages (wParam of a mouse hook message).
inline constexpr uint32_t kLButtonDown = 0x201;
inline constexpr uint32_t kLButtonUp = 0x202;
inline constexpr uint32_t kRButtonDown = 0x204;
inline constexpr uint32_t kRButtonUp = 0x205;
inline constexpr uint32_t kMButtonDown = 0x207;
inline constexpr uint32_t kMButtonUp = 0x208;
inline constexpr uint32_t kMouseWheel = 0x20A;
inline constexpr uint32_t kXButtonDown = 0x20B;
inline constexpr uint32_t kXButtonUp = 0x20C;

// Low-level keyboard record: five 32-bit fields.
//   offset 0  virtual-key code
//   offset 4  PC set-1 scan code (make code, without the E0 prefix)
//   offset 8  flags: bit 0 extended key (E0 prefix), bit 7 released
//   offset 12 time in milliseconds (the input event's own timestamp)
//   offset 16 extra information (0)
struct KeyboardHookRecord {
    uint32_t vkCode = 0;
    uint32_t scanCode = 0;
    uint32_t flags = 0;
    uint32_t time = 0;
    uint32_t extraInfo = 0;

    static constexpr uint32_t kFlagExtended = 0x01;
    static constexpr uint32_t kFlagUp = 0x80;
    bool Extended() const { return (flags & kFlagExtended) != 0; }
    bool Released() const { return (flags & kFlagUp) != 0; }
};
static_assert(sizeof(KeyboardHookRecord) == 20);
static_assert(offsetof(KeyboardHookRecord, scanCode) == 4);
static_assert(offsetof(KeyboardHookRecord, flags) == 8);
static_assert(offsetof(KeyboardHookRecord, time) == 12);

// Mouse record, as the handlers read it:
//   offset 0  cursor x, screen pixels (signed)
//   offset 4  cursor y, screen pixels (signed)
//   offset 8  window (0), offset 12 hit-test code (0), offset 16 extra information (0)
//   offset 20 mouse data: for 0x20B / 0x20C the extra-button number in the
//             upper 16 bits (1 back, 2 forward); for 0x20A the wheel delta
//             (+120 away from the user, -120 towards) in the upper 16 bits
struct MouseHookRecord {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t window = 0;
    uint32_t hitTest = 0;
    uint32_t extraInfo = 0;
    uint32_t mouseData = 0;
    uint32_t time = 0;

    static constexpr uint16_t kXButtonBack = 1;
    static constexpr uint16_t kXButtonForward = 2;
    uint16_t HighWord() const { return uint16_t(mouseData >> 16); }
};
static_assert(offsetof(MouseHookRecord, y) == 4);
static_assert(offsetof(MouseHookRecord, mouseData) == 20);

// The hook procedure's answer to its caller: let the event go on to where it
// was going, or keep it from every other program.
enum class HookVerdict { PassOn, Swallow };

// Hook codes: 0 is an action the procedure acts on; a negative code is an
// event it must pass on untouched.
inline constexpr int kHookAction = 0;

}  // namespace hooks
