// Keyboard commands of brommelivantos-ctl: settings, apply, colours and
// stream. Each opens the keyboard as the program's device and reads it first.
#include <json/value.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "devices/keyboard/KeyboardDevice.h"
#include "profiles/ProfileCheck.h"
#include "tools/ctl/CtlCommand.h"
#include "tools/ctl/CtlSupport.h"

namespace {

using devices::keyboard::CKeyboardDevice;
using devices::keyboard::KeyboardSettingsPage;

// The kind name passed to OpenDevice and to RefuseInvalidProfile.
constexpr const char* kKind = "keyboard";

// The keyboard as the program has it: its device, opened and read.
class KeyboardSession {
  public:
    // Succeeds only when both the settings page and the key table are valid. When the session runs
    // through a receiver, the failure message adds the receiver hint.
    bool Open(ctl::CtlContext& ctx) {
        std::unique_ptr<devices::CDevice> device = ctl::OpenDevice(ctx, kKind, session_);
        // Ownership moves from the generic pointer into the keyboard pointer; the static_cast
        // relies on OpenDevice returning a CKeyboardDevice for kKind.
        device_.reset(static_cast<CKeyboardDevice*>(device.release()));
        if (!device_) return false;
        if (device_->Engine()->SettingsValid() && device_->Engine()->KeyTableValid()) return true;
        *ctx.err << "brommelivantos-ctl: the keyboard does not answer"
                 << (session_.OnReceiver() ? " (switched off or out of the receiver's range)" : "")
                 << "\n";
        return false;
    }
    // Valid only after Open has returned true.
    CKeyboardDevice& Device() { return *device_; }
    devices::keyboard::CKeyboardEngine& Engine() { return *device_->Engine(); }

  private:
    ctl::CommandSession session_;
    std::unique_ptr<CKeyboardDevice> device_;
};

// Always returns false; callers use the comma operator after it to return exit status 2.
bool Usage(ctl::CtlContext& ctx, const char* usage) {
    *ctx.err << "usage: brommelivantos-ctl " << usage << "\n";
    return false;
}

// --- settings ------------------------------------------------------------------

Json::Value SettingsJson(const KeyboardSettingsPage& p, int profile) {
    // Light fields come from AddLightFields and the other fields from the page's accessors.
    // rollover_flag is read from Key6Flag, and raw is the page's bytes in hex.
    Json::Value v(Json::objectValue);
    v["current_profile"] = profile;
    ctl::AddLightFields(v, p);
    v["second_mode"] = p.SecondMode();
    v["w_flag"] = p.WFlag();
    v["rollover_flag"] = p.Key6Flag();
    v["win_lock"] = p.WinFlag();
    v["polling_index"] = p.PollingIndex();
    v["custom_bank"] = p.CustomBank();
    v["raw"] = ctl::Hex(p.bytes);
    return v;
}

int SettingsCommand(ctl::CtlContext& ctx) {
    // Only the single argument "keyboard" is accepted; any other count prints usage and returns 2.
    if (ctx.args.size() != 1) return Usage(ctx, "settings keyboard"), 2;
    KeyboardSession s;
    if (!s.Open(ctx)) return 1;
    const Json::Value v = SettingsJson(s.Engine().Mirror(), s.Engine().CurrentProfile());
    if (ctx.json) {
        *ctx.out << ctl::OneLineJson(v) << "\n";
        return 0;
    }
    // Text mode prints each member in member-name order, with its value converted by asString.
    for (const std::string& key : v.getMemberNames())
        *ctx.out << key << ": " << v[key].asString() << "\n";
    return 0;
}

// --- apply -----------------------------------------------------------------------

int ApplyCommand(ctl::CtlContext& ctx) {
    // Expects the word "keyboard" followed by the profile path.
    if (ctx.args.size() != 2) return Usage(ctx, "apply keyboard PROFILE.Json"), 2;
    const std::string& path = ctx.args[1];
    // The file is checked before the keyboard is opened, so a refused profile sends nothing and
    // needs no device at all.
    const profiles::ProfileCheck check =
        profiles::CheckProfileFile(path, profiles::ProfileKind::kKeyboard);
    if (!ctl::RefuseInvalidProfile(ctx, path, check, kKind)) return 2;
    KeyboardSession s;
    if (!s.Open(ctx)) return 1;
    // The file is applied to the keyboard only; the user's profile stays.
    if (!s.Device().Profile().UseProfileTree(check.file)) return 2;  // checked above
    std::ostream& out = *ctx.out;
    // The results of each part (settings, macros, key table, colours) are reported line by line,
    // whatever their outcome.
    const devices::keyboard::KeyboardApplyResults r = s.Engine().ApplyWholeProfile();
    out << "drop stale macros: " << (r.droppedStaleMacros ? "changed" : "none") << "\n";
    out << "settings: " << ctl::Outcome(r.settings) << "\n";
    out << "used macros:";
    for (int m : r.usedMacros)
        out << " " << m;
    out << (r.usedMacros.empty() ? " none\n" : "\n");
    out << "macros: " << ctl::MacroOutcome(r.macros) << "\n";
    out << "key table: " << (r.keys ? ctl::Outcome(*r.keys) : std::string("skipped")) << "\n";
    out << "custom colours: " << (r.colours ? ctl::Outcome(*r.colours) : std::string("not used"))
        << "\n";
    // Full success needs the settings result to be ok, the macro result to be 0, and the key table
    // to be sent and ok; the colours must be either unused or have result 1. A skipped key table
    // counts as a failure.
    const bool ok = r.settings == devices::kResultOk && r.macros == 0 && r.keys &&
                    *r.keys == devices::kResultOk && (!r.colours || *r.colours == 1);
    if (!ok) *ctx.err << "brommelivantos-ctl: the profile was not applied completely\n";
    return ok ? 0 : 1;
}

// --- colours ----------------------------------------------------------------------

int ColoursCommand(ctl::CtlContext& ctx) {
    // Accepts "keyboard" alone or "keyboard BANK".
    if (ctx.args.empty() || ctx.args.size() > 2) return Usage(ctx, "colours keyboard [BANK]"), 2;
    KeyboardSession s;
    if (!s.Open(ctx)) return 1;
    // By default the bank is the current one from the settings page; an explicit BANK from 0 to
    // 255 overrides it.
    long bank = s.Engine().Mirror().CustomBank();
    if (ctx.args.size() == 2 && !ctl::ParseDecimal(ctx.args[1], 0, 255, bank))
        return Usage(ctx, "colours keyboard [BANK] (BANK 0..255)"), 2;
    std::array<devices::Rgb, devices::keyboard::kPositions> colours{};
    const devices::Result r = s.Engine().ReadCustomColours(int(bank), colours);
    if (!r.Ok()) {
        *ctx.err << "brommelivantos-ctl: colours: result " << ctl::Outcome(r) << "\n";
        return 1;
    }
    const auto leds = s.Engine().LedMap();
    Json::Value list(Json::arrayValue);
    for (size_t pos = 0; pos < colours.size(); ++pos) {
        // Positions whose LED map entry is kAbsent have no light and are left out of both the text
        // and the JSON output.
        if (leds[pos] == devices::keyboard::kAbsent) continue;
        const std::string c = ctl::ColourHex(colours[pos].r, colours[pos].g, colours[pos].b);
        if (!ctx.json) {
            *ctx.out << pos << "\t" << int(leds[pos]) << "\t" << c << "\n";
            continue;
        }
        Json::Value e(Json::objectValue);
        e["position"] = Json::UInt(pos);
        e["led"] = leds[pos];
        e["colour"] = c;
        list.append(e);
    }
    if (ctx.json) {
        Json::Value v(Json::objectValue);
        v["bank"] = Json::Int(bank);
        v["colours"] = list;
        *ctx.out << ctl::OneLineJson(v) << "\n";
    }
    return 0;
}

// --- stream -------------------------------------------------------------------------

int StreamCommand(ctl::CtlContext& ctx) {
    // After "keyboard" the options come in pairs of name and value, so the loop steps by two.
    constexpr const char* kUsage = "stream keyboard --colour RRGGBB [--seconds S]";
    std::string colour;
    long seconds = 5;
    for (size_t i = 1; i < ctx.args.size(); i += 2) {
        // An option given without its value prints usage.
        if (i + 1 >= ctx.args.size()) return Usage(ctx, kUsage), 2;
        if (ctx.args[i] == "--colour" || ctx.args[i] == "--color")
            colour = ctx.args[i + 1];
        else if (ctx.args[i] == "--seconds" && ctl::ParseDecimal(ctx.args[i + 1], 1, 3600, seconds))
            continue;
        else
            return Usage(ctx, kUsage), 2;
    }
    // Requires exactly six hex digits; for example "FF8000" parses to 0xFF8000.
    if (colour.size() != 6 ||
        colour.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return Usage(ctx, kUsage), 2;
    const unsigned long rgb = std::strtoul(colour.c_str(), nullptr, 16);
    KeyboardSession s;
    if (!s.Open(ctx)) return 1;
    CKeyboardDevice& keyboard = s.Device();
    // The ambient-colour mode takes its colour from the host, frame by frame.
    profiles::LightInfo light = *keyboard.LightRecord();
    light.selectItem = devices::keyboard::kModeAmbientColour;
    light.light = 4;
    light.speed = 4;  // a new frame as soon as the last went out
    if (const devices::Result r = keyboard.ApplyLightRecord(light); !r.Ok()) {
        *ctx.err << "brommelivantos-ctl: stream: the keyboard did not take the mode: "
                 << ctl::Outcome(r) << "\n";
        return 1;
    }
    // Splits the value into its components: 0xFF8000 gives 255, 128 and 0.
    const uint32_t values[] = {uint32_t(rgb >> 16 & 0xFF), uint32_t(rgb >> 8 & 0xFF),
                               uint32_t(rgb & 0xFF)};
    keyboard.FeedAudioColor(values);
    keyboard.OnLightControlStatus(1);
    if (!keyboard.StartLightThread()) return 1;
    // The light thread streams while this thread sleeps; StopThreads ends it before the counts are
    // read.
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    keyboard.StopThreads();
    *ctx.out << "frames: " << keyboard.StreamedFrames()
             << "\ndropped: " << keyboard.Command().DroppedLightFrames() << "\n";
    // Exits 1 when no frame was streamed at all.
    return keyboard.StreamedFrames() > 0 ? 0 : 1;
}

}  // namespace

// Registers the four keyboard commands; each also passes "keyboard" as a final argument.
BROM_CTL_COMMAND("settings", "settings keyboard",
                 "Reads the keyboard's current settings page and prints it decoded: current\n"
                 "profile, light mode code, brightness, speed, direction, multi-colour flag,\n"
                 "colour, second mode, the W, rollover and Windows-key lock switches, polling\n"
                 "index, custom colour bank and the raw 34 bytes. With --json: one object.",
                 &SettingsCommand, "keyboard");
BROM_CTL_COMMAND("apply", "apply keyboard PROFILE.Json",
                 "Sends a profile file to the keyboard as a profile switch does: settings\n"
                 "page, the macros its keys use, the key table, and in the custom-colour mode\n"
                 "its colours. A file that is no valid keyboard profile is refused with each\n"
                 "fault named, and nothing is sent.",
                 &ApplyCommand, "keyboard");
BROM_CTL_COMMAND("colours", "colours keyboard [BANK]",
                 "Reads a custom colour bank (the current one without BANK) and prints one\n"
                 "line per key position with a light: position, LED index, colour.",
                 &ColoursCommand, "keyboard");
BROM_CTL_COMMAND("stream", "stream keyboard --colour RRGGBB [--seconds S]",
                 "Drives the keyboard's lights from the host for S seconds (default 5) in the\n"
                 "ambient-colour mode: one colour, streamed frame by frame. The mode stays in\n"
                 "the keyboard's profile. Prints the frames sent and dropped.",
                 &StreamCommand, "keyboard");
