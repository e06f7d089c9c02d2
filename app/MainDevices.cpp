// The main window's devices: the scan, the pages with their selector and
// power items, showing, hiding and selecting items, switching pages and
// function tabs, and synchronised lighting across devices.
#include <algorithm>

#include "app/AppMessages.h"
#include "app/MainDeviceLinks.h"
#include "app/MainWnd.h"
#include "app/pages/DeviceOption.h"
#include "app/pages/DevicePages.h"
#include "app/pages/DeviceSettings.h"
#include "app/pages/MouseDevice.h"
#include "app/pages/ProfileButtons.h"
#include "app/pages/UsbDevice.h"
#include "devices/links/DeviceLinks.h"
#include "devices/links/LightSync.h"
#include "editors/DeviceProfile.h"
#include "hid/scan/InterfaceSlots.h"
#include "hid/scan/ScanThread.h"
#include "platform/Debug.h"
#include "profiles/AppFolders.h"
#include "sim/SimBus.h"
#include "ui/Controls.h"
#include "ui/PaintManager.h"
#include "ui/Text.h"

namespace app {

using pages::CDeviceOptionUI;
using pages::CMpDevicePowerUI;
using pages::CTervanicUSBDevice;

// Skin loaded for the power item of each device page. The names below are controls in the main
// window's skin, reached through FindControl, and each lookup of them is checked for null before
// use.
constexpr const char* kPowerItemSkin = "XML\\CustomControlXML\\MpDevicePower.xml";
constexpr const char* kPageSwitch = "device_switch";
constexpr const char* kPowerSwitch = "device_power_switch";
constexpr const char* kSelectLayout = "device_select_layout";
constexpr const char* kNoDeviceLink = "No_device_Link";

// ---- scan -----------------------------------------------------------------

std::vector<hid::InterfaceSlot> CMainWnd::Slots() const {
    // Each slot is copied, so the caller keeps nothing that points into scanSlots_. With no slot
    // table the result is empty.
    std::vector<hid::InterfaceSlot> copy;
    if (!scanSlots_) return copy;
    for (size_t i = 0; i < scanSlots_->Count(); ++i)
        copy.push_back(scanSlots_->Slot(i));
    return copy;
}

// Both scanSlots_ and linkUi_ are dereferenced here, so they must exist first. If the scan thread
// cannot start, FinishEmptyScanPass stands in for its first pass. The light-sync thread starts
// either way.
void CMainWnd::StartDeviceScan() {
    hid::scan::ScanOptions options;
    options.udevMonitor = true;
    scan_ = std::make_unique<hid::scan::CScanThread>(*scanSlots_, *linkUi_, options);
    if (!scan_->Start()) FinishEmptyScanPass();
    lightSync_ = std::make_unique<devices::links::CLightSyncThread>(registry_);
    lightSync_->Start();
}

void CMainWnd::StopDeviceThreads() {
    // Either thread may be absent, for example before StartDeviceScan. Only the threads that exist
    // are asked to stop, each with the argument 1000.
    if (scan_) scan_->Stop(1000);
    if (lightSync_) lightSync_->Stop(1000);
}

// Receives the messages the scan thread sends through CMainDeviceLinks. Any message other than a
// removal is handled as an arrival, and only an arrival restores and raises the window.
void CMainWnd::OnInterfaceMessage(ui::UINT msg, ui::WPARAM slot) {
    if (!links_) return;
    if (msg == kMsgInterfaceRemoved) {
        links_->OnInterfaceRemoved(size_t(slot));
        return;
    }
    links_->OnInterfaceArrived(size_t(slot));
    RestoreAndRaise();
}

// Simulation is enabled for "all" and the scan is woken, so it can find the simulated devices in
// its next pass. On failure the error is traced and false returned.
bool CMainWnd::PlugDemoDevices() {
    std::string error;
    if (!sim::EnableSimulation("all", &error)) {
        platform::DebugOutF("demo devices: %s", error.c_str());
        return false;
    }
    if (scan_) scan_->Wake();
    return true;
}

// ---- building the pages -------------------------------------------------

// A skin whose root is already of the wanted class is that piece; any other
// root is loaded into a new object of the class.
ui::CControlUI* CMainWnd::BuildPiece(const char* skin, const char* iface,
                                     const std::function<ui::CContainerUI*()>& make) {
    ui::CDialogBuilder builder;
    std::unique_ptr<ui::CControlUI> root(builder.Create(skin, this, &pm_));
    if (!root) {
        platform::DebugOutF("device skin %s: %s", skin, builder.GetLastError().c_str());
        return nullptr;
    }
    // The returned control belongs to the caller. When the root already is the wanted class, it is
    // handed over as is.
    if (root->GetInterface(iface)) return root.release();
    ui::CContainerUI* holder = make();
    // If make() yields null, the unique_ptr deletes the loaded root on return.
    if (!holder) return nullptr;
    // The object takes the size the skin gives its root.
    holder->SetFixedHeight(root->GetFixedHeight());
    holder->SetFixedWidth(root->GetFixedWidth());
    holder->Add(root.release());
    return holder;
}

// Finds the page through GetInterface rather than a C++ cast. A null page, or a control without
// that interface, gives null.
CTervanicUSBDevice* CMainWnd::AsDevice(ui::CControlUI* page) const {
    return page ? static_cast<CTervanicUSBDevice*>(page->GetInterface("TervanicUSBDevice"))
                : nullptr;
}

// The page is listed under its kind, and its device core joins registry_. registry_ is the store
// the light-sync thread and the sync availability check work on.
void CMainWnd::AddToKindList(CTervanicUSBDevice* device) {
    devices_.Of(device->Kind()).push_back(device);
    registry_.Add(&device->Device());
}

// The first parameter is unused; the kind is worked out again from row and channel. A row past the
// interface table's end builds nothing.
bool CMainWnd::CreateDevicePage(hid::DeviceKind, size_t row, int channel) {
    const auto& table = hid::InterfaceTable();
    if (row >= table.size()) return false;
    const hid::HidInterfaceEntry& entry = table[row];
    const hid::DeviceTypeCode typeCode = hid::KindTypeOf(entry.typeCode);
    // When the row has a partner and its type code differs from its kind's type code, the vendor
    // and product ids come from table[partnerIndex]. Otherwise they come from the row itself.
    const hid::HidInterfaceEntry& ids =
        entry.hasPartner != 0 && typeCode != entry.typeCode ? table[entry.partnerIndex] : entry;
    const hid::DeviceKind kind =
        hid::FindDeviceKind(ids.vendorId, ids.productId, typeCode, channel);
    // A negative kind means no catalog entry matches the ids, type and channel.
    if (kind < 0) return false;
    const hid::DeviceCatalogEntry& cat = hid::DeviceCatalog()[size_t(kind)];

    // Power item, selector item and page are built in that order, each only if the one before
    // succeeded. The unique_ptrs delete any piece already built when a later step fails.
    std::unique_ptr<ui::CControlUI> powerPiece(
        BuildPiece(kPowerItemSkin, "MpDevicePower", [] { return new CMpDevicePowerUI; }));
    std::unique_ptr<ui::CControlUI> itemPiece(
        powerPiece ? BuildPiece(cat.optionXml, "DeviceOption", [] { return new CDeviceOptionUI; })
                   : nullptr);
    std::unique_ptr<ui::CControlUI> pagePiece(
        itemPiece ? BuildPiece(cat.pageXml, "TervanicUSBDevice",
                               [kind] { return pages::MakeDevicePage(kind); })
                  : nullptr);
    // The interface pointers are taken while the unique_ptrs still own the pieces. They stay
    // usable after ownership moves to the containers below.
    auto* power = powerPiece
                      ? static_cast<CMpDevicePowerUI*>(powerPiece->GetInterface("MpDevicePower"))
                      : nullptr;
    auto* item = itemPiece ? static_cast<CDeviceOptionUI*>(itemPiece->GetInterface("DeviceOption"))
                           : nullptr;
    CTervanicUSBDevice* device = AsDevice(pagePiece.get());
    auto* pageTabs = dynamic_cast<ui::CTabLayoutUI*>(FindControl(kPageSwitch));
    auto* powerTabs = dynamic_cast<ui::CTabLayoutUI*>(FindControl(kPowerSwitch));
    auto* selector = dynamic_cast<ui::CContainerUI*>(FindControl(kSelectLayout));
    // Every piece and all three containers are checked before anything is added. A failure
    // therefore leaves the window's containers untouched.
    if (!power || !item || !device || !pageTabs || !powerTabs || !selector) {
        platform::DebugOutF("device page of %s not built", cat.name);
        return false;
    }

    // Each piece is added before the item records its tab index as GetCount() - 1. For example,
    // with two pages already present, the new page lands at index 2 and the item binds to 2.
    powerTabs->Add(powerPiece.release());
    power->SetType(typeCode, channel);
    power->ShowPowerArea(cat.showPower != 0);

    pages::DevicePageSetup setup;
    setup.pageFile = cat.pageXml;
    setup.mainWnd = this;
    setup.keyCount = cat.keyCount;
    setup.lightZoneCount = cat.lightZoneCount;
    setup.kind = kind;
    setup.showPower = cat.showPower;
    setup.reservedValue = cat.reservedValue;
    setup.appDataFolder = profiles::GetAppDataRoot();
    setup.deviceName = cat.name;
    setup.power = power;
    setup.row = entry;
    setup.configIndex = cat.configIndex;
    setup.lightConfigName = cat.lightConfigName;
    // Setup runs before the page's buttons are bound and before the page enters the tab layout and
    // the kind list.
    device->Setup(setup);
    device->BindPageButtons();
    device->SetLightControlStatus(lightControlStatus_);
    device->SetHoverFlag(hover_);
    pageTabs->Add(pagePiece.release());
    AddToKindList(device);

    // The item goes in last, so DeviceItemCount() - 1 in the trace is its index. It starts hidden
    // and without a synchro mark until a connection shows it.
    selector->Add(itemPiece.release());
    item->SetSynchro(false);
    item->BindPage(cat.optionHeaderName, kPageSwitch, pageTabs->GetCount() - 1);
    item->SetPowerSwitch(cat.powerSwitchName, powerTabs->GetCount() - 1);
    item->SetType(typeCode, channel);
    item->SetVisible(false);
    item->SetDeviceName(cat.name);
    item->SetDevice(device);
    // Item and page are linked both ways. item->Device() leads to the page, and the page is given
    // its item.
    device->SetOptionItem(item);
    platform::DebugOutF("device page of %s built (item %d)", cat.name, DeviceItemCount() - 1);
    return true;
}

// ---- items ----------------------------------------------------------------

int CMainWnd::DeviceItemCount() const {
    // The device items are the selector container's children. Without the selector the count is 0.
    auto* selector = dynamic_cast<ui::CContainerUI*>(FindControl(kSelectLayout));
    return selector ? selector->GetCount() : 0;
}

CDeviceOptionUI* CMainWnd::DeviceItem(int index) const {
    auto* selector = dynamic_cast<ui::CContainerUI*>(FindControl(kSelectLayout));
    // A negative or too large index, or a child without the DeviceOption interface, gives null.
    if (!selector || index < 0 || index >= selector->GetCount()) return nullptr;
    ui::CControlUI* c = selector->GetItemAt(index);
    return c ? static_cast<CDeviceOptionUI*>(c->GetInterface("DeviceOption")) : nullptr;
}

// Linear search by page. The result is -1 when no item is bound to it.
int CMainWnd::FindDeviceItem(const CTervanicUSBDevice* device) const {
    for (int i = 0; i < DeviceItemCount(); ++i)
        if (CDeviceOptionUI* item = DeviceItem(i); item && item->Device() == device) return i;
    return -1;
}

// Linear search by device core. It compares the core's address with the core held by each item's
// page, and gives -1 when none matches.
int CMainWnd::FindDeviceItem(const devices::CDevice* device) const {
    for (int i = 0; i < DeviceItemCount(); ++i)
        if (CDeviceOptionUI* item = DeviceItem(i);
            item && item->Device() && &item->Device()->Device() == device)
            return i;
    return -1;
}

// Counts items whose own visible flag is set.
size_t CMainWnd::VisibleItemCount() const {
    size_t n = 0;
    for (int i = 0; i < DeviceItemCount(); ++i)
        if (CDeviceOptionUI* item = DeviceItem(i); item && item->IsOwnVisible()) ++n;
    return n;
}

void CMainWnd::ShowDeviceItem(int index, bool visible, bool select) {
    CDeviceOptionUI* item = DeviceItem(index);
    if (!item) return;
    item->SetVisible(visible);
    auto* pageTabs = dynamic_cast<ui::CTabLayoutUI*>(FindControl(kPageSwitch));
    auto* powerTabs = dynamic_cast<ui::CTabLayoutUI*>(FindControl(kPowerSwitch));
    // Selecting switches the page tabs to the item's bound page. The power tabs show the item's
    // power index, or are hidden when it has none (-1).
    if (select) {
        if (pageTabs) pageTabs->SelectItem(item->BoundPageIndex());
        if (powerTabs) {
            powerTabs->SetVisible(item->PowerIndex() >= 0);
            if (item->PowerIndex() >= 0) powerTabs->SelectItem(item->PowerIndex());
        }
    }
    // The select flag is applied in both directions, so a call with select false deselects the
    // item.
    item->Select(select);
    if (select) SelectCurrentDevice();
    const size_t visibleItems = VisibleItemCount();
    // With no item left visible, both tab layouts return to index 0, every item is deselected and
    // the current device is cleared.
    if (visibleItems == 0) {
        if (powerTabs) powerTabs->SelectItem(0);
        if (pageTabs) pageTabs->SelectItem(0);
        for (int i = 0; i < DeviceItemCount(); ++i)
            DeviceItem(i)->Select(false);
        SelectCurrentDevice();
    }
    ShowNoDevicePage(visibleItems == 0);
    // Light sync availability is recomputed from the visible count and pushed to each page. The
    // synchro marks are then rechecked.
    const bool sync = devices::links::UpdateSyncAvailability(registry_, visibleItems);
    for (int i = 0; i < DeviceItemCount(); ++i)
        if (CTervanicUSBDevice* d = DeviceItem(i)->Device()) d->SetLightSyncAvailable(sync);
    UpdateSynchroMarks();
}

// With no device shown the "no device" page stands alone: no page of a
// device that is not there behind it and no power item.
void CMainWnd::ShowNoDevicePage(bool none) {
    if (ui::CControlUI* link = FindControl(kNoDeviceLink)) link->SetVisible(none);
    if (ui::CControlUI* pages = FindControl(kPageSwitch)) pages->SetVisible(!none);
    // The power switch is only hidden here; it is shown again only when an item is selected.
    if (ui::CControlUI* power = FindControl(kPowerSwitch); power && none) power->SetVisible(false);
}

void CMainWnd::UpdateSynchroMarks() {
    int marked = 0;
    for (int i = 0; i < DeviceItemCount(); ++i)
        if (CDeviceOptionUI* item = DeviceItem(i); item->IsOwnVisible() && item->IsSynchro())
            ++marked;
    // Marks matter only when at least two visible items carry one. Otherwise all are cleared. For
    // example, one visible marked item and one hidden marked item give marked = 1, so both lose
    // their mark.
    if (marked >= 2) return;
    for (int i = 0; i < DeviceItemCount(); ++i)
        if (DeviceItem(i)->IsSynchro()) DeviceItem(i)->SetSynchro(false);
}

void CMainWnd::HideLostDevice(int index) {
    CDeviceOptionUI* item = DeviceItem(index);
    if (!item) return;
    // The replacement is chosen before hiding: the lowest other visible index. For example, with
    // items 0, 1 and 2 visible and 1 selected and lost, item 0 is selected.
    int other = -1;
    if (item->IsOwnVisible() && item->IsSelected()) {
        CloseChildWindows();
        // A macro recording ends with the hooks when the selection moves on.
        for (int i = 0; i < DeviceItemCount(); ++i) {
            if (i != index && DeviceItem(i)->IsOwnVisible()) {
                other = i;
                break;
            }
        }
    }
    ShowDeviceItem(index, false, false);
    if (other >= 0) ShowDeviceItem(other, true, true);
}

// The first item that is both visible and selected becomes current. With none, current_ is null
// and currentItem_ is -1.
void CMainWnd::SelectCurrentDevice() {
    CTervanicUSBDevice* before = current_;
    current_ = nullptr;
    currentItem_ = -1;
    for (int i = 0; i < DeviceItemCount(); ++i) {
        CDeviceOptionUI* item = DeviceItem(i);
        if (!item->IsOwnVisible() || !item->IsSelected()) continue;
        current_ = item->Device();
        currentItem_ = i;
        if (auto* powerTabs = dynamic_cast<ui::CTabLayoutUI*>(FindControl(kPowerSwitch))) {
            powerTabs->SetVisible(item->PowerIndex() >= 0);
            if (item->PowerIndex() >= 0) powerTabs->SelectItem(item->PowerIndex());
        }
        break;
    }
    SetSelectedDevice(current_);
    // A key capture belongs to the page that asked for it.
    if (current_ != before && deviceHook_.AnyInstalled()) SetHookMode(0, false, false, false);
}

void CMainWnd::SelectVisibleNeighbour(int step) {
    const int from = currentItem_;
    if (from < 0) return;
    // The walk moves from the current item by step, skipping hidden items, and stops at either end
    // without wrapping. For example, current 2, item 3 hidden, item 4 visible and step 1 selects
    // 4. With no current item nothing moves.
    for (int i = from + step; i >= 0 && i < DeviceItemCount(); i += step) {
        if (DeviceItem(i)->IsOwnVisible()) {
            ShowDeviceItem(i, true, true);
            return;
        }
    }
}

void CMainWnd::SelectPreviousDevice() {
    SelectVisibleNeighbour(-1);
}

void CMainWnd::SelectNextDevice() {
    SelectVisibleNeighbour(1);
}

// The mode goes to the current page and to its profile panel's tab. Without a current page nothing
// changes.
void CMainWnd::SetPageFunction(int mode) {
    if (!current_) return;
    current_->SetFunctionMode(mode);
    if (editors::CDeviceProfileUI* panel = current_->ProfilePanel()) panel->ShowTab(mode);
}

// ---- messages and control events ------------------------------------------

void CMainWnd::OnDeviceItemMessage(ui::WPARAM w, ui::LPARAM l) {
    const int index = int(w);
    // l == 0 reports a lost device. Any other value shows the item if it is hidden, and selects it
    // only when no item is visible yet.
    if (l == 0) {
        platform::DebugOut("2.4gcesvdfherhue 1");
        HideLostDevice(index);
        return;
    }
    CDeviceOptionUI* item = DeviceItem(index);
    if (!item || item->IsOwnVisible()) return;
    ShowDeviceItem(index, true, VisibleItemCount() == 0);
}

void CMainWnd::OnDeviceSwitching(const ui::TNotifyUI& msg, const RouteHit&) {
    if (!msg.pSender) return;
    // Any sender other than device_select_prev counts as "next".
    if (msg.pSender->IsName("device_select_prev"))
        SelectPreviousDevice();
    else
        SelectNextDevice();
}

void CMainWnd::OnDeviceSelection(const ui::TNotifyUI&, const RouteHit&) {
    // The selection is worked out again from the items' own flags.
    SelectCurrentDevice();
}

namespace {

// Maps a function tab's control name to the page mode it selects.
struct TabMode {
    const char* name;
    int mode;
};
constexpr TabMode kTabModes[] = {
    {"deng_Op_tab", pages::kModeLighting},      {"key_Op_tab", pages::kModeKeys},
    {"macro_Op_tab", pages::kModeMacros},       {"system_Op_tab", pages::kModeSystem},
    {"cursor_Op_tab", pages::kModeCursor},      {"6533_voice_Op_tab", pages::kModeHeadsetSound},
    {"magic_Op_tab", pages::kModeVoiceEffects}, {"Virtual7.1_Op_tab", pages::kModeSurround},
};

}  // namespace

void CMainWnd::OnPageTabs(const ui::TNotifyUI& msg, const RouteHit&) {
    if (!msg.pSender) return;
    // The first matching name sets the mode. An unknown sender changes nothing.
    for (const TabMode& t : kTabModes) {
        if (msg.pSender->IsName(t.name)) {
            SetPageFunction(t.mode);
            return;
        }
    }
}

void CMainWnd::OnDeviceSettings(const ui::TNotifyUI& msg, const RouteHit& hit) {
    // A page that sends a profile is disabled; nothing reaches its device.
    if (current_ && current_->IsApplyingProfile()) return;
    // current_ may be null here; it is passed on unchanged.
    pages::HandleDeviceSettings(current_, msg, hit);
}

void CMainWnd::OnProfileList(const ui::TNotifyUI& msg, const RouteHit&) {
    if (!msg.pSender) return;
    // The page is found from the clicked control rather than from current_, so a button acts on
    // the page that holds it.
    if (CTervanicUSBDevice* page = pages::PageOfControl(msg.pSender))
        // A reset also put the audio styles' template in place: the music
        // window and a later confirm take it from there, and nothing is sent.
        pages::HandleProfileButton(*page, msg.pSender->GetName(), this, dpi_,
                                   [this] { audioLight_->ResetAudioFile(); });
}

void CMainWnd::OnProfileSwitchTimer() {
    // Does nothing unless profileSwitchPage_ is set.
    if (profileSwitchPage_) profileSwitchPage_->SwitchToSelectedProfile();
}

void CMainWnd::OnDemoDevices(const ui::TNotifyUI&, const RouteHit&) {
    // The result is dropped; a failure shows only in the trace.
    PlugDemoDevices();
}

}  // namespace app
