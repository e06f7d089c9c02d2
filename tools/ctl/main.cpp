// brommelivantos-ctl: the command-line interface to the devices and profiles.
#include <algorithm>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "tools/ctl/CtlCommand.h"
#include "tools/ctl/CtlSupport.h"

namespace ctl {

// A function-local static is built on first use, so a registration made from another file's static
// initializer never meets an unconstructed vector.
std::vector<CtlCommandInfo>& Registry() {
    static std::vector<CtlCommandInfo> commands;
    return commands;
}

void RegisterCommand(const CtlCommandInfo& info) {
    Registry().push_back(info);
}

const std::vector<CtlCommandInfo>& Commands() {
    return Registry();
}

// Several entries may share a name and differ by kind. An entry without a kind matches on the name
// alone; one with a kind also needs args[0] to equal that kind. If nothing matches, the kinds of
// entries with that name are collected so the caller can list them.
const CtlCommandInfo* FindCommand(const std::string& name, const std::vector<std::string>& args,
                                  std::vector<std::string>* kinds) {
    for (const CtlCommandInfo& c : Registry()) {
        if (name != c.name) continue;
        if (!c.kind) return &c;
        if (!args.empty() && args[0] == c.kind) return &c;
        if (kinds) kinds->push_back(c.kind);
    }
    return nullptr;
}

}  // namespace ctl

namespace {

void PrintHelp(std::ostream& out) {
    out << "Usage: brommelivantos-ctl [OPTIONS] COMMAND [ARGS...]\n\n"
           "Talks to the supported mice, keyboards, mouse pads and headsets, and reads "
           "profiles.\n\n"
           "Options:\n"
           "  --simulate=LIST  use demo devices instead of real ones; LIST is a comma-separated\n"
           "                   list of: mouse, mouse-receiver, keyboard, keyboard-receiver,\n"
           "                   mousepad, headset, or all (every one of them)\n"
           "  --trace          print every report written (\"> \") and read (\"< \") as hex\n"
           "  --json           machine-readable output where a command supports it\n"
           "  --force          touch real devices, and change profile lists and the audio\n"
           "                   styles, even while the program is running\n"
           "  --help           show this help\n\n"
           "Commands:\n";
    // Sorts a copy so that the registry keeps its order.
    auto commands = ctl::Commands();
    std::sort(commands.begin(), commands.end(),
              [](const auto& a, const auto& b) { return std::strcmp(a.usage, b.usage) < 0; });
    for (const auto& c : commands) {
        out << "  " << c.usage << "\n";
        std::string help = c.help;
        // Each help line is printed indented under its usage line. A trailing newline adds no
        // empty line, because start then equals the size and the loop ends.
        size_t start = 0;
        while (start < help.size()) {
            size_t end = help.find('\n', start);
            if (end == std::string::npos) end = help.size();
            out << "      " << help.substr(start, end - start) << "\n";
            start = end + 1;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    ctl::CtlContext ctx;
    ctx.out = &std::cout;
    ctx.err = &std::cerr;
    std::string command;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Options are read only before the command. Every word after it, even one starting with
        // "--", goes to the command's arguments.
        if (!command.empty()) {
            ctx.args.push_back(a);
        } else if (a == "--help" || a == "-h") {
            PrintHelp(std::cout);
            return 0;
        } else if (a.rfind("--simulate=", 0) == 0) {
            // 11 is the length of "--simulate=".
            ctx.simulate = a.substr(11);
            // An empty list would silently mean the real devices.
            if (ctx.simulate.empty()) {
                std::cerr << "brommelivantos-ctl: --simulate= needs a list of demo devices "
                             "(see --help), or use --simulate for all of them\n";
                return 2;
            }
        } else if (a == "--simulate") {
            ctx.simulate = "all";
        } else if (a == "--trace") {
            ctx.trace = true;
        } else if (a == "--json") {
            ctx.json = true;
        } else if (a == "--force") {
            ctx.force = true;
        } else if (a.rfind("--", 0) == 0) {
            std::cerr << "brommelivantos-ctl: unknown option " << a << " (see --help)\n";
            return 2;
        } else {
            command = a;
        }
    }
    // With no command, help goes to stderr and the exit is 2, unlike --help, which uses stdout and
    // exits 0.
    if (command.empty()) {
        PrintHelp(std::cerr);
        return 2;
    }
    if (command == "help") {
        PrintHelp(std::cout);
        return 0;
    }
    std::vector<std::string> kinds;
    if (const ctl::CtlCommandInfo* c = ctl::FindCommand(command, ctx.args, &kinds)) {
        // The bus is prepared only once a command is found, so an unknown command never touches a
        // device; if preparation fails the exit is 2.
        if (!ctl::PrepareBus(ctx)) return 2;
        return c->handler(ctx);
    }
    // The name exists but every entry with it needs a matching KIND as its first argument. Kinds a
    // and b print "needs KIND, one of: a, b".
    if (!kinds.empty()) {
        std::string list;
        for (const std::string& k : kinds)
            list += (list.empty() ? "" : ", ") + k;
        std::cerr << "brommelivantos-ctl: " << command << " needs KIND, one of: " << list
                  << " (see --help)\n";
        return 2;
    }
    std::cerr << "brommelivantos-ctl: unknown command '" << command << "' (see --help)\n";
    return 2;
}
