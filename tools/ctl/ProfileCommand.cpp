// brommelivantos-ctl profile: the profile files of a device kind. "show"
// prints a profile's records as the program reads them and writes nothing;
// "list" prints the profile list; "select" makes a profile the selected one
// and sends it to the device as the device page does; "add", "copy",
// "rename", "delete", "reset", "import" and "export" change the list as the
// page's buttons do. While the program runs it keeps the profile files: the
// commands that change them refuse unless --force is given, and even then the
// list's lock keeps the two from editing at the same moment.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "devices/Device.h"
#include "platform/InstanceLock.h"
#include "profiles/AppFolders.h"
#include "profiles/JsonAccess.h"
#include "profiles/KeyboardProfiledata.h"
#include "profiles/MouseProfiledata.h"
#include "profiles/ProfileCheck.h"
#include "profiles/ProfileList.h"
#include "profiles/Ze6533Profiledata.h"
#include "tools/ctl/CtlCommand.h"
#include "tools/ctl/CtlSupport.h"

namespace {

using ctl::Hex;
using namespace profiles;

// Prints three values in hex, separated by spaces. It is also used for a key record's type, data1
// and data2.
std::string Colour(unsigned r, unsigned g, unsigned b) {
    return Hex(r) + " " + Hex(g) + " " + Hex(b);
}

// Byte-sized fields are cast to unsigned so that they print as numbers rather than characters.
void ShowLight(std::ostream& out, CBasicProfiledata& p) {
    const LightInfo l = p.GetLightInfo();
    out << "light:\n"
        << "  mode " << unsigned(l.selectItem) << "  brightness " << unsigned(l.light) << "  speed "
        << unsigned(l.speed) << "  direction " << unsigned(l.fx) << "  multicolour "
        << unsigned(l.multiColor) << "\n  colour " << Colour(l.red, l.green, l.blue)
        << "  secondary mode " << unsigned(l.zzccLedMode) << "  custom group "
        << unsigned(l.customGroup) << "  old mode " << unsigned(l.oldLedmode) << "\n";
}

// A record whose IsDefault() is false gets "(changed)" after its default triple.
void ShowKeys(std::ostream& out, CBasicProfiledata& p) {
    const std::vector<KeyRecord> keys = p.GetKeyList();
    out << "keys (" << keys.size() << "): index: type data1 data2  default type data1 data2\n";
    for (const KeyRecord& k : keys) {
        out << "  " << k.index << ": " << Colour(k.type, k.data1, k.data2) << "  default "
            << Colour(k.defaultType, k.defaultData1, k.defaultData2)
            << (k.IsDefault() ? "" : "  (changed)") << "\n";
    }
}

// Each 32-bit word packs two 16-bit values, the low half first: name i reads word i/2, shifted by
// 16 when i is odd. For example, the word 0x00C80064 prints names[0] as 100 and names[1] as 200.
// The N*2 array size ties the name count to the word count at compile time.
template <std::size_t N>
void ShowWords(std::ostream& out, const std::array<std::uint32_t, N>& words,
               const char* const (&names)[N * 2]) {
    out << "system:";
    for (std::size_t i = 0; i < N; ++i)
        out << " " << Hex(words[i], 8);
    out << "\n";
    for (std::size_t i = 0; i < N * 2; ++i) {
        out << "  " << names[i] << " " << ((words[i / 2] >> (i % 2 ? 16 : 0)) & 0xFFFF) << "\n";
    }
}

void ShowMouse(std::ostream& out, CBasicProfiledata& base) {
    // ShowProfile passes only a profile made by the same kind's make, and the kind table pairs
    // ShowMouse with Make<CMouseProfiledata>, so this downcast matches the object.
    auto& p = static_cast<CMouseProfiledata&>(base);
    const std::vector<DPIStage> stages = p.GetDPIStages();
    // The active stage index is printed once for the list, not per stage.
    out << "DPI stages (" << stages.size() << "), active " << p.GetActiveStage() << ":\n";
    for (std::size_t i = 0; i < stages.size(); ++i) {
        const DPIStage& s = stages[i];
        out << "  " << i << ": enabled " << unsigned(s.stageActive) << "  separate xy "
            << unsigned(s.stageXY) << "  x " << s.stageDPIX << "  y " << s.stageDPIY << "  colour "
            << Colour(s.red, s.green, s.blue) << "\n";
    }
    // Six names cover the three system words, two per word; they are spelled as the profile stores
    // them.
    static const char* const kNames[6] = {"DoubleClickTime",  "MouseSpeed",
                                          "PointerPrecision", "ScorllPage",
                                          "WheelScorlllinse", "ReportStages.StageActive"};
    ShowWords(out, p.GetSystemStages(), kNames);
    // Every correction preset is listed, and the selected one is marked.
    for (const CorrectPreset& c : p.GetCorrectInfo()) {
        out << "correction \"" << c.name << "\": threshold " << unsigned(c.pixThresh)
            << "  min square " << unsigned(c.minSq) << (c.select ? "  (selected)" : "") << "\n";
    }
    ShowKeys(out, p);
}

void ShowKeyboard(std::ostream& out, CBasicProfiledata& base) {
    // Paired in kKinds with Make<CKeyboardProfiledata>, as the mouse is.
    auto& p = static_cast<CKeyboardProfiledata&>(base);
    const AudioLightInfo a = p.GetAudioLightInfo();
    out << "audio light: mode " << unsigned(a.audioMode) << "  background "
        << Colour(a.bkRed, a.bkGreen, a.bkBlue) << "  foreground "
        << Colour(a.fgRed, a.fgGreen, a.fgBlue) << "  seven colours " << unsigned(a.sevenColorFlags)
        << "  colour type " << unsigned(a.colorTypeFlags) << "\n";
    // Six names for the three packed keyboard system words.
    static const char* const kNames[6] = {"Repeat",      "RepeatDelay", "Key6Flag",
                                          "PollingRate", "WFlag",       "WinFlag"};
    ShowWords(out, p.GetSystemStages(), kNames);
    out << "custom lighting group " << p.GetCustomLightModeGroupIndex() << "\n";
    ShowKeys(out, p);
}

void ShowHeadset(std::ostream& out, CBasicProfiledata& base) {
    // Paired in kKinds with Make<CZe6533Profiledata>.
    auto& p = static_cast<CZe6533Profiledata&>(base);
    static const char* const kNames[8] = {"MagicEnable",        "MagicType",      "EqType",
                                          "CustomEqSeletIndex", "MicInSelect",    "MicInValue",
                                          "MicMoniterSelect",   "MicMoniterValue"};
    // The headset's eight system values are plain 32-bit signed values, one per name, and are
    // printed without unpacking.
    const std::array<std::int32_t, 8> s = p.GetSystemSetStages();
    out << "system:\n";
    for (std::size_t i = 0; i < 8; ++i)
        out << "  " << kNames[i] << " " << s[i] << "\n";
    // When EqType (s[2]) equals kCustomEqPreset, the gains come from the custom slot given by
    // s[3]. Otherwise they come from the preset s[2], labelled by its normalised number.
    const bool custom = s[2] == CZe6533Profiledata::kCustomEqPreset;
    const std::vector<int> gains = custom ? p.GetCustomEQValues(s[3]) : p.GetEQValues(s[2]);
    out << "equaliser ("
        << (custom ? "custom " + std::to_string(s[3])
                   : "preset " + std::to_string(CZe6533Profiledata::NormalisePreset(s[2])))
        << "):";
    for (int g : gains)
        out << " " << g;
    out << "\n";
    // Every custom equaliser name is printed, whichever curve is active.
    for (const std::string& name : p.GetCustomEQNames())
        out << "custom equaliser \"" << name << "\"\n";
}

// The mouse pad profile has no records beyond the light, so nothing further is printed.
void ShowNothingMore(std::ostream&, CBasicProfiledata&) {}

// One row per device kind: it ties the command-line word to its folder, the profile kind used for
// checks and lists, the factory for its profile class and the printer for its extra records.
struct KindInfo {
    const char* word;    // KIND on the command line
    // It can differ from the word: the mousepad kind uses "MousePad" and the headset kind uses
    // "HD".
    const char* folder;  // device folder name
    ProfileKind kind;
    std::unique_ptr<CBasicProfiledata> (*make)();
    void (*show)(std::ostream&, CBasicProfiledata&);
};

template <class P>
std::unique_ptr<CBasicProfiledata> Make() {
    return std::make_unique<P>();
}

const KindInfo kKinds[] = {
    {"mouse", "mouse", ProfileKind::kMouse, Make<CMouseProfiledata>, ShowMouse},
    {"keyboard", "keyboard", ProfileKind::kKeyboard, Make<CKeyboardProfiledata>, ShowKeyboard},
    {"mousepad", "MousePad", ProfileKind::kMousePad, Make<CBasicProfiledata>, ShowNothingMore},
    {"headset", "HD", ProfileKind::kHeadset, Make<CZe6533Profiledata>, ShowHeadset},
};

// An exact, case-sensitive match against the kind words; returns null for any other word.
const KindInfo* FindKind(const std::string& word) {
    for (const KindInfo& k : kKinds) {
        if (word == k.word) return &k;
    }
    return nullptr;
}

// The selected profile of the device folder's profile list; empty with a
// message when there is none.
std::string ActiveProfilePath(const KindInfo& kind, std::ostream& err) {
    // Returns empty, with a message, both when the list cannot be read and when the selected entry
    // yields no path. The caller then exits with 1.
    const std::string folder = DeviceFolderPath(kind.folder);
    CProfileList list({folder, {}, {}, {}}, kind.kind);
    const std::string path = list.Read() ? list.ProfilePath(list.Selected()) : std::string();
    if (path.empty()) {
        err << "brommelivantos-ctl: no selected profile in " << folder
            << "ProfileList.ini; give the profile file as FILE\n";
        return {};
    }
    return path;
}

// Expects "show", KIND and an optional FILE. Exits with 2 on a bad shape or an unknown kind, 1
// when the file is missing or is not of the kind, and 0 after printing.
int ShowProfile(ctl::CtlContext& ctx) {
    std::ostream& out = *ctx.out;
    // The kind is looked up only when there is a second word, so args[1] is never read out of
    // range.
    const KindInfo* kind = ctx.args.size() >= 2 ? FindKind(ctx.args[1]) : nullptr;
    if (ctx.args.size() < 2 || ctx.args.size() > 3 || ctx.args[0] != "show" || !kind) {
        *ctx.err
            << "usage: brommelivantos-ctl profile show mouse|keyboard|mousepad|headset [FILE]\n";
        return 2;
    }
    const std::string path =
        ctx.args.size() == 3 ? ctx.args[2] : ActiveProfilePath(*kind, *ctx.err);
    if (path.empty()) return 1;

    // The check decides two things apart: whether the file is of the kind at all (an error), and
    // whether its values are valid (warnings only, with the profile still shown).
    const ProfileCheck check = CheckProfileFile(path, kind->kind);
    std::ostream& err = *ctx.err;
    if (!check.IsKind()) {
        err << "brommelivantos-ctl: " << path << " " << check.error << "\n";
        return 1;
    }
    // Values the program reads otherwise than they stand are named; the
    // records show what it reads.
    for (const std::string& problem : check.problems)
        err << "brommelivantos-ctl: warning: " << path << ": " << problem << "\n";
    // moreProblems counts the faults beyond those listed in problems.
    if (check.moreProblems)
        err << "brommelivantos-ctl: warning: " << path << ": and " << check.moreProblems
            << " more\n";
    if (!check.problems.empty()) {
        err << "brommelivantos-ctl: warning: not a valid " << ProfileKindName(kind->kind)
            << " profile; shown as read (a value of the wrong type reads as 0, a wide one is "
               "cut to its field)\n";
    }
    // A fresh object of the kind's class, so the kind-specific printer's downcast matches it.
    std::unique_ptr<CBasicProfiledata> profile = kind->make();
    if (!profile->UseProfileTree(check.file)) return 1;  // checked above
    // The name and the identifier are read straight from the checked JSON tree, not from the
    // profile object.
    out << "file: " << path << "\n"
        << "name: " << json::String(json::Member(check.file, "profilename")) << "\n"
        << "identifier: " << json::String(json::Member(check.file, "profileUUID")) << "\n";
    ShowLight(out, *profile);
    kind->show(out, *profile);
    return 0;
}

// ---- the profile list ----------------------------------------------------------

constexpr const char* kListUsage =
    "usage: brommelivantos-ctl profile list|add KIND\n"
    "       brommelivantos-ctl profile select|copy|delete|reset KIND NAME|INDEX\n"
    "       brommelivantos-ctl profile rename KIND NAME|INDEX NEWNAME\n"
    "       brommelivantos-ctl profile export KIND NAME|INDEX FILE\n"
    "       brommelivantos-ctl profile import KIND FILE\n";

// One process changes the profile files at a time: while the program runs it
// keeps them (its combo shows the list), so the tool leaves them alone unless
// told otherwise.
bool RequireProfileAccess(ctl::CtlContext& ctx) {
    // --force skips the check. Otherwise access is refused only while the instance lock is held by
    // another process.
    if (ctx.force || !platform::InstanceLock::IsHeldElsewhere(ctl::kInstanceName)) return true;
    *ctx.err << "brommelivantos-ctl: the program is running and keeps the profiles; close it "
                "first, or pass --force to change them anyway\n";
    return false;
}

// Builds a list over four paths: the device folder under the app data root (with a trailing
// slash), a .Json file named after the folder in the default data folder, and the two roots
// themselves.
CProfileList ListOf(const KindInfo& kind) {
    const std::string root = profiles::GetAppDataRoot();
    return CProfileList({root + kind.folder + "/", GetDefaultDataFolder() + kind.folder + ".Json",
                         root, GetDefaultDataFolder()},
                        kind.kind);
}

// Adds the quotes only; quotes inside the text are not escaped.
std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The profile a NAME|INDEX word names; -1 with a message when none.
int FindProfile(const CProfileList& list, const std::string& word, std::ostream& err) {
    // Accepts a name (case ignored) or an index. A negative result means no match, and the message
    // names the list file.
    const int index = list.Find(word);
    if (index < 0)
        err << "brommelivantos-ctl: no profile " << Quoted(word) << " in " << list.ListPath()
            << " (see profile list)\n";
    return index;
}

// Prints the profile a change concerns: "WHAT N "NAME"" and its identifier,
// or one JSON object with `extra` members.
void PrintProfile(ctl::CtlContext& ctx, const CProfileList& list, int index, const char* what,
                  const std::string& extra = {}) {
    // Prints nothing when the index has no entry. extra is inserted verbatim after "selected", so
    // it must begin with ", ".
    const ProfileEntry* e = list.Entry(index);
    if (!e) return;
    if (ctx.json) {
        *ctx.out << "{\"index\": " << index << ", \"name\": " << ctl::JsonString(e->name)
                 << ", \"identifier\": " << ctl::JsonString(e->identifier)
                 << ", \"selected\": " << (index == list.Selected() ? "true" : "false") << extra
                 << "}\n";
        return;
    }
    *ctx.out << what << " " << index << " " << Quoted(e->name) << " (" << e->identifier << ")\n";
}

// Why a change was refused, as one line; exit 1.
int Refused(ctl::CtlContext& ctx, const CProfileList& list, const ProfileChangeResult& r) {
    // Every case prints one line and returns 1. kDone adds only the prefix and the newline.
    std::ostream& err = *ctx.err;
    err << "brommelivantos-ctl: ";
    switch (r.change) {
        case ProfileChange::kLimit:
            err << "there are already " << profiles::kProfileAddLimit
                << " profiles; delete one first (copies and imports have no limit)";
            break;
        case ProfileChange::kBlankName:
            err << "the name is empty or only white space";
            break;
        case ProfileChange::kDuplicateName:
            err << "another profile already has that name (case is ignored)";
            break;
        case ProfileChange::kNameTooLong:
            err << "the name is longer than " << profiles::kMaxProfileNameBytes << " bytes";
            break;
        case ProfileChange::kNoProfile:
            err << "no such profile in " << list.ListPath();
            break;
        case ProfileChange::kOnlyProfile:
            err << "the only profile cannot be deleted";
            break;
        case ProfileChange::kBadIdentifier:
            err << "the profile's identifier cannot name a file of " << list.Paths().deviceFolder
                << "; its file is left alone";
            break;
        // These refusals carry their own text from the list code, so it is printed as given.
        case ProfileChange::kNotAProfile:
        case ProfileChange::kNoFactoryProfile:
        case ProfileChange::kFileError:
            err << r.reason;
            break;
        case ProfileChange::kDone:
            break;
    }
    err << "\n";
    return 1;
}

int ListProfiles(ctl::CtlContext& ctx, const KindInfo& kind) {
    // Only reads the list, so it needs no access check and runs while the program holds the files.
    // It exits with 1 when there is no list file.
    CProfileList list({DeviceFolderPath(kind.folder), {}, {}, {}}, kind.kind);
    if (!list.Read()) {
        *ctx.err << "brommelivantos-ctl: no profile list in " << list.ListPath()
                 << " (the program makes one at its first start, or profile add)\n";
        return 1;
    }
    std::ostream& out = *ctx.out;
    // The JSON is written by hand, with every string passed through JsonString.
    if (ctx.json) out << "{\"list\": " << ctl::JsonString(list.ListPath()) << ", \"profiles\": [";
    for (size_t i = 0; i < list.Count(); ++i) {
        const ProfileEntry& e = list.Entries()[i];
        const bool selected = int(i) == list.Selected();
        if (ctx.json) {
            out << (i ? ", " : "") << "{\"index\": " << i
                << ", \"name\": " << ctl::JsonString(e.name)
                << ", \"identifier\": " << ctl::JsonString(e.identifier)
                << ", \"file\": " << ctl::JsonString(list.ProfilePath(int(i)))
                << ", \"selected\": " << (selected ? "true" : "false") << "}";
        } else {
            // The selected profile is marked with "* "; every other line gets two spaces to keep
            // the columns aligned.
            out << (selected ? "* " : "  ") << i << "  " << Quoted(e.name) << "  " << e.identifier
                << "\n";
        }
    }
    if (ctx.json) out << "], \"selected\": " << list.Selected() << "}\n";
    return 0;
}

// As the page does: the device is opened first (a profile that cannot go out
// is not selected), then the profile becomes the selected one and is sent
// whole. A kind that takes no profile from the program only selects it.
int SelectProfile(ctl::CtlContext& ctx, const KindInfo& kind, const std::string& word) {
    // Load, not Read, as the other changing commands use through ListOf.
    CProfileList list = ListOf(kind);
    list.Load();
    const int index = FindProfile(list, word, *ctx.err);
    if (index < 0) return 1;
    // The identifier is copied because the list's entries may change once Select runs.
    const std::string id = list.Entries()[size_t(index)].identifier;
    // An identifier that cannot name a file is refused before any device is opened.
    if (!profiles::IsSafeProfileIdentifier(id))
        return Refused(ctx, list, {ProfileChange::kBadIdentifier, index, {}});
    ctl::CommandSession session;
    // When no device opens, the command exits with 1 before selecting, so the selection is left as
    // it was.
    std::unique_ptr<devices::CDevice> device = ctl::OpenDevice(ctx, kind.word, session);
    if (!device) return 1;
    // The selection is made before sending, so it stays even if the send fails, as the later
    // message says.
    list.Select(index);
    devices::ProfileApplyOutcome r;
    // When UseProfile fails, r keeps its default-constructed value.
    if (device->UseProfile(id)) r = device->ApplyWholeProfile();
    // keys and colours are optional counts and are added to the JSON only when present.
    std::string extra = ", \"sent\": " + std::string(r.sent ? "true" : "false");
    if (r.sent) {
        extra += ", \"settings\": " + std::to_string(r.settings) +
                 ", \"macros\": " + std::to_string(r.macros);
        if (r.keys) extra += ", \"keys\": " + std::to_string(*r.keys);
        if (r.colours) extra += ", \"colours\": " + std::to_string(*r.colours);
    }
    PrintProfile(ctx, list, index, "selected", extra);
    if (!ctx.json) {
        if (!r.sent)
            *ctx.out << "a " << kind.word << " takes no profile from the program; only selected\n";
        else
            *ctx.out << "sent: settings " << r.settings << ", macros " << r.macros
                     << (r.keys ? ", keys " + std::to_string(*r.keys) : std::string()) << "\n";
    }
    // A positive macros count ends with exit 1 before the general failure check, with its own
    // message about the key table.
    if (r.macros > 0) {
        *ctx.err << "brommelivantos-ctl: the profile's macros do not fit into the " << kind.word
                 << " (" << r.macros << "); the key table was not written\n";
        return 1;
    }
    if (r.Failed()) {
        *ctx.err << "brommelivantos-ctl: the " << kind.word
                 << " did not take the whole profile; it is selected, and the program sends it "
                    "again when it is chosen there\n";
        return 1;
    }
    return 0;
}

// ctx.args holds the verb, KIND and the verb's operands. ProfileCommand has already routed "show"
// and an empty list elsewhere.
int ChangeProfiles(ctl::CtlContext& ctx) {
    const std::vector<std::string>& a = ctx.args;
    const std::string& verb = a[0];
    const KindInfo* kind = a.size() >= 2 ? FindKind(a[1]) : nullptr;
    struct Shape {
        const char* verb;
        size_t words;  // with the verb and KIND
    } const shapes[] = {{"list", 2},  {"add", 2},    {"select", 3}, {"copy", 3},  {"delete", 3},
                        {"reset", 3}, {"rename", 4}, {"export", 4}, {"import", 3}};
    const Shape* shape = nullptr;
    for (const Shape& sh : shapes)
        if (verb == sh.verb) shape = &sh;
    // An unknown kind gets its own line before the usage text. Every shape error exits with 2.
    if (!shape || !kind || a.size() != shape->words) {
        if (a.size() >= 2 && !kind)
            *ctx.err << "brommelivantos-ctl: unknown device kind '" << a[1]
                     << "' (mouse, keyboard, mousepad or headset)\n";
        *ctx.err << kListUsage;
        return 2;
    }
    // list only reads, so it runs before the access check.
    if (verb == "list") return ListProfiles(ctx, *kind);
    // export is exempt from the access check, while select and every other verb must pass it.
    const bool reads = verb == "export";
    if (!reads && !RequireProfileAccess(ctx)) return 1;
    if (verb == "select") return SelectProfile(ctx, *kind, a[2]);

    // add and import need no existing entry; every other verb resolves PROFILE first.
    CProfileList list = ListOf(*kind);
    list.Load();
    ProfileChangeResult r;
    const char* what = "";
    if (verb == "add") {
        r = list.Add();
        what = "added";
    } else if (verb == "import") {
        r = list.Import(a[2]);
        what = "imported";
    } else {
        const int index = FindProfile(list, a[2], *ctx.err);
        if (index < 0) return 1;
        // A copy of the entry, taken before the change, so that delete can still print the removed
        // profile's name and identifier.
        const ProfileEntry before = list.Entries()[size_t(index)];
        if (verb == "copy") {
            r = list.Copy(index);
            what = "copied to";
        } else if (verb == "rename") {
            r = list.Rename(index, a[3]);
            what = "renamed";
        } else if (verb == "reset") {
            r = list.Reset(index);
            what = "reset";
        } else if (verb == "export") {
            r = list.Export(index, a[3]);
            what = "exported";
        } else if (verb == "delete") {
            // delete prints the profile that is selected after the removal, not through
            // PrintProfile, because the old index may now name another entry.
            r = list.Delete(index);
            if (!r.Ok()) return Refused(ctx, list, r);
            if (ctx.json)
                *ctx.out << "{\"deleted\": " << ctl::JsonString(before.name)
                         << ", \"identifier\": " << ctl::JsonString(before.identifier)
                         << ", \"selected\": " << list.Selected() << "}\n";
            else
                *ctx.out << "deleted " << Quoted(before.name) << "; profile " << list.Selected()
                         << " " << Quoted(list.Entries()[size_t(list.Selected())].name)
                         << " is the selected one\n";
            return 0;
        }
    }
    // r.index is the profile the change produced, for example the new entry for copy, so
    // PrintProfile shows the result.
    if (!r.Ok()) return Refused(ctx, list, r);
    PrintProfile(ctx, list, r.index, what);
    if (!ctx.json && verb == "add")
        *ctx.out << "it is the selected profile; profile select sends it to the device\n";
    if (!ctx.json && verb == "reset") *ctx.out << "profile select sends it to the device\n";
    return 0;
}

int ProfileCommand(ctl::CtlContext& ctx) {
    // "show" takes its own path, and an empty argument list is rejected here, so ChangeProfiles
    // can always read args[0].
    if (!ctx.args.empty() && ctx.args[0] == "show") return ShowProfile(ctx);
    if (ctx.args.empty()) {
        *ctx.err << "usage: brommelivantos-ctl profile show KIND [FILE]\n" << kListUsage;
        return 2;
    }
    return ChangeProfiles(ctx);
}

}  // namespace

// One registration covers every profile verb; ProfileCommand dispatches on the first argument.
BROM_CTL_COMMAND(
    "profile", "profile show|list|select|add|copy|rename|delete|reset|export|import KIND ...",
    "the profiles of a device kind (KIND is mouse, keyboard, mousepad or headset):\n"
    "  show KIND [FILE]      print the records of a profile file: light, DPI stages,\n"
    "                        system values and keys (index: type data1 data2 in hex,\n"
    "                        with the default); without FILE the selected profile. A\n"
    "                        file that is no profile of KIND is an error (exit 1);\n"
    "                        values of the wrong type or out of range are named in\n"
    "                        warnings on stderr. Writes nothing.\n"
    "  list KIND             the profiles, * marking the selected one (index, name,\n"
    "                        identifier)\n"
    "  select KIND PROFILE   make it the selected profile and send it to the device\n"
    "                        whole (settings, macros, key table), as the program does\n"
    "  add KIND              a new profile from the factory settings, selected\n"
    "  copy KIND PROFILE     a copy named \"NAME copy\"\n"
    "  rename KIND PROFILE NEWNAME\n"
    "  delete KIND PROFILE   (the last profile stays)\n"
    "  reset KIND PROFILE    back to the factory settings; also deletes the colour\n"
    "                        presets and resets the audio style file\n"
    "  export KIND PROFILE FILE\n"
    "  import KIND FILE      an exported profile of KIND, named after FILE\n"
    "PROFILE is a name (case ignored) or an index from profile list. --json prints\n"
    "one JSON object. A missing profile, a taken or blank name, the limit of 50 for\n"
    "add and a refused import end with exit 1. While the program runs, the commands\n"
    "that change profiles refuse unless --force is given.",
    ProfileCommand);
