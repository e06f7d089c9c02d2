// Arrivals and removals through the real scan thread, connected to devices
// by CDeviceLinks, against simulated products.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "devices/DeviceKinds.h"
#include "devices/links/DeviceLinks.h"
#include "devices/links/LightSync.h"
#include "hid/HidBus.h"
#include "hid/scan/ScanThread.h"
#include "platform/Debug.h"
#include "sim/SimBus.h"
#include "sim/models/Models.h"

using namespace std::chrono_literals;
using namespace devices::links;
using devices::CDevice;

namespace {

// Checks `done` every 5 ms until it returns true, or until the limit (5 s by default) has passed.
// It checks once more after a late wake-up before it gives up, and it returns false rather than
// throwing, so a caller's ASSERT_TRUE fails instead of the test hanging.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// A CDevice that records what the links and the event readers call on it. The test thread polls
// these values with WaitUntil while other threads write them, so the counters are atomics.
class TestDevice : public CDevice {
  public:
    // KindTraitsOf's result is dereferenced unchecked, so the row must map to a kind that has a
    // traits row.
    TestDevice(hid::DeviceKind kind, const hid::HidInterfaceEntry& row)
        : CDevice(*devices::KindTraitsOf(kind)) {
        SetInterfaceRow(row);
    }
    // Stops the device's threads before this class's own members (record, the counters) are
    // destroyed, since those threads call the overrides that use them.
    ~TestDevice() override { StopThreads(); }

    // profile stays -1 until a profile switch arrives; the profile test waits for it to become 3.
    void OnProfileSwitch(const devices::events::ProfileSwitch& c) override { profile = c.profile; }
    // Only stores the delay. The profile test expects 50 for the mouse, the mouse row's
    // reloadDelayMs.
    void StartReloadTimer(int ms) override { reloadMs = ms; }
    // Counts the read and logs "read", so the switch-back test can see it fall between
    // "to-receiver" and "close-settings".
    void ReadDevice() override {
        ++reads;
        if (record) record("read");
    }

    std::function<void(const char*)> record;  // the UI's call log
    std::atomic<int> profile{-1};
    std::atomic<int> reloadMs{0};
    // Counts only the successful ReadPowerStatus calls made through TestUi::RefreshPowerStatus.
    std::atomic<int> powerReads{0};
    std::atomic<int> reads{0};
};

// The page half as far as these tests need it: pages, visible items.
class TestUi : public ILinkUi {
  public:
    // Every device this UI builds is also added to the registry it is given, which is also the
    // registry that sync availability is updated on.
    explicit TestUi(CDeviceRegistry& registry) : registry_(registry) {}

    // devices_ owns each device and the registry only gets a raw pointer, so the pointers stay
    // valid after a removal until the fixture ends. Example: the pad test keeps using d after
    // unplugging it.
    TestDevice* Build(size_t row) {
        std::lock_guard lock(mutex_);
        devices_.push_back(
            std::make_unique<TestDevice>(hid::KindOfRow(row), hid::InterfaceTable()[row]));
        devices_.back()->record = [this](const char* what) { Record(what); };
        registry_.Add(devices_.back().get());
        return devices_.back().get();
    }
    // The links call this for a device that has no page yet. pagesBuilt lets tests show that the
    // mouse and keyboard built in SetUp are reused (0 builds) and that a pad gets exactly one.
    void CreateDevicePage(size_t row) override {
        Build(row);
        ++pagesBuilt;
    }
    // Only a cable link whose interface opened shows the item. A receiver connection only records
    // the call, so its item stays hidden.
    void OnConnected(CDevice& d, devices::LinkType link, bool open) override {
        Record("connected");
        if (link == devices::LinkType::Cable && open) Show(&d, true);
    }
    // Hiding can drop the visible count below two and so end synchronised lighting through Show.
    void OnLost(CDevice& d) override {
        Record("lost");
        Show(&d, false);
    }
    void OnSwitchedToReceiver(CDevice&) override { Record("to-receiver"); }
    // Switching to the cable shows the item. Switching to the receiver does not change what is
    // visible.
    void OnSwitchedToCable(CDevice& d) override {
        Record("to-cable");
        Show(&d, true);
    }
    void CloseSettingsWindow() override { Record("close-settings"); }
    // The static_cast relies on every registered device being a TestDevice, which holds because
    // only Build adds to the registry.
    void RefreshPowerStatus(CDevice& d) override {
        if (d.ReadPowerStatus()) ++static_cast<TestDevice&>(d).powerReads;
    }
    size_t Visible() {
        std::lock_guard lock(mutex_);
        return visible_.size();
    }
    // Returns a copy so the test can inspect it while other threads keep appending.
    std::vector<std::string> Calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // Called in TearDown after the scan has stopped, so no arrival can start threads again on a
    // device that has just been stopped.
    void StopAll() {
        std::lock_guard lock(mutex_);
        for (auto& d : devices_)
            d->StopThreads();
    }
    std::atomic<int> pagesBuilt{0};

  private:
    void Record(const char* what) {
        std::lock_guard lock(mutex_);
        calls_.emplace_back(what);
    }
    // Shows or hides an item; with fewer than two visible, synchronised
    // lighting ends for all devices.
    void Show(CDevice* d, bool show) {
        // The count is taken under the lock, but UpdateSyncAvailability is called after the lock
        // is released, so it never runs while mutex_ is held.
        size_t visible;
        {
            std::lock_guard lock(mutex_);
            if (show) {
                // A set makes a repeated show count once, and erasing a device that is not shown
                // does nothing.
                visible_.insert(d);
            } else {
                visible_.erase(d);
            }
            visible = visible_.size();
        }
        UpdateSyncAvailability(registry_, visible);
    }
    CDeviceRegistry& registry_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<TestDevice>> devices_;
    std::set<CDevice*> visible_;
    std::vector<std::string> calls_;
};

// The main window's message handlers: the scan's calls go straight to the links.
class LinkSink : public hid::scan::IScanSink {
  public:
    explicit LinkSink(CDeviceLinks& links) : links_(links) {}
    // Slot indices go straight to the links on the scan thread, with no queueing in between.
    void OnInterfaceArrived(size_t s) override { links_.OnInterfaceArrived(s); }
    void OnInterfaceRemoved(size_t s) override { links_.OnInterfaceRemoved(s); }
    void OnFirstPassDone() override {}

  private:
    CDeviceLinks& links_;
};

struct LinkRig : ::testing::Test {
    // The bus is made active before anything can scan. The two pages exist before Start, so their
    // arrivals find existing devices and build no page.
    void SetUp() override {
        bus = std::make_shared<sim::SimBus>();
        hid::SetActiveBus(bus);
        // The mouse and keyboard pages exist from the start (cable rows 4 and 0).
        mouse = ui.Build(4);
        keyboard = ui.Build(0);
        // A short link poll pause keeps the link-polling waits in these tests brief.
        links.SetLinkPollPauseMs(5);
    }
    void TearDown() override {
        // The scan stops first so no arrival reaches the links while device threads are being
        // stopped. The bus is cleared last.
        scan.Stop();
        ui.StopAll();
        hid::SetActiveBus(nullptr);
    }
    // Kept out of SetUp so a test can start the sync thread or a debug sink before scanning
    // begins.
    void Start() { ASSERT_TRUE(scan.Start()); }
    // Adds the named model to the bus and wakes the scan so it rescans at once. The optional out
    // parameter shares the model so the test can raise events on it, and the returned id is what
    // bus->Remove takes.
    int Plug(const std::string& name, std::shared_ptr<sim::models::FirmwareModel>* out = nullptr) {
        auto model = sim::models::MakeFirmwareModel(name);
        if (out) *out = model;
        const int id = bus->Add(model);
        scan.Wake();
        return id;
    }
    bool Claimed(size_t slot) { return slots.Slot(slot).claimed != 0; }

    std::shared_ptr<sim::SimBus> bus;
    hid::scan::CInterfaceSlots slots;
    CDeviceRegistry registry;
    TestUi ui{registry};
    CDeviceLinks links{slots, registry, ui};
    LinkSink sink{links};
    TestDevice* mouse = nullptr;
    TestDevice* keyboard = nullptr;
    // Members are built in declaration order and destroyed in reverse: links needs slots, registry
    // and ui, sink needs links, and scan comes last so it is destroyed first, while everything it
    // calls still exists.
    hid::scan::CScanThread scan{slots, sink};
};

}  // namespace

// A receiver whose link is down still gets its slot claimed and its command path opened, but no
// item is shown and no page is built. IsLinkUp follows the model as soon as the link comes up.
TEST_F(LinkRig, ReceiverOfAMouseSwitchedOffClaimsAndOpensButLinkIsDown) {
    Start();
    auto model = sim::models::MakeFirmwareModel("mouse-receiver");
    model->SetLinkUp(false);
    bus->Add(model);
    scan.Wake();
    ASSERT_TRUE(WaitUntil([&] { return Claimed(6) && mouse->Command().IsOpen(); }));
    EXPECT_TRUE(mouse->Command().OnReceiver());
    EXPECT_EQ(ui.Visible(), 0u);  // the item waits for the link
    EXPECT_FALSE(mouse->Command().IsLinkUp());
    model->SetLinkUp(true);
    EXPECT_TRUE(mouse->Command().IsLinkUp());
    EXPECT_EQ(ui.pagesBuilt.load(), 0);
}

TEST_F(LinkRig, CableOverReceiverSwitchesAndUnplugMovesBack) {
    Start();
    Plug("mouse-receiver");
    // Waits for both the command path and the receiver's event interface, so the switch starts
    // from a fully connected receiver.
    ASSERT_TRUE(WaitUntil([&] {
        return mouse->Command().IsOpen() &&
               mouse->Events().IsInterfaceOpen(hid::kTypeMouseReceiver);
    }));
    ASSERT_TRUE(mouse->Command().OnReceiver());
    const int cable = Plug("mouse");
    ASSERT_TRUE(WaitUntil([&] { return Claimed(4) && !mouse->Command().OnReceiver(); }));
    EXPECT_TRUE(mouse->Command().IsOpen());
    EXPECT_EQ(ui.Visible(), 1u);
    // Still one mouse in the registry: the cable arrival reused the device built in SetUp.
    EXPECT_EQ(registry.Snapshot().Of(hid::kKindMouse).size(), 1u);  // no second page
    // The receiver it left is closed; the settings window closes after the
    // item was shown.
    EXPECT_TRUE(mouse->Command().CableInterface().IsOpen());
    EXPECT_FALSE(mouse->Command().ReceiverInterface().IsOpen());
    auto calls = ui.Calls();
    const std::vector<std::string> toCable = {"to-cable", "close-settings"};
    ASSERT_GE(calls.size(), 2u);
    // Only the last two calls are compared, so the connection calls logged earlier do not matter.
    EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()), toCable);

    // Taken before the unplug, so the later check can only pass on a power read made by the move
    // back to the receiver.
    const int powerBefore = mouse->powerReads.load();
    bus->Remove(cable);
    scan.Wake();
    ASSERT_TRUE(WaitUntil([&] { return !Claimed(4) && mouse->Command().OnReceiver(); }));
    EXPECT_TRUE(mouse->Command().IsOpen());
    EXPECT_TRUE(mouse->Command().ReceiverInterface().IsOpen());
    EXPECT_FALSE(mouse->Command().CableInterface().IsOpen());
    EXPECT_GT(mouse->powerReads.load(), powerBefore);  // link polled, status read on the receiver
    // The check timer is set, then the device reads itself, and only then
    // does the settings window close.
    calls = ui.Calls();
    const std::vector<std::string> toReceiver = {"to-receiver", "read", "close-settings"};
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()), toReceiver);
}

// Removing the receiver releases both slots it claimed, while the cable keeps working: ReadStatus
// still returns 1 and no "lost" is logged.
TEST_F(LinkRig, UnpluggingTheReceiverLeavesTheCableAlone) {
    Start();
    Plug("mouse");
    ASSERT_TRUE(WaitUntil([&] { return Claimed(4) && mouse->Command().IsOpen(); }));
    const int rx = Plug("mouse-receiver");
    ASSERT_TRUE(WaitUntil([&] { return Claimed(6); }));
    bus->Remove(rx);
    scan.Wake();
    ASSERT_TRUE(WaitUntil([&] { return !Claimed(6) && !Claimed(7); }));
    EXPECT_TRUE(mouse->Command().IsOpen());
    EXPECT_FALSE(mouse->Command().OnReceiver());
    devices::StatusBlock status;
    EXPECT_EQ(mouse->Command().ReadStatus(status), 1);
    const auto calls = ui.Calls();
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "lost"), calls.end());
}

// No pad exists in SetUp, so its arrival builds a page. Its removal closes the device and stops
// its reader. Plugging it in again reopens the same object without a second page.
TEST_F(LinkRig, PadArrivalBuildsItsPageOnceAndLeavesClosed) {
    Start();
    const int pad = Plug("mousepad");
    ASSERT_TRUE(WaitUntil([&] {
        const auto pads = registry.Snapshot().Of(hid::kKindMousePad);
        return pads.size() == 1 && pads[0]->Command().IsOpen() &&
               pads[0]->Events().IsInterfaceOpen(hid::kTypeMousePad);
    }));
    EXPECT_EQ(ui.pagesBuilt.load(), 1);
    CDevice* d = registry.Snapshot().Of(hid::kKindMousePad)[0];
    EXPECT_TRUE(d->Command().IsOpen());
    EXPECT_TRUE(d->Events().IsInterfaceOpen(hid::kTypeMousePad));
    bus->Remove(pad);
    scan.Wake();
    ASSERT_TRUE(WaitUntil([&] { return !d->Command().IsOpen(); }));
    EXPECT_FALSE(d->Events().IsReaderRunning(hid::kTypeMousePad));
    // Back again: the same device object is reused.
    Plug("mousepad");
    ASSERT_TRUE(WaitUntil([&] { return d->Command().IsOpen(); }));
    EXPECT_EQ(ui.pagesBuilt.load(), 1);
}

// The mouse's event reader turns value 0x1003 into a profile switch to 3. Value 0x401 on the mouse
// cable classifies as a reload, so the reload timer gets the mouse row's 50 ms.
TEST_F(LinkRig, ProfileSwitchEventOnTheMouseReachesTheDevice) {
    Start();
    std::shared_ptr<sim::models::FirmwareModel> model;
    Plug("mouse", &model);
    ASSERT_TRUE(WaitUntil([&] { return mouse->Events().IsInterfaceOpen(hid::kTypeMouse); }));
    model->RaiseEvent(0x1003);
    ASSERT_TRUE(WaitUntil([&] { return mouse->profile.load() == 3; }));
    model->RaiseEvent(0x401);
    ASSERT_TRUE(WaitUntil([&] { return mouse->reloadMs.load() == 50; }));
}

// The debug sink collects trace lines to show that the reader ended by itself rather than by
// timing out.
TEST_F(LinkRig, ClosingTheEventInterfaceEndsAWaitingReaderAtOnce) {
    std::vector<std::string> lines;
    std::mutex linesMutex;
    platform::SetDebugSink([&](std::string_view l) {
        std::lock_guard lock(linesMutex);
        lines.emplace_back(l);
    });
    Start();
    Plug("keyboard");
    ASSERT_TRUE(WaitUntil([&] { return keyboard->Events().IsInterfaceOpen(hid::kTypeKeyboard); }));
    // Gives the reader time to block in its read before the close.
    std::this_thread::sleep_for(50ms);  // the reader now waits in its read
    const auto start = std::chrono::steady_clock::now();
    keyboard->Events().CloseEventInterface(hid::kTypeKeyboard);
    const auto took = std::chrono::steady_clock::now() - start;
    // Removed before the assertions, because the sink captures locals by reference that end with
    // this test.
    platform::SetDebugSink(nullptr);
    EXPECT_FALSE(keyboard->Events().IsReaderRunning(hid::kTypeKeyboard));
    EXPECT_LT(took, 450ms);  // within the reader's 500 ms stop wait
    std::lock_guard lock(linesMutex);
    EXPECT_NE(std::find(lines.begin(), lines.end(), devices::kThreadEndedTrace), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), devices::kThreadTimeoutTrace), lines.end());
}

TEST_F(LinkRig, UnpluggingOneOfTwoSynchronisedDevicesEndsSynchronisation) {
    CLightSyncThread sync(registry);
    sync.SetIdlePauseMs(10);
    CommonLightState common;
    common.type = 1;
    common.brightness = 4;
    common.speed = 5;
    common.colour = {1, 2, 3};
    sync.SetCommonState(common);
    ASSERT_TRUE(sync.Start());
    Start();
    Plug("mouse");
    const int kb = Plug("keyboard");
    ASSERT_TRUE(WaitUntil([&] { return ui.Visible() == 2u; }));
    // Both devices are paused here, and the checks after the unplug expect the end of
    // synchronisation to unpause both.
    mouse->Command().SetPaused(true);
    keyboard->Command().SetPaused(true);
    // More than two steps means the common state has been applied before the colours are read.
    ASSERT_TRUE(WaitUntil([&] { return sync.Steps() > 2; }));
    // Colour {1, 2, 3} at brightness 4 reads back with 1 in the lowest byte and 0xFF in the top
    // byte.
    EXPECT_EQ(keyboard->GetLightColor(169), 0xFF030201u);
    EXPECT_EQ(mouse->GetLightColor(14), 0xFF030201u);
    bus->Remove(kb);
    scan.Wake();
    // One visible item is fewer than two, so Show's call to UpdateSyncAvailability ends
    // synchronisation for all devices.
    ASSERT_TRUE(WaitUntil([&] { return ui.Visible() == 1u; }));
    EXPECT_FALSE(mouse->Command().IsPaused());
    EXPECT_FALSE(keyboard->Command().IsPaused());
    EXPECT_EQ(FirstSynchronisedDevice(registry.Snapshot()), nullptr);
    sync.Stop();
}
