/*
 * Turns the arrival and removal of interface slots into opening, closing or switching a device's
 * command channel, or into opening or closing its event channel. Devices are found in a registry
 * snapshot by kind and by the table row that identifies them, with the partner's row standing in
 * for a receiver slot that has one. For kinds with a receiver whose other path is active, a cable
 * change switches the channel instead of connecting or disconnecting. Page, item, timer and window
 * effects go through ILinkUi, called after the channel lock is released.
 */
#include "devices/links/DeviceLinks.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "devices/DeviceKinds.h"
#include "platform/Debug.h"

namespace devices::links {

namespace {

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
    const KindTraits* kind = KindOfTypeCode(s.typeCode);
    if (!kind) return;
    const int commandRow =
        hid::FindInterfaceRow(s.typeCode, hid::kChannelCommand, s.vendorId, s.productId);
    // The page is built only when no device serves the slot and the type code has a command row;
    // the connect follows either way.
    if (!DeviceExists(slot) && commandRow >= 0) ui_.CreateDevicePage(size_t(commandRow));
    Trace(kind->addTrace);
    Connect(slot, *kind);
}

void CDeviceLinks::OnInterfaceRemoved(size_t slot) {
    if (!slots_.IsValid(slot)) return;
    const KindTraits* kind = KindOfTypeCode(slots_.Slot(slot).typeCode);
    if (!kind) return;
    Trace(kind->removeTrace);
    Disconnect(slot, *kind);
}

bool CDeviceLinks::DeviceExists(size_t slot) const {
    if (!slots_.IsValid(slot)) return false;
    return registry_.FindByRow(TableRow(hid::ResolvePrimaryRow(slot))) != nullptr;
}

void CDeviceLinks::Connect(size_t slot) {
    if (!slots_.IsValid(slot)) return;
    if (const KindTraits* kind = KindOfTypeCode(slots_.Slot(slot).typeCode)) Connect(slot, *kind);
}

void CDeviceLinks::Disconnect(size_t slot) {
    if (!slots_.IsValid(slot)) return;
    if (const KindTraits* kind = KindOfTypeCode(slots_.Slot(slot).typeCode))
        Disconnect(slot, *kind);
}

hid::HidInterfaceEntry CDeviceLinks::IdentifyingRow(size_t slot, const KindTraits& kind) const {
    const hid::HidInterfaceEntry row = TableRow(slot);
    // A receiver slot with a partner is identified by the partner's row, so the device is found
    // under the same row from either path.
    if (kind.HasReceiver() && row.typeCode == kind.receiverType && row.hasPartner != 0) {
        return TableRow(row.partnerIndex);
    }
    return row;
}

CDevice* CDeviceLinks::FindDevice(hid::DeviceKind kind,
                                      const hid::HidInterfaceEntry& row) const {
    const DeviceLists lists = registry_.Snapshot();
    for (CDevice* d : lists.Of(kind)) {
        if (hid::SameInterface(d->InterfaceRow(), row)) return d;
    }
    return nullptr;
}

bool CDeviceLinks::OpenCommand(CDevice& device, const std::string& path, bool receiver,
                               bool setLink, const hid::HidInterfaceEntry& row) {
    DeviceChannel& channel = device.Command();
    std::lock_guard lock(channel.IoLock());
    hid::CHidDevice& iface = receiver ? channel.ReceiverInterface() : channel.CableInterface();
    // On a failed open nothing changes: no link type, no row and no open flag.
    if (!iface.Open(path, {.read = true, .write = true, .overlapped = true})) return false;
    // Link type 2 is the receiver and 1 the cable; it is set only for kinds with a receiver.
    if (setLink) channel.SetLinkType(receiver ? 2 : 1);
    device.SetInterfaceRow(row);
    channel.SetOpen(true);
    return true;
}

void CDeviceLinks::Connect(size_t slot, const KindTraits& kind) {
    if (!slots_.IsValid(slot)) return;
    const hid::InterfaceSlot s = slots_.Slot(slot);
    if (s.channel == hid::kChannelEvent) {
        ConnectEventChannel(slot, s.typeCode);
        return;
    }
    // With the other path already active only a cable arrival switches; a receiver arrival changes
    // nothing.
    if (kind.HasReceiver() && slots_.PartnerActive(slot)) {
        // Already connected through its other path; a new cable takes over.
        if (s.typeCode == kind.cableType) SwitchLink(slot);
        return;
    }
    const hid::HidInterfaceEntry row = IdentifyingRow(slot, kind);
    CDevice* device = FindDevice(kind.kind, row);
    if (!device) return;
    const bool receiver = kind.HasReceiver() && s.typeCode == kind.receiverType;
    // A failed open leaves the device disconnected; its slot stays claimed.
    if (!device->Command().IsOpen())
        OpenCommand(*device, s.path, receiver, kind.HasReceiver(), row);
    // Reports the channel's actual state, whether it was open already, just opened or failed to
    // open.
    ui_.OnConnected(*device, receiver ? LinkType::Receiver : LinkType::Cable,
                    device->Command().IsOpen());
}

void CDeviceLinks::Disconnect(size_t slot, const KindTraits& kind) {
    if (!slots_.IsValid(slot)) return;
    const hid::InterfaceSlot s = slots_.Slot(slot);
    if (s.channel == hid::kChannelEvent) {
        DisconnectEventChannel(slot, s.typeCode);
        return;
    }
    // Traced before the partner check, so a removal that only switches paths is traced too.
    Trace(kind.lostTrace);
    if (kind.HasReceiver() && slots_.PartnerActive(slot)) {
        // The device goes on through its receiver.
        if (s.typeCode == kind.cableType) SwitchLink(slot);
        return;
    }
    CDevice* device = FindDevice(kind.kind, IdentifyingRow(slot, kind));
    if (!device) return;
    {
        DeviceChannel& channel = device->Command();
        std::lock_guard lock(channel.IoLock());
        // Marked closed before both interfaces close, all under the lock, so no worker exchange
        // runs on a closing interface.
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
    CDevice* device = FindDevice(kind, TableRow(slot));
    // Searched under the slot's row first, then under its partner's.
    if (!device && s.hasPartner != 0) device = FindDevice(kind, TableRow(s.partnerIndex));
    if (!device) return;
    DeviceChannel& channel = device->Command();
    bool toCable = false;
    {
        std::lock_guard lock(channel.IoLock());
        channel.SetOpen(false);
        // The direction follows the channel. On the receiver it moves to the cable at this slot's
        // path; otherwise it moves to the receiver at the partner's path.
        toCable = channel.OnReceiver();
        hid::CHidDevice& to = toCable ? channel.CableInterface() : channel.ReceiverInterface();
        hid::CHidDevice& from = toCable ? channel.ReceiverInterface() : channel.CableInterface();
        const bool opened = to.Open(toCable ? s.path : partner.path,
                                    {.read = true, .write = true, .overlapped = true});
        // Nothing talks through the interface left behind any more: its path
        // is gone (the cable was pulled) or the other link serves the device.
        from.Close();
        // A failed open leaves the channel closed and skips the UI steps.
        if (!opened) return;
        channel.SetLinkType(toCable ? 1 : 2);
        channel.SetOpen(true);
    }
    // UI steps run outside the block, so they do not hold the channel's lock.
    if (toCable) {
        SwitchedToCable(*device);
    } else {
        SwitchedToReceiver(*device);
    }
}

void CDeviceLinks::PollReceiverLink(CDevice& device) {
    // At most 26 queries, with a pause after each failed one but the last: 25 × 50 ms = 1250 ms at
    // most with the default pause. The outcome is not reported.
    for (int query = 1; query <= kLinkPolls; ++query) {
        if (device.Command().IsLinkUp()) return;
        if (query == kLinkPolls) return;
        platform::DebugOut("获取2.4G模式失败");
        std::this_thread::sleep_for(std::chrono::milliseconds(linkPollPauseMs_));
    }
}

void CDeviceLinks::SwitchedToReceiver(CDevice& device) {
    // Devices showing power poll the link before their power is read.
    if (device.ShowsPower()) {
        PollReceiverLink(device);
        platform::DebugOut("获取2");
        ui_.RefreshPowerStatus(device);
    }
    if (!ui_.HasSelectorItem(device)) return;
    // A failed write group is only logged; the item step, the read and the window close still
    // follow.
    if (!device.Command().BeginWrite().Ok()) platform::DebugOut("receiver: no write group opened");
    ui_.OnSwitchedToReceiver(device);
    ui_.ReadDevice(device);
    ui_.CloseSettingsWindow();
}

void CDeviceLinks::SwitchedToCable(CDevice& device) {
    // The item steps come before the power refresh, the reverse of the receiver switch.
    if (ui_.HasSelectorItem(device)) {
        ui_.OnSwitchedToCable(device);
        ui_.CloseSettingsWindow();
    }
    if (device.ShowsPower()) ui_.RefreshPowerStatus(device);
}

void CDeviceLinks::ConnectEventChannel(size_t slot, hid::DeviceTypeCode typeCode) {
    if (!slots_.IsValid(slot)) return;
    // The device is found by the slot's primary row, and its event object opens this slot's path
    // for the type code.
    CDevice* device = FindDevice(hid::KindOfRow(slot), TableRow(hid::ResolvePrimaryRow(slot)));
    if (device) device->Events().OpenEventInterface(slots_.Slot(slot).path, typeCode);
}

void CDeviceLinks::DisconnectEventChannel(size_t slot, hid::DeviceTypeCode typeCode) {
    if (!slots_.IsValid(slot)) return;
    CDevice* device = FindDevice(hid::KindOfRow(slot), TableRow(hid::ResolvePrimaryRow(slot)));
    if (device) device->Events().CloseEventInterface(typeCode);
}

}  // namespace devices::links
