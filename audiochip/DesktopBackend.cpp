/*
 * Maps the library's properties onto the desktop sound server, the card's mixer element and two
 * filter-chain processes. Init connects to the server and decides whether chains can run. Refresh
 * then rebuilds the device lists, picks the headset sink and source by override name or by card,
 * and opens the side-tone element. Read and Write route each property by id to the source, the
 * mixer or a chain, and send the rest to an in-memory store. That store also keeps band gains and
 * the voice selection, so a chain started later begins with them.
 */
#include "audiochip/DesktopBackend.h"

#include <cmath>
#include <sstream>

#include "audiochip/HeadsetLocator.h"

namespace audiochip {
namespace {

// Playback sinks are numbered from 0x100 upward by list position. The single capture source is
// 0x200.
constexpr uint32_t kPlaybackIds = 0x100;
constexpr uint32_t kCaptureIds = 0x200;

// Either card property may carry the number, which is compared as text, so card 2 matches "2".
// Having no card never matches.
bool OnCard(const PulseDevice& d, std::optional<int> card) {
    if (!card) return false;
    const std::string n = std::to_string(*card);
    return d.Property("alsa.card") == n || d.Property("api.alsa.card") == n;
}

uint32_t OtherOutputType(const std::string& name) {
    // A sink whose name contains hdmi, iec958 or spdif is a digital output. Every other
    // non-headset sink is reported as speakers.
    for (const char* digital : {"hdmi", "iec958", "spdif"})
        if (name.find(digital) != std::string::npos) return CONF_TYPE_DIGITAL_OUT;
    return CONF_TYPE_SPEAKERS;
}

}  // namespace

// Parts are split at commas, then at the first '=', so a value may contain '='. Parts without '='
// and unknown keys are skipped, and a repeated key keeps its last value. For example,
// "sink=a,mixer=hw:1" sets only sink and mixer.
HeadsetAudioNames ParseHeadsetAudio(const std::string& text) {
    HeadsetAudioNames names;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ',');) {
        const size_t eq = part.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = part.substr(0, eq), value = part.substr(eq + 1);
        if (key == "sink")
            names.sink = value;
        else if (key == "source")
            names.source = value;
        else if (key == "mixer")
            names.mixer = value;
        else if (key == "sidetone")
            names.sidetone = value;
    }
    return names;
}

CDesktopBackend::CDesktopBackend(std::string hidPath, HeadsetAudioNames names)
    : hidPath_(std::move(hidPath)), names_(std::move(names)) {}

int CDesktopBackend::Init() {
    if (!pulse_.Connect()) return CONF_FAILED;
    // Chains are used only on a PipeWire server that has them installed. Elsewhere, switching the
    // equaliser or voice effects on answers not supported.
    chains_ = pulse_.IsPipeWire() && FilterChainsInstalled();
    return CONF_OK;
}

int CDesktopBackend::Refresh() {
    // Everything from the last refresh is dropped first. Ids are reassigned by position, so a
    // record kept from before may now name a different sink.
    playback_.clear();
    capture_.clear();
    headsetSink_.clear();
    headsetSource_.clear();
    const std::optional<int> card = AlsaCardOfHid(hidPath_);
    FindSinks(pulse_.Sinks(), card);
    FindSource(pulse_.Sources(), card);
    OpenSidetone(card);
    return CONF_OK;
}

void CDesktopBackend::FindSinks(const std::vector<PulseDevice>& sinks, std::optional<int> card) {
    for (const PulseDevice& s : sinks) {
        // The equaliser's own node is never listed or taken for the headset.
        if (s.name == kEqualiserNode) continue;
        // An override name wins over the card match. Every matching sink is typed as headset
        // playback, but only the first becomes headsetSink_.
        const bool headset = names_.sink.empty() ? OnCard(s, card) : s.name == names_.sink;
        if (headset && headsetSink_.empty()) headsetSink_ = s.name;
        const uint32_t type = headset ? CONF_TYPE_HEADSET_PLAYBACK : OtherOutputType(s.name);
        playback_.push_back({{kPlaybackIds + uint32_t(playback_.size()), type, CONF_FLOW_PLAYBACK,
                              CONF_STATE_ACTIVE},
                             s.name});
    }
}

void CDesktopBackend::FindSource(const std::vector<PulseDevice>& sources, std::optional<int> card) {
    for (const PulseDevice& s : sources) {
        // Monitor sources and the voice chain's node are passed over. Only the first headset
        // source is listed; with none, the capture list stays empty.
        if (s.monitor || s.name == kVoiceNode) continue;
        const bool headset = names_.source.empty() ? OnCard(s, card) : s.name == names_.source;
        if (!headset) continue;
        headsetSource_ = s.name;
        capture_.push_back(
            {{kCaptureIds, CONF_TYPE_HEADSET_CAPTURE, CONF_FLOW_CAPTURE, CONF_STATE_ACTIVE},
             s.name});
        return;
    }
}

void CDesktopBackend::OpenSidetone(std::optional<int> card) {
    std::string device = names_.mixer;
    // The mixer override wins; otherwise the card number gives the device, so card 2 gives "hw:2".
    // With neither, or when Open fails, the mixer is closed so IsOpen reports false.
    if (device.empty() && card) device = "hw:" + std::to_string(*card);
    if (device.empty() || !sidetone_.Open(device, names_.sidetone)) sidetone_.Close();
}

std::vector<ConfAudioDevice> CDesktopBackend::Devices(int flow) const {
    std::vector<ConfAudioDevice> out;
    for (const Listed& l : flow == CONF_FLOW_PLAYBACK ? playback_ : capture_)
        out.push_back(l.record);
    return out;
}

const CDesktopBackend::Listed* CDesktopBackend::Find(const ConfAudioDevice& device) const {
    for (const auto* list : {&playback_, &capture_})
        for (const Listed& l : *list)
            if (l.record.id == device.id) return &l;
    return nullptr;
}

bool CDesktopBackend::IsHeadsetSink(const ConfAudioDevice& device) const {
    const Listed* l = Find(device);
    // Both the flow and the name must match the headset sink.
    return l && device.flow == CONF_FLOW_PLAYBACK && l->name == headsetSink_;
}

SupportValues CDesktopBackend::Support(const ConfAudioDevice& device) const {
    uint32_t features = CONF_FEATURE_VOLUME | CONF_FEATURE_MUTE;
    if (device.flow == CONF_FLOW_PLAYBACK) {
        const bool eq = chains_ && IsHeadsetSink(device);
        if (eq) features |= CONF_FEATURE_EQUALISER;
        // The fifth item is the band count: 10 only when the equaliser is offered, otherwise 0. On
        // the headset sink with chains, the features come to 0x1|0x2|0x1000 = 0x1003.
        return {features, 2, 48000, 16, eq ? uint32_t(kEqBands) : 0u, 0, 1};
    }
    // The side-tone element is opened only where the card has one.
    if (sidetone_.IsOpen()) features |= CONF_FEATURE_SIDETONE;
    if (chains_) features |= CONF_FEATURE_VOICE_EFFECTS;
    return {features, 1, 48000, 16, 0, 0, 1};
}

Gains CDesktopBackend::StoredGains(uint32_t device) const {
    // Each band is read from the store under its own key and rounded, so an unwritten band gives 0
    // and a stored 2.5 gives 3.
    Gains g{};
    for (int b = 0; b < kEqBands; ++b)
        g[size_t(b)] = int(
            std::lround(store_.Get(device, *FindProperty("EQ_Slider" + std::to_string(b + 1)))));
    return g;
}

// --- microphone (the source) ----------------------------------------------------

int CDesktopBackend::ReadMic(const PropertyRef& ref, double& value) {
    // v stays empty for any other id, or when the server gives no answer, and that reads as
    // CONF_FAILED.
    std::optional<double> v;
    if (ref.row->id == PropertyId::MicScalar) v = pulse_.SourceLevel(headsetSource_);
    if (ref.row->id == PropertyId::MicVolumeDb) v = pulse_.SourceDb(headsetSource_);
    if (ref.row->id == PropertyId::MicMute)
        if (auto m = pulse_.SourceMuted(headsetSource_)) v = *m ? 1 : 0;
    if (!v) return CONF_FAILED;
    value = *v;
    return CONF_OK;
}

int CDesktopBackend::WriteMic(const PropertyRef& ref, double value) {
    bool ok = false;
    if (ref.row->id == PropertyId::MicScalar) ok = pulse_.SetSourceLevel(headsetSource_, value);
    // A dB level is set through its cubic scalar, so -18.06 dB sets the source to about 0.5.
    if (ref.row->id == PropertyId::MicVolumeDb)
        ok = pulse_.SetSourceLevel(headsetSource_, DbToScalar(value));
    if (ref.row->id == PropertyId::MicMute) ok = pulse_.SetSourceMuted(headsetSource_, value != 0);
    return ok ? CONF_OK : CONF_FAILED;
}

// --- side-tone (the card's mixer element) ----------------------------------------

int CDesktopBackend::ReadSidetone(const PropertyRef& ref, double& value) {
    if (!sidetone_.IsOpen()) return CONF_NOT_SUPPORTED;
    // Max and min come from the element's own dB range when it reports one; otherwise -120..0 is
    // reported. The step is always kDbStep.
    const auto range = sidetone_.DbRange();
    std::optional<double> v;
    switch (ref.row->id) {
        case PropertyId::MonitorMaxDb:
            v = range ? range->second : kMaxDb;
            break;
        case PropertyId::MonitorMinDb:
            v = range ? range->first : kMinDb;
            break;
        case PropertyId::MonitorStepDb:
            v = kDbStep;
            break;
        case PropertyId::MonitorScalar:
            v = sidetone_.Level();
            break;
        case PropertyId::MonitorVolumeDb:
            v = sidetone_.Db();
            break;
        default:
            // Only MonitorMute reaches this branch, and it reads as 1 or 0.
            if (auto m = sidetone_.Muted()) v = *m ? 1 : 0;
    }
    if (!v) return CONF_FAILED;
    value = *v;
    return CONF_OK;
}

int CDesktopBackend::WriteSidetone(const PropertyRef& ref, double value) {
    if (!sidetone_.IsOpen()) return CONF_NOT_SUPPORTED;
    bool ok = false;
    if (ref.row->id == PropertyId::MonitorScalar) ok = sidetone_.SetLevel(value);
    if (ref.row->id == PropertyId::MonitorMute) ok = sidetone_.SetMuted(value != 0);
    if (ref.row->id == PropertyId::MonitorVolumeDb) {
        const auto range = sidetone_.DbRange();
        // An empty or reversed range would leave the division below without meaning, so it answers
        // not supported.
        if (!range || range->second <= range->first) return CONF_NOT_SUPPORTED;
        // dB maps linearly onto the element's range. For example, with a range of -20..10 dB, a
        // write of -5 sets the level to (-5+20)/30 = 0.5.
        ok = sidetone_.SetLevel((value - range->first) / (range->second - range->first));
    }
    return ok ? CONF_OK : CONF_FAILED;
}

// --- equaliser and voice effects (filter-chains) ----------------------------------

int CDesktopBackend::ReadEqualiser(const ConfAudioDevice& device, const PropertyRef& ref,
                                   double& value) {
    if (ref.row->id == PropertyId::EnableEq) {
        // The switch reports whether the chain process runs, not a stored value.
        value = equaliser_.Running() ? 1 : 0;
        return CONF_OK;
    }
    value = store_.Get(device.id, ref);
    if (!equaliser_.Running()) return CONF_OK;
    // While the chain runs, its gains are the truth (another process may
    // have changed them).
    const auto params = GetFilterParams(kEqualiserControlNode);
    // A missing band parameter, or no answer from the control node, fails the read instead of
    // falling back to the store.
    if (!params || !params->count(BandParam(ref.band))) return CONF_FAILED;
    value = double(params->at(BandParam(ref.band)));
    return CONF_OK;
}

int CDesktopBackend::WriteEqualiser(const ConfAudioDevice& device, const PropertyRef& ref,
                                    double value) {
    if (ref.row->id == PropertyId::EnableEq) {
        if (value == 0) {
            // The default output is moved back to the headset first, so it is not left on the
            // equaliser's node. The result of the move is ignored.
            if (pulse_.DefaultSink() == kEqualiserNode) (void)pulse_.SetDefaultSink(headsetSink_);
            equaliser_.Stop();
            return CONF_OK;
        }
        if (!chains_) return CONF_NOT_SUPPORTED;
        // The chain starts with the stored gains, so band writes made while it was stopped take
        // effect now.
        if (!equaliser_.Start(EqualiserConfig(headsetSink_, StoredGains(device.id))))
            return CONF_FAILED;
        // What plays on the headset goes through the equaliser from now on.
        if (pulse_.DefaultSink() == headsetSink_) (void)pulse_.SetDefaultSink(kEqualiserNode);
        return CONF_OK;
    }
    // Bands are stored whether or not the chain runs, and are pushed live only while it does.
    store_.Set(device.id, ref, value);
    if (!equaliser_.Running()) return CONF_OK;
    return SetFilterParams(kEqualiserControlNode, {{BandParam(ref.band), float(value)}})
               ? CONF_OK
               : CONF_FAILED;
}

int CDesktopBackend::WriteVoice(const ConfAudioDevice& device, const PropertyRef& ref,
                                double value) {
    const auto selection = FindProperty("MagicVoice_Selection");
    if (ref.row->id == PropertyId::EnableVoice) {
        if (value == 0) {
            voice_.Stop();
            return CONF_OK;
        }
        if (!chains_) return CONF_NOT_SUPPORTED;
        // The chain starts with the stored selection, which is 0 until one is written.
        const int effect = int(store_.Get(device.id, *selection));
        return voice_.Start(VoiceConfig(headsetSource_, effect)) ? CONF_OK : CONF_FAILED;
    }
    store_.Set(device.id, ref, value);
    if (!voice_.Running()) return CONF_OK;
    // A selection change reaches a running chain at once. While the chain is stopped, the change
    // waits in the store for the next start.
    return SetFilterParams(kVoiceControlNode, VoiceSelectionParams(int(value))) ? CONF_OK
                                                                                : CONF_FAILED;
}

// --- dispatch -------------------------------------------------------------------------

int CDesktopBackend::Read(const ConfAudioDevice& device, const PropertyRef& ref,
                          std::optional<int32_t> second, double& value) {
    (void)second;
    switch (ref.row->id) {
        case PropertyId::MicScalar:
        case PropertyId::MicVolumeDb:
        case PropertyId::MicMute:
            return ReadMic(ref, value);
        case PropertyId::MonitorMaxDb:
        case PropertyId::MonitorMinDb:
        case PropertyId::MonitorStepDb:
        case PropertyId::MonitorScalar:
        case PropertyId::MonitorVolumeDb:
        case PropertyId::MonitorMute:
            return ReadSidetone(ref, value);
        case PropertyId::EnableEq:
        case PropertyId::EqBand:
            // On any sink other than the headset's, the equaliser properties fall through to the
            // store.
            if (IsHeadsetSink(device)) return ReadEqualiser(device, ref, value);
            break;
        case PropertyId::EnableVoice:
            value = voice_.Running() ? 1 : 0;
            return CONF_OK;
        default:
            break;
    }
    // Unwritten rows give their initial value, so on this backend MicMaxDb reads "0.00" and
    // MicMinDb reads "-120.00".
    value = store_.Get(device.id, ref);
    return CONF_OK;
}

int CDesktopBackend::Write(const ConfAudioDevice& device, const PropertyRef& ref, double value,
                           std::optional<int32_t> second) {
    (void)second;
    switch (ref.row->id) {
        case PropertyId::MicScalar:
        case PropertyId::MicVolumeDb:
        case PropertyId::MicMute:
            return WriteMic(ref, value);
        case PropertyId::MonitorScalar:
        case PropertyId::MonitorVolumeDb:
        case PropertyId::MonitorMute:
            return WriteSidetone(ref, value);
        case PropertyId::EnableEq:
        case PropertyId::EqBand:
            if (IsHeadsetSink(device)) return WriteEqualiser(device, ref, value);
            break;
        case PropertyId::EnableVoice:
        case PropertyId::VoiceSelection:
            return WriteVoice(device, ref, value);
        default:
            break;
    }
    // Surround, reverb, noise cancelling and echo are only remembered; nothing in the audio stack
    // changes.
    store_.Set(device.id, ref, value);
    return CONF_OK;
}

}  // namespace audiochip
