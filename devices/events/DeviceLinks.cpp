/*
 * Turns interface slot arrivals and removals into device connections, with a slot's type code
 * picking its link kind. Event-channel slots go to the device's event channel, and command slots
 * open or close the device's cable or receiver interface. A slot whose partner path is already
 * active switches the device between cable and receiver instead. Devices are found in a registry
 * snapshot by their identifying row, and outcomes are reported to the link UI.
 */
#include "devices/events/DeviceLinks.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "platform/Debug.h"

namespace devices::events {

// How a device kind connects: its cable and receiver type codes (0: none)
// and its trace lines.
struct CDeviceLinks::LinkKind {
    hid::DeviceKind kind;
    hid::DeviceTypeCode cable;
    hid::DeviceTypeCode receiver;
    const char* addTrace;
    const char* removeTrace;
    const char* lostTrace;
};

namespace {

using LinkKind = CDeviceLinks::LinkKind;

// Only kinds with a receiver code can switch links; the pad and headset have none, and their null
// trace lines are skipped by Trace.
constexpr LinkKind kMouseLink{hid::kKindMouse,    hid::kTypeMouse,    hid::kTypeMouseReceiver,
                              "添加一个鼠标设备", "删除一个鼠标设备", "鼠标设备丢失"};
constexpr LinkKind kKeyboardLink{hid::kKindKeyboard, hid::kTypeKeyboard, hid::kTypeKeyboardReceiver,
                                 "添加一个键盘设备", "删除一个键盘设备", "键盘设备丢失"};
constexpr LinkKind kPadLink{hid::kKindMousePad,   hid::kTypeMousePad,   0,
                            "添加一个鼠标垫设备", "删除一个鼠标垫设备", nullptr};
constexpr LinkKind kHeadsetLink{hid::kKindHeadset, hid::kTypeHeadset, 0, nullptr, nullptr, nullptr};

const LinkKind* LinkKindOfType(hid::DeviceTypeCode t) {
    // The receiver code is compared only when nonzero, so a slot of type 0 cannot match the pad or
    // headset through their empty receiver field.
    for (const LinkKind* k : {&kKeyboardLink, &kMouseLink, &kPadLink, &kHeadsetLink}) {
        if (t == k->cable || (k->receiver != 0 && t == k->receiver)) return k;
    }
    return nullptr;
}

void Trace(const char* line) {
    if (line) platform::DebugOut(line);
}

// The constant row behind a slot (the slot without its run-time fields).
hid::HidInterfaceEntry TableRow(size_t index) {
    const auto& table = hid::InterfaceTable();
    return index < table.size() ? table[index] : hid::HidInterfaceEntry{};
}

}  // namespace

CDeviceLinks::CDeviceLinks(hid::scan::CInterfaceSlots& slots, CDeviceRegistry& registry,
                           ILinkUi& ui)
    : slots_(slots), registry_(registry), ui_(ui) {}

void CDeviceLinks::OnInterfaceArrived(size_t slot) {
    if (!slots_.IsValid(slot)) return;
    const hid::InterfaceSlot s = slots_.Slot(slot);
    const LinkKind* kind = LinkKindOfType(s.typeCode);
    if (!kind) return;
    const int commandRow =
        hid::FindInterfaceRow(s.typeCode, hid::kChannelCommand, s.vendorId, s.productId);
    // The page is requested only when no device serves the slot's primary row and a command row
    // exists for the type, vendor and product; Connect then looks the device up.
    if (!DeviceExists(slot) && commandRow >= 0) ui_.CreateDevicePage(size_t(commandRow));
    Trace(kind->addTrace);
    Connect(slot, *kind);
}

void CDeviceLinks::OnInterfaceRemoved(size_t slot) {
    if (!slots_.IsValid(slot)) return;
    const LinkKind* kind = LinkKindOfType(slots_.Slot(slot).typeCode);
    if (!kind) return;
    Trace(kind->removeTrace);
    Disconnect(slot, *kind);
}

bool CDeviceLinks::DeviceExists(size_t slot) const {
    if (!slots_.IsValid(slot)) return false;
    // The slot is resolved to its primary row first, so a secondary interface of a present device
    // reports it as existing.
    return registry_.FindByRow(TableRow(hid::ResolvePrimaryRow(slot))) != nullptr;
}

void CDeviceLinks::ConnectMouse(size_t slot) {
    Connect(slot, kMouseLink);
}
void CDeviceLinks::ConnectKeyboard(size_t slot) {
    Connect(slot, kKeyboardLink);
}
void CDeviceLinks::ConnectMousePad(size_t slot) {
    Connect(slot, kPadLink);
}
void CDeviceLinks::ConnectHeadset(size_t slot) {
    Connect(slot, kHeadsetLink);
}
void CDeviceLinks::DisconnectMouse(size_t slot) {
    Disconnect(slot, kMouseLink);
}
void CDeviceLinks::DisconnectKeyboard(size_t slot) {
    Disconnect(slot, kKeyboardLink);
}
void CDeviceLinks::DisconnectMousePad(size_t slot) {
    Disconnect(slot, kPadLink);
}
void CDeviceLinks::DisconnectHeadset(size_t slot) {
    Disconnect(slot, kHeadsetLink);
}

hid::HidInterfaceEntry CDeviceLinks::IdentifyingRow(size_t slot, const LinkKind& kind) const {
    const hid::HidInterfaceEntry row = TableRow(slot);
    // A receiver slot with a partner is identified by its partner's row, so the receiver and cable
    // paths find the same device object.
    if (kind.receiver != 0 && row.typeCode == kind.receiver && row.hasPartner != 0) {
        return TableRow(row.partnerIndex);
    }
    return row;
}

CDeviceCore* CDeviceLinks::FindDevice(hid::DeviceKind kind,
                                      const hid::HidInterfaceEntry& row) const {
    const DeviceLists lists = registry_.Snapshot();
    for (CDeviceCore* d : lists.Of(kind)) {
        // Works on a snapshot of the registry lists and returns the first device of the kind whose
        // stored row is the same interface.
        if (hid::SameInterface(d->InterfaceRow(), row)) return d;
    }
    return nullptr;
}

bool CDeviceLinks::OpenCommand(CDeviceCore& device, const std::string& path, bool receiver,
                               bool setLink, const hid::HidInterfaceEntry& row) {
    DeviceChannel& channel = device.Command();
    std::lock_guard lock(channel.IoLock());
    hid::CHidDevice& iface = receiver ? channel.ReceiverInterface() : channel.CableInterface();
    // A failed open returns before the link type, row or open flag change, so the device stays as
    // it was.
    if (!iface.Open(path, {.read = true, .write = true, .overlapped = true})) return false;
    // Link type 1 is cable and 2 is receiver; kinds without a receiver leave it unset.
    if (setLink) channel.SetLinkType(receiver ? 2 : 1);
    device.SetInterfaceRow(row);
    channel.SetOpen(true);
    return true;
}

void CDeviceLinks::Connect(size_t slot, const LinkKind& kind) {
    if (!slots_.IsValid(slot)) return;
    const hid::InterfaceSlot s = slots_.Slot(slot);
    if (s.channel == hid::kChannelEvent) {
        ConnectEventChannel(slot, s.typeCode);
        return;
    }
    if (kind.receiver != 0 && slots_.PartnerActive(slot)) {
        // Already connected through its other path; a new cable takes over.
        if (s.typeCode == kind.cable) SwitchLink(slot);
        return;
    }
    const hid::HidInterfaceEntry row = IdentifyingRow(slot, kind);
    CDeviceCore* device = FindDevice(kind.kind, row);
    if (!device) return;
    const bool receiver = kind.receiver != 0 && s.typeCode == kind.receiver;
    // A failed open leaves the device disconnected; its slot stays claimed.
    if (!device->Command().IsOpen())
        OpenCommand(*device, s.path, receiver, kind.receiver != 0, row);
    ui_.OnConnected(*device, receiver ? LinkType::Receiver : LinkType::Cable,
                    device->Command().IsOpen());
}

void CDeviceLinks::Disconnect(size_t slot, const LinkKind& kind) {
    if (!slots_.IsValid(slot)) return;
    const hid::InterfaceSlot s = slots_.Slot(slot);
    if (s.channel == hid::kChannelEvent) {
        DisconnectEventChannel(slot, s.typeCode);
        return;
    }
    // The lost trace is written even when the device goes on through its other path.
    Trace(kind.lostTrace);
    if (kind.receiver != 0 && slots_.PartnerActive(slot)) {
        // The device goes on through its receiver.
        if (s.typeCode == kind.cable) SwitchLink(slot);
        return;
    }
    CDeviceCore* device = FindDevice(kind.kind, IdentifyingRow(slot, kind));
    if (!device) return;
    {
        DeviceChannel& channel = device->Command();
        std::lock_guard lock(channel.IoLock());
        // The channel is marked closed before the interfaces close, under the I/O lock, so no
        // command I/O starts on a closing handle.
        channel.SetOpen(false);
        channel.CableInterface().Close();
        channel.ReceiverInterface().Close();
    }
    ui_.OnLost(*device);
}

void CDeviceLinks::SwitchLink(size_t slot) {
    if (!slots_.IsValid(slot)) return;
    const hid::InterfaceSlot s = slots_.Slot(slot);
    const hid::InterfaceSlot partner = slots_.Slot(s.partnerIndex);
    const hid::DeviceKind kind = hid::KindOfRow(slot);
    CDeviceCore* device = FindDevice(kind, TableRow(slot));
    // The device is looked up by the slot's own row, then by its partner's row when it has one.
    if (!device && s.hasPartner != 0) device = FindDevice(kind, TableRow(s.partnerIndex));
    if (!device) return;
    DeviceChannel& channel = device->Command();
    bool toCable = false;
    {
        std::lock_guard lock(channel.IoLock());
        // While the handles change, the channel reads as closed; a failed open leaves it closed
        // and sends no UI notice.
        channel.SetOpen(false);
        toCable = channel.OnReceiver();
        // If the channel is on the receiver, the move is to the cable at this slot's path;
        // otherwise it is to the receiver at the partner slot's path.
        hid::CHidDevice& to = toCable ? channel.CableInterface() : channel.ReceiverInterface();
        hid::CHidDevice& from = toCable ? channel.ReceiverInterface() : channel.CableInterface();
        const bool opened = to.Open(toCable ? s.path : partner.path,
                                    {.read = true, .write = true, .overlapped = true});
        // Nothing talks through the interface left behind any more: its path
        // is gone (the cable was pulled) or the other link serves the device.
        from.Close();
        if (!opened) return;
        channel.SetLinkType(toCable ? 1 : 2);
        channel.SetOpen(true);
    }
    if (toCable) {
        SwitchedToCable(*device);
    } else {
        SwitchedToReceiver(*device);
    }
}

void CDeviceLinks::PollReceiverLink(CDeviceCore& device) {
    // Makes up to kLinkPolls link checks. Each failed check but the last is followed by a trace
    // line and a pause of linkPollPauseMs_, so 3 polls give at most 2 pauses.
    for (int query = 1; query <= kLinkPolls; ++query) {
        if (device.Command().IsLinkUp()) return;
        if (query == kLinkPolls) return;
        platform::DebugOut("获取2.4G模式失败");
        std::this_thread::sleep_for(std::chrono::milliseconds(linkPollPauseMs_));
    }
}

void CDeviceLinks::SwitchedToReceiver(CDeviceCore& device) {
    if (device.ShowsPower()) {
        PollReceiverLink(device);
        platform::DebugOut("获取2");
        device.RefreshPowerStatus();
    }
    // Without a selector item the device is not reread. Otherwise a write group is opened, the UI
    // switched, the device read and the settings window closed, in that order.
    if (!ui_.HasSelectorItem(device)) return;
    device.Command().BeginWrite();
    ui_.OnSwitchedToReceiver(device);
    device.ReadDevice();
    ui_.CloseSettingsWindow();
}

void CDeviceLinks::SwitchedToCable(CDeviceCore& device) {
    if (ui_.HasSelectorItem(device)) {
        ui_.OnSwitchedToCable(device);
        ui_.CloseSettingsWindow();
    }
    if (device.ShowsPower()) device.RefreshPowerStatus();
}

void CDeviceLinks::ConnectEventChannel(size_t slot, hid::DeviceTypeCode typeCode) {
    if (!slots_.IsValid(slot)) return;
    // The event slot is resolved to its primary row before the lookup, as in DeviceExists.
    CDeviceCore* device = FindDevice(hid::KindOfRow(slot), TableRow(hid::ResolvePrimaryRow(slot)));
    if (device) device->Events().OpenEventInterface(slots_.Slot(slot).path, typeCode);
}

void CDeviceLinks::DisconnectEventChannel(size_t slot, hid::DeviceTypeCode typeCode) {
    if (!slots_.IsValid(slot)) return;
    CDeviceCore* device = FindDevice(hid::KindOfRow(slot), TableRow(hid::ResolvePrimaryRow(slot)));
    if (device) device->Events().CloseEventInterface(typeCode);
}

}  // namespace devices::events
