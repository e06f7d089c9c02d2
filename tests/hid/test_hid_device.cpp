// CHidDevice over both buses: the simulated bus and hidraw on a fixture
// sysfs tree. The same cases run on each.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "hid/Catalog.h"
#include "hid/HidDevice.h"
#include "hid/HidrawBus.h"
#include "sim/Descriptors.h"
#include "sim/SimBus.h"
#include "tests/hid/HidrawFixture.h"

using namespace hid;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

namespace {

// The hand-written paths in MissingPath and HidrawBackend::PathOf spell these IDs as
// "vid_320f&pid_5084", so all three must change together.
constexpr uint16_t kVid = 0x320F;
constexpr uint16_t kPid = 0x5084;

// A keyboard's interface 1 on the simulated bus that records what the host
// writes; the test emits its input reports.
class RecordingKeyboard : public sim::SimDevice {
  public:
    // The name ends up in simulated paths, as the "sim/recording/..." form of MissingPath assumes.
    // 0x0102 is the version number that OpensAndIdentifiesTheCommandCollection reads back.
    explicit RecordingKeyboard(std::string name = "recording")
        : SimDevice(std::move(name), kVid, kPid, 0x0102) {}
    // These are the four collections of interface 1, numbered 1 to 4. The tests treat number 3 as
    // the consumer-page event collection and number 4 as the vendor command collection (page
    // 0xFF1C, usage 0x92). EnumeratesEveryCollectionPath expects exactly these four paths.
    std::vector<sim::SimCollection> Collections() const override {
        return {{1, 1, 0x01, 0x06}, {1, 2, 0x01, 0x80}, {1, 3, 0x0C, 0x01}, {1, 4, 0xFF1C, 0x92}};
    }
    // The same descriptor is plugged into the hidraw fixture, so both backends describe identical
    // collections and each parameterised case can expect the same lengths.
    std::vector<uint8_t> ReportDescriptor(uint16_t) const override {
        return sim::CommandInterfaceDescriptor();
    }
    // Host writes arrive through the bus, possibly on another thread than the test, so they are
    // appended under the mutex. Several writes concatenate into one record.
    void OnHostWrite(const sim::SimCollection&, const uint8_t* data, size_t len) override {
        std::lock_guard<std::mutex> lock(mutex_);
        written_.insert(written_.end(), data, data + len);
    }
    // Copies the record under the lock, so the caller never reads it while a write is being
    // appended.
    Bytes Written() {
        std::lock_guard<std::mutex> lock(mutex_);
        return written_;
    }

  private:
    std::mutex mutex_;
    Bytes written_;
};

// One way of providing the keyboard interface to CHidDevice.
class Backend {
  public:
    // Each HidDeviceTest case runs unchanged on either bus, because it only plugs, unplugs, names
    // paths and moves reports through this interface.
    virtual ~Backend() = default;
    virtual void Plug() = 0;
    virtual void Unplug() = 0;
    // Path of a collection of the plugged interface.
    virtual std::string PathOf(uint16_t collection) = 0;
    // A well-formed path of the plugged product that names no existing interface.
    // OpeningAMissingPathFailsAndLeavesItClosed expects ENOENT for it.
    virtual std::string MissingPath() = 0;
    // Delivers report as input from the device on the given collection.
    virtual void Send(uint16_t collection, const Bytes& report) = 0;
    // Returns the bytes the host wrote; want is how many the backend should collect.
    virtual Bytes Received(size_t want) = 0;
};

class SimBackend : public Backend {
  public:
    // Installs the new bus as the one CHidDevice uses, before SetUp plugs the device. The
    // destructor clears it, so a later test never finds this bus still active.
    SimBackend() : bus_(std::make_shared<sim::SimBus>()) { SetActiveBus(bus_); }
    ~SimBackend() override { SetActiveBus(nullptr); }
    // A fresh device is made on every plug, so after Unplug and Plug the write record starts
    // empty. id_ keeps the latest handle for Unplug.
    void Plug() override {
        device_ = std::make_shared<RecordingKeyboard>();
        id_ = bus_->Add(device_);
    }
    void Unplug() override { bus_->Remove(id_); }
    // Searches the enumerated paths for the one whose parsed collection number matches. An empty
    // string comes back when none does, and Open then refuses it.
    std::string PathOf(uint16_t collection) override {
        std::vector<std::string> paths;
        bus_->Enumerate(paths);
        for (const auto& p : paths) {
            if (ParseHidPathIds(p).collectionNumber == collection) return p;
        }
        return {};
    }
    std::string MissingPath() override { return "sim/recording/999#vid_320f&pid_5084&mi_01&col04"; }
    void Send(uint16_t collection, const Bytes& report) override {
        device_->Emit(collection, report);
    }
    // Ignores the count and returns every byte recorded so far.
    Bytes Received(size_t) override { return device_->Written(); }

  private:
    std::shared_ptr<sim::SimBus> bus_;
    std::shared_ptr<RecordingKeyboard> device_;
    int id_ = 0;
};

class HidrawBackend : public Backend {
  public:
    // fixture_ is a member and so is built before this body runs, which lets its roots back the
    // hidraw bus made active here.
    HidrawBackend() { SetActiveBus(MakeHidrawBus(fixture_.Roots())); }
    ~HidrawBackend() override { SetActiveBus(nullptr); }
    void Plug() override {
        // One node, hidraw0, for interface 1 with the same IDs, version and descriptor as the
        // simulated keyboard.
        fixture_.AddNode("hidraw0", kVid, kPid, 1, 0x0102, sim::CommandInterfaceDescriptor());
    }
    void Unplug() override { fixture_.Unplug("hidraw0"); }
    std::string PathOf(uint16_t collection) override {
        // The collection number goes in as two lowercase hex digits, so 4 gives "col04" and 12
        // would give "col0c". This must match the form the hidraw bus lists.
        char suffix[64];
        std::snprintf(suffix, sizeof suffix, "#vid_320f&pid_5084&mi_01&col%02x", collection);
        return fixture_.DevPath("hidraw0") + suffix;
    }
    std::string MissingPath() override {
        // hidraw7 is never added, so this path has the right form but no node.
        return fixture_.DevPath("hidraw7") + "#vid_320f&pid_5084&mi_01&col04";
    }
    // Every collection shares the one node, so the collection argument is unused. The report's
    // leading ID byte is what sets collections apart, as WritesAndReadsReportsWithTimeOut relies
    // on.
    void Send(uint16_t, const Bytes& report) override { fixture_.Send("hidraw0", report); }
    Bytes Received(size_t want) override { return fixture_.Receive("hidraw0", want); }

  private:
    testfixture::HidrawFixture fixture_;
};

class HidDeviceTest : public ::testing::TestWithParam<const char*> {
  protected:
    // Any parameter other than "sim" selects hidraw, and the interface is plugged before every
    // case.
    void SetUp() override {
        if (std::string(GetParam()) == "sim") {
            backend_ = std::make_unique<SimBackend>();
        } else {
            backend_ = std::make_unique<HidrawBackend>();
        }
        backend_->Plug();
    }
    std::unique_ptr<Backend> backend_;
};

// Builds a 64-byte command report: report ID, command code, and 0x5A in the last byte. A transfer
// that lost or shifted its tail therefore fails the byte comparison.
Bytes CommandReport(uint8_t code) {
    Bytes r(64, 0);
    r[0] = sim::kCommandReportId;
    r[1] = code;
    r[63] = 0x5A;
    return r;
}

TEST_P(HidDeviceTest, OpensAndIdentifiesTheCommandCollection) {
    CHidDevice dev;
    const std::string path = backend_->PathOf(4);
    // Opens the vendor command collection for reading and writing. The caps checks below expect
    // 64-byte input and output reports and no feature report.
    ASSERT_TRUE(dev.Open(path, {.read = true, .write = true, .overlapped = true}));
    EXPECT_TRUE(dev.IsOpen());
    EXPECT_EQ(dev.Path(), path);
    EXPECT_EQ(dev.Attributes().vendorId, kVid);
    EXPECT_EQ(dev.Attributes().productId, kPid);
    EXPECT_EQ(dev.Attributes().versionNumber, 0x0102);
    EXPECT_EQ(dev.Caps().usagePage, 0xFF1C);
    EXPECT_EQ(dev.Caps().usage, 0x92);
    EXPECT_EQ(dev.Caps().inputReportByteLength, 64);
    EXPECT_EQ(dev.Caps().outputReportByteLength, 64);
    EXPECT_EQ(dev.Caps().featureReportByteLength, 0);
    EXPECT_EQ(dev.InterfaceNumber(), 1u);
    EXPECT_EQ(dev.CollectionNumber(), 4u);
    // The input buffer is sized to the input report length.
    EXPECT_EQ(dev.InputReport().size(), 64u);
    // The catalogue recognises it from the opened interface.
    const auto match =
        FindInterfaceByCaps(ParseHidPathIds(path), dev.Caps().usagePage, dev.Caps().usage);
    // The catalogue is matched from the IDs parsed out of the path plus the opened collection's
    // usage page and usage. Row 0 is expected for this product.
    ASSERT_TRUE(match);
    EXPECT_EQ(match->row, 0u);

    // The event collection of the same interface.
    ASSERT_TRUE(dev.Open(backend_->PathOf(3), {.read = true, .overlapped = true}));
    // Opening again on an open object moved it to the event collection. Its 3-byte input report is
    // the ID byte plus one 16-bit value, hence a single value capability.
    EXPECT_EQ(dev.Caps().usagePage, 0x0C);
    EXPECT_EQ(dev.Caps().inputReportByteLength, 3);
    EXPECT_EQ(dev.Caps().numberInputValueCaps, 1);
    EXPECT_EQ(dev.CollectionNumber(), 3u);

    // Close resets the capabilities to zero and empties the input buffer, so nothing of the last
    // collection survives.
    dev.Close();
    EXPECT_FALSE(dev.IsOpen());
    EXPECT_EQ(dev.Caps().inputReportByteLength, 0);
    EXPECT_TRUE(dev.InputReport().empty());
}

TEST_P(HidDeviceTest, WritesAndReadsReportsWithTimeOut) {
    CHidDevice dev;
    ASSERT_TRUE(dev.Open(backend_->PathOf(4), {.read = true, .write = true, .overlapped = true}));
    const Bytes out = CommandReport(0x11);
    size_t written = 0;
    ASSERT_TRUE(dev.WriteReport(out.data(), out.size(), &written, 1000));
    EXPECT_EQ(written, 64u);
    // Received is asked for 64 bytes, so this shows the written report reached the device whole
    // and unaltered.
    EXPECT_EQ(backend_->Received(64), out);

    // Nothing to read: fails at its time-out with nothing transferred.
    uint8_t in[64];
    // Preset to 99 so the check below shows a failed read reports zero bytes rather than leaving
    // the count alone.
    size_t got = 99;
    const auto start = Clock::now();
    EXPECT_FALSE(dev.ReadReport(in, sizeof in, &got, 100));
    // Checking for 90 rather than 100 ms leaves room for timer granularity while still showing the
    // read waited.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(90));
    EXPECT_EQ(got, 0u);

    // A report of another collection of the interface is not this one's.
    backend_->Send(3, {sim::kEventReportId, 0x01, 0x04});
    // The event report just sent on collection 3 must not satisfy a read of collection 4, so this
    // read still times out.
    EXPECT_FALSE(dev.ReadReport(in, sizeof in, &got, 100));
    const Bytes reply = CommandReport(0x11);
    backend_->Send(4, reply);
    ASSERT_TRUE(dev.ReadReport(in, sizeof in, &got, 1000));
    EXPECT_EQ(Bytes(in, in + got), reply);
    EXPECT_TRUE(dev.IsOpen()) << "a time-out leaves the interface open";
}

TEST_P(HidDeviceTest, UnpacksTheEventValue) {
    CHidDevice dev;
    ASSERT_TRUE(dev.Open(backend_->PathOf(3), {.read = true, .overlapped = true}));
    ASSERT_EQ(dev.InputItems().size(), 1u);
    EXPECT_FALSE(dev.InputItems()[0].isButtonData);
    backend_->Send(3, {sim::kEventReportId, 0x03, 0x10});
    std::vector<uint8_t>& report = dev.InputReport();
    size_t got = 0;
    ASSERT_TRUE(dev.ReadReport(report.data(), report.size(), &got, 1000));
    ASSERT_TRUE(dev.UnpackInputReport(report.data(), got));
    const HidDataItem& item = dev.InputItems()[0];
    EXPECT_TRUE(item.isDataSet);
    EXPECT_EQ(item.status, kHidStatusSuccess);
    EXPECT_EQ(item.usagePage, 0x0C);
    EXPECT_EQ(item.value, 0x1003u);
    // A report cut short fails without reading past it.
    const uint8_t shortReport[2] = {sim::kEventReportId, 0x07};
    EXPECT_FALSE(dev.UnpackInputReport(shortReport, sizeof shortReport));
    EXPECT_EQ(dev.InputItems()[0].status, kHidStatusInvalidReportLength);
}

// A reader blocks with kInfinite on the event collection while this thread closes the device. The
// read must fail and return within 50 ms of Close.
TEST_P(HidDeviceTest, ReadWithNoTimeOutEndsPromptlyOnCloseFromAnotherThread) {
    CHidDevice dev;
    ASSERT_TRUE(dev.Open(backend_->PathOf(3), {.read = true, .write = true, .overlapped = true}));
    std::atomic<bool> entered{false};
    std::atomic<bool> result{true};
    Clock::time_point returned;
    std::thread reader([&] {
        std::vector<uint8_t>& buf = dev.InputReport();
        size_t got = 0;
        entered = true;
        result = dev.ReadReport(buf.data(), buf.size(), &got, kInfinite);
        returned = Clock::now();
    });
    // entered is set just before the call, so the yield loop only proves the thread is running.
    // The 30 ms sleep is what gives it time to block inside ReadReport.
    while (!entered)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // let it block
    const auto closed = Clock::now();
    dev.Close();
    // join orders the reader's writes to result and returned before they are read here.
    reader.join();
    EXPECT_FALSE(result);
    EXPECT_LT(returned - closed, std::chrono::milliseconds(50));
    EXPECT_FALSE(dev.IsOpen());
}

TEST_P(HidDeviceTest, UnpluggedInterfaceFailsAndTheObjectStaysUsable) {
    CHidDevice dev;
    const std::string path = backend_->PathOf(4);
    ASSERT_TRUE(dev.Open(path, {.read = true, .write = true, .overlapped = true}));
    EXPECT_TRUE(CHidDevice::IsPresent(path));
    backend_->Unplug();
    EXPECT_FALSE(CHidDevice::IsPresent(path));
    const Bytes out = CommandReport(0x22);
    size_t written = 7;
    const auto start = Clock::now();
    // written starts at 7 to show a failed write resets it to 0. The 1500 ms bound checks that the
    // write does not hang far past its own 1000 ms time-out.
    EXPECT_FALSE(dev.WriteReport(out.data(), out.size(), &written, 1000));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500));
    EXPECT_EQ(written, 0u);
    uint8_t in[64];
    size_t got = 0;
    // kInfinite must not block here because the interface is gone.
    EXPECT_FALSE(dev.ReadReport(in, sizeof in, &got, kInfinite)) << "ends at once, unplugged";
    // Reopen on the old path fails and leaves the object closed rather than half open.
    EXPECT_FALSE(dev.Reopen());
    EXPECT_FALSE(dev.IsOpen());

    // After plugging back in, the path is looked up again rather than reused, and the same object
    // opens and writes normally.
    backend_->Plug();
    ASSERT_TRUE(dev.Open(backend_->PathOf(4), {.read = true, .write = true, .overlapped = true}));
    EXPECT_TRUE(dev.WriteReport(out.data(), out.size(), &written, 1000));
}

TEST_P(HidDeviceTest, OpeningAMissingPathFailsAndLeavesItClosed) {
    CHidDevice dev;
    ASSERT_TRUE(dev.Open(backend_->PathOf(4), {.read = true, .write = true, .overlapped = true}));
    EXPECT_FALSE(
        dev.Open(backend_->MissingPath(), {.read = true, .write = true, .overlapped = true}));
    EXPECT_FALSE(dev.IsOpen());
    EXPECT_EQ(dev.LastOpenError(), ENOENT);
    EXPECT_EQ(dev.Caps().usagePage, 0);
    // A collection the interface does not have.
    EXPECT_FALSE(dev.Open(backend_->PathOf(4).replace(backend_->PathOf(4).size() - 2, 2, "09"),
                          {.read = true, .write = true, .overlapped = true}));
    EXPECT_FALSE(dev.IsOpen());
    // The open just above swaps the path's trailing "04" for "09", a collection the interface
    // lacks. After both failed opens the object is closed, so write, a read with no wait, and
    // unpack all fail. buf holds report ID 4 followed by zeros.
    uint8_t buf[64] = {4};
    size_t n = 0;
    EXPECT_FALSE(dev.WriteReport(buf, sizeof buf, &n, 100));
    EXPECT_FALSE(dev.ReadReport(buf, sizeof buf, &n, 0));
    EXPECT_FALSE(dev.UnpackInputReport(buf, sizeof buf));
}

TEST_P(HidDeviceTest, EnumeratesEveryCollectionPath) {
    CHidDevice dev;
    // EnumerateInterfaces builds a path list that NextPath walks one entry at a time. NextPath
    // returns nullptr once the list is exhausted and on every later call.
    ASSERT_TRUE(dev.EnumerateInterfaces());
    std::vector<std::string> paths;
    while (const std::string* p = dev.NextPath())
        paths.push_back(*p);
    EXPECT_EQ(dev.NextPath(), nullptr);
    ASSERT_EQ(paths.size(), 4u);
    // The list comes in collection order, each entry equal to the backend's own path for that
    // number.
    for (uint16_t c = 1; c <= 4; ++c)
        EXPECT_EQ(paths[c - 1], backend_->PathOf(c));
    // FreePathList empties the list, after which PathCount is 0 and NextPath gives nullptr.
    dev.FreePathList();
    EXPECT_EQ(dev.PathCount(), 0u);
    EXPECT_EQ(dev.NextPath(), nullptr);
}

// Names each instance after its bus parameter, "sim" or "hidraw".
INSTANTIATE_TEST_SUITE_P(Buses, HidDeviceTest, ::testing::Values("sim", "hidraw"),
                         [](const auto& info) { return std::string(info.param); });

// Enumeration keeps every path past the 8, 16 and 32 a fixed list would hold.
TEST(HidDeviceEnumeration, KeepsEveryPathOfManyInterfaces) {
    // Each product has four collections, so 2, 4, 8, 9 and 25 products give 8, 16, 32, 36 and 100
    // paths, reaching and passing each of those counts.
    for (int products : {2, 4, 8, 9, 25}) {
        auto bus = std::make_shared<sim::SimBus>();
        for (int i = 0; i < products; ++i)
            bus->Add(std::make_shared<RecordingKeyboard>());
        // Each pass installs a new bus with its own keyboards, so counts never carry over from the
        // previous pass.
        SetActiveBus(bus);
        CHidDevice dev;
        ASSERT_TRUE(dev.EnumerateInterfaces());
        std::set<std::string> seen;
        while (const std::string* p = dev.NextPath())
            seen.insert(*p);
        // Counting distinct paths in a set means a list that repeated or overwrote entries would
        // fall short.
        EXPECT_EQ(seen.size(), size_t(products) * 4) << products << " products";
        EXPECT_EQ(dev.PathCount(), size_t(products) * 4);
    }
    SetActiveBus(nullptr);
}

// Paths longer than the 260 characters of a fixed path field open and stay whole.
TEST(HidDeviceEnumeration, LongPathsAreKeptWhole) {
    auto bus = std::make_shared<sim::SimBus>();
    // A 400-character device name pushes the simulated path past 420 characters.
    bus->Add(std::make_shared<RecordingKeyboard>(std::string(400, 'k')));
    SetActiveBus(bus);
    CHidDevice dev;
    ASSERT_TRUE(dev.EnumerateInterfaces());
    const std::string* path = nullptr;
    // Keeps the last path, which is collection 4 of the only device, as the collection-number
    // check below expects.
    while (const std::string* p = dev.NextPath())
        path = p;
    ASSERT_NE(path, nullptr);
    EXPECT_GT(path->size(), 420u);
    // Opens from a copy, so Path() is compared against a string held outside the enumeration list.
    const std::string copy = *path;
    ASSERT_TRUE(dev.Open(copy, {.read = true, .write = true, .overlapped = true}));
    EXPECT_EQ(dev.Path(), copy);
    EXPECT_EQ(dev.CollectionNumber(), 4u);
    SetActiveBus(nullptr);
}

}  // namespace
