// light KIND: the lighting of a device as its page sets it: mode, brightness,
// speed, direction, colour and multi-colour, each optional (the others keep
// their values). The change reaches the device and its current profile.
// --list-modes prints the kind's mode list; --sync puts every connected
// device into the effect that matches the device's mode, as the page's
// "same mode" button does.
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <json/value.h>

#include "devices/DeviceKinds.h"
#include "devices/links/LightSync.h"
#include "tools/ctl/CtlCommand.h"
#include "tools/ctl/CtlSupport.h"

namespace {

struct Option {
    const char* flag;
    int min, max;
    uint8_t profiles::LightInfo::*field;
};

constexpr Option kOptions[] = {
    {"--brightness", 0, 4, &profiles::LightInfo::light},
    {"--speed", 0, 4, &profiles::LightInfo::speed},
    {"--direction", 0, 1, &profiles::LightInfo::fx},
    {"--multi-colour", 0, 1, &profiles::LightInfo::multiColor},
};

// The names of the common effects of synchronised lighting, by type.
constexpr const char* kCommonNames[] = {"breathing", "static", "blink", "spectrum", "off"};

// What the command line asks for besides the field changes.
struct Request {
    bool listModes = false;
    bool sync = false;
    std::vector<std::pair<std::string, std::string>> changes;  // flag, value
};

bool ParseNumber(const std::string& text, int min, int max, int& out) {
    long v = 0;
    if (!ctl::ParseDecimal(text, min, max, v)) return false;
    out = int(v);
    return true;
}

bool ParseColour(const std::string& text, profiles::LightInfo& light) {
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    const unsigned long v = std::strtoul(text.c_str(), nullptr, 16);
    light.red = uint8_t(v >> 16);
    light.green = uint8_t(v >> 8);
    light.blue = uint8_t(v);
    return true;
}

void Print(ctl::CtlContext& ctx, const profiles::LightInfo& l, int result) {
    const uint8_t rgb[] = {l.red, l.green, l.blue};
    if (ctx.json) {
        *ctx.out << "{\"mode\": " << int(l.selectItem) << ", \"brightness\": " << int(l.light)
                 << ", \"speed\": " << int(l.speed) << ", \"direction\": " << int(l.fx)
                 << ", \"multi_colour\": " << int(l.multiColor) << ", \"colour\": \""
                 << ctl::Hex(rgb, "") << "\", \"result\": " << result << "}\n";
        return;
    }
    *ctx.out << "mode: " << int(l.selectItem) << "\nbrightness: " << int(l.light)
             << "\nspeed: " << int(l.speed) << "\ndirection: " << int(l.fx)
             << "\nmulti_colour: " << int(l.multiColor) << "\ncolour: " << ctl::Hex(rgb, "")
             << "\n";
}

int Usage(ctl::CtlContext& ctx, const std::string& why) {
    *ctx.err << "brommelivantos-ctl: " << why
             << "\nusage: brommelivantos-ctl light KIND [--mode N] [--brightness 0..4] "
                "[--speed 0..4] [--direction 0|1] [--colour RRGGBB] [--multi-colour 0|1] "
                "[--sync]\n       brommelivantos-ctl light KIND --list-modes\n";
    return 2;
}

// Splits the words after KIND; false (and the reason) for a flag without its
// value or --list-modes with anything else.
bool ParseRequest(const std::vector<std::string>& args, Request& req, std::string& why) {
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& flag = args[i];
        if (flag == "--list-modes") {
            req.listModes = true;
        } else if (flag == "--sync") {
            req.sync = true;
        } else if (i + 1 < args.size()) {
            req.changes.emplace_back(flag, args[++i]);
        } else {
            why = flag + " needs a value";
            return false;
        }
    }
    if (req.listModes && (req.sync || !req.changes.empty())) {
        why = "--list-modes takes no other options";
        return false;
    }
    return true;
}

// Applies one flag to the record; false (and the reason) when it is wrong.
bool ApplyChange(const std::string& flag, const std::string& value, int modeCount,
                 profiles::LightInfo& light, std::string& why) {
    if (flag == "--colour" || flag == "--color") {
        if (ParseColour(value, light)) return true;
        why = "the colour must be RRGGBB in hex";
        return false;
    }
    if (flag == "--mode") {
        int v = 0;
        if (modeCount > 0 && ParseNumber(value, 0, modeCount - 1, v)) {
            light.selectItem = uint8_t(v);
            return true;
        }
        why = "the mode must be 0.." + std::to_string(modeCount - 1);
        return false;
    }
    for (const Option& o : kOptions) {
        if (flag != o.flag) continue;
        int v = 0;
        if (ParseNumber(value, o.min, o.max, v)) {
            light.*(o.field) = uint8_t(v);
            return true;
        }
        why = flag + " must be " + std::to_string(o.min) + ".." + std::to_string(o.max);
        return false;
    }
    why = "unknown option " + flag;
    return false;
}

// --list-modes: the mode list the page offers, from the default data; no
// device needs to be connected.
int ListModes(ctl::CtlContext& ctx) {
    const std::unique_ptr<devices::CDevice> device = ctl::SetUpDevice(ctx, ctx.args[0]);
    if (!device) return 2;
    const std::vector<profiles::BuiltInLightMode> modes = device->LightModeList();
    if (modes.empty()) {
        *ctx.err << "brommelivantos-ctl: the " << ctx.args[0] << " has no lighting modes\n";
        return 1;
    }
    if (ctx.json) {
        Json::Value out(Json::objectValue);
        out["kind"] = ctx.args[0];
        Json::Value& list = out["modes"] = Json::Value(Json::arrayValue);
        for (size_t i = 0; i < modes.size(); ++i) {
            Json::Value m;
            m["index"] = Json::UInt(i);
            m["name"] = modes[i].name;
            m["code"] = modes[i].code;
            m["visible"] = modes[i].visible;
            list.append(m);
        }
        *ctx.out << ctl::OneLineJson(out) << "\n";
        return 0;
    }
    for (size_t i = 0; i < modes.size(); ++i)
        *ctx.out << i << ": " << modes[i].name << (modes[i].visible ? "" : " (not offered)")
                 << "\n";
    return 0;
}

// Every other connected device with lighting, opened; the source is first.
struct SyncDevices {
    std::vector<std::unique_ptr<ctl::CommandSession>> sessions;
    std::vector<std::unique_ptr<devices::CDevice>> owned;
    devices::links::DeviceLists lists;
};

bool OpenOtherDevices(ctl::CtlContext& ctx, const devices::KindTraits& source, SyncDevices& out) {
    for (const devices::KindTraits* kind : devices::AllKinds()) {
        if (kind == &source || !ctl::IsConnected(kind->kind)) continue;
        auto session = std::make_unique<ctl::CommandSession>();
        std::unique_ptr<devices::CDevice> device = ctl::OpenDevice(ctx, kind->name, *session);
        if (!device) return false;
        out.lists.byKind[size_t(kind->kind)].push_back(device.get());
        out.owned.push_back(std::move(device));
        out.sessions.push_back(std::move(session));
    }
    return true;
}

void PrintSync(ctl::CtlContext& ctx, const devices::links::SyncOutcome& sync, bool ok) {
    const int type = sync.common.type;
    if (ctx.json) {
        Json::Value out(Json::objectValue);
        out["common_type"] = type;
        out["common_effect"] = kCommonNames[type];
        Json::Value& list = out["devices"] = Json::Value(Json::arrayValue);
        for (const auto& d : sync.devices) {
            Json::Value v;
            v["kind"] = d.device->Traits().name;
            v["mode"] = d.mode;
            v["result"] = d.result.Code();
            list.append(v);
        }
        out["result"] = ok ? devices::kResultOk : devices::kResultNoAnswer;
        *ctx.out << ctl::OneLineJson(out) << "\n";
        return;
    }
    *ctx.out << "common effect: " << type << " (" << kCommonNames[type] << ")\n";
    for (const auto& d : sync.devices)
        *ctx.out << d.device->Traits().name << ": mode " << d.mode << ": "
                 << ctl::Outcome(d.result.Code()) << "\n";
}

// --sync: the source's mode becomes the shared effect of every connected
// device.
int Synchronise(ctl::CtlContext& ctx, devices::CDevice& source) {
    SyncDevices devices;
    devices.lists.byKind[size_t(source.Kind())].push_back(&source);
    if (!OpenOtherDevices(ctx, source.Traits(), devices)) return 1;
    // The caller checked that the source's mode has a common effect.
    const auto sync = devices::links::SynchroniseLighting(devices.lists, source);
    if (!sync) return 1;
    bool ok = true;
    for (const auto& d : sync->devices)
        ok = ok && d.result.Ok();
    PrintSync(ctx, *sync, ok);
    return ok ? 0 : 1;
}

int LightCommand(ctl::CtlContext& ctx) {
    if (ctx.args.empty()) return Usage(ctx, "light needs KIND");
    Request req;
    std::string why;
    if (!ParseRequest(ctx.args, req, why)) return Usage(ctx, why);
    if (req.listModes) return ListModes(ctx);
    ctl::CommandSession session;
    std::unique_ptr<devices::CDevice> device = ctl::OpenDevice(ctx, ctx.args[0], session);
    if (!device) return 1;
    std::optional<profiles::LightInfo> light = device->LightRecord();
    if (!light) {
        *ctx.err << "brommelivantos-ctl: the " << ctx.args[0] << " has no lighting to set\n";
        return 2;
    }
    for (const auto& [flag, value] : req.changes)
        if (!ApplyChange(flag, value, device->LightModeCount(), *light, why))
            return Usage(ctx, why);
    if (req.sync && !devices::links::CommonTypeOf(device->Traits(), light->selectItem)) {
        *ctx.err << "brommelivantos-ctl: the " << ctx.args[0] << "'s mode "
                 << int(light->selectItem) << " has no synchronised effect; nothing was sent\n";
        return 1;
    }
    int result = devices::kResultOk;
    if (!req.changes.empty()) {
        const devices::Result r = device->ApplyLightRecord(*light);
        result = r.Code();
        if (!r.Ok()) {
            *ctx.err << "brommelivantos-ctl: the " << ctx.args[0]
                     << " did not take the lighting: " << devices::ResultMeaning(r) << " ("
                     << r.Code() << "); the profile keeps it\n";
        }
    }
    if (req.sync) return result == devices::kResultOk ? Synchronise(ctx, *device) : 1;
    Print(ctx, *light, result);
    return result == devices::kResultOk ? 0 : 1;
}

}  // namespace

BROM_CTL_COMMAND("light",
                 "light KIND [--mode N] [--brightness 0..4] [--speed 0..4] [--direction 0|1] "
                 "[--colour RRGGBB] [--multi-colour 0|1] [--sync] | light KIND --list-modes",
                 "Sets the device's lighting as its page does: the options given change, the\n"
                 "others keep their values; the device takes it at once and its current\n"
                 "profile keeps it. Without options prints the lighting. N is a mode index of\n"
                 "the kind's mode list, which --list-modes prints (no device needed).\n"
                 "--sync then puts every connected device into the effect that matches the\n"
                 "device's mode (as the page's \"same mode\" button): each takes its kind's\n"
                 "mode with this device's brightness, speed, direction and colours; a mode\n"
                 "without such an effect changes nothing (exit 1). With --json: one JSON object.",
                 &LightCommand);
