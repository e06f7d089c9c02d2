#pragma once
// A mouse pad or a headset on a private simulated bus: its product, a
// temporary data folder with the factory data, and its device set up as the
// main window does it, the command channel opened and every report the
// channel writes or reads recorded in order.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "devices/headset/HeadsetDevice.h"
#include "devices/mousepad/MousePadDevice.h"
#include "hid/HidBus.h"
#include "sim/SimBus.h"
#include "sim/models/Models.h"

namespace padheadset {

using Bytes = std::vector<uint8_t>;

inline std::string DefaultData() {
    const char* src = std::getenv("BROMMELIVANTOS_SOURCE_DIR");
    return std::string(src ? src : ".") + "/DefaultData/";
}

struct Record {
    bool written;
    Bytes report;
};

template <class Device>
struct LitRig {
    // `facts` changes the firmware's factory facts before it is plugged in.
    explicit LitRig(bool open = true,
                    const std::function<void(sim::models::FirmwareFacts&)>& facts = {})
        : bus(std::make_shared<sim::SimBus>()) {
        const bool headset = device.Kind() == hid::kKindHeadset;
        for (const auto& p : sim::models::Products()) {
            if (p.name != std::string(device.Traits().name)) continue;
            if (headset) {
                headsetModel = std::make_shared<sim::models::HeadsetModel>(p.name, p.vendorId,
                                                                           p.productId, p.version);
                model = headsetModel;
            } else {
                sim::models::FirmwareFacts f = sim::models::MousePadFacts();
                if (facts) facts(f);
                model = std::make_shared<sim::models::FirmwareModel>(
                    p.name, p.vendorId, p.productId, p.version, f, false);
            }
        }
        char tmpl[] = "/tmp/brom-lit-XXXXXX";
        root = mkdtemp(tmpl);
        bus->Add(model);
        hid::SetActiveBus(bus);
        devices::DeviceSetup setup;
        setup.appDataFolder = root + "/";
        setup.defaultDataFolder = DefaultData();
        setup.deviceName = device.Traits().Catalog().name;
        setup.lightConfigName = device.Traits().Catalog().lightConfigName;
        device.Setup(setup);
        device.Command().SetReportTrace([this](bool written, std::span<const uint8_t> r) {
            std::lock_guard lock(traceMutex);
            trace.push_back({written, Bytes(r.begin(), r.end())});
        });
        if (open) Open();
    }
    ~LitRig() {
        device.StopThreads();
        device.Command().SetReportTrace(nullptr);
        device.Command().CableInterface().Close();
        hid::SetActiveBus(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::string PathWith(const std::string& marker) {
        std::vector<std::string> paths;
        bus->Enumerate(paths);
        for (const auto& p : paths)
            if (p.find(marker) != std::string::npos) return p;
        return {};
    }
    void Open() {
        const std::string path = PathWith(device.Kind() == hid::kKindHeadset ? "&mi_03" : "&col04");
        devices::DeviceChannel& channel = device.Command();
        opened =
            channel.CableInterface().Open(path, {.read = true, .write = true, .overlapped = true});
        channel.SetLinkType(1);
        channel.SetOpen(opened);
    }
    // The 21 bytes of the lighting page at an offset of the settings memory.
    Bytes Page(size_t offset = 0) const {
        const auto mem = model->Settings();
        return Bytes(mem.begin() + long(offset), mem.begin() + long(offset) + 21);
    }
    // Host command reports with a code, since the last ClearHostReports.
    std::vector<Bytes> Sent(uint8_t code) const {
        std::vector<Bytes> out;
        for (const auto& r : model->HostReports())
            if (r.size() > 3 && r[3] == code) out.push_back(r);
        return out;
    }
    std::vector<Record> Trace() {
        std::lock_guard lock(traceMutex);
        return trace;
    }
    void ClearTrace() {
        std::lock_guard lock(traceMutex);
        trace.clear();
    }

    Device device;
    std::shared_ptr<sim::SimBus> bus;
    std::shared_ptr<sim::models::FirmwareModel> model;
    std::shared_ptr<sim::models::HeadsetModel> headsetModel;
    bool opened = false;
    std::string root;
    std::mutex traceMutex;
    std::vector<Record> trace;
};

using PadRig = LitRig<devices::mousepad::CMousePadDevice>;
using HeadsetRig = LitRig<devices::headset::CHeadsetDevice>;

}  // namespace padheadset
