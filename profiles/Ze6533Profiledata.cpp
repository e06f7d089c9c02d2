/*
 * Maps the headset's profile JSON onto fixed-size settings: eight "SystemSetStages" integers in
 * kSystemSetKeys order, ten-band gain curves for the built-in presets under "EQHzValueInfo",
 * ten-band curves for up to kMaxCustomEqualisers custom equalisers under "CustomEQHzValueInfo",
 * and their names under "CustomEQNameInfo". Writers go through MutableRoot(). System settings and
 * names are read from GetActiveRoot(). Curve reads also use MutableRoot(), because ReadCurve
 * repairs missing or malformed bands in place. Getters store their result in systemSetStages_ or
 * values_ and return a copy.
 */
#include "profiles/Ze6533Profiledata.h"

#include <algorithm>

#include "profiles/JsonAccess.h"

namespace profiles {
namespace {

// Position i is the JSON key of systemSetStages_[i] for both reading and writing, so reordering
// this table changes which stored setting each index means.
constexpr const char* kSystemSetKeys[8] = {"MagicEnable",        "MagicType",      "EqType",
                                           "CustomEqSeletIndex", "MicInSelect",    "MicInValue",
                                           "MicMoniterSelect",   "MicMoniterValue"};

// Reads band b of a curve array, creating a missing or malformed band as
// {"value": 0}.
int ReadBand(Json::Value& curve, int b) {
    Json::Value& band = json::ArrayElement(curve, static_cast<Json::ArrayIndex>(b));
    const Json::Value& value = json::Member(band, "value");
    if (!value.isNumeric()) {
        json::ObjectMember(band, "value") = json::IntValue(0);
        return 0;
    }
    return static_cast<int>(json::Int(value));
}

// The ten bands of curves[index], created where missing.
std::vector<int> ReadCurve(Json::Value& curves, int index) {
    Json::Value& curve = json::ArrayElement(curves, static_cast<Json::ArrayIndex>(index));
    // A curve that exists but is not an array is replaced by an empty one, which drops whatever it
    // held, so the band loop can index it.
    if (!curve.isArray()) curve = Json::Value(Json::arrayValue);
    std::vector<int> values(CZe6533Profiledata::kBands);
    for (int b = 0; b < CZe6533Profiledata::kBands; ++b)
        values[static_cast<std::size_t>(b)] = ReadBand(curve, b);
    return values;
}

// Other members of an existing band object are kept; only "value" of bands 0..9 is overwritten.
void WriteCurve(Json::Value& curves, int index, const CZe6533Profiledata::Bands& values) {
    Json::Value& curve = json::ArrayElement(curves, static_cast<Json::ArrayIndex>(index));
    for (int b = 0; b < CZe6533Profiledata::kBands; ++b) {
        Json::Value& band = json::ArrayElement(curve, static_cast<Json::ArrayIndex>(b));
        json::ObjectMember(band, "value") = json::IntValue(values[static_cast<std::size_t>(b)]);
    }
}

bool IsCustomIndex(int index) {
    return index >= 0 && index < CZe6533Profiledata::kMaxCustomEqualisers;
}

}  // namespace

std::array<std::int32_t, 8> CZe6533Profiledata::GetSystemSetStages() {
    const Json::Value& section = json::Member(GetActiveRoot(), "SystemSetStages");
    for (std::size_t i = 0; i < 8; ++i) {
        systemSetStages_[i] =
            static_cast<std::int32_t>(json::IntMember(section, kSystemSetKeys[i]));
    }
    return systemSetStages_;
}

void CZe6533Profiledata::SetSystemSetStages(const std::array<std::int32_t, 8>& values) {
    systemSetStages_ = values;
    Json::Value& section = json::ObjectMember(MutableRoot(), "SystemSetStages");
    for (std::size_t i = 0; i < 8; ++i)
        json::ObjectMember(section, kSystemSetKeys[i]) = json::IntValue(values[i]);
}

// Example: 0, -2 and 14 become 1; 1 through 13 pass through unchanged.
int CZe6533Profiledata::NormalisePreset(int preset) {
    return (preset <= 0 || preset > kCustomEqPreset) ? 1 : preset;
}

std::vector<int> CZe6533Profiledata::GetEQValues(int preset) {
    preset = NormalisePreset(preset);
    if (preset == kCustomEqPreset) {
        values_.clear();
    } else {
        // Missing bands are written back as 0, so reading an unused preset grows the JSON.
        values_ = ReadCurve(json::ObjectMember(MutableRoot(), "EQHzValueInfo"), preset);
    }
    return values_;
}

void CZe6533Profiledata::SetEQValues(int preset, const Bands& values) {
    preset = NormalisePreset(preset);
    // Preset 13 stands for the custom equaliser and has no curve in this section, so the write is
    // dropped.
    if (preset == kCustomEqPreset) return;
    WriteCurve(json::ObjectMember(MutableRoot(), "EQHzValueInfo"), preset, values);
}

std::vector<std::string> CZe6533Profiledata::GetCustomEQNames() {
    const Json::Value& list = json::Member(GetActiveRoot(), "CustomEQNameInfo");
    std::vector<std::string> names;
    for (Json::ArrayIndex i = 0; i < json::Size(list); ++i)
        names.push_back(json::String(json::Member(list[i], "Name")));
    return names;
}

void CZe6533Profiledata::SetCustomEQNames(const std::vector<std::string>& names) {
    Json::Value list(Json::arrayValue);
    // Names beyond the first kMaxCustomEqualisers (20) are dropped; an empty vector stores an
    // empty array.
    const std::size_t n = std::min(names.size(), static_cast<std::size_t>(kMaxCustomEqualisers));
    for (std::size_t i = 0; i < n; ++i) {
        Json::Value item(Json::objectValue);
        item["Name"] = names[i];
        list.append(item);
    }
    json::ObjectMember(MutableRoot(), "CustomEQNameInfo") = list;
}

std::vector<int> CZe6533Profiledata::GetCustomEQValues(int index) {
    if (!IsCustomIndex(index)) {
        // An index outside 0..19 gives ten zeros without touching the JSON.
        values_.assign(kBands, 0);
    } else {
        values_ = ReadCurve(json::ObjectMember(MutableRoot(), "CustomEQHzValueInfo"), index);
    }
    return values_;
}

void CZe6533Profiledata::SetCustomEQValues(int index, const Bands& values) {
    if (!IsCustomIndex(index)) return;
    WriteCurve(json::ObjectMember(MutableRoot(), "CustomEQHzValueInfo"), index, values);
}

void CZe6533Profiledata::RemoveCustomEQValues(int index) {
    Json::Value& curves = json::ObjectMember(MutableRoot(), "CustomEQHzValueInfo");
    // An unknown index, or a missing or non-array section, leaves everything as it is. The names
    // in CustomEQNameInfo are not shifted here.
    if (!curves.isArray() || index < 0 || Json::ArrayIndex(index) >= curves.size()) return;
    Json::Value removed;
    curves.removeIndex(Json::ArrayIndex(index), &removed);
}

}  // namespace profiles
