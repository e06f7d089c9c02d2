// autostart on|off|show: whether the desktop starts the program with the
// session, into the tray (the settings window's option). Only the user's
// autostart entry changes; no device is used.
#include <unistd.h>

#include <ostream>
#include <string>

#include "profiles/Autostart.h"
#include "tools/ctl/CtlCommand.h"
#include "tools/ctl/CtlSupport.h"

namespace {

// Reads the entry back rather than assuming it, so after "on" or "off" the printed state is what
// the write actually left. JSON gives a boolean and the quoted path; text gives "on" or "off", a
// tab and the path.
void PrintState(ctl::CtlContext& ctx) {
    const bool on = profiles::IsAutostartOn();
    if (ctx.json) {
        *ctx.out << "{\"autostart\": " << (on ? "true" : "false")
                 << ", \"file\": " << ctl::JsonString(profiles::AutostartFilePath()) << "}\n";
        return;
    }
    *ctx.out << (on ? "on" : "off") << "\t" << profiles::AutostartFilePath() << "\n";
}

// Exit code 2 marks a usage error, kept apart from the 1 returned when the entry cannot be written
// or removed.
int Usage(ctl::CtlContext& ctx) {
    *ctx.err << "usage: brommelivantos-ctl autostart on|off|show\n";
    return 2;
}

int SwitchOn(ctl::CtlContext& ctx) {
    const std::string program = profiles::ProgramExecutable();
    // The executable is checked before anything is written, so no entry is created for a missing
    // or non-executable program.
    if (::access(program.c_str(), X_OK) != 0) {
        *ctx.err << "brommelivantos-ctl: there is no program to start at " << program << "\n";
        return 1;
    }
    if (!profiles::SetAutostart(true, program)) {
        *ctx.err << "brommelivantos-ctl: could not write " << profiles::AutostartFilePath() << "\n";
        return 1;
    }
    return 0;
}

int SwitchOff(ctl::CtlContext& ctx) {
    if (!profiles::SetAutostart(false, {})) {
        *ctx.err << "brommelivantos-ctl: could not remove " << profiles::AutostartFilePath()
                 << "\n";
        return 1;
    }
    return 0;
}

int AutostartCommand(ctl::CtlContext& ctx) {
    // Exactly one word is accepted. "show" falls through with result 0 and only prints.
    if (ctx.args.size() != 1) return Usage(ctx);
    const std::string& what = ctx.args[0];
    int result = 0;
    if (what == "on") {
        result = SwitchOn(ctx);
    } else if (what == "off") {
        result = SwitchOff(ctx);
    } else if (what != "show") {
        return Usage(ctx);
    }
    // On failure the reason is already on err, and the state is not printed.
    if (result == 0) PrintState(ctx);
    return result;
}

}  // namespace

BROM_CTL_COMMAND(
    "autostart", "autostart on|off|show",
    "start the program with the desktop session, into the tray, or not (the settings\n"
    "window's option): writes or removes $XDG_CONFIG_HOME/autostart/brommelivantos.desktop,\n"
    "which starts the program beside this tool with --minimized; prints on or off and\n"
    "the file (--json: {autostart, file})",
    AutostartCommand);
