// brommelivantos-ctl macro: the macros of the mouse or the keyboard, as the
// macro editor keeps them in the device folder. "list" and "show" read;
// "add", "rename", "delete", "import" and "export" change the macro list as
// the editor's buttons do. A deleted macro's keys go back to their defaults
// and keys of later macros follow their macro, in every profile of the device
// (the device gets them with the next apply or profile switch). While the
// program runs it keeps these files: changes refuse unless --force is given.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "devices/macro/MacroStore.h"
#include "profiles/AppFolders.h"
#include "profiles/FolderFiles.h"
#include "profiles/KeyboardProfiledata.h"
#include "profiles/MouseProfiledata.h"
#include "profiles/ProfileList.h"
#include "tools/ctl/CtlCommand.h"
#include "tools/ctl/CtlSupport.h"

namespace {

using namespace devices::macro;

// Binds the kind word to its device folder, its profile kind and a factory for that kind's profile
// data object. The factory is used when a deletion rewrites the keys in the profile files.
struct MacroKind {
    const char* word;
    const char* folder;
    profiles::ProfileKind kind;
    std::unique_ptr<profiles::CBasicProfiledata> (*make)();
};

// Lets kKinds hold a plain function pointer that creates each profile class.
template <class P>
std::unique_ptr<profiles::CBasicProfiledata> Make() {
    return std::make_unique<P>();
}

// The kinds with a macro editor.
const MacroKind kKinds[] = {
    {"mouse", "mouse", profiles::ProfileKind::kMouse, Make<profiles::CMouseProfiledata>},
    {"keyboard", "keyboard", profiles::ProfileKind::kKeyboard,
     Make<profiles::CKeyboardProfiledata>},
};

constexpr const char* kUsage =
    "usage: brommelivantos-ctl macro list|add mouse|keyboard\n"
    "       brommelivantos-ctl macro show|delete KIND NAME|INDEX\n"
    "       brommelivantos-ctl macro rename KIND NAME|INDEX NEWNAME\n"
    "       brommelivantos-ctl macro export KIND NAME|INDEX FILE\n"
    "       brommelivantos-ctl macro import KIND FILE\n";

// Returns nullptr for an unknown word, which Run treats as a usage error.
const MacroKind* FindKind(const std::string& word) {
    for (const MacroKind& k : kKinds)
        if (word == k.word) return &k;
    return nullptr;
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The word for the down flag depends on the event type: horizontal moves read left/right, vertical
// moves up/down, and anything else down/up. Example: a vertical move with down set prints "up".
const char* ActionWord(const MacroEvent& e) {
    if (e.type == kMacroHorizontalMove) return e.down ? "left" : "right";
    if (e.type == kMacroVerticalMove) return e.down ? "up" : "down";
    return e.down ? "down" : "up";
}

// Each macro's event count comes from loading its events. JSON wraps the rows with the list file's
// path; text prints index, quoted name, identifier and event count per line.
int ListMacros(ctl::CtlContext& ctx, CMacroStore& store) {
    std::ostream& out = *ctx.out;
    if (ctx.json) out << "{\"list\": " << ctl::JsonString(store.ListPath()) << ", \"macros\": [";
    for (size_t i = 0; i < store.Count(); ++i) {
        const MacroListEntry& e = store.Entries()[i];
        const size_t events = store.Events(int(i)).size();
        if (ctx.json) {
            out << (i ? ", " : "") << "{\"index\": " << i
                << ", \"name\": " << ctl::JsonString(e.name)
                << ", \"identifier\": " << ctl::JsonString(e.guid) << ", \"events\": " << events
                << "}";
        } else {
            out << i << "  " << Quoted(e.name) << "  " << e.guid << "  " << events << " events\n";
        }
    }
    if (ctx.json) out << "]}\n";
    return 0;
}

// index comes from a successful store.Find (Run returns before a negative one), so Entry(index) is
// dereferenced without a check.
int ShowMacro(ctl::CtlContext& ctx, const CMacroStore& store, int index) {
    const std::vector<MacroEvent> events = store.Events(index);
    std::ostream& out = *ctx.out;
    const MacroListEntry& entry = *store.Entry(index);
    if (ctx.json) {
        out << "{\"index\": " << index << ", \"name\": " << ctl::JsonString(entry.name)
            << ", \"events\": [";
    } else {
        out << "macro " << index << " " << Quoted(entry.name) << ", " << events.size()
            << " events (type, name, action, code, delay ms):\n";
    }
    for (size_t i = 0; i < events.size(); ++i) {
        const MacroEvent& e = events[i];
        const std::string name = MacroEventName(e);
        if (ctx.json) {
            out << (i ? ", " : "") << "{\"type\": " << e.type
                << ", \"name\": " << ctl::JsonString(name) << ", \"action\": \"" << ActionWord(e)
                << "\", \"button\": " << unsigned(e.button) << ", \"delay\": " << e.delay << "}";
        } else {
            // An event with an empty name prints "-" so the columns stay aligned: position, type,
            // name, action, button code, delay.
            out << "  " << i << ": " << e.type << " " << (name.empty() ? "-" : name) << " "
                << ActionWord(e) << " " << unsigned(e.button) << " " << e.delay << "\n";
        }
    }
    if (ctx.json) out << "]}\n";
    return 0;
}

// Turns a refused change into one stderr line and returns 1. kNotAMacro and kFileError print the
// store's own reason text; kDone adds no text.
int Refused(ctl::CtlContext& ctx, const CMacroStore& store, const MacroChangeResult& r) {
    std::ostream& err = *ctx.err;
    err << "brommelivantos-ctl: ";
    switch (r.change) {
        case MacroChange::kLimit:
            err << "there are already " << kMacroLimit << " macros; delete one first";
            break;
        case MacroChange::kBlankName:
            err << "the name is empty or only white space";
            break;
        case MacroChange::kDuplicateName:
            err << "a macro already has the name " << Quoted(r.name) << " (case is ignored)";
            break;
        case MacroChange::kNoMacro:
            err << "no such macro in " << store.ListPath();
            break;
        case MacroChange::kBadIdentifier:
            err << "the macro's identifier cannot name a file of the device folder; its file "
                   "is left alone";
            break;
        case MacroChange::kNoEvents:
            err << "the macro " << Quoted(r.name) << " has no events saved yet";
            break;
        case MacroChange::kNotAMacro:
        case MacroChange::kFileError:
            err << r.reason;
            break;
        case MacroChange::kDone:
            break;
    }
    err << "\n";
    return 1;
}

// extra, when given, is inserted as-is before the closing brace, so it has to start with ", " to
// keep the object valid. The callers here never pass it.
void PrintChange(ctl::CtlContext& ctx, const char* what, const MacroChangeResult& r,
                 const std::string& extra = {}) {
    if (ctx.json) {
        *ctx.out << "{\"index\": " << r.index << ", \"name\": " << ctl::JsonString(r.name) << extra
                 << "}\n";
        return;
    }
    *ctx.out << what << " " << r.index << " " << Quoted(r.name) << "\n";
}

// Every profile file of the device (the selected one included: the tool
// holds no profile of its own).
std::vector<std::string> ProfileFiles(const MacroKind& kind) {
    // The list is built from the device folder with the other three parts left empty. If it cannot
    // be read, an empty vector comes back and a deletion then rewrites no profile file.
    profiles::CProfileList list({profiles::DeviceFolderPath(kind.folder), {}, {}, {}}, kind.kind);
    std::vector<std::string> paths;
    if (!list.Read()) return paths;
    for (size_t i = 0; i < list.Count(); ++i)
        paths.push_back(list.ProfilePath(int(i)));
    return paths;
}

// Puts the profile files back as they were; says so when it cannot.
void RestoreProfiles(ctl::CtlContext& ctx, const profiles::CFileSnapshot& before) {
    // Restore returns the paths it could not put back. Each one is reported, but the exit code is
    // left to the caller.
    for (const std::string& path : before.Restore())
        *ctx.err << "brommelivantos-ctl: " << path << " could not be restored\n";
}

int DeleteMacro(ctl::CtlContext& ctx, const MacroKind& kind, CMacroStore& store, int index) {
    // The keys first, then the list; when either step fails the profile
    // files get their keys back, so no key ends up holding the wrong macro.
    std::unique_ptr<profiles::CBasicProfiledata> profile = kind.make();
    // The kind's file name is appended directly to the default data folder, e.g. folder +
    // "mouse.Json", so that folder string must end in a separator.
    profile->SetDefaultProfilePath(profiles::GetDefaultDataFolder() + kind.folder + ".Json");
    const std::vector<std::string> paths = ProfileFiles(kind);
    // The snapshot is taken before any profile file is written, so both failure paths below can
    // undo the renumbering.
    const profiles::CFileSnapshot before(paths);
    // Returns the profile files that could not be written; only the first is named in the message.
    const std::vector<std::string> failed =
        RenumberProfileFilesAfterMacroDelete(*profile, paths, index);
    if (!failed.empty()) {
        *ctx.err << "brommelivantos-ctl: " << failed.front()
                 << " cannot be written; the macro is kept\n";
        RestoreProfiles(ctx, before);
        return 1;
    }
    // The macro leaves the list only after every profile file was rewritten. If the store refuses,
    // the snapshot undoes the key changes, so profiles and list stay consistent.
    const MacroChangeResult r = store.Delete(index);
    if (!r.Ok()) {
        RestoreProfiles(ctx, before);
        return Refused(ctx, store, r);
    }
    PrintChange(ctx, "deleted", r);
    return 0;
}

// add takes only the kind and import a file. delete, rename and export name a macro by NAME or
// INDEX, resolved through Find before the store is called.
int Change(ctl::CtlContext& ctx, const MacroKind& kind, CMacroStore& store) {
    const std::vector<std::string>& a = ctx.args;
    const std::string& verb = a[0];
    if (verb == "add" && a.size() == 2) {
        const MacroChangeResult r = store.Add();
        if (!r.Ok()) return Refused(ctx, store, r);
        PrintChange(ctx, "added", r);
        return 0;
    }
    if (verb == "import" && a.size() == 3) {
        const MacroChangeResult r = store.Import(a[2]);
        if (!r.Ok()) return Refused(ctx, store, r);
        PrintChange(ctx, "imported", r);
        return 0;
    }
    // Any other verb or argument count prints the usage text and returns 2.
    const bool shape = (verb == "delete" && a.size() == 3) ||
                       ((verb == "rename" || verb == "export") && a.size() == 4);
    if (!shape) {
        *ctx.err << kUsage;
        return 2;
    }
    const int index = store.Find(a[2]);
    if (index < 0) {
        *ctx.err << "brommelivantos-ctl: no macro " << Quoted(a[2]) << " in " << store.ListPath()
                 << " (see macro list)\n";
        return 1;
    }
    if (verb == "delete") return DeleteMacro(ctx, kind, store, index);
    const MacroChangeResult r =
        verb == "rename" ? store.Rename(index, a[3]) : store.Export(index, a[3]);
    if (!r.Ok()) return Refused(ctx, store, r);
    PrintChange(ctx, verb == "rename" ? "renamed" : "exported", r);
    return 0;
}

int Run(ctl::CtlContext& ctx) {
    const std::vector<std::string>& a = ctx.args;
    // The a.size() >= 2 check also makes a[0] safe to read below; every verb needs a kind as its
    // second word.
    const MacroKind* kind = a.size() >= 2 ? FindKind(a[1]) : nullptr;
    if (!kind) {
        *ctx.err << kUsage;
        return 2;
    }
    CMacroStore store(profiles::DeviceFolderPath(kind->folder));
    // The read result is not checked here, so every verb runs on whatever the store reports
    // afterwards.
    store.Read();
    if (a[0] == "list" && a.size() == 2) return ListMacros(ctx, store);
    if (a[0] == "show" && a.size() == 3) {
        const int index = store.Find(a[2]);
        if (index < 0) {
            *ctx.err << "brommelivantos-ctl: no macro " << Quoted(a[2]) << " in "
                     << store.ListPath() << " (see macro list)\n";
            return 1;
        }
        return ShowMacro(ctx, store, index);
    }
    static const char* const kChanges[] = {"add", "rename", "delete", "import", "export"};
    // Changing verbs must pass ctl::RequireDataAccess first and return 1 when it refuses, before
    // Change looks at the argument count. list and show skip this check.
    for (const char* verb : kChanges)
        if (a[0] == verb)
            return ctl::RequireDataAccess(ctx, "macros") ? Change(ctx, *kind, store) : 1;
    *ctx.err << kUsage;
    return 2;
}

}  // namespace

BROM_CTL_COMMAND("macro", "macro list|show|add|rename|delete|import|export KIND ...",
                 "The macros of the mouse or the keyboard in its device folder: list them,\n"
                 "show one's events, add, rename, delete (keys of the deleted macro go back\n"
                 "to their defaults in every profile), import a .mac file (checked first)\n"
                 "or export one. --json for machine-readable output.",
                 Run);
