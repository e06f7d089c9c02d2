/*
 * Maps the mouse sections of the active profile tree to and from device structures: DPI stages,
 * the active stage index, three packed system words and the motion-correction presets. Each getter
 * reads through GetActiveRoot, refreshes a kept copy and returns it. Each setter updates the kept
 * copy and writes through MutableRoot. The two field tables tie each JSON key to a place within
 * the three words. FileRefusal hands the decision on a file to the mouse check of ProfileCheck.
 */
#include "profiles/MouseProfiledata.h"

#include "profiles/FieldTables.h"
#include "profiles/JsonAccess.h"
#include "profiles/ProfileCheck.h"

namespace profiles {
namespace {

// Each entry gives a key, one of the three words, and 0 or 16 for the low or high half of that
// word. So DoubleClickTime and MouseSpeed share word 0, PointerPrecision and ScorllPage share word
// 1, and WheelScorlllinse holds the low half of word 2.
constexpr HalfField kMouseSystemFields[] = {
    {"DoubleClickTime", 0, 0}, {"MouseSpeed", 0, 16},      {"PointerPrecision", 1, 0},
    {"ScorllPage", 1, 16},     {"WheelScorlllinse", 2, 0},
};
// StageActive fills the high half of word 2 beside WheelScorlllinse, but it lives in the
// ReportStages section, so it needs a table of its own.
constexpr HalfField kReportFields[] = {{"StageActive", 2, 16}};

// Reads one stage object by the same seven keys that StageValue writes.
DPIStage StageOf(const Json::Value& obj) {
    DPIStage s;
    s.stageActive = json::ByteMember(obj, "StageActive");
    s.stageXY = json::ByteMember(obj, "StageXY");
    s.stageDPIX = json::WordMember(obj, "StageDPIX");
    s.stageDPIY = json::WordMember(obj, "StageDPIY");
    s.red = json::ByteMember(obj, "StageColorR");
    s.green = json::ByteMember(obj, "StageColorG");
    s.blue = json::ByteMember(obj, "StageColorB");
    return s;
}

Json::Value StageValue(const DPIStage& s) {
    Json::Value obj(Json::objectValue);
    obj["StageActive"] = json::IntValue(s.stageActive);
    obj["StageXY"] = json::IntValue(s.stageXY);
    obj["StageDPIX"] = json::IntValue(s.stageDPIX);
    obj["StageDPIY"] = json::IntValue(s.stageDPIY);
    obj["StageColorR"] = json::IntValue(s.red);
    obj["StageColorG"] = json::IntValue(s.green);
    obj["StageColorB"] = json::IntValue(s.blue);
    return obj;
}

}  // namespace

// Empty when the file passes the mouse check. Otherwise it is the kind error, or the first problem
// with a count of the rest.
std::string CMouseProfiledata::FileRefusal(const Json::Value& file) const {
    return CheckProfileTree(file, ProfileKind::kMouse).Reason();
}

// Example: with five kept stages and a file listing three, the first three are replaced. The
// result still has five, and the last two come from an earlier read or SetDPIStages.
std::vector<DPIStage> CMouseProfiledata::GetDPIStages() {
    const Json::Value& list = json::Member(json::Member(GetActiveRoot(), "DPIStages"), "StageDPIs");
    for (Json::ArrayIndex i = 0; i < json::Size(list); ++i) {
        if (i < stages_.size()) {
            stages_[i] = StageOf(list[i]);
        } else {
            stages_.push_back(StageOf(list[i]));
        }
    }
    return stages_;
}

// The whole StageDPIs array is replaced, so a shorter vector also shortens the list in the file.
void CMouseProfiledata::SetDPIStages(const std::vector<DPIStage>& stages) {
    stages_ = stages;
    Json::Value list(Json::arrayValue);
    for (const DPIStage& s : stages)
        list.append(StageValue(s));
    json::ObjectMember(json::ObjectMember(MutableRoot(), "DPIStages"), "StageDPIs") = list;
}

// The value is narrowed to int with no range check here; the mouse check holds it to 0..4 when a
// file is checked.
int CMouseProfiledata::GetActiveStage() {
    activeStage_ = static_cast<int>(
        json::IntMember(json::Member(GetActiveRoot(), "DPIStages"), "StageActive"));
    return activeStage_;
}

void CMouseProfiledata::SetActiveStage(int stage) {
    activeStage_ = stage;
    json::ObjectMember(json::ObjectMember(MutableRoot(), "DPIStages"), "StageActive") =
        json::IntValue(stage);
}

std::array<std::uint32_t, 3> CMouseProfiledata::GetSystemStages() {
    // Cleared first so that keys absent from the file give 0 bits instead of the values of the
    // last call.
    systemStages_ = {};
    const Json::Value& system = json::Member(GetActiveRoot(), "SystemStages");
    // ReportStages is read only when SystemStages is an object. Without SystemStages all three
    // words stay 0, including the StageActive half.
    if (system.isObject()) {
        ReadHalfFields(system, kMouseSystemFields, systemStages_);
        ReadHalfFields(json::Member(GetActiveRoot(), "ReportStages"), kReportFields, systemStages_);
    }
    return systemStages_;
}

void CMouseProfiledata::SetSystemStages(std::uint32_t w0, std::uint32_t w1, std::uint32_t w2) {
    systemStages_ = {w0, w1, w2};
    Json::Value& root = MutableRoot();
    // Both sections are written from the same three words, and only ReportStages takes the high
    // half of word 2.
    WriteHalfFields(json::ObjectMember(root, "SystemStages"), kMouseSystemFields, systemStages_);
    WriteHalfFields(json::ObjectMember(root, "ReportStages"), kReportFields, systemStages_);
}

// Unlike GetDPIStages, the kept list is rebuilt from scratch, so presets from an earlier read do
// not linger.
std::vector<CorrectPreset> CMouseProfiledata::GetCorrectInfo() {
    const Json::Value& list = json::Member(GetActiveRoot(), "CorrectInfo");
    correctPresets_.clear();
    for (Json::ArrayIndex i = 0; i < json::Size(list); ++i) {
        const Json::Value& e = list[i];
        correctPresets_.push_back(
            {json::ByteMember(e, "CorrectPixThresh"), json::ByteMember(e, "CorrectMinSq"),
             json::ByteMember(e, "CorrectSelect"), json::String(json::Member(e, "CorrectName"))});
    }
    return correctPresets_;
}

}  // namespace profiles
