/*
 * Converts key-assignment byte triples to and from text names of the form KIND:VALUE, or
 * "default". ParseFunctionName splits the text at its first colon and dispatches on the kind,
 * ignoring case. Its parsers use the FunctionItem tables, the key table and the macro name list.
 * FunctionName goes the other way by switching on the type byte, and falls back to "raw:TT,D1,D2"
 * in hex for any triple that no name covers. Swing and wheel repetitions put delay and speed in
 * one byte and count with direction in the other.
 */
#include "devices/macro/KeyFunctions.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>

#include "devices/macro/KeyTable.h"

namespace devices::macro {

namespace {

// clang-format off
constexpr FunctionItem kMouseButtons[] = {
    {{0x10, 0x01, 0x00}, "left"}, {{0x10, 0x04, 0x00}, "middle"}, {{0x10, 0x02, 0x00}, "right"},
    {{0x10, 0x10, 0x00}, "forward"}, {{0x10, 0x08, 0x00}, "back"},
};
constexpr FunctionItem kDpi[] = {
    {{0x13, 0x01, 0x00}, "up"}, {{0x13, 0x02, 0x00}, "down"}, {{0x13, 0x03, 0x00}, "cycle"},
};
// The consumer usage, low byte in data1.
constexpr FunctionItem kMedia[] = {
    {{0x30, 0x83, 0x01}, "Media Select"}, {{0x30, 0xCD, 0x00}, "Play Pause"},
    {{0x30, 0xB7, 0x00}, "Stop"}, {{0x30, 0xB6, 0x00}, "Previous Track"},
    {{0x30, 0xB5, 0x00}, "Next Track"}, {{0x30, 0xEA, 0x00}, "Volume Down"},
    {{0x30, 0xE9, 0x00}, "Volume Up"}, {{0x30, 0xE2, 0x00}, "Mute"},
    {{0x30, 0x23, 0x02}, "Browser Home"}, {{0x30, 0x27, 0x02}, "Browser Refresh"},
    {{0x30, 0x26, 0x02}, "Browser Stop"}, {{0x30, 0x24, 0x02}, "Browser Back"},
    {{0x30, 0x25, 0x02}, "Browser Forward"}, {{0x30, 0x2A, 0x02}, "Favorites"},
    {{0x30, 0x21, 0x02}, "Search"}, {{0x30, 0x94, 0x01}, "Computer"},
    {{0x30, 0x92, 0x01}, "Calculator"}, {{0x30, 0x8A, 0x01}, "Mail"},
};
constexpr FunctionItem kSystem[] = {
    {{0x40, 0x01, 0x00}, "power"}, {{0x40, 0x02, 0x00}, "sleep"}, {{0x40, 0x04, 0x00}, "wakeup"},
};
constexpr FunctionItem kCombinations[] = {
    {{0x20, 0x10, 0x12}, "open"}, {{0x20, 0x10, 0x11}, "new"}, {{0x20, 0x10, 0x1D}, "undo"},
    {{0x20, 0x10, 0x16}, "save"}, {{0x20, 0x10, 0x06}, "copy"}, {{0x20, 0x10, 0x1B}, "cut"},
    {{0x20, 0x10, 0x19}, "paste"}, {{0x20, 0x10, 0x09}, "find"}, {{0x20, 0x10, 0x04}, "select-all"},
    {{0x20, 0x10, 0x2D}, "narrow"}, {{0x20, 0x10, 0x2E}, "magnify"},
};
// clang-format on

// Modifier names of the tool, by bit: left ones first.
struct ModifierName {
    uint8_t bit;
    const char* name;
};
// KeyName prints the set bits in this table's order, so bits 0x01 and 0x10 print as "Ctrl+RCtrl".
constexpr ModifierName kModifiers[] = {
    {0x01, "Ctrl"},  {0x02, "Shift"},  {0x04, "Alt"},  {0x08, "Win"},
    {0x10, "RCtrl"}, {0x20, "RShift"}, {0x40, "RAlt"}, {0x80, "RWin"},
};

// Stripped from key table names before they are compared or printed.
constexpr std::string_view kKeyPrefix = "keyboard_key_";

bool SameText(std::string_view a, std::string_view b) {
    // Compares the sizes first, then each byte after lower-casing.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool StartsWithText(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

// A key table row's name without its language prefix ("A", "Num Enter").
std::string_view RowName(const KeyTableRow& row) {
    std::string_view n = row.name;
    return StartsWithText(n, kKeyPrefix) ? n.substr(kKeyPrefix.size()) : n;
}

std::optional<int> Number(std::string_view text) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must parse. "10x" and "" fail, while a leading '-' is accepted, so "-3" gives
    // -3.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

std::optional<int> HexByte(std::string_view text) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 16);
    // Base 16 with no prefix, limited to 0..255. "0x1f" stops at the 'x' and fails, and "1ff" is
    // above 255.
    if (ec != std::errc() || end != text.data() + text.size() || v < 0 || v > 255)
        return std::nullopt;
    return v;
}

// Always returns at least one part. "" gives one empty part, and "a,,b" gives three parts with an
// empty middle one.
std::vector<std::string_view> Split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(sep, start);
        // When no separator is found, npos as the length takes the rest of the text.
        parts.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

std::string Hex2(unsigned v) {
    char b[4];
    // Masking to the low byte keeps the output at exactly two hex digits.
    std::snprintf(b, sizeof b, "%02x", v & 0xFF);
    return b;
}

std::string RawName(KeyAssignmentBytes a) {
    return "raw:" + Hex2(a.type) + "," + Hex2(a.first) + "," + Hex2(a.second);
}

std::optional<KeyAssignmentBytes> ItemNamed(std::span<const FunctionItem> items,
                                            std::string_view name) {
    for (const FunctionItem& i : items)
        if (SameText(i.toolName, name)) return i.bytes;
    return std::nullopt;
}

// "key:" names: modifiers joined with "+", then a key of the table.
std::optional<KeyAssignmentBytes> ParseKey(std::string_view arg) {
    uint8_t mods = 0;
    // Repeats the scan until a pass strips nothing, so modifiers may come in any order, as in
    // "Shift+Ctrl+A". A prefix is stripped only when text follows it.
    for (bool found = true; found;) {
        found = false;
        for (const ModifierName& m : kModifiers) {
            const std::string prefix = std::string(m.name) + "+";
            if (StartsWithText(arg, prefix) && arg.size() > prefix.size()) {
                mods |= m.bit;
                arg.remove_prefix(prefix.size());
                found = true;
            }
        }
    }
    // "none" means no key, only the modifiers.
    if (SameText(arg, "none")) return KeyAssignmentBytes{kTypeKey, mods, 0};
    for (const ModifierName& m : kModifiers)
        if (SameText(arg, m.name)) return KeyAssignmentBytes{kTypeKey, uint8_t(mods | m.bit), 0};
    // Matches rows from index 8 onward by their name without the prefix, ignoring case.
    for (const KeyTableRow& row : KeyTable().subspan(8))
        if (SameText(RowName(row), arg)) {
            // A row of another type is taken only without modifiers, with its own bytes. A key row
            // keeps only its data2, and the modifiers go in the first byte.
            if (row.type != kTypeKey)
                return mods ? std::nullopt
                            : std::optional{KeyAssignmentBytes{row.type, row.data1, row.data2}};
            return KeyAssignmentBytes{kTypeKey, mods, row.data2};
        }
    return std::nullopt;
}

std::string KeyName(KeyAssignmentBytes a) {
    std::string out;
    for (const ModifierName& m : kModifiers)
        if (a.first & m.bit) out += std::string(out.empty() ? "" : "+") + m.name;
    // A zero key prints "key:none" or the modifiers alone, for example "key:Ctrl+Shift".
    if (a.second == 0) return "key:" + (out.empty() ? std::string("none") : out);
    // Only key rows with data1 0 can name a key; any other key code falls back to the raw form.
    for (const KeyTableRow& row : KeyTable().subspan(8))
        if (row.type == kTypeKey && row.data1 == 0 && row.data2 == a.second)
            return "key:" + out + (out.empty() ? "" : "+") + std::string(RowName(row));
    return RawName(a);
}

// Options after the first word: "count=10", "delay=3", ...
struct Options {
    std::string_view word;
    std::vector<std::pair<std::string_view, int>> values;
    bool ok = true;
};
// The first comma part is the word, and each further part must be name=integer. A bad part clears
// ok, but parsing goes on.
Options ParseOptions(std::string_view arg) {
    Options o;
    const std::vector<std::string_view> parts = Split(arg, ',');
    o.word = parts[0];
    for (size_t i = 1; i < parts.size(); ++i) {
        const size_t eq = parts[i].find('=');
        const std::optional<int> v =
            eq == std::string_view::npos ? std::nullopt : Number(parts[i].substr(eq + 1));
        if (!v) {
            o.ok = false;
            continue;
        }
        o.values.emplace_back(parts[i].substr(0, eq), *v);
    }
    return o;
}
// With a duplicate name, the first value given wins.
int OptionOr(const Options& o, std::string_view name, int fallback) {
    for (const auto& [n, v] : o.values)
        if (SameText(n, name)) return v;
    return fallback;
}

std::optional<KeyAssignmentBytes> ParseRepetition(std::string_view arg, bool wheel) {
    const Options o = ParseOptions(arg);
    const char* first = wheel ? "up" : "left";
    const char* second = wheel ? "down" : "right";
    // "left,count=3,delay=2" gives direction 0, count 3, delay 2 and speed 0.
    if (!o.ok || !(SameText(o.word, first) || SameText(o.word, second))) return std::nullopt;
    Repetition r;
    r.direction = SameText(o.word, second) ? 1 : 0;
    r.count = OptionOr(o, "count", 1);
    r.delay = OptionOr(o, "delay", 0);
    r.speed = OptionOr(o, "speed", 0);
    return wheel ? EncodeWheel(r) : EncodeSwing(r);
}

std::string RepetitionName(KeyAssignmentBytes a, bool wheel) {
    const Repetition r = wheel ? DecodeWheel(a.first, a.second) : DecodeSwing(a.first, a.second);
    const char* dir = wheel ? (r.direction ? "down" : "up") : (r.direction ? "right" : "left");
    return std::string(wheel ? "wheel:" : "swing:") + dir + ",count=" + std::to_string(r.count) +
           ",delay=" + std::to_string(r.delay) + ",speed=" + std::to_string(r.speed);
}

std::optional<KeyAssignmentBytes> ParseMacro(std::string_view arg,
                                             const std::vector<std::string>& names,
                                             std::string* error) {
    // The name may hold commas; options are the trailing ",repeat=" / ",mode=".
    uint8_t type = kTypeMacro;
    int second = 0;
    for (const auto& [key, isRepeat] : {std::pair{",repeat=", true}, {",mode=", false}}) {
        const size_t at = arg.rfind(key);
        if (at == std::string_view::npos) continue;
        const std::optional<int> v = Number(arg.substr(at + std::string_view(key).size()));
        // Repeat must be 0..255 and mode 0..3, and the text after '=' must be a whole integer.
        if (!v || *v < 0 || *v > (isRepeat ? 255 : 3)) {
            if (error) *error = isRepeat ? "repeat must be 0..255" : "mode must be 0..3";
            return std::nullopt;
        }
        type = isRepeat ? kTypeMacroRepeat : kTypeMacro;
        second = *v;
        arg = arg.substr(0, at);
        break;
    }
    // Names match exactly, including case, and only the first 256 are searched so the index fits a
    // byte. With duplicate names the first one is used.
    for (size_t i = 0; i < names.size() && i < 256; ++i)
        if (names[i] == arg) return KeyAssignmentBytes{type, uint8_t(i), uint8_t(second)};
    if (error) *error = "no macro named '" + std::string(arg) + "'";
    return std::nullopt;
}

}  // namespace

std::span<const FunctionItem> MouseButtonItems() {
    return kMouseButtons;
}
std::span<const FunctionItem> DpiItems() {
    return kDpi;
}
std::span<const FunctionItem> MediaItems() {
    return kMedia;
}
std::span<const FunctionItem> SystemItems() {
    return kSystem;
}
std::span<const FunctionItem> CombinationItems() {
    return kCombinations;
}

std::span<const FunctionItem> ItemsOfPage(int page) {
    switch (page) {
        case kPageMouseButton:
            return kMouseButtons;
        case kPageDpi:
            return kDpi;
        case kPageMedia:
            return kMedia;
        case kPageSystem:
            return kSystem;
        case kPageCombination:
            return kCombinations;
        default:
            return {};
    }
}

std::optional<size_t> FindItem(std::span<const FunctionItem> items, KeyAssignmentBytes a) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].bytes == a) return i;
    return std::nullopt;
}

// n = row + 1, and the result is n % 5 + n / 5. Row 0 gives 1, row 3 gives 4, row 4 gives 1 and
// row 8 gives 5.
int ModifierOptionOfRow(size_t row) {
    const int n = int(row) + 1;
    return n % 5 + n / 5;
}

uint8_t ModifierBitsOfOption(int option) {
    // Options 1..4 give bits 0x01, 0x02, 0x04 and 0x08; any other option gives 0.
    return option >= 1 && option <= 4 ? uint8_t(1u << (option - 1)) : 0;
}

namespace {
uint8_t DelaySpeed(int delay, int speed) {
    // The delay goes in the high nibble and the speed in the low one, each cut to 4 bits. Delay 3
    // with speed 5 gives 0x35.
    return uint8_t(((delay & 0x0F) << 4) | (speed & 0x0F));
}
}  // namespace

KeyAssignmentBytes EncodeSwing(const Repetition& r) {
    // The count takes the low 7 bits and direction 1 sets bit 7. Ten swings right give 0x8A.
    const uint8_t second = uint8_t((r.count & 0x7F) | (r.direction == 1 ? 0x80 : 0));
    return {kTypeSwing, DelaySpeed(r.delay, r.speed), second};
}

KeyAssignmentBytes EncodeWheel(const Repetition& r) {
    const uint8_t second =
        r.direction == 1 ? uint8_t(((128 - r.count) & 0xFF) | 0x80) : uint8_t(r.count & 0x7F);
    return {kTypeWheel, DelaySpeed(r.delay, r.speed), second};
}

Repetition DecodeSwing(uint8_t data1, uint8_t data2) {
    // Undoes EncodeSwing: the two nibbles of data1, then the low 7 bits and the top bit of data2.
    return {data1 >> 4, data1 & 0x0F, data2 & 0x7F, data2 >> 7};
}

Repetition DecodeWheel(uint8_t data1, uint8_t data2) {
    if (data2 & 0x80) return {data1 >> 4, data1 & 0x0F, 128 - (data2 & 0x7F), 1};
    return {data1 >> 4, data1 & 0x0F, data2, 0};
}

KeyAssignmentBytes EncodeFire(int interval, int clicks) {
    // Interval and clicks are each cut to one byte.
    return {kTypeFire, uint8_t(interval), uint8_t(clicks)};
}

std::optional<ParsedFunction> ParseFunctionName(std::string_view text,
                                                const std::vector<std::string>& macroNames,
                                                bool keyboard, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<ParsedFunction> {
        // Only the first message is kept, so a specific error from ParseMacro survives the empty
        // message passed after it.
        if (error && error->empty()) *error = std::move(why);
        return std::nullopt;
    };
    auto bytes = [&](std::optional<KeyAssignmentBytes> a, const char* what) {
        return a ? std::optional{ParsedFunction{false, *a}} : fail(what);
    };
    if (SameText(text, "default")) return ParsedFunction{true, {}};
    // Splits at the first colon only, so the value may contain further colons.
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return fail("a function is KIND:VALUE or default");
    const std::string_view kind = text.substr(0, colon);
    const std::string_view arg = text.substr(colon + 1);
    if (SameText(kind, "key")) return bytes(ParseKey(arg), "unknown key");
    if (SameText(kind, "mouse")) return bytes(ItemNamed(kMouseButtons, arg), "unknown button");
    if (SameText(kind, "dpi")) {
        if (keyboard) return fail("a keyboard has no DPI functions");
        return bytes(ItemNamed(kDpi, arg), "dpi is up, down or cycle");
    }
    if (SameText(kind, "media")) return bytes(ItemNamed(kMedia, arg), "unknown media function");
    if (SameText(kind, "system"))
        return bytes(ItemNamed(kSystem, arg), "system is power, sleep or wakeup");
    if (SameText(kind, "combo"))
        return bytes(ItemNamed(kCombinations, arg), "unknown key combination");
    if (SameText(kind, "swing")) return bytes(ParseRepetition(arg, false), "swing:left|right,...");
    if (SameText(kind, "wheel")) return bytes(ParseRepetition(arg, true), "wheel:up|down,...");
    if (SameText(kind, "fire")) {
        // ParseOptions returns views into its argument, so this string must outlive o. The "fire"
        // prefix supplies the first word, so every user part is read as an option.
        const std::string withWord = "fire," + std::string(arg);  // outlives the options
        const Options o = ParseOptions(withWord);
        if (!o.ok) return fail("fire:interval=N,clicks=N");
        // Interval defaults to 0 and clicks to 1; unknown option names are ignored.
        return ParsedFunction{false,
                              EncodeFire(OptionOr(o, "interval", 0), OptionOr(o, "clicks", 1))};
    }
    if (SameText(kind, "macro")) return bytes(ParseMacro(arg, macroNames, error), "");
    if (SameText(kind, "gun")) {
        if (keyboard) return fail("a keyboard has no gun keys");
        const std::optional<int> n = Number(arg);
        // Guns are numbered 1..kGunItems here and stored zero-based.
        if (!n || *n < 1 || *n > kGunItems) return fail("gun is 1..4");
        return ParsedFunction{false, {kTypeGun, uint8_t(*n - 1), 0}};
    }
    if (SameText(kind, "raw")) {
        const std::vector<std::string_view> p = Split(arg, ',');
        std::array<int, 3> v{};
        for (size_t i = 0; i < 3; ++i) {
            const std::optional<int> b = i < p.size() ? HexByte(p[i]) : std::nullopt;
            // Needs exactly three parts, each a hex byte, so "raw:1,2" and "raw:1,2,3,4" both
            // fail.
            if (!b || p.size() != 3) return fail("raw:TT,D1,D2 in hex");
            v[i] = *b;
        }
        return ParsedFunction{false, {uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2])}};
    }
    return fail("unknown function kind '" + std::string(kind) + "'");
}

std::string FunctionName(KeyAssignmentBytes a, const std::vector<std::string>& macroNames) {
    auto item = [&](std::span<const FunctionItem> items, const char* prefix) {
        const std::optional<size_t> i = FindItem(items, a);
        return i ? std::string(prefix) + items[*i].toolName : RawName(a);
    };
    switch (a.type) {
        case kTypeDefault:
            return "default";
        case kTypeMouseButton:
            return item(kMouseButtons, "mouse:");
        case kTypeSwing:
            return RepetitionName(a, false);
        case kTypeWheel:
            return RepetitionName(a, true);
        case kTypeDpi:
            return item(kDpi, "dpi:");
        case kTypeFire:
            return "fire:interval=" + std::to_string(a.first) +
                   ",clicks=" + std::to_string(a.second);
        case kTypeKey:
            // A key triple with the combination mark is named as a combo only when the whole
            // triple is in the table; otherwise it is named as a key.
            if (a.first == kCombinationMark && FindItem(kCombinations, a))
                return item(kCombinations, "combo:");
            return KeyName(a);
        case kTypeMedia:
            return item(kMedia, "media:");
        case kTypeSystem:
            return item(kSystem, "system:");
        case kTypeMacro:
        case kTypeMacroRepeat:
            // A macro index past the name list prints raw. A repeat always prints its count, while
            // a plain macro prints its mode only when it is non-zero, because a missing mode
            // parses as 0.
            if (a.first >= macroNames.size()) return RawName(a);
            return "macro:" + macroNames[a.first] +
                   (a.type == kTypeMacroRepeat ? ",repeat=" + std::to_string(a.second)
                    : a.second                 ? ",mode=" + std::to_string(a.second)
                                               : std::string());
        case kTypeGun:
            // Prints the gun one-based, mirroring the parser.
            return a.first < kGunItems ? "gun:" + std::to_string(a.first + 1) : RawName(a);
        default:
            // Other types are looked up in the last seven key table rows, matching all three
            // bytes.
            for (const KeyTableRow& row : KeyTable().subspan(kKeyTableRows - 7))
                if (row.type == a.type && row.data1 == a.first && row.data2 == a.second)
                    return "key:" + std::string(RowName(row));
            return RawName(a);
    }
}

}  // namespace devices::macro
