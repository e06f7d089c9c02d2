// light KIND: the lighting of a device as its page sets it: mode, brightness,
// speed, direction, colour and multi-colour, each optional (the others keep
// their values). The change reaches the device and its current profile.
#include <cstdlib>
#include <ostream>
#include <string>

#include "tools/ctl/CtlCommand.h"
#include "tools/ctl/CtlSupport.h"

namespace {

// Pairs a command-line flag with its inclusive range and the LightInfo byte it writes, so the loop
// in LightCommand handles the four plain numeric options with one shared code path.
struct Option {
    const char* flag;
    int min, max;
    uint8_t profiles::LightInfo::*field;
};

// Only these four flags go through the table. --colour/--color and --mode are matched earlier in
// LightCommand, because the colour fills three fields and the mode's upper bound depends on the
// device.
constexpr Option kOptions[] = {
    {"--brightness", 0, 4, &profiles::LightInfo::light},
    {"--speed", 0, 4, &profiles::LightInfo::speed},
    {"--direction", 0, 1, &profiles::LightInfo::fx},
    {"--multi-colour", 0, 1, &profiles::LightInfo::multiColor},
};

// Narrows the long from ctl::ParseDecimal to int, which loses nothing because every caller passes
// small int bounds. On failure out is left as it was.
bool ParseNumber(const std::string& text, int min, int max, int& out) {
    long v = 0;
    if (!ctl::ParseDecimal(text, min, max, v)) return false;
    out = int(v);
    return true;
}

// Accepts exactly six hex digits in either case, and the check before strtoul keeps signs, spaces
// or a 0x prefix out. Example: "FF8000" gives v = 0xFF8000, so red 255, green 128, blue 0; each
// uint8_t cast keeps the low byte of its shift. A rejected text leaves the record unchanged.
bool ParseColour(const std::string& text, profiles::LightInfo& light) {
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    const unsigned long v = std::strtoul(text.c_str(), nullptr, 16);
    light.red = uint8_t(v >> 16);
    light.green = uint8_t(v >> 8);
    light.blue = uint8_t(v);
    return true;
}

// JSON output is a single line that also carries the device result. Text output omits it and
// leaves it to the exit code.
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

// Returns 2, the usage-error exit code, so callers can write return Usage(...).
int Usage(ctl::CtlContext& ctx, const std::string& why) {
    *ctx.err << "brommelivantos-ctl: " << why
             << "\nusage: brommelivantos-ctl light KIND [--mode N] [--brightness 0..4] "
                "[--speed 0..4] [--direction 0|1] [--colour RRGGBB] [--multi-colour 0|1]\n";
    return 2;
}

// Reads the device's current light record, lays the given options over it and sends it at most
// once. With no options nothing is sent and result stays kResultOk, so the command only prints.
int LightCommand(ctl::CtlContext& ctx) {
    if (ctx.args.empty()) return Usage(ctx, "light needs KIND");
    ctl::CommandSession session;
    std::unique_ptr<devices::CDevice> device = ctl::OpenDevice(ctx, ctx.args[0], session);
    if (!device) return 1;
    std::optional<profiles::LightInfo> light = device->LightRecord();
    if (!light) {
        *ctx.err << "brommelivantos-ctl: the " << ctx.args[0] << " has no lighting to set\n";
        return 2;
    }
    bool changed = false;
    // Options come as flag/value pairs starting at args[1], and a trailing flag without a value is
    // a usage error. Every parse error returns before ApplyLightRecord, so a half-valid command
    // line never reaches the device.
    for (size_t i = 1; i < ctx.args.size(); i += 2) {
        const std::string& flag = ctx.args[i];
        if (i + 1 >= ctx.args.size()) return Usage(ctx, flag + " needs a value");
        const std::string& value = ctx.args[i + 1];
        // Set before the value is checked, but any invalid value returns early, so it only takes
        // effect when every pair parsed.
        changed = true;
        if (flag == "--colour" || flag == "--color") {
            if (!ParseColour(value, *light)) return Usage(ctx, "the colour must be RRGGBB in hex");
            continue;
        }
        if (flag == "--mode") {
            const int modes = device->LightModeCount();
            int v = 0;
            // With modes == 0 the range would collapse to 0..0, so modes == 0 is tested as well
            // and any --mode is then refused. Example: a device with 5 modes accepts 0..4.
            if (!ParseNumber(value, 0, std::max(modes - 1, 0), v) || modes == 0)
                return Usage(ctx, "the mode must be 0.." + std::to_string(modes - 1));
            light->selectItem = uint8_t(v);
            continue;
        }
        const Option* option = nullptr;
        for (const Option& o : kOptions)
            if (flag == o.flag) option = &o;
        if (!option) return Usage(ctx, "unknown option " + flag);
        int v = 0;
        if (!ParseNumber(value, option->min, option->max, v))
            return Usage(ctx, flag + " must be " + std::to_string(option->min) + ".." +
                                  std::to_string(option->max));
        (*light).*(option->field) = uint8_t(v);
    }
    int result = devices::kResultOk;
    if (changed) {
        // Only runs when some option was given. A failure is reported with its meaning and code,
        // but the record is still printed below.
        const devices::Result r = device->ApplyLightRecord(*light);
        result = r.Code();
        if (!r.Ok()) {
            *ctx.err << "brommelivantos-ctl: the " << ctx.args[0]
                     << " did not take the lighting: " << devices::ResultMeaning(r) << " ("
                     << r.Code() << "); the profile keeps it\n";
        }
    }
    // Printed even when the device refused, showing the values that were requested; the exit code
    // is then 1.
    Print(ctx, *light, result);
    return result == devices::kResultOk ? 0 : 1;
}

}  // namespace

BROM_CTL_COMMAND("light",
                 "light KIND [--mode N] [--brightness 0..4] [--speed 0..4] [--direction 0|1] "
                 "[--colour RRGGBB] [--multi-colour 0|1]",
                 "Sets the device's lighting as its page does: the options given change, the\n"
                 "others keep their values; the device takes it at once and its current\n"
                 "profile keeps it. Without options prints the lighting. N is a mode index of\n"
                 "the kind's mode list. With --json: one JSON object with the result.",
                 &LightCommand);
