/*
 * Implements the chip backend in memory: device lists are parsed from short text, property values
 * live in a CPropertyStore keyed by device id, and sets of property keys make reads, writes or
 * terminators fail. Control parses a verb and one argument to change those lists and sets or to
 * return the write log, and Reset, which the constructor runs, restores the defaults.
 */
#include "audiochip/MemoryBackend.h"

#include <cstdlib>
#include <sstream>

namespace audiochip {
namespace {

// Id bases per flow, so playback device n gets kPlaybackIds + n: "12,1" gives ids 0x100 and 0x101.
constexpr uint32_t kPlaybackIds = 0x100;
constexpr uint32_t kCaptureIds = 0x200;

// "TYPE[:STATE],..." as devices of a flow; false for any other text.
bool ParseDevices(int flow, const std::string& list, std::vector<ConfAudioDevice>& out) {
    // out is cleared first, so a bad item returns false with the items before it already stored;
    // "none" gives an empty list and true, while an empty string gives false.
    out.clear();
    if (list == "none") return true;
    std::stringstream items(list);
    std::string item;
    const uint32_t base = flow == CONF_FLOW_PLAYBACK ? kPlaybackIds : kCaptureIds;
    while (std::getline(items, item, ',')) {
        char* end = nullptr;
        // "12" gives type 12 in the active state, "12:0" sets state 0, and "x" (no digits) or
        // "12x" (trailing text) fail.
        const unsigned long type = std::strtoul(item.c_str(), &end, 10);
        unsigned long state = CONF_STATE_ACTIVE;
        if (end == item.c_str()) return false;
        if (*end == ':') state = std::strtoul(end + 1, &end, 10);
        if (*end != '\0') return false;
        out.push_back(
            {base + uint32_t(out.size()), uint32_t(type), uint32_t(flow), uint32_t(state)});
    }
    return !out.empty();
}

}  // namespace

CMemoryBackend::CMemoryBackend() {
    Reset();
}

// Factory state: a type-12 output before the headset's type-1 output, one type-2 capture device,
// an empty store, no faults, the full support list and voice effects on.
void CMemoryBackend::Reset() {
    (void)ParseDevices(CONF_FLOW_PLAYBACK, "12,1", playback_);
    (void)ParseDevices(CONF_FLOW_CAPTURE, "2", capture_);
    store_.Clear();
    failReads_.clear();
    failWrites_.clear();
    unterminated_.clear();
    supportItems_ = CONF_SUPPORT_ITEMS;
    voiceEffects_ = true;
    writes_.clear();
}

std::vector<ConfAudioDevice> CMemoryBackend::Devices(int flow) const {
    return flow == CONF_FLOW_PLAYBACK ? playback_ : capture_;
}

SupportValues CMemoryBackend::Support(const ConfAudioDevice& device) const {
    // Features, channels, rate, bits, equaliser bands, reserved, version.
    if (device.flow == CONF_FLOW_PLAYBACK)
        return {CONF_FEATURE_VOLUME | CONF_FEATURE_MUTE | CONF_FEATURE_EQUALISER,
                2,
                48000,
                16,
                kEqBands,
                0,
                1};
    // Capture devices offer sidetone, plus voice effects unless no-voice-effects turned them off;
    // they report one channel and no equaliser bands.
    uint32_t features = CONF_FEATURE_VOLUME | CONF_FEATURE_MUTE | CONF_FEATURE_SIDETONE;
    if (voiceEffects_) features |= CONF_FEATURE_VOICE_EFFECTS;
    return {features, 1, 48000, 16, 0, 0, 1};
}

bool CMemoryBackend::Matches(const std::set<std::string>& names, const PropertyRef& ref) {
    // A "*" in the set matches every property; otherwise the property's key must be listed.
    return names.count("*") || names.count(ref.Key());
}

int CMemoryBackend::Read(const ConfAudioDevice& device, const PropertyRef& ref,
                         std::optional<int32_t> second, double& value) {
    (void)second;
    // The second argument is ignored, and value is left untouched on failure.
    if (Matches(failReads_, ref)) return CONF_FAILED;
    value = store_.Get(device.id, ref);
    return CONF_OK;
}

int CMemoryBackend::Write(const ConfAudioDevice& device, const PropertyRef& ref, double value,
                          std::optional<int32_t> second) {
    (void)second;
    if (Matches(failWrites_, ref)) return CONF_FAILED;
    store_.Set(device.id, ref, value);
    // Each successful write appends one log line, its value formatted by the property's kind.
    writes_ += std::to_string(device.id) + " " + ref.Key() + " " +
               FormatValue(ref.row->kind, value) + "\n";
    return CONF_OK;
}

bool CMemoryBackend::LeavesUnterminated(const PropertyRef& ref) const {
    return Matches(unterminated_, ref);
}

bool CMemoryBackend::SetDevices(int flow, const std::string& list) {
    return ParseDevices(flow, list, flow == CONF_FLOW_PLAYBACK ? playback_ : capture_);
}

bool CMemoryBackend::Control(const std::string& command, std::string& reply) {
    std::stringstream words(command);
    std::string verb, arg;
    words >> verb >> arg;
    // Only the first two words are used. Unknown verbs, and fail-read, fail-write or unterminated
    // without a name, return false; playback and capture return whether the list parsed;
    // support-items is capped at CONF_SUPPORT_ITEMS, and text that is not a number gives 0.
    reply.clear();
    if (verb == "reset")
        Reset();
    else if (verb == "playback")
        return SetDevices(CONF_FLOW_PLAYBACK, arg);
    else if (verb == "capture")
        return SetDevices(CONF_FLOW_CAPTURE, arg);
    else if (verb == "fail-read" && !arg.empty())
        failReads_.insert(arg);
    else if (verb == "fail-write" && !arg.empty())
        failWrites_.insert(arg);
    else if (verb == "unterminated" && !arg.empty())
        unterminated_.insert(arg);
    else if (verb == "support-items")
        supportItems_ =
            std::min<size_t>(std::strtoul(arg.c_str(), nullptr, 10), CONF_SUPPORT_ITEMS);
    else if (verb == "no-voice-effects")
        voiceEffects_ = false;
    else if (verb == "writes")
        reply = writes_;
    else if (verb == "clear-writes")
        writes_.clear();
    else
        return false;
    return true;
}

}  // namespace audiochip
