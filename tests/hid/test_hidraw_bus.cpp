// The hidraw bus on a fixture sysfs tree: the paths it lists, what it skips,
// the presence test, reports without IDs and refused opens.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "hid/HidDevice.h"
#include "hid/HidrawBus.h"
#include "sim/Descriptors.h"
#include "tests/hid/HidrawFixture.h"

using namespace hid;
using Bytes = std::vector<uint8_t>;

namespace {

// fx is declared first, so the fixture tree exists before bus is built from its roots.
class HidrawBusTest : public ::testing::Test {
  protected:
    testfixture::HidrawFixture fx;
    CHidrawBus bus{fx.Roots()};

    // A failed enumeration is recorded as a test failure, but the list is still returned.
    std::vector<std::string> Paths() {
        std::vector<std::string> paths;
        EXPECT_TRUE(bus.Enumerate(paths));
        return paths;
    }
};

// The arguments after the node name are vendor, product, interface number, version and descriptor.
// hidraw3 has a broken descriptor and hidraw4 carries the extra false argument, so both are left
// out; -1 gives a product with no interface number. The expected list follows node numbers 2, 5,
// 10, not string order, which would put hidraw10 first.
TEST_F(HidrawBusTest, ListsOnePathPerCollectionAndSkipsUnreadableInterfaces) {
    fx.AddNode("hidraw10", 0x0C76, 0x1630, 3, 0x0100, sim::HeadsetDescriptor());
    fx.AddNode("hidraw2", 0x320F, 0x5084, 1, 0x0100, sim::CommandInterfaceDescriptor());
    fx.AddNode("hidraw3", 0x320F, 0x50EF, 1, 0x0100, {0xA1, 0x01});  // broken descriptor
    fx.AddNode("hidraw4", 0x320F, 0x50EF, 1, 0x0100, sim::BootMouseDescriptor(), false);
    fx.AddNode("hidraw5", 0x046D, 0xB01A, -1, 0x0100, sim::BootKeyboardDescriptor());
    const std::string dev = fx.Root() + "/dev/";
    const std::vector<std::string> expected = {
        dev + "hidraw2#vid_320f&pid_5084&mi_01&col01",
        dev + "hidraw2#vid_320f&pid_5084&mi_01&col02",
        dev + "hidraw2#vid_320f&pid_5084&mi_01&col03",
        dev + "hidraw2#vid_320f&pid_5084&mi_01&col04",
        dev + "hidraw5#vid_046d&pid_b01a",         // not on USB: no interface number
        dev + "hidraw10#vid_0c76&pid_1630&mi_03",  // one collection: no "&col"
    };
    EXPECT_EQ(Paths(), expected);
}

// Roots whose class directory does not exist still enumerate successfully, giving an empty list.
TEST_F(HidrawBusTest, NoHidrawClassMeansNoInterfaces) {
    CHidrawBus empty({fx.Root() + "/nothing", fx.Root() + "/dev"});
    std::vector<std::string> paths;
    EXPECT_TRUE(empty.Enumerate(paths));
    EXPECT_TRUE(paths.empty());
}

TEST_F(HidrawBusTest, PresenceFollowsTheNodeAndItsProduct) {
    fx.AddNode("hidraw0", 0x320F, 0x50EF, 1, 0x0100, sim::CommandInterfaceDescriptor());
    // Entry 3 is the fourth path, collection 4 of the node.
    const std::string path = Paths().at(3);
    EXPECT_TRUE(bus.Present(path));
    // Present refuses a node that does not exist, a path outside the fixture's dev directory, and
    // one climbing out through "..".
    EXPECT_FALSE(bus.Present(fx.DevPath("hidraw1") + "#vid_320f&pid_50ef&mi_01&col04"));
    EXPECT_FALSE(bus.Present("/elsewhere/hidraw0#vid_320f&pid_50ef&mi_01&col04"));
    EXPECT_FALSE(bus.Present(fx.DevPath("../hidraw0") + "#vid_320f&pid_50ef"));
    // Unplugged, and the node number reused by another product.
    fx.Unplug("hidraw0");
    EXPECT_FALSE(bus.Present(path));
    // The reused hidraw0 now reports product 0x5084 instead of 0x50EF. The old path is therefore
    // absent even though the node exists, and opening it fails with ENOENT.
    fx.AddNode("hidraw0", 0x320F, 0x5084, 1, 0x0100, sim::CommandInterfaceDescriptor());
    EXPECT_FALSE(bus.Present(path));
    int err = 0;
    EXPECT_EQ(bus.Open(path, true, false, &err), nullptr);
    EXPECT_EQ(err, ENOENT);
}

// The boot mouse uses no report IDs, so the fixture sends 6 bytes and the read returns 7 with a 0
// ID byte prepended. This matches the input length of 7, and offsets work as they do with IDs.
TEST_F(HidrawBusTest, ReportsWithoutIdsGetAZeroIdByte) {
    fx.AddNode("hidraw0", 0x320F, 0x50EF, 0, 0x0100, sim::BootMouseDescriptor());
    CHidDevice dev;
    // CHidDevice opens through the active bus, so a hidraw bus over the same roots is installed
    // for this case and cleared at its end.
    SetActiveBus(MakeHidrawBus(fx.Roots()));
    ASSERT_TRUE(dev.Open(Paths().at(0), {.read = true, .overlapped = true}));
    EXPECT_EQ(dev.Caps().inputReportByteLength, 7);  // 0 + buttons + X, Y (16 bits) + wheel
    EXPECT_EQ(dev.InterfaceNumber(), 0u);
    EXPECT_EQ(dev.CollectionNumber(), 0u);
    fx.Send("hidraw0", {0x01, 0x05, 0x00, 0xFE, 0xFF, 0x00});  // left button, X 5, Y -2
    auto& report = dev.InputReport();
    size_t got = 0;
    ASSERT_TRUE(dev.ReadReport(report.data(), report.size(), &got, 1000));
    EXPECT_EQ(Bytes(report.begin(), report.begin() + long(got)),
              (Bytes{0x00, 0x01, 0x05, 0x00, 0xFE, 0xFF, 0x00}));
    ASSERT_TRUE(dev.UnpackInputReport(report.data(), got));
    const auto& items = dev.InputItems();
    ASSERT_EQ(items.size(), 4u);  // buttons, X, Y, wheel
    EXPECT_TRUE(items[0].isButtonData);
    // The usage list has room for all 5 buttons; only button 1 is pressed, so zeros follow it.
    EXPECT_EQ(items[0].usages.size(), 5u);
    EXPECT_EQ(items[0].usages[0], 1);
    EXPECT_EQ(items[0].usages[1], 0) << "zero after the last usage";
    EXPECT_EQ(items[1].usage, 0x30);
    EXPECT_EQ(items[1].scaledValue, 5);
    EXPECT_EQ(items[2].usage, 0x31);
    // Y's 16 bits read 0xFFFE raw and -2 scaled: the raw value is not sign-extended, the scaled
    // one is.
    EXPECT_EQ(items[2].value, 0xFFFEu);
    EXPECT_EQ(items[2].scaledValue, -2);
    SetActiveBus(nullptr);
}

TEST_F(HidrawBusTest, WritesGoOutAsGivenAndOutputReportsToo) {
    fx.AddNode("hidraw0", 0x0C76, 0x1630, 3, 0x0100, sim::HeadsetDescriptor());
    // Opened through the bus directly, which returns a node object rather than a CHidDevice.
    auto node = bus.Open(Paths().at(0), true, true, nullptr);
    ASSERT_NE(node, nullptr);
    Bytes leds(17, 0x11);
    leds[0] = sim::kLedReportId;
    // SetOutputReport sends all 17 bytes including the leading report ID, and the fixture receives
    // them exactly as given.
    EXPECT_TRUE(node->SetOutputReport(leds.data(), leds.size()));
    EXPECT_EQ(fx.Receive("hidraw0", 17), leds);
    // After Abort every transfer fails at once until ClearAbort.
    node->Abort();
    size_t n = 0;
    // Abort is sticky. Even a write with -1 as time-out returns Aborted at once, until ClearAbort
    // lets the next write succeed.
    EXPECT_EQ(node->Write(leds.data(), leds.size(), n, -1), IoResult::Aborted);
    EXPECT_FALSE(node->SetOutputReport(leds.data(), leds.size()));
    node->ClearAbort();
    EXPECT_EQ(node->Write(leds.data(), leds.size(), n, 1000), IoResult::Ok);
    EXPECT_EQ(fx.Receive("hidraw0", 17), leds);
}

// Opens the command collection as a user without rights to the node: EACCES.
int OpenErrorWithoutRights(const HidrawRoots& roots, const std::string& path) {
    // Returns 0 when the open succeeds, otherwise the error the open recorded. It installs and
    // clears its own active bus, so it also works in a forked child.
    SetActiveBus(MakeHidrawBus(roots));
    CHidDevice dev;
    const bool opened = dev.Open(path, {.read = true, .overlapped = true});
    SetActiveBus(nullptr);
    return opened ? 0 : dev.LastOpenError();
}

TEST_F(HidrawBusTest, PermissionDeniedIsReported) {
    fx.AddNode("hidraw0", 0x320F, 0x50EF, 1, 0x0100, sim::CommandInterfaceDescriptor());
    const std::string path = Paths().at(3);
    // The fixture root is opened up to other users, so the only refusal left is the node's own
    // mode of 0.
    ASSERT_EQ(::chmod(fx.Root().c_str(), 0755), 0);
    char node[4096];
    // DevPath is a symbolic link, and readlink gives its target without a terminating NUL; hence
    // the reserved byte and the explicit terminator.
    const ssize_t len = ::readlink(fx.DevPath("hidraw0").c_str(), node, sizeof node - 1);
    ASSERT_GT(len, 0);
    node[len] = '\0';
    ASSERT_EQ(::chmod(node, 0), 0);
    // Without root, the open is refused directly.
    if (::geteuid() != 0) {
        EXPECT_EQ(OpenErrorWithoutRights(fx.Roots(), path), EACCES);
        return;
    }
    // Root opens anything: drop the rights in a child inside a new user
    // namespace, where the node's owner is nobody we are.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // _exit keeps the child from running the parent's exit handlers and test teardown.
        if (::unshare(CLONE_NEWUSER) != 0) ::_exit(77);
        ::_exit(OpenErrorWithoutRights(fx.Roots(), path) == EACCES ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Exit status 77 turns into a skip rather than a failure.
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no user namespaces here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
