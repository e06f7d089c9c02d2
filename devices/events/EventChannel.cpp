/*
 * Reads event reports from a device's cable and receiver interfaces, with one reader thread and
 * one open flag for each. OpenEventInterface reopens the interface under that path's lock and
 * starts its reader if needed. The reader wakes on each tick change, blocks on a read, decodes the
 * first data value under the lock and hands it to Dispatch. Dispatch calls the sink according to
 * the action ClassifyEvent picks. CloseEventInterface clears the flag and closes the handle before
 * stopping the thread.
 */
#include "devices/events/EventChannel.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/Debug.h"
#include "platform/TickClock.h"

namespace devices::events {

namespace {

// Reports are read into at least 64 bytes: caps of 9 give 64, and caps of 65 give 65.
constexpr size_t kMinReportBuffer = 64;

// One pass of a worker loop: until the next tick change or the stop.
bool NextPass(platform::StopEvent& stop) {
    return platform::TickClock::WaitForTickChange(platform::TickClock::TickIndex(), stop);
}

}  // namespace

CEventChannel::CEventChannel(const KindTraits& traits, IEventSink& sink)
    : traits_(traits), sink_(sink) {}

CEventChannel::~CEventChannel() {
    CloseEventInterface(hid::kTypeMouse);
    CloseEventInterface(hid::kTypeMouseReceiver);
}

bool CEventChannel::UsesReceiver(hid::DeviceTypeCode typeCode) const {
    // Any other type code, including a receiver code on a kind without a receiver, selects the
    // cable reader.
    return traits_.HasReceiver() && typeCode == traits_.receiverType;
}

std::recursive_mutex& CEventChannel::LockOf(bool receiver) {
    // The cable reader shares the command channel's I/O lock; the receiver reader has its own
    // lock.
    return receiver ? channel_.ReceiverLock() : channel_.IoLock();
}

hid::CHidDevice& CEventChannel::InterfaceOf(bool receiver) {
    return receiver ? channel_.ReceiverInterface() : channel_.CableInterface();
}

bool CEventChannel::OpenEventInterface(const std::string& path, hid::DeviceTypeCode typeCode) {
    const bool receiver = UsesReceiver(typeCode);
    Reader& reader = ReaderOf(receiver);
    bool opened = false;
    {
        std::lock_guard lock(LockOf(receiver));
        // The flag drops before the old handle closes, so the reader takes no length from an
        // interface being replaced.
        reader.open.store(false);
        InterfaceOf(receiver).Close();
        opened =
            InterfaceOf(receiver).Open(path, {.read = true, .write = true, .overlapped = true});
        reader.open.store(opened);
    }
    // The reader starts even when the open failed; it idles at length 0 until a later open
    // succeeds.
    if (!reader.thread.IsRunning()) {
        reader.thread.Start(
            receiver ? "event reader (receiver)" : "event reader",
            [this, receiver](platform::StopEvent& stop) { ReaderProc(receiver, stop); });
    }
    return opened;
}

void CEventChannel::CloseEventInterface(hid::DeviceTypeCode typeCode) {
    const bool receiver = UsesReceiver(typeCode);
    Reader& reader = ReaderOf(receiver);
    {
        // Closing aborts a read that waits with no time-out, so the reader
        // sees its stop event at once instead of being abandoned.
        std::lock_guard lock(LockOf(receiver));
        reader.open.store(false);
        InterfaceOf(receiver).Close();
    }
    reader.thread.Stop(traits_.readerGraceMs);
}

bool CEventChannel::ReopenEventInterface(const std::string& path, hid::DeviceTypeCode typeCode) {
    CloseEventInterface(typeCode);
    return OpenEventInterface(path, typeCode);
}

bool CEventChannel::IsInterfaceOpen(hid::DeviceTypeCode typeCode) const {
    return ReaderOf(UsesReceiver(typeCode)).open.load();
}

bool CEventChannel::IsReaderRunning(hid::DeviceTypeCode typeCode) const {
    return ReaderOf(UsesReceiver(typeCode)).thread.IsRunning();
}

size_t CEventChannel::InputLength(bool receiver) {
    std::lock_guard lock(LockOf(receiver));
    // A length of 0 tells the reader to skip this pass.
    if (!ReaderOf(receiver).open.load()) return 0;
    return std::max<size_t>(InterfaceOf(receiver).Caps().inputReportByteLength, kMinReportBuffer);
}

std::optional<uint16_t> CEventChannel::DecodeEvent(bool receiver, const uint8_t* report,
                                                   size_t length) {
    std::lock_guard lock(LockOf(receiver));
    hid::CHidDevice& dev = InterfaceOf(receiver);
    if (!ReaderOf(receiver).open.load() || !dev.UnpackInputReport(report, length)) {
        return std::nullopt;
    }
    for (const hid::HidDataItem& item : dev.InputItems()) {
        // The first non-button item with a value whose report id equals the report's first byte
        // wins; a value of 0x12345 is cut to 0x2345.
        if (!item.isButtonData && item.isDataSet && item.reportId == report[0]) {
            return static_cast<uint16_t>(item.value & 0xFFFF);
        }
    }
    return std::nullopt;
}

void CEventChannel::ReaderProc(bool receiver, platform::StopEvent& stop) {
    std::vector<uint8_t> report;
    while (NextPass(stop)) {
        const size_t length = InputLength(receiver);
        if (length == 0) continue;
        report.assign(length, 0);
        size_t got = 0;
        // No time-out: a close from another thread ends the read at once.
        if (!InterfaceOf(receiver).ReadReport(report.data(), report.size(), &got, hid::kInfinite) ||
            got == 0) {
            continue;
        }
        const auto value = DecodeEvent(receiver, report.data(), got);
        if (!value) continue;
        // Only reports that decode to a value are counted.
        eventsRead_.fetch_add(1);
        platform::DebugOut("接收到自动添加设备的同步信息要求  TEST");
        Dispatch(receiver, *value);
    }
    platform::DebugOut(traits_.readerStopTrace);
}

void CEventChannel::Dispatch(bool receiver, uint16_t value) {
    switch (ClassifyEvent(traits_.kind, receiver, value)) {
        case EventAction::None:
            break;
        case EventAction::ReapplyAndReload:
            // The mark is set, then the fall-through starts the same reload timer as Reload.
            SetReapplyMark();
            [[fallthrough]];
        case EventAction::Reload:
            sink_.StartReloadTimer(traits_.reloadDelayMs);
            platform::DebugOut("接收到自动添加设备的同步信息要求");
            break;
        case EventAction::ReactiveTrigger:
            sink_.OnReactiveTrigger();
            break;
        case EventAction::KeyPressThenEvent:
            // Press and release carry the key in the low part: 0x503 triggers key 3 with 1, and
            // 0x603 key 3 with 2. A press also goes on as a device event.
            sink_.OnKeyTrigger(value - 0x500, 1);
            DeviceEvent(value);
            break;
        case EventAction::KeyRelease:
            sink_.OnKeyTrigger(value - 0x600, 2);
            break;
        case EventAction::DeviceEvent:
            DeviceEvent(value);
            break;
    }
}

void CEventChannel::DeviceEvent(uint16_t value) {
    // Values that ParseDeviceEvent rejects are dropped; the rest reach the sink as a profile
    // switch.
    if (const auto change = ParseDeviceEvent(value)) {
        sink_.OnProfileSwitch(*change);
    }
}

}  // namespace devices::events
