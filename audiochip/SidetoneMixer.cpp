/*
 * Works the side-tone control of a sound card through an ALSA simple mixer. Open attaches a mixer
 * to the control device and loads its elements. It keeps the active elements and picks one, either
 * by the explicit name or through PickSidetoneElement, and holds that element until Close. The
 * getters first process pending mixer events and then read the front-left channel. The setters
 * write all channels. Close frees the mixer and clears the element, so IsOpen and every accessor
 * see a closed state.
 */
#include "audiochip/SidetoneMixer.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>

namespace audiochip {
namespace {

// Names cards give the side-tone element, most specific first.
constexpr const char* kSidetoneNames[] = {"Sidetone", "Side Tone", "Sidetone Gain", "Mic"};

// The comparison ignores case through strcasecmp.
bool SameName(const std::string& a, const char* b) {
    return ::strcasecmp(a.c_str(), b) == 0;
}

// A snapshot of the element's name and playback capabilities, the only facts the picker needs.
MixerElementInfo InfoOf(snd_mixer_elem_t* e) {
    return {snd_mixer_selem_get_name(e), snd_mixer_selem_has_playback_volume(e) != 0,
            snd_mixer_selem_has_playback_switch(e) != 0};
}

}  // namespace

std::optional<size_t> PickSidetoneElement(std::span<const MixerElementInfo> elements) {
    // Names form the outer loop, so name priority wins over element order. With "Mic" at index 0
    // and "Sidetone" at 3, the result is 3. An element with the right name but neither playback
    // volume nor switch is passed over.
    for (const char* wanted : kSidetoneNames)
        for (size_t i = 0; i < elements.size(); ++i)
            if (SameName(elements[i].name, wanted) &&
                (elements[i].playbackVolume || elements[i].playbackSwitch))
                return i;
    return std::nullopt;
}

CSidetoneMixer::~CSidetoneMixer() {
    Close();
}

void CSidetoneMixer::Close() {
    if (mixer_) snd_mixer_close(mixer_);
    mixer_ = nullptr;
    // The element belongs to the mixer, so it is cleared with it.
    elem_ = nullptr;
    elementName_.clear();
}

bool CSidetoneMixer::Open(const std::string& device, const std::string& element) {
    // Closing first means a failed Open always leaves the object closed.
    Close();
    if (snd_mixer_open(&mixer_, 0) < 0) return false;
    if (snd_mixer_attach(mixer_, device.c_str()) < 0 ||
        snd_mixer_selem_register(mixer_, nullptr, nullptr) < 0 || snd_mixer_load(mixer_) < 0)
        return Close(), false;
    std::vector<snd_mixer_elem_t*> elems;
    std::vector<MixerElementInfo> infos;
    for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer_); e; e = snd_mixer_elem_next(e)) {
        if (!snd_mixer_selem_is_active(e)) continue;
        // elems and infos grow together, so an index into infos also selects the handle in elems.
        elems.push_back(e);
        infos.push_back(InfoOf(e));
    }
    std::optional<size_t> pick;
    if (element.empty()) {
        pick = PickSidetoneElement(infos);
    } else {
        // An explicit name takes the first match, with no check of its capabilities.
        for (size_t i = 0; i < infos.size() && !pick; ++i)
            if (SameName(infos[i].name, element.c_str())) pick = i;
    }
    if (!pick) return Close(), false;
    elem_ = elems[*pick];
    elementName_ = infos[*pick].name;
    return true;
}

std::optional<double> CSidetoneMixer::Level() {
    long min = 0, max = 0, value = 0;
    if (!elem_ || !snd_mixer_selem_has_playback_volume(elem_)) return std::nullopt;
    // Handling events picks up changes made by other programs since the last read.
    snd_mixer_handle_events(mixer_);
    // When max is not above min, the call returns nullopt rather than divide by zero. In the range
    // 0..62, a value of 31 gives 0.5.
    if (snd_mixer_selem_get_playback_volume_range(elem_, &min, &max) < 0 || max <= min ||
        snd_mixer_selem_get_playback_volume(elem_, SND_MIXER_SCHN_FRONT_LEFT, &value) < 0)
        return std::nullopt;
    return double(value - min) / double(max - min);
}

std::optional<double> CSidetoneMixer::Db() {
    long centi = 0;
    if (!elem_ || !snd_mixer_selem_has_playback_volume(elem_)) return std::nullopt;
    snd_mixer_handle_events(mixer_);
    if (snd_mixer_selem_get_playback_dB(elem_, SND_MIXER_SCHN_FRONT_LEFT, &centi) < 0)
        return std::nullopt;
    // ALSA reports hundredths of a dB, so -1250 becomes -12.5.
    return double(centi) / 100.0;
}

std::optional<std::pair<double, double>> CSidetoneMixer::DbRange() {
    long min = 0, max = 0;
    if (!elem_ || snd_mixer_selem_get_playback_dB_range(elem_, &min, &max) < 0) return std::nullopt;
    return std::make_pair(double(min) / 100.0, double(max) / 100.0);
}

std::optional<bool> CSidetoneMixer::Muted() {
    int on = 1;
    if (!elem_ || !snd_mixer_selem_has_playback_switch(elem_)) return std::nullopt;
    snd_mixer_handle_events(mixer_);
    if (snd_mixer_selem_get_playback_switch(elem_, SND_MIXER_SCHN_FRONT_LEFT, &on) < 0)
        return std::nullopt;
    // A playback switch of 0 means off, which is reported as muted.
    return on == 0;
}

bool CSidetoneMixer::SetLevel(double level) {
    long min = 0, max = 0;
    if (!elem_ || !snd_mixer_selem_has_playback_volume(elem_) ||
        snd_mixer_selem_get_playback_volume_range(elem_, &min, &max) < 0)
        return false;
    // The level is clamped and then scaled: on 0..62, a level of 0.5 gives 31 and a level of 1.7
    // gives 62.
    const long value = min + std::lround(std::clamp(level, 0.0, 1.0) * double(max - min));
    return snd_mixer_selem_set_playback_volume_all(elem_, value) >= 0;
}

bool CSidetoneMixer::SetMuted(bool muted) {
    if (!elem_ || !snd_mixer_selem_has_playback_switch(elem_)) return false;
    return snd_mixer_selem_set_playback_switch_all(elem_, muted ? 0 : 1) >= 0;
}

}  // namespace audiochip
