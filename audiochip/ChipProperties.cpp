/*
 * Holds every property the library answers in one constant table, and resolves a called name to a
 * row plus, for the equaliser, a band index. The conversion helpers carry a value from the binary
 * form a write brings, through the row's range check, to the decimal text a read returns, along
 * with the cubic scalar/dB mapping. CPropertyStore keeps values per device and key, and stores
 * both volume views of a level as one scalar, so writing either view changes what the other reads.
 */
#include "audiochip/ChipProperties.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace audiochip {
namespace {

// Short names for the table's flow column. A row with flow -1 answers on either flow.
constexpr int P = CONF_FLOW_PLAYBACK;
constexpr int C = CONF_FLOW_CAPTURE;
using K = ValueKind;
using I = PropertyId;

// Columns: name, id, flow, kind, min, max, writable, initial. Read-only rows have min, max and
// initial equal, so reading them from the store yields that constant.
constexpr PropertyRow kRows[] = {
    {"GetSupportFeature", I::SupportFeature, -1, K::Text, 0, 0, false, 0},
    {"VirtualSurroundEffectControl", I::VirtualSurround, P, K::Integer, 0, 1, true, 0},
    {"Enable_EQ_GFX", I::EnableEq, P, K::Integer, 0, 1, true, 0},
    {"EQ_Slider", I::EqBand, P, K::Integer, -20, 20, true, 0},
    {"Enable_RFX_GFX", I::EnableReverb, P, K::Integer, 0, 1, true, 0},
    {"RFX_ENVIRONMENT", I::ReverbEnvironment, P, K::Integer, 0, 25, true, 0},
    {"RFX_ROOMSIZE", I::ReverbRoomSize, P, K::Integer, 0, 100, true, 0},
    {"Enable_ENC_LFX", I::EnableNoiseCancel, C, K::Integer, 0, 1, true, 0},
    {"VolumeControl", I::MicVolumeDb, C, K::Decibel, kMinDb, kMaxDb, true, 0},
    {"VolumeScalarControl", I::MicScalar, C, K::Scalar, 0, 1, true, 0.8},
    {"MuteControl", I::MicMute, C, K::Integer, 0, 1, true, 0},
    {"GetMaxVol", I::MicMaxDb, C, K::Decibel, kMaxDb, kMaxDb, false, kMaxDb},
    {"GetMinVol", I::MicMinDb, C, K::Decibel, kMinDb, kMinDb, false, kMinDb},
    {"GetVolStep", I::MicStepDb, C, K::Decibel, kDbStep, kDbStep, false, kDbStep},
    {"AAVolumeControl", I::MonitorVolumeDb, C, K::Decibel, kMinDb, kMaxDb, true, 0},
    {"AAVolumeScalarControl", I::MonitorScalar, C, K::Scalar, 0, 1, true, 0.5},
    {"AAMuteControl", I::MonitorMute, C, K::Integer, 0, 1, true, 1},
    {"GetAAMaxVol", I::MonitorMaxDb, C, K::Decibel, kMaxDb, kMaxDb, false, kMaxDb},
    {"GetAAMinVol", I::MonitorMinDb, C, K::Decibel, kMinDb, kMinDb, false, kMinDb},
    {"GetAAVolStep", I::MonitorStepDb, C, K::Decibel, kDbStep, kDbStep, false, kDbStep},
    {"Enable_MAGICVOICE", I::EnableVoice, C, K::Integer, 0, 1, true, 0},
    {"MagicVoice_Selection", I::VoiceSelection, C, K::Integer, 0, 3, true, 0},
    {"Enable_MICECHO", I::EnableMicEcho, C, K::Integer, 0, 1, true, 0},
};

constexpr std::string_view kBandPrefix = "EQ_Slider";

// "1".."10" as a band index 0..9.
std::optional<int> BandOf(std::string_view suffix) {
    // Only "1" to "10" pass. "0", "11", "01" and an empty suffix give nullopt.
    if (suffix == "10") return 9;
    if (suffix.size() == 1 && suffix[0] >= '1' && suffix[0] <= '9') return suffix[0] - '1';
    return std::nullopt;
}

}  // namespace

std::string PropertyRef::Key() const {
    if (!row) return {};
    // Band 0 becomes "EQ_Slider1" and band 9 becomes "EQ_Slider10", so each band has a store key
    // of its own.
    if (row->id == PropertyId::EqBand) return std::string(kBandPrefix) + std::to_string(band + 1);
    return row->name;
}

std::span<const PropertyRow> PropertyTable() {
    return kRows;
}

std::optional<PropertyRef> FindProperty(std::string_view name) {
    // A name with the band prefix is answered here or not at all. "EQ_Slider" alone or
    // "EQ_Slider11" returns nullopt without reaching the plain search, which skips the band row so
    // its bare name never matches.
    if (name.starts_with(kBandPrefix)) {
        const std::optional<int> band = BandOf(name.substr(kBandPrefix.size()));
        if (!band) return std::nullopt;
        for (const PropertyRow& row : kRows)
            if (row.id == PropertyId::EqBand) return PropertyRef{&row, *band};
    }
    for (const PropertyRow& row : kRows)
        if (row.id != PropertyId::EqBand && name == row.name) return PropertyRef{&row, 0};
    return std::nullopt;
}

double ScalarToDb(double scalar) {
    if (scalar <= 0) return kMinDb;
    // 60·log10 is 20·log10 of the cube. For example, 0.5 gives about -18.06 dB and 0.8 about -5.81
    // dB, and results are clamped to -120..0.
    return std::max(kMinDb, std::min(kMaxDb, 60.0 * std::log10(scalar)));
}

double DbToScalar(double db) {
    if (db <= kMinDb) return 0;
    // Inverse of ScalarToDb: -18.06 dB gives about 0.5. Anything at or below -120 gives exactly 0,
    // and anything above 0 dB is capped at 1.
    return std::min(1.0, std::pow(10.0, db / 60.0));
}

std::string FormatValue(ValueKind kind, double value) {
    char text[64];
    // Integers round half away from zero, so 2.5 reads "3". Scalar, Decibel and Text all print two
    // decimals, such as "-5.81".
    if (kind == ValueKind::Integer)
        std::snprintf(text, sizeof text, "%d", int(std::lround(value)));
    else
        std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

double DecodeWrite(ValueKind kind, const void* buffer) {
    // Only Scalar rows take a float. Decibel rows, like Integer ones, take a 32-bit integer, so a
    // dB write arrives as a whole number.
    if (kind == ValueKind::Scalar) {
        float f = 0;
        std::memcpy(&f, buffer, sizeof f);
        return double(f);
    }
    int32_t v = 0;
    std::memcpy(&v, buffer, sizeof v);
    return double(v);
}

bool InRange(const PropertyRow& row, double value) {
    // NaN and infinities are rejected first, because a comparison with NaN is always false and
    // would slip past the bounds.
    if (!std::isfinite(value) || value < row.min || value > row.max) return false;
    return row.kind != ValueKind::Integer || value == std::floor(value);
}

std::pair<std::string, bool> CPropertyStore::StoredKey(const PropertyRef& ref) {
    switch (ref.row->id) {
        case PropertyId::MicVolumeDb:
            return {"VolumeScalarControl", true};
        case PropertyId::MonitorVolumeDb:
            return {"AAVolumeScalarControl", true};
        default:
            return {ref.Key(), false};
    }
}

double CPropertyStore::Get(uint32_t device, const PropertyRef& ref) const {
    // For a dB ref, the key and its default come from the scalar row. An unwritten mic level
    // therefore reads 0.8, about -5.81 dB, and the monitor's 0.5 reads about -18.06 dB.
    const auto [key, asDb] = StoredKey(ref);
    const auto it = values_.find({device, key});
    double value = ref.row->initial;
    if (asDb) value = FindProperty(key)->row->initial;
    if (it != values_.end()) value = it->second;
    return asDb ? ScalarToDb(value) : value;
}

void CPropertyStore::Set(uint32_t device, const PropertyRef& ref, double value) {
    const auto [key, asDb] = StoredKey(ref);
    // A dB write is stored as its scalar, so a later scalar read sees it.
    values_[{device, key}] = asDb ? DbToScalar(value) : value;
}

}  // namespace audiochip
