// headset sound|mic|monitor|eq|voice: the headset's sound as its page sets
// it, through the audio-chip library: levels and mutes of the microphone and
// the side-tone, the equaliser (presets, named custom curves, single bands)
// and the voice effects. Each change reaches the chip and the selected
// profile, and the sound is printed afterwards.
#include <json/value.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "devices/headset/HeadsetDevice.h"
#include "tools/ctl/CtlCommand.h"
#include "tools/ctl/CtlSupport.h"

namespace {

using devices::headset::CHeadsetSound;
using devices::headset::SoundState;
namespace hs = devices::headset;

// Printed with exit status 2 by HeadsetCommand whenever Parse rejects the arguments.
constexpr const char* kUsage =
    "usage: brommelivantos-ctl headset sound\n"
    "       brommelivantos-ctl headset mic LEVEL|mute|unmute\n"
    "       brommelivantos-ctl headset monitor LEVEL|mute|unmute\n"
    "       brommelivantos-ctl headset eq PRESET|custom NAME|band N GAIN|save NAME|delete NAME\n"
    "       brommelivantos-ctl headset voice off|1..4\n";

// Flattens SoundState into one JSON object; the raw setting slots are read through the hs index
// constants. custom_selected is null when selectedCustom is negative, and otherwise the name at
// that index in customNames.
Json::Value SoundJson(const SoundState& s) {
    Json::Value v(Json::objectValue);
    v["available"] = s.available;
    v["mic_on"] = s.settings[hs::kMicInSelect];
    v["mic_level"] = s.settings[hs::kMicInValue];
    v["mic_db"] = s.micDb;
    v["monitor_on"] = s.settings[hs::kMonitorSelect];
    v["monitor_level"] = s.settings[hs::kMonitorValue];
    v["monitor_db"] = s.monitorDb;
    v["eq_type"] = s.settings[hs::kEqType];
    Json::Value gains(Json::arrayValue);
    for (int g : s.gains)
        gains.append(g);
    v["eq_gains"] = gains;
    Json::Value names(Json::arrayValue);
    for (const std::string& n : s.customNames)
        names.append(n);
    v["custom_names"] = names;
    v["custom_selected"] = s.selectedCustom >= 0
                               ? Json::Value(s.customNames[size_t(s.selectedCustom)])
                               : Json::Value();
    v["voice_effects"] = s.voiceEffects;
    v["voice_on"] = s.settings[hs::kMagicEnable];
    v["voice_effect"] = s.settings[hs::kMagicType];
    return v;
}

// In text mode each member is printed as "key: value" in the order getMemberNames returns them.
// Arrays are joined with spaces, booleans are shown as 1 or 0, and a null value (custom_selected
// with nothing selected) is left empty.
void PrintSound(ctl::CtlContext& ctx, const SoundState& s) {
    const Json::Value v = SoundJson(s);
    if (ctx.json) {
        *ctx.out << ctl::OneLineJson(v) << "\n";
        return;
    }
    for (const std::string& key : v.getMemberNames()) {
        const Json::Value& item = v[key];
        std::string text;
        if (item.isArray()) {
            for (Json::ArrayIndex i = 0; i < item.size(); ++i)
                text += (i ? " " : "") + item[i].asString();
        } else if (item.isBool()) {
            text = item.asBool() ? "1" : "0";
        } else if (!item.isNull()) {
            text = item.asString();
        }
        *ctx.out << key << ": " << text << "\n";
    }
}

// The headset's device as the program has it, with its sound started.
class SoundSession {
  public:
    // Opens the headset through the program's device layer, wires up trace output if requested,
    // then starts the sound. Messages the sound has queued are printed whether or not the start
    // succeeded. Returns false when the device is not a headset or the library did not start.
    bool Open(ctl::CtlContext& ctx) {
        device_ = ctl::OpenDevice(ctx, "headset", session_);
        headset_ = dynamic_cast<hs::CHeadsetDevice*>(device_.get());
        if (!headset_) return false;
        if (ctx.trace)
            headset_->Sound().Library().SetTrace(
                [&ctx](const std::string& line) { *ctx.out << line << "\n"; });
        const bool started = headset_->StartSound();
        for (const std::string& m : headset_->Sound().TakeMessages())
            *ctx.err << "brommelivantos-ctl: " << m << "\n";
        if (!started) {
            *ctx.err << "brommelivantos-ctl: the audio-chip library could not be loaded (SDK/"
                     << hs::kAudioChipFile << "): the headset's sound cannot be set\n";
            return false;
        }
        return true;
    }
    // Valid only after Open has returned true; before that headset_ is null.
    CHeadsetSound& Sound() { return headset_->Sound(); }

  private:
    // Members are destroyed in reverse order, so device_ is destroyed before session_.
    ctl::CommandSession session_;
    std::unique_ptr<devices::CDevice> device_;
    hs::CHeadsetDevice* headset_ = nullptr;
};

// Narrows a range-checked long to an int; out is left untouched when parsing fails.
bool Number(const std::string& text, long min, long max, int& out) {
    long v = 0;
    if (!ctl::ParseDecimal(text, min, max, v)) return false;
    out = int(v);
    return true;
}

// One change the command line asks for, checked before the device is opened.
struct Action {
    enum Kind {
        Show,
        Level,     // value: 0..100; monitor: the side-tone
        Mute,      // value: 1 mute, 0 unmute
        EqPreset,  // value: 1..12
        EqBand,    // value: band 0..9, gain
        EqCustom,  // name
        EqSave,    // name
        EqDelete,  // name
        VoiceOff,
        VoiceOn,  // value: effect 1..4
    } kind = Show;
    // Set for "monitor" (the side-tone) and clear for "mic"; only Level and Mute read it.
    bool monitor = false;
    int value = 0;
    int gain = 0;
    std::string name;
};

// "mic WORD" or "monitor WORD". mute and unmute give Mute with value 1 or 0; any other word must
// be a level from 0 to 100, or the parse fails.
std::optional<Action> ParseLevel(const std::vector<std::string>& a) {
    if (a.size() != 2) return std::nullopt;
    Action act;
    act.monitor = a[0] == "monitor";
    if (a[1] == "mute" || a[1] == "unmute") {
        act.kind = Action::Mute;
        act.value = a[1] == "mute";
        return act;
    }
    act.kind = Action::Level;
    if (!Number(a[1], 0, 100, act.value)) return std::nullopt;
    return act;
}

// Three forms are accepted: "eq PRESET" (2 words), "eq band N GAIN" (4 words) and "eq
// custom|save|delete NAME" (3 words). The band is given as 1..10 and stored zero-based, so "band
// 10 -3" gives value 9 and gain -3.
std::optional<Action> ParseEq(const std::vector<std::string>& a) {
    Action act;
    if (a.size() == 2) {
        act.kind = Action::EqPreset;
        if (!Number(a[1], 1, hs::kEqPresetCount, act.value)) return std::nullopt;
        return act;
    }
    if (a.size() == 4 && a[1] == "band") {
        act.kind = Action::EqBand;
        if (!Number(a[2], 1, 10, act.value) || !Number(a[3], -20, 20, act.gain))
            return std::nullopt;
        act.value -= 1;
        return act;
    }
    if (a.size() != 3) return std::nullopt;
    act.name = a[2];
    if (a[1] == "custom")
        act.kind = Action::EqCustom;
    else if (a[1] == "save")
        act.kind = Action::EqSave;
    else if (a[1] == "delete")
        act.kind = Action::EqDelete;
    else
        return std::nullopt;
    return act;
}

// Accepts "voice off" or "voice N", where N runs from 1 to kVoiceEffectCount.
std::optional<Action> ParseVoice(const std::vector<std::string>& a) {
    if (a.size() != 2) return std::nullopt;
    Action act;
    if (a[1] == "off") {
        act.kind = Action::VoiceOff;
        return act;
    }
    act.kind = Action::VoiceOn;
    if (!Number(a[1], 1, hs::kVoiceEffectCount, act.value)) return std::nullopt;
    return act;
}

// The whole command line is checked here, before any device is opened, so a bad command never
// touches the headset. "sound" alone maps to the default Action, which is Show.
std::optional<Action> Parse(const std::vector<std::string>& a) {
    if (a.empty()) return std::nullopt;
    if (a[0] == "sound") return a.size() == 1 ? std::optional<Action>(Action{}) : std::nullopt;
    if (a[0] == "mic" || a[0] == "monitor") return ParseLevel(a);
    if (a[0] == "eq") return ParseEq(a);
    if (a[0] == "voice") return ParseVoice(a);
    return std::nullopt;
}

// A custom curve by name: selected (applied), or why not.
bool SelectCustom(ctl::CtlContext& ctx, CHeadsetSound& sound, const std::string& name) {
    // FindCustomEq returns a negative index when no curve has the name; otherwise the curve is
    // applied and the result of ApplyCustomEq is returned.
    const int index = sound.FindCustomEq(name);
    if (index < 0) {
        *ctx.err << "brommelivantos-ctl: no custom equaliser named " << name << "\n";
        return false;
    }
    return sound.ApplyCustomEq(index);
}

// The state is taken once, before the change; Mute and VoiceOn read it to decide what to send. The
// return value tells whether the change was accepted.
bool Execute(ctl::CtlContext& ctx, CHeadsetSound& sound, const Action& act) {
    const SoundState& s = sound.State();
    switch (act.kind) {
        case Action::Show:
            return true;
        case Action::Level:
            return act.monitor ? sound.SetMonitorVolume(act.value) : sound.SetMicVolume(act.value);
        case Action::Mute:
            // Only toggles when the current state differs from the request, so muting a microphone
            // that is already muted succeeds without any call.
            if ((act.monitor ? s.monitorMuted : s.micMuted) == bool(act.value)) return true;
            return act.monitor ? sound.ToggleMonitorMute() : sound.ToggleMicMute();
        case Action::EqPreset:
            return sound.SelectEqType(act.value);
        case Action::EqBand:
            return sound.SetEqBand(act.value, act.gain);
        case Action::EqCustom:
            return SelectCustom(ctx, sound, act.name);
        case Action::EqSave: {
            // A result of 1 means the curve was saved and 0 means the name is already taken, which
            // is reported here. Any other value fails without a message here; HeadsetCommand then
            // prints its general refusal.
            const int r = sound.SaveCustomEq(act.name);
            if (r == 0)
                *ctx.err << "brommelivantos-ctl: a custom equaliser named " << act.name
                         << " exists\n";
            return r == 1;
        }
        case Action::EqDelete:
            // DeleteCustomEq takes no name, so the named curve is selected first. An unknown name
            // stops before anything is deleted.
            return SelectCustom(ctx, sound, act.name) && sound.DeleteCustomEq();
        case Action::VoiceOff:
            return sound.ToggleVoiceEffect(false);
        case Action::VoiceOn:
            // Voice effects are switched on first only when the enable slot is zero. If switching
            // them on fails, no effect is selected.
            if (!s.settings[hs::kMagicEnable] && !sound.ToggleVoiceEffect(true)) return false;
            return sound.SelectVoiceEffect(act.value);
    }
    return false;
}

// Exits 2 on bad arguments, 1 when the session fails to open or the change is refused, and 0
// otherwise. The sound is printed after any change that was attempted, even a refused one.
int HeadsetCommand(ctl::CtlContext& ctx) {
    const std::optional<Action> action = Parse(ctx.args);
    if (!action) {
        *ctx.err << kUsage;
        return 2;
    }
    SoundSession s;
    if (!s.Open(ctx)) return 1;
    const bool ok = Execute(ctx, s.Sound(), *action);
    const bool voice = action->kind == Action::VoiceOn || action->kind == Action::VoiceOff;
    // A refused voice change on a headset whose state reports no voice effects gets the specific
    // microphone message instead of the general one.
    if (!ok && voice && !s.Sound().State().voiceEffects)
        *ctx.err << "brommelivantos-ctl: the headset's microphone cannot run voice effects\n";
    else if (!ok)
        *ctx.err << "brommelivantos-ctl: the headset's audio chip did not take the change\n";
    PrintSound(ctx, s.Sound().State());
    return ok ? 0 : 1;
}

// Help text passed to the registration below.
constexpr const char* kHelp =
    "The headset's sound through its audio chip. sound prints it: the microphone\n"
    "and side-tone (monitor) switches, levels (0..100) and dB, the equaliser type\n"
    "(1..12 presets, 13 custom) and its ten gains, the custom equalisers, and the\n"
    "voice effect. mic and monitor set a level or mute; eq chooses a preset, a\n"
    "custom equaliser by name, one band (1..10) in dB, or saves the current gains\n"
    "under a new name or deletes a custom one; voice turns the effect off or on\n"
    "with effect 1..4. Every change goes to the chip and the selected profile.";

}  // namespace

// Registers the "headset" command with HeadsetCommand as its handler.
BROM_CTL_COMMAND("headset", "headset sound|mic|monitor|eq|voice ...", kHelp, &HeadsetCommand);
