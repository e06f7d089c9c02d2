// Key commands of brommelivantos-ctl: keys (every position with its
// assignment by name) and assign (one position given a new function, written
// to the device and the profile as the key assignment editor does). Both
// open the kind's device as the program has it, with its selected profile.
#include <json/value.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "devices/KeyEngine.h"
#include "devices/macro/KeyFunctions.h"
#include "devices/macro/KeyTable.h"
#include "devices/mouse/MouseKeys.h"
#include "tools/ctl/CtlCommand.h"
#include "tools/ctl/CtlSupport.h"

namespace {

using devices::KeyAssignmentBytes;

// The device of a kind with keys, opened and read.
class KeySession {
  public:
    // Fails when no device opens, when it has no key engine, or when its key table is not valid.
    // LoadConfigLists runs before callers use Lists(), which they do for macro names.
    bool Open(ctl::CtlContext& ctx, const std::string& kind) {
        device_ = ctl::OpenDevice(ctx, kind, session_);
        if (!device_) return false;
        keys_ = device_->KeyEngine();
        if (!keys_) {
            *ctx.err << "brommelivantos-ctl: a " << kind << " has no keys (mouse or keyboard)\n";
            return false;
        }
        if (!keys_->KeyTableValid()) {
            *ctx.err << "brommelivantos-ctl: the " << kind << " does not answer"
                     << (session_.OnReceiver() ? " (switched off or out of the receiver's range)"
                                               : "")
                     << "\n";
            return false;
        }
        keys_->LoadConfigLists();
        return true;
    }
    devices::CKeyEngine& Keys() { return *keys_; }
    // Decides whether PositionName uses the mouse's control names.
    bool IsMouse() const { return device_->Kind() == hid::kKindMouse; }

  private:
    ctl::CommandSession session_;
    std::unique_ptr<devices::CDevice> device_;
    devices::CKeyEngine* keys_ = nullptr;
};

// Joins the three bytes as hex with no separator, type byte first.
std::string Bytes(KeyAssignmentBytes a) {
    const uint8_t b[] = {a.type, a.first, a.second};
    return ctl::Hex(b, "");
}

// A position's name: the mouse's buttons by their control ("back",
// "DPI_add", "GM"); a keyboard's keys by their factory key ("Esc", "F1").
std::string PositionName(KeySession& s, size_t position) {
    // Mouse positions below kKeyPositions take the name of their control. Every other position is
    // matched by its factory default bytes against the key table on type and both data bytes, and
    // the first match wins.
    static constexpr std::string_view kPrefixes[] = {"mouse_key_", "keyboard_key_"};
    std::string name;
    if (s.IsMouse() && position < devices::mouse::kKeyPositions) {
        name = devices::mouse::MouseKeyPositions()[position].controlName;
    } else {
        const KeyAssignmentBytes d = s.Keys().KindRow().positionDefaults[position];
        for (const auto& row : devices::macro::KeyTable())
            if (row.type == d.type && row.data1 == d.first && row.data2 == d.second) {
                name = row.name;
                break;
            }
    }
    for (std::string_view p : kPrefixes)
        if (name.rfind(p, 0) == 0) name = name.substr(p.size());
    return name.empty() ? "-" : name;
}

// The bytes the device's key table holds for a position; none without a key.
std::optional<KeyAssignmentBytes> DeviceKey(KeySession& s, size_t position) {
    // Gives no bytes when the position lies past the key map, maps to noDeviceKey, or FromTable
    // cannot read the entry.
    const auto& map = s.Keys().KeyMapEntries();
    if (position >= map.size() || map[position] == s.Keys().KindRow().noDeviceKey) return {};
    KeyAssignmentBytes a;
    if (!KeyAssignmentBytes::FromTable(s.Keys().KeyTableImage(), map[position], a)) return {};
    return a;
}

// current and factory come from the profile's key list; device comes from the device's key table.
struct Row {
    size_t position;
    std::string name;
    KeyAssignmentBytes current;
    KeyAssignmentBytes factory;
    std::optional<KeyAssignmentBytes> device;
};

// Covers positions up to assignablePositions, capped by the size of defaults. Positions past the
// profile's key list keep the kind's defaults as both current and factory.
std::vector<Row> Rows(KeySession& s) {
    const auto list = s.Keys().KeyProfile().GetKeyList();
    const auto& defaults = s.Keys().KindRow().positionDefaults;
    std::vector<Row> rows;
    for (size_t p = 0; p < s.Keys().KindRow().assignablePositions && p < defaults.size(); ++p) {
        Row r{p, PositionName(s, p), defaults[p], defaults[p], DeviceKey(s, p)};
        if (p < list.size()) {
            r.current = KeyAssignmentBytes::FromInt(uint32_t(list[p].Assignment()));
            r.factory = KeyAssignmentBytes::FromInt(uint32_t(list[p].DefaultAssignment()));
        }
        rows.push_back(r);
    }
    return rows;
}

// The text output wraps an unchanged key as "default (NAME)"; RowJson always gives the plain
// function name.
std::string FunctionOf(KeySession& s, const Row& r) {
    const auto& macros = s.Keys().Lists().macroNames;
    return r.current == r.factory
               ? "default (" + devices::macro::FunctionName(r.factory, macros) + ")"
               : devices::macro::FunctionName(r.current, macros);
}

Json::Value RowJson(KeySession& s, const Row& r) {
    Json::Value v(Json::objectValue);
    v["position"] = Json::UInt(r.position);
    v["name"] = r.name;
    v["assignment"] = Bytes(r.current);
    v["default"] = Bytes(r.factory);
    v["function"] = devices::macro::FunctionName(r.current, s.Keys().Lists().macroNames);
    v["device"] = r.device ? Json::Value(Bytes(*r.device)) : Json::Value();
    return v;
}

void PrintRow(std::ostream& out, KeySession& s, const Row& r) {
    out << r.position << "\t" << r.name << "\t" << Bytes(r.current) << "\t" << FunctionOf(s, r)
        << "\tdevice " << (r.device ? Bytes(*r.device) : std::string("-")) << "\n";
}

// Checks the word count first and the kind second; both failures print a message and return false,
// and the caller then exits 2.
bool IsKeyKind(ctl::CtlContext& ctx, const std::string& kind, const char* usage, size_t args) {
    if (ctx.args.size() != args) {
        *ctx.err << "usage: brommelivantos-ctl " << usage << "\n";
        return false;
    }
    if (kind == "mouse" || kind == "keyboard") return true;
    *ctx.err << "brommelivantos-ctl: only the mouse and the keyboard have keys\n";
    return false;
}

int KeysCommand(ctl::CtlContext& ctx) {
    // With no arguments the kind is given as "", but the count check fails first and prints usage.
    if (!IsKeyKind(ctx, ctx.args.empty() ? "" : ctx.args[0], "keys KIND", 1)) return 2;
    KeySession s;
    if (!s.Open(ctx, ctx.args[0])) return 1;
    const std::vector<Row> rows = Rows(s);
    if (ctx.json) {
        Json::Value all(Json::arrayValue);
        for (const Row& r : rows)
            all.append(RowJson(s, r));
        *ctx.out << ctl::OneLineJson(all) << "\n";
        return 0;
    }
    for (const Row& r : rows)
        PrintRow(*ctx.out, s, r);
    return 0;
}

// POSITION: a number, or a position's name when exactly one has it.
std::optional<size_t> ParsePosition(const std::vector<Row>& rows, const std::string& text) {
    // Text that is a whole decimal number is read as an index and must be below rows.size(); "12x"
    // is not whole and is searched as a name. Empty text also goes to the name search.
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (!text.empty() && *end == '\0') {
        if (n >= 0 && size_t(n) < rows.size()) return size_t(n);
        return std::nullopt;
    }
    std::optional<size_t> found;
    for (const Row& r : rows) {
        if (r.name != text) continue;
        if (found) return std::nullopt;  // two keys share the name
        found = r.position;
    }
    // nullopt when no row carries the name.
    return found;
}

int AssignCommand(ctl::CtlContext& ctx) {
    constexpr const char* kUsage = "assign KIND POSITION FUNCTION";
    if (!IsKeyKind(ctx, ctx.args.empty() ? "" : ctx.args[0], kUsage, 3)) return 2;
    KeySession s;
    if (!s.Open(ctx, ctx.args[0])) return 1;
    std::vector<Row> rows = Rows(s);
    const std::optional<size_t> position = ParsePosition(rows, ctx.args[1]);
    if (!position) {
        *ctx.err << "brommelivantos-ctl: no single key position '" << ctx.args[1] << "' (see keys "
                 << ctx.args[0] << ")\n";
        return 2;
    }
    std::string error;
    // On failure, error holds the reason printed below.
    const auto parsed = devices::macro::ParseFunctionName(
        ctx.args[2], s.Keys().Lists().macroNames, !s.Keys().KindRow().pointerFunctions, &error);
    if (!parsed) {
        *ctx.err << "brommelivantos-ctl: " << ctx.args[2] << ": " << error << "\n";
        return 2;
    }
    const Row& row = rows[*position];
    // "default" takes the row's factory bytes rather than fixed bytes.
    const KeyAssignmentBytes a = parsed->isDefault ? row.factory : parsed->bytes;
    // These are the left-click bytes. Any other assignment to a position that IsOnlyLeftButton
    // reports is refused, so the mouse always keeps a left click.
    const KeyAssignmentBytes left{0x10, 0x01, 0x00};
    if (a != left && s.Keys().IsOnlyLeftButton(*position)) {
        *ctx.err << "brommelivantos-ctl: position " << *position
                 << " is the mouse's only left button; give another button the left click "
                    "first\n";
        return 2;
    }
    // The profile is changed first; if it has no entry for the position, nothing is sent to the
    // device.
    if (!s.Keys().StoreKeyAssignment(*position, a)) {
        *ctx.err << "brommelivantos-ctl: the profile has no entry for position " << *position
                 << "\n";
        return 1;
    }
    // The device key of the position, found by its factory bytes before the
    // write (once re-assigned it no longer holds them).
    const auto& map = s.Keys().KeyMapEntries();
    const int key = *position < map.size() && map[*position] != s.Keys().KindRow().noDeviceKey
                        ? map[*position]
                        : -1;
    // The checks below read a result of 0 as success, a positive value as a macro outcome and a
    // negative value as a device refusal.
    const int sent = s.Keys().SendKeyAssignments();
    // What the device holds now, read back.
    const bool reread = s.Keys().ReadStartup() == devices::kResultOk;
    // Rows are rebuilt after the reread so the name and current bytes reflect the profile now.
    rows = Rows(s);
    Row now = rows[*position];
    // The device bytes are filled in only from the key saved before the write, and only when the
    // reread succeeded; otherwise "-" is shown.
    now.device.reset();
    KeyAssignmentBytes held;
    if (reread && key >= 0 &&
        KeyAssignmentBytes::FromTable(s.Keys().KeyTableImage(), size_t(key), held))
        now.device = held;
    if (ctx.json) {
        Json::Value v = RowJson(s, now);
        v["result"] = sent;
        *ctx.out << ctl::OneLineJson(v) << "\n";
    } else {
        *ctx.out << "position " << now.position << " (" << now.name
                 << "): " << devices::macro::FunctionName(now.current, s.Keys().Lists().macroNames)
                 << "\nprofile: " << Bytes(now.current)
                 << "\ndevice: " << (now.device ? Bytes(*now.device) : std::string("-")) << "\n";
    }
    // In both failure cases the profile keeps the new assignment and the exit status is 1.
    if (sent > 0) {
        *ctx.err << "brommelivantos-ctl: the macros do not fit into the device: "
                 << ctl::MacroOutcome(sent) << "; the profile keeps the assignment\n";
        return 1;
    }
    if (sent < 0) {
        *ctx.err << "brommelivantos-ctl: the device did not take the keys; the profile keeps "
                    "the assignment\n";
        return 1;
    }
    return 0;
}

}  // namespace

// Registers "keys" with KeysCommand as its handler.
BROM_CTL_COMMAND("keys", "keys KIND",
                 "every key position of the mouse or keyboard with its assignment: position,\n"
                 "name, the three bytes, the function by name (as assign takes it) and what\n"
                 "the device's key table holds there",
                 KeysCommand);
// Registers "assign"; the help lists the function forms that ParseFunctionName takes.
BROM_CTL_COMMAND("assign", "assign KIND POSITION FUNCTION",
                 "gives a key a new function, written to the device and the selected profile;\n"
                 "POSITION is a number or a name from keys; FUNCTION is key:[Ctrl+|Shift+|Alt+|\n"
                 "Win+]KEY, mouse:left|middle|right|forward|back, dpi:up|down|cycle,\n"
                 "media:NAME, system:power|sleep|wakeup, combo:NAME,\n"
                 "swing:left|right[,count=N,delay=N,speed=N], wheel:up|down[,...],\n"
                 "fire:interval=N,clicks=N, macro:NAME[,mode=0..3|,repeat=N], gun:1..4,\n"
                 "raw:TT,D1,D2 or default",
                 AssignCommand);
