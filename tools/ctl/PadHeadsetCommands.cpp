// Mouse pad and headset commands of brommelivantos-ctl: settings and apply.
// Each opens the device's command channel (ctl::CommandSession) and runs the
// lighting page engine both kinds share on it, with a profile object that is
// never saved.
#include <json/value.h>
#include <json/writer.h>

#include <memory>
#include <ostream>
#include <string>

#include "devices/headset/HeadsetDevice.h"
#include "devices/lightpage/LightPageEngine.h"
#include "devices/mousepad/MousePadDevice.h"
#include "profiles/AppFolders.h"
#include "profiles/ProfileCheck.h"
#include "profiles/Ze6533Profiledata.h"
#include "tools/ctl/CtlCommand.h"
#include "tools/ctl/CtlSupport.h"

namespace {

using devices::lightpage::CLightPageEngine;
using devices::lightpage::LightPage;

// What the two kinds' commands differ in.
struct LitKind {
    // The word passed to CommandSession::Open to pick the device, and printed in usage lines and
    // error messages.
    const char* word;
    // The shared lighting page description of the kind; its engine member configures the engine,
    // and its engine.profileKind is what apply checks a file against.
    const devices::lightpage::LightPageKind& page;
    // A file name only; Open joins it to the default data folder.
    const char* defaultProfileFile;
    // Makes a fresh profile object for each session: the pad uses the base CBasicProfiledata, the
    // headset CZe6533Profiledata.
    std::unique_ptr<profiles::CBasicProfiledata> (*makeProfile)();
};

// Instantiated once per profile class so that a plain function pointer can sit in LitKind.
template <class Profile>
std::unique_ptr<profiles::CBasicProfiledata> Make() {
    return std::make_unique<Profile>();
}

// Both kinds live at namespace scope, so the LitKind reference held by LitSession stays valid for
// the whole command.
const LitKind kPad{"mousepad", devices::mousepad::kMousePadLightPage,
                   devices::mousepad::kMousePadTraits.defaultProfileFile,
                   &Make<profiles::CBasicProfiledata>};
const LitKind kHeadset{"headset", devices::headset::kHeadsetLightPage,
                       devices::headset::kHeadsetTraits.defaultProfileFile,
                       &Make<profiles::CZe6533Profiledata>};

// An opened pad or headset with the page engine on its channel.
class LitSession {
  public:
    // The profile is created here, before Open, so Apply can load a file into it before the device
    // is opened; engine_ stays null until Open succeeds.
    explicit LitSession(const LitKind& kind) : kind_(kind), profile_(kind.makeProfile()) {}

    // Returns false and leaves engine_ null when the command channel cannot be opened, so Engine()
    // may only be used after a true result.
    bool Open(ctl::CtlContext& ctx) {
        if (!session_.Open(ctx, kind_.word)) return false;
        // The folder string is joined to file names with no separator added.
        const std::string data = profiles::GetDefaultDataFolder();
        // The engine holds the channel and the profile by reference. Members are destroyed in
        // reverse order, so engine_ goes before profile_ and session_.
        engine_ = std::make_unique<CLightPageEngine>(
            session_.Channel(), *profile_,
            devices::lightpage::LightPageFiles{
                data + "default_light.json", data + kind_.defaultProfileFile, {}},
            kind_.page.engine);
        // The config lists are loaded before Open returns, so Lists() is filled by the time
        // Settings reads the mode names.
        engine_->LoadConfigLists();
        return true;
    }
    CLightPageEngine& Engine() { return *engine_; }
    profiles::CBasicProfiledata& Profile() { return *profile_; }

  private:
    const LitKind& kind_;
    ctl::CommandSession session_;
    std::unique_ptr<profiles::CBasicProfiledata> profile_;
    std::unique_ptr<CLightPageEngine> engine_;
};

// Renders a result as its number followed by its meaning in parentheses.
std::string Outcome(int result) {
    return std::to_string(result) + " (" + devices::ResultMeaning(result) + ")";
}

// args is the exact size ctx.args must have: 1 for settings and 2 for apply, where ctx.args[1] is
// the profile path. On a mismatch it prints the usage line, adding PROFILE.Json only for the
// two-argument form, and the caller exits with 2.
bool Usage(ctl::CtlContext& ctx, const LitKind& kind, const char* form, size_t args) {
    if (ctx.args.size() == args) return true;
    *ctx.err << "usage: brommelivantos-ctl " << form << " " << kind.word
             << (args == 2 ? " PROFILE.Json" : "") << "\n";
    return false;
}

// --- settings -------------------------------------------------------------------

Json::Value SettingsJson(const LightPage& p, int profile, const profiles::ConfigLists& lists) {
    Json::Value v(Json::objectValue);
    // The index may be negative, or past the end of lists.modes, for a code the lists do not hold;
    // the name then falls back to "unknown".
    const int mode = devices::lightpage::LightModeIndex(lists, p.ModeCode());
    v["current_profile"] = profile;
    v["light_mode_code"] = p.ModeCode();
    v["light_mode"] = mode;
    v["light_mode_name"] = mode >= 0 && size_t(mode) < lists.modes.size()
                               ? lists.modes[size_t(mode)].name
                               : std::string("unknown");
    v["brightness"] = p.Brightness();
    v["speed"] = p.Speed();
    v["multi_color"] = p.MultiColour() ? 1 : 0;
    v["colour"] = ctl::ColourHex(p.Red(), p.Green(), p.Blue());
    // The bytes the program writes back as the device gave them.
    v["byte_4"] = ctl::Hex(p.bytes[4]);
    // Runs from byte 9 to the end of the page bytes, printed with spaces between them.
    v["bytes_9_20"] = ctl::Hex(std::span<const uint8_t>(p.bytes).subspan(9), " ");
    return v;
}

// Exits with 2 on a wrong argument count, 1 when the device cannot be opened or gives no page, and
// 0 after printing.
int Settings(ctl::CtlContext& ctx, const LitKind& kind) {
    if (!Usage(ctx, kind, "settings", 1)) return 2;
    LitSession s(kind);
    if (!s.Open(ctx)) return 1;
    // The mirror is filled from the device; on failure nothing goes to out.
    const devices::Result r = s.Engine().ReadMirror();
    if (!r.Ok()) {
        *ctx.err << "brommelivantos-ctl: the " << kind.word
                 << " did not give its lighting page: result " << Outcome(r) << "\n";
        return 1;
    }
    const Json::Value v =
        SettingsJson(s.Engine().Mirror(), s.Engine().CurrentProfile(), s.Engine().Lists());
    // An empty indentation makes the writer put the whole object on one line.
    if (ctx.json) {
        Json::StreamWriterBuilder b;
        b["indentation"] = "";
        *ctx.out << Json::writeString(b, v) << "\n";
        return 0;
    }
    // Text mode prints the same keys in a fixed order, each value converted by asString.
    for (const char* key : {"current_profile", "light_mode_code", "light_mode", "light_mode_name",
                            "brightness", "speed", "multi_color", "colour", "byte_4", "bytes_9_20"})
        *ctx.out << key << ": " << v[key].asString() << "\n";
    return 0;
}

// --- apply ----------------------------------------------------------------------

int Apply(ctl::CtlContext& ctx, const LitKind& kind) {
    // The file is checked and loaded into the profile before the device is opened, so a refused
    // file never touches the device.
    if (!Usage(ctx, kind, "apply", 2)) return 2;
    // Only a valid profile of the kind is sent, and nothing at all otherwise.
    const std::string& path = ctx.args[1];
    const profiles::ProfileCheck check =
        profiles::CheckProfileFile(path, kind.page.engine.profileKind);
    if (!ctl::RefuseInvalidProfile(ctx, path, check,
                                   profiles::ProfileKindName(kind.page.engine.profileKind)))
        return 2;
    LitSession s(kind);
    if (!s.Profile().UseProfileTree(check.file)) return 2;  // checked above
    if (!s.Open(ctx)) return 1;
    // Each step runs before its line is printed, so that its traced reports
    // come first, on lines of their own.
    const devices::Result read = s.Engine().ReadMirror();
    *ctx.out << "read page: " << Outcome(read) << "\n";
    // Only the write's result decides the exit code; the read result is printed but not tested.
    const devices::Result written = s.Engine().WriteSettings(0);
    *ctx.out << "settings: " << Outcome(written) << "\n";
    if (!written.Ok()) *ctx.err << "brommelivantos-ctl: the profile was not applied\n";
    return written.Ok() ? 0 : 1;
}

// These four wrappers bind a kind to each handler, since the registered handler takes only the
// context.
int PadSettings(ctl::CtlContext& ctx) {
    return Settings(ctx, kPad);
}
int HeadsetSettings(ctl::CtlContext& ctx) {
    return Settings(ctx, kHeadset);
}
int PadApply(ctl::CtlContext& ctx) {
    return Apply(ctx, kPad);
}
int HeadsetApply(ctl::CtlContext& ctx) {
    return Apply(ctx, kHeadset);
}

constexpr const char* kSettingsHelp =
    "Reads the lighting page and prints it decoded: current profile, light mode\n"
    "code, mode index and name, brightness, speed, multi-colour flag, colour, and\n"
    "the bytes the program writes back as read (byte 4, bytes 9-20) in hex. With\n"
    "--json: one JSON object.";
constexpr const char* kApplyHelp =
    "Sends a profile file's lighting as the page does: the page is read, then\n"
    "written at offset 0 with the file's light record. Prints each step's result;\n"
    "the file is not changed. A file that is no valid profile of the kind is\n"
    "refused with each fault named, and nothing is sent.";

}  // namespace

// Each verb is registered once per kind, and the last argument is the kind word.
BROM_CTL_COMMAND("settings", "settings mousepad", kSettingsHelp, &PadSettings, "mousepad");
BROM_CTL_COMMAND("settings", "settings headset", kSettingsHelp, &HeadsetSettings, "headset");
BROM_CTL_COMMAND("apply", "apply mousepad PROFILE.Json", kApplyHelp, &PadApply, "mousepad");
BROM_CTL_COMMAND("apply", "apply headset PROFILE.Json", kApplyHelp, &HeadsetApply, "headset");
