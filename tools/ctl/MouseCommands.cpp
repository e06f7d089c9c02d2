// Mouse commands of brommelivantos-ctl: settings, apply, set-dpi. Each opens
// the mouse's command channel (ctl::CommandSession: the cable first, else the
// receiver) and runs the mouse engine on it.
#include <json/value.h>
#include <json/writer.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

#include "devices/DeviceChannel.h"
#include "devices/mouse/MouseEngine.h"
#include "profiles/AppFolders.h"
#include "profiles/MouseProfiledata.h"
#include "profiles/ProfileCheck.h"
#include "tools/ctl/CtlCommand.h"
#include "tools/ctl/CtlSupport.h"

namespace {
using devices::mouse::CMouseEngine;
using devices::mouse::MouseSettingsPage;

// Used by apply when the settings page could not be read or reports a zero width or height.
constexpr uint16_t kFallbackWidth = 1920, kFallbackHeight = 1080;

// An opened mouse with its engine and a profile object that is never saved.
class MouseSession {
  public:
    // The engine is created only after the channel opened, so Engine() is valid only once Open
    // returned true. LoadConfigLists runs before any read from the mouse.
    bool Open(ctl::CtlContext& ctx) {
        if (!session_.Open(ctx, "mouse")) return false;
        engine_ = std::make_unique<CMouseEngine>(
            session_.Channel(), profile_,
            devices::mouse::MouseEngineFolders{
                profiles::DeviceFolderPath(CMouseEngine::kFolderName),
                profiles::GetDefaultDataFolder()});
        engine_->LoadConfigLists();
        return true;
    }

    // DeviceInfo, key table and the settings page; prints why on failure.
    bool ReadMouse(ctl::CtlContext& ctx) {
        // ReadStartup runs first, and its failure skips ReadMirror. The range hint is added only
        // when the session reached the mouse through the receiver.
        if (engine_->ReadStartup() == devices::kResultOk &&
            engine_->ReadMirror() == devices::kResultOk)
            return true;
        *ctx.err << "brommelivantos-ctl: the mouse does not answer"
                 << (session_.OnReceiver() ? " (switched off or out of the receiver's range)" : "")
                 << "\n";
        return false;
    }

    CMouseEngine& Engine() { return *engine_; }
    profiles::CMouseProfiledata& Profile() { return profile_; }

  private:
    // Members are destroyed in reverse order, so engine_ goes before the profile and the session
    // it was built from.
    ctl::CommandSession session_;
    profiles::CMouseProfiledata profile_;
    std::unique_ptr<CMouseEngine> engine_;
};

// Needs the exact argument count and "mouse" as the kind. With the right count but another kind it
// names the restriction; with a wrong count it prints the usage. Callers return 2 on false.
bool IsMouse(ctl::CtlContext& ctx, const char* usage, size_t args) {
    if (ctx.args.size() == args && ctx.args[0] == "mouse") return true;
    if (ctx.args.size() == args)
        *ctx.err << "brommelivantos-ctl: only the mouse has this command\n";
    else
        *ctx.err << "usage: brommelivantos-ctl " << usage << "\n";
    return false;
}

// A decimal number within min..max; prints what is wrong with it otherwise.
bool ParseInt(ctl::CtlContext& ctx, const char* name, const std::string& text, long min, long max,
              long& out) {
    // strtol sets errno only on overflow, so it is cleared first to tell ERANGE apart. Empty text
    // and trailing characters such as "12x" are rejected; leading white space is accepted by
    // strtol.
    errno = 0;
    char* end = nullptr;
    out = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || !end || *end != '\0') {
        *ctx.err << "brommelivantos-ctl: " << name << " must be a whole number, not '" << text
                 << "'\n";
        return false;
    }
    if (errno == ERANGE || out < min || out > max) {
        *ctx.err << "brommelivantos-ctl: " << name << " " << text << " is out of range: " << min
                 << ".." << max << "\n";
        return false;
    }
    return true;
}

// --- settings ---------------------------------------------------------------

Json::Value StageJson(const profiles::DPIStage& s, const devices::mouse::CMouseDpiRules& dpi) {
    // Each stage keeps both its raw steps and the DPI they convert to under the mouse's rules.
    Json::Value v(Json::objectValue);
    v["enabled"] = s.stageActive;
    v["xy"] = s.stageXY;
    v["x_steps"] = s.stageDPIX;
    v["x_dpi"] = dpi.StepsToDpi(s.stageDPIX);
    v["y_steps"] = s.stageDPIY;
    v["y_dpi"] = dpi.StepsToDpi(s.stageDPIY);
    v["colour"] = ctl::ColourHex(s.red, s.green, s.blue);
    return v;
}

Json::Value SettingsJson(const MouseSettingsPage& p, int profile,
                         const devices::mouse::CMouseDpiRules& dpi) {
    Json::Value v(Json::objectValue);
    v["current_profile"] = profile;
    ctl::AddLightFields(v, p);
    v["polling_index"] = p.PollingIndex();
    v["active_stage"] = p.ActiveStage();
    v["stages"] = Json::Value(Json::arrayValue);
    for (size_t i = 0; i < MouseSettingsPage::kStageCount; ++i)
        v["stages"].append(StageJson(p.Stage(i), dpi));
    v["screen_width"] = p.ScreenWidth();
    v["screen_height"] = p.ScreenHeight();
    v["correct_min_sq"] = p.CorrectMinSq();
    v["correct_pix_thresh"] = p.CorrectPixThresh();
    return v;
}

// Text output is read back from the same Json value as --json, so both formats show the same
// numbers.
void PrintSettingsText(std::ostream& out, const Json::Value& v) {
    for (const char* key : {"current_profile", "light_mode_code", "brightness", "speed",
                            "direction", "multi_color", "colour", "polling_index", "active_stage"})
        out << key << ": " << v[key].asString() << "\n";
    for (Json::ArrayIndex i = 0; i < v["stages"].size(); ++i) {
        const Json::Value& s = v["stages"][i];
        out << "stage " << i << ": enabled " << s["enabled"].asInt() << "  xy " << s["xy"].asInt()
            << "  x " << s["x_steps"].asInt() << " (" << s["x_dpi"].asInt() << " dpi)  y "
            << s["y_steps"].asInt() << " (" << s["y_dpi"].asInt() << " dpi)  colour "
            << s["colour"].asString() << "\n";
    }
    out << "screen: " << v["screen_width"].asInt() << "x" << v["screen_height"].asInt() << "\n";
    out << "correct_min_sq: " << v["correct_min_sq"].asInt() << "\n";
    out << "correct_pix_thresh: " << v["correct_pix_thresh"].asInt() << "\n";
}

int SettingsCommand(ctl::CtlContext& ctx) {
    if (!IsMouse(ctx, "settings mouse", 1)) return 2;
    MouseSession s;
    if (!s.Open(ctx) || !s.ReadMouse(ctx)) return 1;
    const Json::Value v =
        SettingsJson(s.Engine().Mirror(), s.Engine().CurrentProfile(), s.Engine().Dpi());
    if (ctx.json)
        *ctx.out << ctl::OneLineJson(v) << "\n";
    else
        PrintSettingsText(*ctx.out, v);
    return 0;
}

// --- apply ------------------------------------------------------------------

int ApplyCommand(ctl::CtlContext& ctx) {
    if (ctx.args.size() != 2 || ctx.args[0] != "mouse") {
        *ctx.err << "usage: brommelivantos-ctl apply mouse PROFILE.Json\n";
        return 2;
    }
    // Only a valid mouse profile is sent, and nothing at all otherwise.
    const std::string& path = ctx.args[1];
    // The file is checked before the mouse is opened, so an invalid file never reaches the device
    // and returns 2.
    const profiles::ProfileCheck check =
        profiles::CheckProfileFile(path, profiles::ProfileKind::kMouse);
    if (!ctl::RefuseInvalidProfile(ctx, path, check, "mouse")) return 2;
    MouseSession s;
    if (!s.Profile().UseProfileTree(check.file)) return 2;  // checked above
    if (!s.Open(ctx)) return 1;
    CMouseEngine& engine = s.Engine();
    std::ostream& out = *ctx.out;
    // Each step runs before its line is printed, so that its traced reports
    // come first, on lines of their own.
    const int startup = engine.ReadStartup();
    out << "read device: " << ctl::Outcome(startup) << "\n";
    const bool mirror = engine.ReadMirror() == devices::kResultOk;
    // The page is copied even when ReadMirror failed. Example: a page reporting 2560x1440 keeps
    // that size, while width 0 or a failed read falls back to 1920x1080.
    const MouseSettingsPage page = engine.Mirror();
    // The mouse's own screen size is kept; a page without one gets a common size.
    if (mirror && page.ScreenWidth() && page.ScreenHeight())
        engine.SetScreenSize(page.ScreenWidth(), page.ScreenHeight());
    else
        engine.SetScreenSize(kFallbackWidth, kFallbackHeight);

    const devices::mouse::MouseApplyResults r = engine.ApplyWholeProfile();
    out << "drop stale macros: " << (r.droppedStaleMacros ? "changed" : "none") << "\n";
    out << "settings: " << ctl::Outcome(r.settings) << "\n";
    out << "used macros:";
    for (int m : r.usedMacros)
        out << " " << m;
    out << (r.usedMacros.empty() ? " none\n" : "\n");
    out << "macros: " << ctl::MacroOutcome(r.macros) << "\n";
    // keys is empty when the key-table step was skipped, and that counts as not applied.
    out << "key table: " << (r.keys ? ctl::Outcome(*r.keys) : std::string("skipped")) << "\n";
    // Success needs the settings ok, a macros result of 0, and a key-table step that ran and
    // returned ok.
    const bool ok = r.settings == devices::kResultOk && r.macros == 0 && r.keys &&
                    *r.keys == devices::kResultOk;
    if (!ok) *ctx.err << "brommelivantos-ctl: the profile was not applied completely\n";
    return ok ? 0 : 1;
}

// --- set-dpi ------------------------------------------------------------------

int SetDpiCommand(ctl::CtlContext& ctx) {
    if (!IsMouse(ctx, "set-dpi mouse STAGE DPI", 3)) return 2;
    // A DPI the mouse does not have is held at its nearest (the mouse's
    // range is known once it answers); beyond this bound it is a mistake.
    constexpr long kMaxTypedDpi = 1'000'000;
    long stage = 0, dpi = 0;
    // STAGE must lie within 0..kStageCount-1, and DPI is bounded only loosely here because the
    // mouse's real range is known only after it answers.
    if (!ParseInt(ctx, "STAGE", ctx.args[1], 0, MouseSettingsPage::kStageCount - 1, stage) ||
        !ParseInt(ctx, "DPI", ctx.args[2], 0, kMaxTypedDpi, dpi))
        return 2;
    MouseSession s;
    if (!s.Open(ctx) || !s.ReadMouse(ctx)) return 1;
    CMouseEngine& engine = s.Engine();
    MouseSettingsPage page = engine.Mirror();
    // Only the chosen stage changes; the rest of the page is written back as it was read.
    profiles::DPIStage st = page.Stage(static_cast<size_t>(stage));
    // The printed DPI is converted back from these steps, so it can differ from the typed value
    // when the mouse has no exact step for it.
    const int steps = engine.Dpi().DpiToSteps(static_cast<int>(dpi));
    // X and Y get the same step count.
    st.stageDPIX = st.stageDPIY = static_cast<uint16_t>(steps);
    page.SetStage(static_cast<size_t>(stage), st);
    const int r = engine.WriteMirrorPage(page);
    if (r != devices::kResultOk) {
        *ctx.err << "brommelivantos-ctl: set-dpi: result " << ctl::Outcome(r) << "\n";
        return 1;
    }
    *ctx.out << "stage " << stage << ": " << engine.Dpi().StepsToDpi(steps) << " DPI (" << steps
             << " steps)\n";
    return 0;
}

}  // namespace

BROM_CTL_COMMAND("settings", "settings mouse",
                 "Reads the mouse's current settings page and prints it decoded: current\n"
                 "profile, light mode code, brightness, speed, direction, multi-colour flag,\n"
                 "colour, polling index, active stage, each DPI stage (enabled, separate X/Y,\n"
                 "X and Y in steps and DPI, colour), screen size and the motion-correction\n"
                 "values. With --json: one JSON object.",
                 &SettingsCommand, "mouse");
BROM_CTL_COMMAND("apply", "apply mouse PROFILE.Json",
                 "Sends a profile file to the mouse as a profile switch does: settings page,\n"
                 "the macros its keys use (from the mouse's data folder), then the key table.\n"
                 "Prints each step's result; the file is not changed. A file that is no valid\n"
                 "mouse profile (another kind, values of the wrong type or out of range) is\n"
                 "refused with each fault named, and nothing is sent.",
                 &ApplyCommand, "mouse");
BROM_CTL_COMMAND("set-dpi", "set-dpi mouse STAGE DPI",
                 "Sets DPI stage STAGE (0..4) of the mouse's current settings page to DPI (X\n"
                 "and Y), converted to the mouse's steps (raised to its minimum, held at its\n"
                 "maximum), and prints the DPI the mouse now has.",
                 &SetDpiCommand, "mouse");
