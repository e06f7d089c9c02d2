/*
 * Turns an event value from a device's event collection into the action its reader takes, using
 * one table keyed on device kind, path and value range. It also splits device-event values into a
 * profile and a DPI stage. The program-wide re-apply mark lives here as an atomic flag that any
 * thread may set, read or take.
 */
#include "devices/events/EventValues.h"

#include <atomic>

namespace devices::events {

namespace {

// Any accepts both paths; Cable only reports read through the cable interface, Receiver only those
// read through the receiver.
enum class Path : uint8_t { Any, Cable, Receiver };

struct EventRow {
    hid::DeviceKind kind;
    Path path;
    uint16_t low, high;
    EventAction action;
};

// First matching row wins; values no row names do nothing.
constexpr EventRow kEventRows[] = {
    {hid::kKindMouse, Path::Any, 0x401, 0x402, EventAction::Reload},
    {hid::kKindMouse, Path::Cable, 0x403, 0x403, EventAction::ReactiveTrigger},
    {hid::kKindMouse, Path::Cable, 0x404, 0xFFFF, EventAction::DeviceEvent},
    {hid::kKindMouse, Path::Receiver, 0x403, 0xFFFF, EventAction::DeviceEvent},

    {hid::kKindKeyboard, Path::Any, 0x401, 0x401, EventAction::Reload},
    {hid::kKindKeyboard, Path::Any, 0x402, 0x402, EventAction::ReapplyAndReload},
    {hid::kKindKeyboard, Path::Any, 0x403, 0x403, EventAction::DeviceEvent},
    {hid::kKindKeyboard, Path::Cable, 0x500, 0x5FF, EventAction::KeyPressThenEvent},
    {hid::kKindKeyboard, Path::Cable, 0x600, 0x6FF, EventAction::KeyRelease},
    {hid::kKindKeyboard, Path::Any, 0x404, 0xFFFF, EventAction::DeviceEvent},

    {hid::kKindMousePad, Path::Any, 0x401, 0x401, EventAction::Reload},
    {hid::kKindHeadset, Path::Any, 0x401, 0x401, EventAction::Reload},
};

bool PathMatches(Path p, bool receiver) {
    return p == Path::Any || (p == Path::Receiver) == receiver;
}

std::atomic<bool> g_reapplyMark{false};

}  // namespace

// Rows are tried in order, so a narrow range must come before a wider one that covers it. On the
// cable, a keyboard's 0x500 hits the 0x500-0x5FF row; on the receiver it falls through to the Any
// 0x404-0xFFFF row and becomes a DeviceEvent.
EventAction ClassifyEvent(hid::DeviceKind kind, bool receiver, uint16_t value) {
    for (const EventRow& row : kEventRows) {
        if (row.kind == kind && PathMatches(row.path, receiver) && value >= row.low &&
            value <= row.high) {
            return row.action;
        }
    }
    return EventAction::None;
}

// Example: 0x1125 gives profile 5 and DPI stage 2; 0x1025 gives profile 5 with the stage left at
// -1.
std::optional<ProfileSwitch> ParseDeviceEvent(uint16_t value) {
    switch (value >> 8) {
        case 0x10:
            return ProfileSwitch{value & 0x0F, -1};
        case 0x11:
            return ProfileSwitch{value & 0x0F, (value >> 4) & 0x0F};
        default:
            return std::nullopt;
    }
}

void SetReapplyMark() {
    g_reapplyMark.store(true);
}

bool ReapplyMarkSet() {
    return g_reapplyMark.load();
}

// Reads and clears in one atomic step, so of two concurrent takers only one gets true.
bool TakeReapplyMark() {
    return g_reapplyMark.exchange(false);
}

}  // namespace devices::events
