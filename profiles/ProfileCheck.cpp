/*
 * Decides whether a parsed profile tree may be loaded for a given kind of device. CheckProfileTree
 * first requires an object with an object at "Device"[0]. EntryKindError then infers which kinds
 * the present sections allow. Only when the requested kind fits does a Checker walk the shared and
 * kind-specific sections against the field tables; it keeps up to ProfileCheck::kMaxProblems
 * messages and counts the rest. A result carries either error or problems, never both, and Reason
 * folds them into one line. CheckProfileFile puts a CJsonFile read in front and keeps the parsed
 * tree in the result.
 */
#include "profiles/ProfileCheck.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <span>
#include <string_view>
#include <utility>

#include "profiles/JsonAccess.h"
#include "profiles/JsonFile.h"

namespace profiles {
namespace {

using json::Member;

// --- kinds of device ---------------------------------------------------------

constexpr ProfileKind kKinds[] = {ProfileKind::kMouse, ProfileKind::kKeyboard,
                                  ProfileKind::kMousePad, ProfileKind::kHeadset};

// Each kind becomes one bit at its enum value, so a set of kinds is a mask; the enum values must
// stay below 32.
constexpr unsigned Bit(ProfileKind kind) {
    return 1u << static_cast<unsigned>(kind);
}
constexpr unsigned kMouse = Bit(ProfileKind::kMouse);
constexpr unsigned kKeyboard = Bit(ProfileKind::kKeyboard);
constexpr unsigned kHeadset = Bit(ProfileKind::kHeadset);
constexpr unsigned kAllKinds = kMouse | kKeyboard | Bit(ProfileKind::kMousePad) | kHeadset;

// Which kinds of device have a section of the device entry.
struct SectionUse {
    const char* key;
    // Mask of the kinds that may carry the section. kAllKinds means the section says nothing about
    // the kind.
    unsigned kinds;
};
// The sections of one kind come first: a message names the first section
// that tells the kind.
constexpr SectionUse kSections[] = {
    {"DPIStages", kMouse},
    {"ReportStages", kMouse},
    {"CorrectInfo", kMouse},
    {"AudioLightInfo", kKeyboard},
    {"CustomLightMode", kKeyboard},
    {"SystemSetStages", kHeadset},
    {"EQHzValueInfo", kHeadset},
    {"CustomEQNameInfo", kHeadset},
    {"CustomEQHzValueInfo", kHeadset},
    {"SystemStages", kMouse | kKeyboard},
    {"KeyList", kMouse | kKeyboard},
    {"LightInfo", kAllKinds},
    {"LightList", kAllKinds},
};

// "SystemStages" has one layout on the mouse and another on the keyboard.
constexpr const char* kMouseSystemKeys[] = {"DoubleClickTime", "MouseSpeed", "PointerPrecision",
                                            "ScorllPage", "WheelScorlllinse"};
constexpr const char* kKeyboardSystemKeys[] = {"Repeat",      "RepeatDelay", "Key6Flag",
                                               "PollingRate", "WFlag",       "WinFlag"};

// The kinds a present section allows; 0 for a "SystemStages" of both layouts.
unsigned KindsOf(const SectionUse& section, const Json::Value& value) {
    // Example: a SystemStages with "MouseSpeed" narrows to the mouse, and one with "Repeat"
    // narrows to the keyboard. One with both keys gives 0, and one with neither stays mouse or
    // keyboard.
    unsigned kinds = section.kinds;
    if (std::string_view(section.key) != "SystemStages") return kinds;
    for (const char* key : kMouseSystemKeys)
        if (!Member(value, key).isNull()) kinds &= kMouse;
    for (const char* key : kKeyboardSystemKeys)
        if (!Member(value, key).isNull()) kinds &= kKeyboard;
    return kinds;
}

// "mouse", "mouse and keyboard", "mouse, keyboard and headset".
std::string KindsText(unsigned kinds) {
    std::vector<const char*> names;
    for (ProfileKind k : kKinds)
        if (kinds & Bit(k)) names.push_back(ProfileKindName(k));
    // Reached for mask 0, which KindsOf gives for a SystemStages of both layouts.
    if (names.empty()) return "no single kind";
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Separator before each name after the first: ", " in between and " and " before the last,
        // so three names read "a, b and c".
        if (i) text += i + 1 == names.size() ? " and " : ", ";
        text += names[i];
    }
    return text;
}

// --- values ------------------------------------------------------------------

enum class Rule { kNumber, kFlag, kText };

// One key and how its value is judged. min and max matter only for kNumber and are inclusive.
struct Field {
    const char* key;
    Rule rule;
    std::int64_t min = 0;
    std::int64_t max = 0;
};

constexpr Field Number(const char* key, std::int64_t min, std::int64_t max) {
    return {key, Rule::kNumber, min, max};
}
constexpr Field Byte(const char* key) {
    return Number(key, 0, 0xFF);
}
// Brightness and speed: the five levels the editors and the devices have.
constexpr Field Level(const char* key) {
    return Number(key, 0, 4);
}
constexpr Field Word(const char* key) {
    return Number(key, 0, 0xFFFF);
}
constexpr Field Int32(const char* key) {
    return Number(key, std::numeric_limits<std::int32_t>::min(),
                  std::numeric_limits<std::int32_t>::max());
}
// 0 or 1 (true and false are taken too: the program reads these as booleans).
constexpr Field Flag(const char* key) {
    return {key, Rule::kFlag, 0, 1};
}
constexpr Field Text(const char* key) {
    return {key, Rule::kText};
}

constexpr int kStages = 5;                // DPI stages and polling rates of the mouse
constexpr int kAssignmentMax = 0xFFFFFF;  // type, data1, data2: one byte each

// LightInfo spells its colours Red, Green and Blue, while LightList uses red, green and blue; the
// keys must match the file exactly.
constexpr Field kLightInfoFields[] = {
    Byte("SelectItem"),  Level("Light"),      Level("Speed"),     Flag("Fx"),
    Flag("MultiColor"),  Byte("Red"),         Byte("Green"),      Byte("Blue"),
    Byte("ZZCCLedMode"), Byte("CustomGroup"), Byte("OldLedmode"),
};
constexpr Field kLightListFields[] = {
    Byte("LEDREGMode"),   Level("LEDBrightness"), Level("LEDSpeed"),
    Flag("LEDDirection"), Flag("LEDMultiColor"),  Byte("red"),
    Byte("green"),        Byte("blue"),
};
constexpr Field kKeyFields[] = {Number("Assignment", 0, kAssignmentMax),
                                Number("DefaultAssignment", 0, kAssignmentMax)};
constexpr Field kDpiFields[] = {Number("StageActive", 0, kStages - 1)};
// Here StageActive is the on/off flag of one stage, unlike the stage index of the same name in
// kDpiFields and kReportFields.
constexpr Field kStageFields[] = {
    Flag("StageActive"), Flag("StageXY"),     Word("StageDPIX"),   Word("StageDPIY"),
    Byte("StageColorR"), Byte("StageColorG"), Byte("StageColorB"),
};
// The mouse layout of SystemStages. KindsOf has already told it apart from the keyboard layout
// before these rules run.
constexpr Field kMouseSystemFields[] = {Word("DoubleClickTime"), Word("MouseSpeed"),
                                        Flag("PointerPrecision"), Flag("ScorllPage"),
                                        Word("WheelScorlllinse")};
constexpr Field kReportFields[] = {Number("StageActive", 0, kStages - 1)};
constexpr Field kCorrectFields[] = {Byte("CorrectPixThresh"), Byte("CorrectMinSq"),
                                    Flag("CorrectSelect"), Text("CorrectName")};
constexpr Field kAudioLightFields[] = {
    Byte("AudioMode"), Byte("BkColorR"),    Byte("BkColorG"),
    Byte("BkColorB"),  Byte("FgColorR"),    Byte("FgColorG"),
    Byte("FgColorB"),  Flag("7ColorFlags"), Flag("ColorTypeFlags"),
};
constexpr Field kKeyboardSystemFields[] = {Word("Repeat"),   Word("RepeatDelay"),
                                           Flag("Key6Flag"), Word("PollingRate"),
                                           Flag("WFlag"),    Flag("WinFlag")};
constexpr Field kCustomLightFields[] = {Byte("CustomLightModeGroupIndex")};
constexpr Field kColourFields[] = {Byte("Red"), Byte("Green"), Byte("Blue"), Byte("Alpha")};
// Headset values with no known range are checked only as signed 32-bit whole numbers.
constexpr Field kHeadsetSystemFields[] = {
    Flag("MagicEnable"), Int32("MagicType"),  Int32("EqType"),          Int32("CustomEqSeletIndex"),
    Flag("MicInSelect"), Int32("MicInValue"), Flag("MicMoniterSelect"), Int32("MicMoniterValue"),
};
// Each band is an object with one "value". Bands come in groups, which are checked through Groups.
constexpr Field kBandFields[] = {Int32("value")};
constexpr Field kEqNameFields[] = {Text("Name")};

// A value as a message shows it: numbers and short texts as they are, the
// containers by their type.
std::string Shown(const Json::Value& v) {
    // Whole numbers print in full. Reals use %g, so a huge real stays short.
    switch (v.type()) {
        case Json::nullValue:
            return "null";
        case Json::booleanValue:
            return v.asBool() ? "true" : "false";
        case Json::intValue:
            return std::to_string(v.asInt64());
        case Json::uintValue:
            return std::to_string(v.asUInt64());
        case Json::realValue: {
            char text[32];
            std::snprintf(text, sizeof text, "%g", v.asDouble());
            return text;
        }
        case Json::stringValue: {
            // Strings are cut to 24 bytes, with "..." marking a cut, and bytes below 0x20 become
            // '?', so a message stays on one short line.
            constexpr std::size_t kShownChars = 24;
            std::string s = v.asString();
            const bool cut = s.size() > kShownChars;
            s.resize(std::min(s.size(), kShownChars));
            for (char& c : s)
                if (static_cast<unsigned char>(c) < 0x20) c = '?';
            return "\"" + s + (cut ? "...\"" : "\"");
        }
        case Json::arrayValue:
            return "an array";
        case Json::objectValue:
            return "an object";
    }
    // Reached only for a type outside the listed ones.
    return "a value";
}

// Top-level sections are passed with an empty place, so their paths start with the bare key, for
// example "LightInfo.Red" and not ".LightInfo.Red".
std::string Join(const std::string& place, const char* key) {
    return place.empty() ? std::string(key) : place + "." + key;
}

std::string At(const std::string& place, Json::ArrayIndex i) {
    return place + "[" + std::to_string(i) + "]";
}

// Collects the problems of one file, bounded.
class Checker {
  public:
    // Writes straight into out, which is held by reference, so the Checker must not outlive it.
    explicit Checker(ProfileCheck& out) : out_(out) {}

    // Past kMaxProblems a problem is only counted, so Reason can still report the total.
    void Problem(std::string text) {
        if (Room())
            out_.problems.push_back(std::move(text));
        else
            ++out_.moreProblems;
    }
    // "<place> is <value>, <what>"; the text is made only while it is kept.
    void Wrong(const std::string& place, const Json::Value& v, const std::string& what) {
        if (Room())
            out_.problems.push_back(place + " is " + Shown(v) + ", " + what);
        else
            ++out_.moreProblems;
    }

    // Each field of obj that is present (a missing one reads as 0).
    void Fields(const Json::Value& obj, const std::string& place, std::span<const Field> fields) {
        for (const Field& f : fields) {
            // find is used so that an absent key is skipped. A key that is present with a null
            // value is still checked, and it fails its rule.
            const Json::Value* v = obj.find(f.key, f.key + std::char_traits<char>::length(f.key));
            if (v) CheckValue(*v, f, place);
        }
    }

    // The member at key when it is present and an object; a member of another
    // type is a problem.
    const Json::Value* Object(const Json::Value& parent, const std::string& place,
                              const char* key) {
        return Typed(parent, place, key, Json::objectValue, "an object");
    }
    const Json::Value* Array(const Json::Value& parent, const std::string& place, const char* key) {
        return Typed(parent, place, key, Json::arrayValue, "an array");
    }

    // Elements of an array that are objects with these fields; a null
    // element is taken only where the program reads it as an empty one.
    void Elements(const Json::Value& array, const std::string& place, std::span<const Field> fields,
                  bool nullTaken) {
        // Each element is named by its index, for example "LightList[2].red". A null element
        // passes only when nullTaken is set; any other non-object is reported and its fields are
        // skipped.
        for (Json::ArrayIndex i = 0; i < array.size(); ++i) {
            const Json::Value& e = array[i];
            if (e.isObject())
                Fields(e, At(place, i), fields);
            else if (!(nullTaken && e.isNull()))
                Wrong(At(place, i), e, "not an object");
        }
    }

    // An array of arrays of such objects (groups of colours, equaliser
    // bands); missing groups and elements (null) are created when read.
    void Groups(const Json::Value& array, const std::string& place, std::span<const Field> fields) {
        // Null is taken at both levels: a null group is skipped, and Elements is told to take null
        // elements.
        for (Json::ArrayIndex i = 0; i < array.size(); ++i) {
            const Json::Value& g = array[i];
            if (g.isArray())
                Elements(g, At(place, i), fields, true);
            else if (!g.isNull())
                Wrong(At(place, i), g, "not an array");
        }
    }

  private:
    // Counts only kept messages, so moreProblems grows once the vector is full.
    bool Room() const { return out_.problems.size() < ProfileCheck::kMaxProblems; }

    const Json::Value* Typed(const Json::Value& parent, const std::string& place, const char* key,
                             Json::ValueType type, const char* typeName) {
        // A missing member and a null member are treated alike: no problem, and nothing to descend
        // into.
        const Json::Value& v = Member(parent, key);
        if (v.isNull()) return nullptr;
        if (v.type() == type) return &v;
        // After the problem a wrong type yields nullptr, so callers skip the section's contents
        // instead of reporting each of its fields again.
        Wrong(Join(place, key), v, std::string("not ") + typeName);
        return nullptr;
    }

    void CheckValue(const Json::Value& v, const Field& f, const std::string& place) {
        switch (f.rule) {
            case Rule::kText:
                if (!v.isString()) Wrong(Join(place, f.key), v, "not a text");
                return;
            case Rule::kFlag:
                // A boolean, or a whole 0 or 1, passes; 2, -1 and "1" fail.
                if (v.isBool() || (v.isIntegral() && (v.asDouble() == 0 || v.asDouble() == 1)))
                    return;
                Wrong(Join(place, f.key), v, "not 0 or 1");
                return;
            case Rule::kNumber:
                // The tests run from coarse to fine, so each value gets one message. A boolean or
                // a string is "not a number", 2.5 is "not a whole number", and a whole number is
                // then held to min..max.
                if (v.isBool() || !v.isNumeric()) {
                    Wrong(Join(place, f.key), v, "not a number");
                } else if (!v.isIntegral()) {
                    Wrong(Join(place, f.key), v, "not a whole number");
                } else if (!v.isInt64() || v.asInt64() < f.min || v.asInt64() > f.max) {
                    Wrong(Join(place, f.key), v,
                          "outside " + std::to_string(f.min) + ".." + std::to_string(f.max));
                }
                return;
        }
    }

    ProfileCheck& out_;
};

// --- sections of each kind ---------------------------------------------------

void CheckShared(Checker& c, const Json::Value& entry) {
    // LightInfo and LightList are allowed for every kind, so they are checked whatever kind is
    // asked for.
    if (const Json::Value* light = c.Object(entry, "", "LightInfo"))
        c.Fields(*light, "LightInfo", kLightInfoFields);
    if (const Json::Value* list = c.Array(entry, "", "LightList"))
        c.Elements(*list, "LightList", kLightListFields, true);
}

void CheckKeyList(Checker& c, const Json::Value& entry) {
    // A null key reads as assignment 0: the key would be switched off.
    if (const Json::Value* keys = c.Array(entry, "", "KeyList"))
        c.Elements(*keys, "KeyList", kKeyFields, false);
}

// The stages the mouse takes (the first five): at least one, one of them
// enabled, and the active stage among them.
void CheckStageList(Checker& c, const Json::Value& dpi, const Json::Value* stages) {
    // Only the first five elements count, so a sixth stage does not count even when it is the only
    // enabled one. A missing StageDPIs gives count 0.
    const Json::ArrayIndex count = stages ? std::min<Json::ArrayIndex>(stages->size(), kStages) : 0;
    if (count == 0) {
        c.Problem("DPIStages.StageDPIs has no stage");
        return;
    }
    bool enabled = false;
    for (Json::ArrayIndex i = 0; i < count; ++i)
        enabled = enabled || json::BoolMember((*stages)[i], "StageActive");
    if (!enabled) c.Problem("no stage of DPIStages.StageDPIs is enabled");
    const Json::Value& active = Member(dpi, "StageActive");
    // Only indices from count to 4 are reported here, because kDpiFields has already reported
    // values outside 0..4. Example: three stages with StageActive 3 give "DPIStages.StageActive is
    // 3, but DPIStages.StageDPIs has 3 stages".
    if (active.isIntegral() && active.asDouble() >= count && active.asDouble() < kStages) {
        c.Problem("DPIStages.StageActive is " + Shown(active) + ", but DPIStages.StageDPIs has " +
                  std::to_string(count) + (count == 1 ? " stage" : " stages"));
    }
}

void CheckMouse(Checker& c, const Json::Value& entry) {
    CheckKeyList(c, entry);
    if (const Json::Value* dpi = c.Object(entry, "", "DPIStages")) {
        c.Fields(*dpi, "DPIStages", kDpiFields);
        const Json::Value* stages = c.Array(*dpi, "DPIStages", "StageDPIs");
        if (stages) c.Elements(*stages, "DPIStages.StageDPIs", kStageFields, false);
        // Runs even when StageDPIs is missing or not an array, so such a profile gets
        // "DPIStages.StageDPIs has no stage".
        CheckStageList(c, *dpi, stages);
    }
    // The mouse layout is used here, because a SystemStages with keyboard keys has already failed
    // EntryKindError for a mouse.
    if (const Json::Value* system = c.Object(entry, "", "SystemStages"))
        c.Fields(*system, "SystemStages", kMouseSystemFields);
    if (const Json::Value* report = c.Object(entry, "", "ReportStages"))
        c.Fields(*report, "ReportStages", kReportFields);
    if (const Json::Value* presets = c.Array(entry, "", "CorrectInfo"))
        c.Elements(*presets, "CorrectInfo", kCorrectFields, false);
}

void CheckKeyboard(Checker& c, const Json::Value& entry) {
    CheckKeyList(c, entry);
    if (const Json::Value* audio = c.Object(entry, "", "AudioLightInfo"))
        c.Fields(*audio, "AudioLightInfo", kAudioLightFields);
    if (const Json::Value* system = c.Object(entry, "", "SystemStages"))
        c.Fields(*system, "SystemStages", kKeyboardSystemFields);
    // LightColorInfo is looked up only inside a CustomLightMode that is an object, and its groups
    // are checked after the group index.
    if (const Json::Value* custom = c.Object(entry, "", "CustomLightMode")) {
        c.Fields(*custom, "CustomLightMode", kCustomLightFields);
        if (const Json::Value* colours = c.Array(*custom, "CustomLightMode", "LightColorInfo"))
            c.Groups(*colours, "CustomLightMode.LightColorInfo", kColourFields);
    }
}

// There is no KeyList check here, because KeyList is allowed only for mouse and keyboard, so
// EntryKindError refuses a headset entry that has one.
void CheckHeadset(Checker& c, const Json::Value& entry) {
    if (const Json::Value* system = c.Object(entry, "", "SystemSetStages"))
        c.Fields(*system, "SystemSetStages", kHeadsetSystemFields);
    if (const Json::Value* eq = c.Array(entry, "", "EQHzValueInfo"))
        c.Groups(*eq, "EQHzValueInfo", kBandFields);
    if (const Json::Value* names = c.Array(entry, "", "CustomEQNameInfo"))
        c.Elements(*names, "CustomEQNameInfo", kEqNameFields, false);
    if (const Json::Value* custom = c.Array(entry, "", "CustomEQHzValueInfo"))
        c.Groups(*custom, "CustomEQHzValueInfo", kBandFields);
}

}  // namespace

const char* ProfileKindName(ProfileKind kind) {
    switch (kind) {
        case ProfileKind::kMouse:
            return "mouse";
        case ProfileKind::kKeyboard:
            return "keyboard";
        case ProfileKind::kMousePad:
            return "mouse pad";
        case ProfileKind::kHeadset:
            return "headset";
    }
    // Fallback for a value outside the four kinds.
    return "device";
}

std::string ProfileCheck::Reason() const {
    if (!error.empty()) return error;
    if (problems.empty()) return {};
    // Example: four kept problems and two dropped ones give more = 3 + 2 = 5, so the text is
    // "<first> (and 5 more problems)". A single problem gives just its text.
    const std::size_t more = problems.size() - 1 + moreProblems;
    return problems.front() + (more ? " (and " + std::to_string(more) + " more " +
                                          (more == 1 ? "problem)" : "problems)")
                                    : std::string());
}

std::string EntryKindError(const Json::Value& entry, ProfileKind kind) {
    if (!entry.isObject()) return "has no device entry";
    // Each present section narrows the possible kinds. Sections allowed for all kinds narrow
    // nothing and never appear in messages.
    unsigned possible = kAllKinds;
    // The sections that belong to some kinds only, with those kinds.
    std::vector<std::pair<const char*, unsigned>> specific;
    for (const SectionUse& section : kSections) {
        const Json::Value& value = Member(entry, section.key);
        if (value.isNull()) continue;
        const unsigned kinds = KindsOf(section, value);
        possible &= kinds;
        if (kinds != kAllKinds) specific.emplace_back(section.key, kinds);
    }
    const std::string name = ProfileKindName(kind);
    if (possible & Bit(kind)) {
        // Without its stages every DPI stage of the mouse would be switched off.
        if (kind == ProfileKind::kMouse && Member(entry, "DPIStages").isNull())
            return "is not a mouse profile: it has no \"DPIStages\"";
        return {};
    }
    // When no kind fits all sections, every kind-specific section is listed with its kinds, for
    // example ': "DPIStages" (mouse), "AudioLightInfo" (keyboard)'.
    if (possible == 0) {
        std::string text = "mixes the sections of different kinds of device:";
        for (std::size_t i = 0; i < specific.size(); ++i) {
            text += std::string(i ? ", \"" : " \"") + specific[i].first + "\" (" +
                    KindsText(specific[i].second) + ")";
        }
        return text;
    }
    // Some section is of other kinds only: name the one that tells most.
    const auto ofOthers = [&](const auto& s) { return !(s.second & Bit(kind)); };
    // The first choice is a section whose kinds equal the remaining possible kinds, since it alone
    // names the kind. Otherwise any section that excludes the requested kind is taken.
    auto foreign = std::find_if(specific.begin(), specific.end(),
                                [&](const auto& s) { return s.second == possible; });
    if (foreign == specific.end())
        foreign = std::find_if(specific.begin(), specific.end(), ofOthers);
    if (foreign == specific.end()) return "is not a " + name + " profile";
    // Example: an entry whose only specific section is AudioLightInfo, checked as a mouse, leaves
    // possible = keyboard and reads 'is a keyboard profile, not a mouse profile (it has
    // "AudioLightInfo")'.
    if (std::has_single_bit(possible)) {
        return "is a " + KindsText(possible) + " profile, not a " + name + " profile (it has \"" +
               foreign->first + "\")";
    }
    // Several kinds remain. Example: a SystemStages of neither layout, checked as a headset, gives
    // 'is not a headset profile: it has "SystemStages", which only mouse and keyboard profiles
    // have'.
    return "is not a " + name + " profile: it has \"" + foreign->first + "\", which only " +
           KindsText(foreign->second) + " profiles have";
}

ProfileCheck CheckProfileTree(const Json::Value& file, ProfileKind kind) {
    ProfileCheck out;
    if (!file.isObject()) {
        out.error = "is not a profile file: it holds " + Shown(file) + ", not an object";
        return out;
    }
    // Only the first element of "Device" is checked; anything there other than an object ends the
    // check with an error.
    const Json::Value& entry = json::Element(Member(file, "Device"), 0);
    if (!entry.isObject()) {
        out.error = "has no device entry (\"Device\"[0] is missing or not an object)";
        return out;
    }
    // The kind is settled before any value is checked, so a profile of the wrong kind gets one
    // message and no field problems.
    out.error = EntryKindError(entry, kind);
    if (!out.error.empty()) return out;
    Checker c(out);
    CheckShared(c, entry);
    switch (kind) {
        case ProfileKind::kMouse:
            CheckMouse(c, entry);
            break;
        case ProfileKind::kKeyboard:
            CheckKeyboard(c, entry);
            break;
        case ProfileKind::kHeadset:
            CheckHeadset(c, entry);
            break;
        // A mouse pad has only the shared light sections, which are already checked.
        case ProfileKind::kMousePad:
            break;
    }
    return out;
}

// A failed read becomes the error, with words from JsonReadResult::Describe, and file stays null.
ProfileCheck CheckProfileFile(const std::string& path, ProfileKind kind) {
    JsonReadResult read = CJsonFile().ReadJsonFileStatus(path);
    if (!read.Ok()) {
        ProfileCheck out;
        out.error = read.Describe();
        return out;
    }
    // The parsed tree is kept even when problems were found, so one read gives the caller both the
    // verdict and the tree.
    ProfileCheck out = CheckProfileTree(read.value, kind);
    out.file = std::move(read.value);
    return out;
}

}  // namespace profiles
