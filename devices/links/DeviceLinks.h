#pragma once
// What an arriving or leaving interface does to the device objects: the
// connect, disconnect and switch operations over the device's command
// channel and event channel. The main window calls OnInterfaceArrived and
// OnInterfaceRemoved from its arrival and removal message handlers (0x0C12,
// 0x0C13), on its UI thread; everything that concerns pages and selector
// items goes through ILinkUi.
//
// Locks: opening, closing and switching an interface of the command channel
// happen under the channel's ioLock, so they never cut into an exchange of a
// worker thread; the event channel takes its own locks.
#include <cstddef>

#include "devices/Device.h"
#include "devices/KindTraits.h"
#include "devices/links/DeviceRegistry.h"
#include "hid/Catalog.h"
#include "hid/scan/InterfaceSlots.h"

namespace devices::links {

class ILinkUi {
  public:
    virtual ~ILinkUi() = default;
    // No device object serves the product yet: build its page for this
    // command row (channel 0) and add its device to the registry.
    virtual void CreateDevicePage(size_t commandRow) = 0;
    // A device's command interface was opened (or was open already) by a
    // connect: on the cable show its selector item (selected only when no
    // other item is visible) and start its connection timer; on the
    // receiver only start the timer, which shows the item once the device
    // answers. `channelOpen` is false when the open failed.
    virtual void OnConnected(CDevice& device, LinkType link, bool channelOpen) = 0;
    // The device left: hide its item (HideLostDevice).
    virtual void OnLost(CDevice& device) = 0;
    // After a switch to the receiver, before the device reads itself: set
    // the item's receiver check timer to 2000 ms.
    virtual void OnSwitchedToReceiver(CDevice& device) = 0;
    // After a switch to the cable: start the connection timer and show the
    // item if hidden (message 0x0D03 with the kind and 1).
    virtual void OnSwitchedToCable(CDevice& device) = 0;
    // Closes the settings window if it is open; a switch does this once the
    // item's steps (and, to the receiver, the device's read) are done.
    virtual void CloseSettingsWindow() = 0;
    // Whether the device has a selector item (every registered one has).
    virtual bool HasSelectorItem(const CDevice& device) const {
        (void)device;
        return true;
    }
    // The device reads itself (start-up read) and its page shows it.
    virtual void ReadDevice(CDevice& device) { device.ReadDevice(); }
    // The device's power status is read and shown.
    virtual void RefreshPowerStatus(CDevice& device) { (void)device.ReadPowerStatus(); }
};

class CDeviceLinks {
  public:
    static constexpr int kLinkPolls = 26;
    static constexpr int kLinkPollPauseMs = 50;

    CDeviceLinks(hid::scan::CInterfaceSlots& slots, CDeviceRegistry& registry, ILinkUi& ui);

    // Arrival of slot s: build the page if no device serves it, then connect
    // by type code. Bringing the window to the front stays with the caller.
    void OnInterfaceArrived(size_t slot);
    void OnInterfaceRemoved(size_t slot);

    // A device object already serves the device behind the slot.
    bool DeviceExists(size_t slot) const;

    // Connect or disconnect the device behind a slot, by its kind.
    void Connect(size_t slot);
    void Disconnect(size_t slot);
    // The device is present on both paths and the cable path (slot) changed:
    // move the command channel to the other path. The interface it leaves is
    // closed; the channel stays closed when the other one does not open.
    void SwitchLink(size_t slot);
    void ConnectEventChannel(size_t slot, hid::DeviceTypeCode typeCode);
    void DisconnectEventChannel(size_t slot, hid::DeviceTypeCode typeCode);

    // Pause between failed link queries after a switch to the receiver.
    void SetLinkPollPauseMs(int ms) { linkPollPauseMs_ = ms < 0 ? 0 : ms; }

  private:
    void Connect(size_t slot, const KindTraits& kind);
    void Disconnect(size_t slot, const KindTraits& kind);
    // The row a device of this kind stores for the slot (the cable row for
    // a receiver slot with a partner).
    hid::HidInterfaceEntry IdentifyingRow(size_t slot, const KindTraits& kind) const;
    CDevice* FindDevice(hid::DeviceKind kind, const hid::HidInterfaceEntry& row) const;
    bool OpenCommand(CDevice& device, const std::string& path, bool receiver, bool setLink,
                     const hid::HidInterfaceEntry& row);
    void SwitchedToReceiver(CDevice& device);
    void SwitchedToCable(CDevice& device);
    void PollReceiverLink(CDevice& device);

    hid::scan::CInterfaceSlots& slots_;
    CDeviceRegistry& registry_;
    ILinkUi& ui_;
    int linkPollPauseMs_ = kLinkPollPauseMs;
};

}  // namespace devices::links
