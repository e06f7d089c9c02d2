/*
 * Sets up one simulated keyboard on its own SimBus, makes that bus the active HID bus, and
 * configures a CKeyboardDevice with a fresh temporary app-data folder and the default data folder,
 * opening the HID interface unless told not to. The constructor must run in its set order: pick
 * the product model, create the folder, add the model to the bus, activate the bus, run Setup,
 * then Open. Open only finds the model's path because the model was added before enumeration. The
 * destructor undoes this in reverse. Page and Sent read the model's settings memory and the host
 * reports it received.
 */
#pragma once
// A keyboard device on a private simulated bus: one keyboard product (cable
// or receiver, any firmware version), a temporary data folder with the
// factory profile, and the device set up as the main window does it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "devices/keyboard/KeyboardDevice.h"
#include "hid/HidBus.h"
#include "sim/SimBus.h"
#include "sim/models/Models.h"

// Takes the source directory from the environment and falls back to the current directory; with
// the variable unset this gives "./DefaultData/".
inline std::string KeyboardDefaultData() {
    const char* src = std::getenv("BROMMELIVANTOS_SOURCE_DIR");
    return std::string(src ? src : ".") + "/DefaultData/";
}

struct KeyboardRig {
    // receiver selects a cable or receiver keyboard product, version becomes the simulated
    // firmware version, and open=false leaves the interface closed for a later Open().
    explicit KeyboardRig(bool receiver = false, uint16_t version = 0x0107, bool open = true)
        : bus(std::make_shared<sim::SimBus>()) {
        const auto& products = sim::models::Products();
        // The loop does not stop at the first match, so the last keyboard product with the wanted
        // receiver flag becomes the model.
        for (const auto& p : products)
            if (p.kind == sim::models::ModelKind::Keyboard && p.receiver == receiver)
                model = std::make_shared<sim::models::FirmwareModel>(
                    p.name, p.vendorId, p.productId, version, sim::models::KeyboardFacts(),
                    receiver);
        // mkdtemp rewrites the XXXXXX in place, so the template has to be a writable array rather
        // than a string literal.
        char tmpl[] = "/tmp/brom-keyboard-XXXXXX";
        root = mkdtemp(tmpl);
        id = bus->Add(model);
        // The bus is made active before Setup and Open, and the destructor sets it back to null.
        hid::SetActiveBus(bus);
        devices::DeviceSetup setup;
        setup.appDataFolder = root + "/";
        setup.defaultDataFolder = KeyboardDefaultData();
        setup.deviceName = "keyboard";
        // The update tool path points into the temporary folder, where a test can place a script
        // before the firmware check runs.
        device.SetUpdateTool(root + "/usb_ota_tool");
        device.Setup(setup);
        if (open) Open();
    }
    // Threads stop before either interface closes. Both interfaces are closed whichever one was
    // opened, then the bus is detached. The error_code overload of remove_all does not throw, so a
    // failed cleanup cannot throw from the destructor.
    ~KeyboardRig() {
        device.StopThreads();
        device.Command().CableInterface().Close();
        device.Command().ReceiverInterface().Close();
        hid::SetActiveBus(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    // Takes the last enumerated path that contains "&col04", which is empty if none does. The
    // receiver or cable interface is chosen to match the model, and link type 2 or 1 is set the
    // same way. The Open result is kept in opened and passed on to the channel.
    void Open() {
        std::vector<std::string> paths;
        bus->Enumerate(paths);
        std::string path;
        for (const auto& p : paths)
            if (p.find("&col04") != std::string::npos) path = p;
        devices::DeviceChannel& channel = device.Command();
        hid::CHidDevice& dev =
            model->IsReceiver() ? channel.ReceiverInterface() : channel.CableInterface();
        opened = dev.Open(path, {.read = true, .write = true, .overlapped = true});
        channel.SetLinkType(model->IsReceiver() ? 2 : 1);
        channel.SetOpen(opened);
    }
    devices::keyboard::CKeyboardEngine& Engine() { return *device.Engine(); }
    profiles::CKeyboardProfiledata& Profile() { return device.Profile(); }
    // Profile n's page starts at byte n × 33 and spans 34 bytes, so profile 1 gives bytes 33..66
    // of the model's settings.
    std::vector<uint8_t> Page(size_t profile = 0) const {
        const auto mem = model->Settings();
        return std::vector<uint8_t>(mem.begin() + profile * 33, mem.begin() + profile * 33 + 34);
    }
    // Counts the host reports longer than three bytes whose byte 3 equals code; shorter reports
    // are never counted.
    size_t Sent(uint8_t code) const {
        size_t n = 0;
        for (const auto& r : model->HostReports())
            if (r.size() > 3 && r[3] == code) ++n;
        return n;
    }

    std::shared_ptr<sim::SimBus> bus;
    std::shared_ptr<sim::models::FirmwareModel> model;
    // Handle returned by the bus when the model was added.
    int id = 0;
    bool opened = false;
    // Temporary folder path without a trailing slash; Setup and the tool path add their own "/".
    std::string root;
    devices::keyboard::CKeyboardDevice device;
};
