/*
 * Builds one simulated mouse per test. MakeMouse picks the product by name from the simulator's
 * product list; the constructor makes a temporary device folder holding a copy of the factory
 * profile, installs the private bus as the active HID bus, plugs the mouse and only then builds
 * the engine on the opened channel. Tests drive the engine and inspect the model through Sent and
 * Page. The destructor undoes the steps in reverse order: engine, interfaces, active bus, then the
 * folder.
 */
#pragma once
// A mouse engine on a private simulated bus: one mouse product (cable or
// receiver, optionally with changed firmware facts), a temporary device
// folder, and a profile copied from the factory profile.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "devices/DeviceChannel.h"
#include "devices/mouse/MouseEngine.h"
#include "hid/HidBus.h"
#include "profiles/JsonFile.h"
#include "profiles/MouseProfiledata.h"
#include "sim/SimBus.h"
#include "sim/models/Models.h"

// Falls back to the current directory when the variable is unset, so a run from the source root
// still finds DefaultData.
inline std::string SourceDefaultData() {
    const char* src = std::getenv("BROMMELIVANTOS_SOURCE_DIR");
    return std::string(src ? src : ".") + "/DefaultData/";
}

// "macro.config" in `folder` with one macro per entry of eventCounts, each
// with its ".mac" file of that many button events.
inline void WriteMacroFiles(const std::string& folder, const std::vector<int>& eventCounts) {
    profiles::CJsonFile json;
    Json::Value list(Json::objectValue);
    // Macro m uses the guid "macro_guid_m" as both its list entry and its file name. Its events
    // alternate down and up starting with down, press button 4 + m, and carry the delay 10 + e as
    // a string.
    for (size_t m = 0; m < eventCounts.size(); ++m) {
        const std::string guid = "macro_guid_" + std::to_string(m);
        Json::Value entry(Json::objectValue);
        entry["MacroName"] = "macro_" + std::to_string(m);
        entry["Guid"] = guid;
        list["MacroInfo"].append(entry);
        Json::Value file(Json::objectValue);
        file["Events"] = Json::Value(Json::arrayValue);
        for (int e = 0; e < eventCounts[m]; ++e) {
            Json::Value ev(Json::objectValue);
            ev["Type"] = 10;
            ev["Action"] = e % 2 ? "up" : "down";
            ev["Button"] = static_cast<int>(4 + m);
            ev["Delay"] = std::to_string(10 + e);
            file["Events"].append(ev);
        }
        file["Version"] = 64;
        // ASSERT_TRUE in a void helper returns only from this helper, not from the calling test.
        ASSERT_TRUE(json.WriteJsonFile(folder + guid + ".mac", file));
    }
    ASSERT_TRUE(json.WriteJsonFile(folder + "macro.config", list));
}

inline std::shared_ptr<sim::models::FirmwareModel> MakeMouse(
    const std::string& product, const sim::models::FirmwareFacts& facts) {
    for (const auto& p : sim::models::Products())
        if (product == p.name)
            return std::make_shared<sim::models::FirmwareModel>(p.name, p.vendorId, p.productId,
                                                                p.version, facts, p.receiver);
    // Null when no product has that name.
    return nullptr;
}

struct MouseRig {
    explicit MouseRig(const std::string& product,
                      const sim::models::FirmwareFacts& facts = sim::models::MouseFacts(),
                      int latencyMs = 0)
        : bus(std::make_shared<sim::SimBus>()), model(MakeMouse(product, facts)) {
        // mkdtemp overwrites the six X's in place, so the template must be a writable array rather
        // than a string literal.
        char tmpl[] = "/tmp/brom-mouse-XXXXXX";
        root = mkdtemp(tmpl);
        folder = root + "/mouse/";
        std::filesystem::create_directories(folder);
        profilePath = folder + "Profile1.Json";
        // The profile is a copy, so saves made during a test change only the temporary folder; the
        // default path still names the source factory file.
        std::filesystem::copy_file(SourceDefaultData() + "mouse.Json", profilePath);
        profile.SetDefaultProfilePath(SourceDefaultData() + "mouse.Json");
        profile.SetProfilePath(profilePath);
        profile.LoadProfile(profilePath);

        bus->SetLatencyMs(latencyMs);
        // The bus must be active before Plug opens the device through the hid layer. The engine is
        // built after Plug so it starts on an open channel.
        hid::SetActiveBus(bus);
        Plug();
        engine = std::make_unique<devices::mouse::CMouseEngine>(
            channel, profile, devices::mouse::MouseEngineFolders{folder, SourceDefaultData()});
        engine->LoadConfigLists();
        // 2560 x 1440 is the screen that kFactoryPage expects at bytes 60-63.
        engine->SetScreenSize(2560, 1440);
    }
    ~MouseRig() {
        // The engine goes first, before the channel's interfaces are closed and the active bus is
        // cleared.
        engine.reset();
        channel.CableInterface().Close();
        channel.ReceiverInterface().Close();
        hid::SetActiveBus(nullptr);
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(root, ec);
    }

    // Plugs the mouse (again, after it was unplugged) and opens its command
    // interface on the channel.
    void Plug() {
        channel.CableInterface().Close();
        channel.ReceiverInterface().Close();
        // An id of 0 means the model was never added. Otherwise the earlier instance is removed,
        // so the bus never holds the mouse twice.
        if (id != 0) (void)bus->Remove(id);
        id = bus->Add(model);
        std::vector<std::string> paths;
        bus->Enumerate(paths);
        std::string path;
        for (const auto& p : paths)
            if (p.find("&col04") != std::string::npos) path = p;
        hid::CHidDevice& dev =
            model->IsReceiver() ? channel.ReceiverInterface() : channel.CableInterface();
        opened = dev.Open(path, {.read = true, .write = true, .overlapped = true});
        // Link type 2 for the receiver, 1 for the cable.
        channel.SetLinkType(model->IsReceiver() ? 2 : 1);
        channel.SetOpen(opened);
    }

    // Host reports with a command code since the last ClearHostReports.
    size_t Sent(uint8_t code) const {
        size_t n = 0;
        // Byte 3 of a host report is the command code; reports of three bytes or fewer are not
        // counted.
        for (const auto& r : model->HostReports())
            if (r.size() > 3 && r[3] == code) ++n;
        return n;
    }
    std::vector<uint8_t> Page(size_t profileNumber = 0) const {
        // Each profile takes 128 bytes of settings memory and its page is the first 71 of them;
        // profile 2, for example, is bytes 256 to 326.
        const auto mem = model->Settings();
        return std::vector<uint8_t>(mem.begin() + profileNumber * 128,
                                    mem.begin() + profileNumber * 128 + 71);
    }

    void WriteMacros(const std::vector<int>& eventCounts) { WriteMacroFiles(folder, eventCounts); }

    // Sets key list entries of the profile (position, packed assignment).
    void Assign(std::initializer_list<std::pair<size_t, uint32_t>> keys) {
        // Edits a copy of the key list and sets it back. list.at throws for a position past the
        // end of the list.
        auto list = profile.GetKeyList();
        for (const auto& [pos, a] : keys)
            list.at(pos).SetAssignment(a);
        profile.SetKeyList(list);
    }

    std::shared_ptr<sim::SimBus> bus;
    std::shared_ptr<sim::models::FirmwareModel> model;
    int id = 0;
    bool opened = false;
    std::string root, folder, profilePath;
    profiles::CJsonFile json;
    profiles::CMouseProfiledata profile;
    devices::DeviceChannel channel;
    std::unique_ptr<devices::mouse::CMouseEngine> engine;
};
