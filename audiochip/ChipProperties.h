#pragma once
// The properties the audio-chip library answers: one row per name, with the
// flow it belongs to, how its value travels and its range, and the store
// that keeps the values a backend has no facility of its own for.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "audiochip/ConfLib.h"

namespace audiochip {

enum class PropertyId {
    SupportFeature,
    VirtualSurround,
    EnableEq,
    EqBand,
    EnableReverb,
    ReverbEnvironment,
    ReverbRoomSize,
    EnableNoiseCancel,
    MicVolumeDb,
    MicScalar,
    MicMute,
    MicMaxDb,
    MicMinDb,
    MicStepDb,
    MonitorVolumeDb,
    MonitorScalar,
    MonitorMute,
    MonitorMaxDb,
    MonitorMinDb,
    MonitorStepDb,
    EnableVoice,
    VoiceSelection,
    EnableMicEcho,
};

// How a value is written: a 32-bit integer or a 32-bit float. Reads are
// always decimal text: integers as "%d", the others as "%.2f".
enum class ValueKind { Integer, Scalar, Decibel, Text };

struct PropertyRow {
    const char* name;  // "EQ_Slider" stands for "EQ_Slider1".."EQ_Slider10"
    PropertyId id;
    int flow;  // CONF_FLOW_*
    ValueKind kind;
    double min, max;
    bool writable;
    double initial;  // the value before anything was written
};

// A property by name; band is 0..9 for "EQ_Slider1".."EQ_Slider10".
struct PropertyRef {
    const PropertyRow* row = nullptr;
    int band = 0;
    std::string Key() const;  // the name as called
};

inline constexpr int kEqBands = 10;
// The equaliser's band centres, in Hz (the page's chart).
inline constexpr std::array<int, kEqBands> kEqFrequencies = {31,   62,   125,  250,  500,
                                                             1000, 2000, 4000, 8000, 16000};
// The volume range the library reports, in dB, and its step.
inline constexpr double kMaxDb = 0.0;
inline constexpr double kMinDb = -120.0;
inline constexpr double kDbStep = 0.5;

std::span<const PropertyRow> PropertyTable();
std::optional<PropertyRef> FindProperty(std::string_view name);

// A scalar level 0..1 as dB (cubic, as desktop volume sliders go) and back.
double ScalarToDb(double scalar);
double DbToScalar(double db);

// The value as the read leaves it in the first buffer.
std::string FormatValue(ValueKind kind, double value);
// The value a write carries at the start of the first buffer.
double DecodeWrite(ValueKind kind, const void* buffer);
// Within the row's range (integers also whole).
bool InRange(const PropertyRow& row, double value);

// Values kept in memory per device and property: the simulated headset keeps
// all of them, the real backend those without a facility behind them. The
// two volume views of one level (scalar and dB) are one value.
class CPropertyStore {
  public:
    double Get(uint32_t device, const PropertyRef& ref) const;
    void Set(uint32_t device, const PropertyRef& ref, double value);
    void Clear() { values_.clear(); }

  private:
    // The stored key and value of a property: dB levels are kept as scalars.
    static std::pair<std::string, bool> StoredKey(const PropertyRef& ref);
    std::map<std::pair<uint32_t, std::string>, double> values_;
};

}  // namespace audiochip
