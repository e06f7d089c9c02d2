// What every kind with profile files shares: which profile it works on comes
// from the folder's list, and only an identifier that names a file of the
// folder is ever taken, from the list or from a caller.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "devices/DeviceKinds.h"
#include "devices/ProfiledDevice.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
    Folder() {
        setup.appDataFolder = root.string() + "/";
        const char* src = std::getenv("BROMMELIVANTOS_SOURCE_DIR");
        setup.defaultDataFolder = std::string(src ? src : ".") + "/DefaultData/";
    }
    ~Folder() { fs::remove_all(root); }
    void WriteList(const devices::KindTraits& kind, const std::string& selected) {
        setup.deviceName = kind.name;
        fs::create_directories(setup.DeviceFolder());
        std::ofstream(setup.DeviceFolder() + "ProfileList.ini")
            << R"({"profileselect":0,"profilelist":[{"profileName":"A","profileUUID":")" << selected
            << R"("}]})";
    }
    fs::path root = fs::temp_directory_path() / ("brom-profiled-" + std::to_string(getpid()));
    devices::DeviceSetup setup;
};

devices::CProfiledDevice* AsProfiled(devices::CDevice* d) {
    return dynamic_cast<devices::CProfiledDevice*>(d);
}

TEST(ProfiledDevices, EveryKindTakesOnlyAnIdentifierOfItsOwnFolder) {
    struct Case {
        const char* selected;
        const char* expected;
    } cases[] = {
        {"2026_12_13_07_00_00_001", "2026_12_13_07_00_00_001"},
        {"../../outside", "Profile1"},
        {"a/b", "Profile1"},
        {"", "Profile1"},
    };
    for (const devices::KindTraits* kind : devices::AllKinds()) {
        for (const Case& c : cases) {
            Folder f;
            f.WriteList(*kind, c.selected);
            auto device = devices::MakeDevice(kind->kind);
            devices::CProfiledDevice* profiled = AsProfiled(device.get());
            ASSERT_NE(profiled, nullptr) << kind->name;
            device->Setup(f.setup);
            EXPECT_EQ(profiled->ProfileName(), c.expected) << kind->name << " " << c.selected;
            EXPECT_EQ(fs::path(profiled->ProfilePath()).parent_path(),
                      fs::path(f.setup.DeviceFolder()).parent_path())
                << kind->name;

            // A caller's identifier is held to the same rule.
            EXPECT_FALSE(device->UseProfile("../x")) << kind->name;
            EXPECT_EQ(profiled->ProfileName(), c.expected) << kind->name;
            EXPECT_TRUE(device->UseProfile("other")) << kind->name;
            EXPECT_EQ(profiled->ProfileName(), "other") << kind->name;
        }
    }
}

TEST(ProfiledDevices, EveryKindSendsItsProfileAndKeepsTheFactoryOneForAMissingFile) {
    for (const devices::KindTraits* kind : devices::AllKinds()) {
        Folder f;
        f.WriteList(*kind, "missing");
        auto device = devices::MakeDevice(kind->kind);
        device->Setup(f.setup);
        device->ReloadProfile();
        // The factory profile of the kind is in use: its light record.
        ASSERT_TRUE(device->LightRecord().has_value()) << kind->name;
        // With no device connected the steps go nowhere and say so.
        const devices::ProfileSendSteps send = device->PrepareProfileSend();
        ASSERT_TRUE(send) << kind->name;
        const devices::ProfileApplyOutcome out = send();
        EXPECT_TRUE(out.sent) << kind->name;
        EXPECT_FALSE(out.open) << kind->name;
        EXPECT_NE(out.settings, devices::kResultOk) << kind->name;
        EXPECT_FALSE(out.Failed()) << kind->name << ": nothing was connected";
    }
}

}  // namespace
