/*
 * Turns the input the live recorder is handed into macro events and delays. Key scan codes are
 * looked up through the capture rows of the key table, and button messages through the mouse
 * action table. Measured and typed delays are both held at kMaxMacroDelay. Each repeat filter
 * remembers what last passed, so one filter object should see one input stream in its order.
 */
#include "devices/macro/MacroRecording.h"

#include <charconv>

#include "devices/macro/KeyTable.h"

namespace devices::macro {

namespace {

constexpr uint32_t kKeyDown = 0x100, kSysKeyDown = 0x104;
constexpr uint32_t kXButtonDown = 0x20B, kXButtonUp = 0x20C;
// The button rows of the mouse action table a message is looked up in:
// left, right and middle (rows 0..5), then the two extra buttons.
constexpr size_t kPlainButtonRows = 6;
// Each extra button has two rows, the down row first and the up row right after it: rows 6 and 7
// for forward, rows 8 and 9 for back (see the +1 below).
constexpr size_t kForwardRow = 6, kBackRow = 8;
constexpr uint16_t kExtraBack = 1, kExtraForward = 2;

MacroEvent ButtonEventOfRow(const MouseActionRow& row) {
    MacroEvent e;
    e.type = kMacroMouseButton;
    e.button = row.button;
    // Whether the row is a press comes from bit 0x80 of kindAndAction, not from the message value.
    e.down = (row.kindAndAction & 0x80) != 0;
    return e;
}

}  // namespace

bool IsKeyPress(uint32_t message) {
    return message == kKeyDown || message == kSysKeyDown;
}

std::optional<MacroEvent> RecordedKeyEvent(uint32_t scanCode, bool extended, bool down) {
    // CaptureRow takes one byte, so a larger code records nothing instead of being cut down; for
    // example, 0x11D would otherwise read as 0x1D.
    if (scanCode > 0xFF) return std::nullopt;
    const std::optional<size_t> row = CaptureRow(uint8_t(scanCode), extended);
    if (!row) return std::nullopt;
    const KeyTableRow& key = KeyTable()[*row];
    MacroEvent e;
    e.down = down;
    // data2 wins: a row with a nonzero data2 records a key, else a nonzero data1 records a
    // modifier. A row where both are 0 records nothing.
    if (key.data2 != 0) {
        e.type = kMacroKey;
        e.button = key.data2;
    } else if (key.data1 != 0) {
        e.type = kMacroModifier;
        e.button = key.data1;
    } else {
        return std::nullopt;
    }
    return e;
}

std::optional<MacroEvent> RecordedButtonEvent(uint32_t message, uint16_t extraButton) {
    const auto table = MouseActionTable();
    for (size_t row = 0; row < kPlainButtonRows; ++row)
        if (table[row].message == message) return ButtonEventOfRow(table[row]);
    if (message != kXButtonDown && message != kXButtonUp) return std::nullopt;
    // Row 0 is a plain-button row, so 0 serves as "no extra button" here. For example, an up
    // message with extraButton 2 picks row 6 + 1 = 7.
    const size_t pair = extraButton == kExtraForward ? kForwardRow
                        : extraButton == kExtraBack  ? kBackRow
                                                     : 0;
    if (pair == 0) return std::nullopt;
    return ButtonEventOfRow(table[pair + (message == kXButtonUp ? 1 : 0)]);
}

uint32_t MeasuredDelay(uint64_t nowMs, uint64_t lastMs) {
    // Equal times, or a clock that went backwards, give 0 and never underflow.
    if (nowMs <= lastMs) return 0;
    const uint64_t d = nowMs - lastMs;
    // For example, 70000 ms passed gives kMaxMacroDelay.
    return d >= kMaxMacroDelay ? kMaxMacroDelay : uint32_t(d);
}

uint32_t FixedDelayFromText(const std::string& text) {
    unsigned long long value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto [stop, ec] = std::from_chars(begin, end, value);
    // A too-long digit string such as "99999999999999999999" reads as the maximum, not 0.
    if (ec == std::errc::result_out_of_range) return kMaxMacroDelay;
    // from_chars takes no leading blanks, '+' or '-' for an unsigned value, so " 5" and "-5" read
    // 0. Trailing text is ignored: "250ms" reads 250.
    if (ec != std::errc() || stop == begin) return 0;
    return value > kMaxMacroDelay ? kMaxMacroDelay : uint32_t(value);
}

bool CKeyRepeatFilter::Pass(uint32_t scanCode, bool extended, bool down) {
    // A release only clears the remembered key when it is that key, so releasing another key
    // leaves the held key's repeats blocked.
    const bool same = scanCode == scan_ && extended == extended_;
    if (down) {
        if (same) return false;
        scan_ = scanCode;
        extended_ = extended;
        return true;
    }
    if (same) {
        scan_ = 0;
        extended_ = false;
    }
    return true;
}

bool CButtonRepeatFilter::Pass(uint32_t message) {
    if (message == last_) return false;
    last_ = message;
    return true;
}

}  // namespace devices::macro
