#pragma once
// The equaliser and the voice effects as PipeWire filter-chains, each run by
// a PipeWire process of its own (so that it outlives the program or tool that
// started it, as a chip keeps its settings), and changed live through the
// filter node's parameters.
//
//   equaliser: the sink "brommelivantos_eq", ten peaking biquads at the
//              chart's frequencies in series ("band1".."band10", "Gain" in
//              dB), playing into the headset's sink;
//   voice:     the source "brommelivantos_voice" on the headset's microphone:
//              four effects side by side ("radio", "echo", "robot", "deep")
//              and a mixer whose gains ("mix:Gain 1".."Gain 4") pick one.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audiochip/ChipProperties.h"

namespace audiochip {

inline constexpr const char* kEqualiserNode = "brommelivantos_eq";
inline constexpr const char* kVoiceNode = "brommelivantos_voice";
// The chains' parameters live on their input side.
inline constexpr const char* kEqualiserControlNode = "brommelivantos_eq";
inline constexpr const char* kVoiceControlNode = "brommelivantos_voice.input";
inline constexpr int kVoiceEffects = 4;

using Gains = std::array<int, kEqBands>;
using FilterParams = std::vector<std::pair<std::string, float>>;

// The parameter of band b (0..9): "band<b+1>:Gain".
std::string BandParam(int band);
// The mixer gains that pick effect 0..3.
FilterParams VoiceSelectionParams(int effect);

// The PipeWire configuration of each chain.
std::string EqualiserConfig(const std::string& targetSink, const Gains& gains);
std::string VoiceConfig(const std::string& targetSource, int effect);

// Whether this machine can run filter-chains (the PipeWire program and its
// filter-chain module are installed).
bool FilterChainsInstalled();

// A filter-chain process, known by its node name; its configuration file and
// process id live in the runtime folder ($XDG_RUNTIME_DIR/brommelivantos/).
class CFilterChainProcess {
  public:
    explicit CFilterChainProcess(std::string node) : node_(std::move(node)) {}
    bool Running() const;
    // Starts it with `config` unless it runs; true once its node is on the
    // server.
    [[nodiscard]] bool Start(const std::string& config);
    void Stop();

  private:
    std::string Folder() const;
    std::string ConfigPath() const;
    std::string PidPath() const;
    std::optional<int> RunningPid() const;
    std::string node_;
};

// The filter parameters of a node on the PipeWire server.
bool SetFilterParams(const std::string& node, const FilterParams& params);
std::optional<std::map<std::string, float>> GetFilterParams(const std::string& node);
// Whether the server has a node of that name.
bool HasNode(const std::string& node);

}  // namespace audiochip
