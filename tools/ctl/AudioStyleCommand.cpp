// audio-style: the music styles of "AudioFile.json" (the music window's four
// groups and the selected one), shown or changed. The running program reads
// the file at its start and writes its own copy when its music window is
// confirmed, so changes are refused while it runs (unless --force).
#include <ostream>
#include <string>

#include "audiolight/AudioStyle.h"
#include "platform/InstanceLock.h"
#include "tools/ctl/CtlCommand.h"
#include "tools/ctl/CtlSupport.h"

namespace {

using audiolight::AudioStyleInfo;

// The music window's name edits take this many characters.
constexpr size_t kMaxNameChars = 64;
constexpr const char* kLevelFlags[] = {"--red", "--green", "--blue"};

struct Change {
    long group = -1;
    long levels[3] = {-1, -1, -1};
    bool rename = false;
    std::string name;
    bool select = false;
    bool Any() const {
        return levels[0] >= 0 || levels[1] >= 0 || levels[2] >= 0 || rename || select;
    }
};

// The bytes of the UTF-8 sequence a lead byte starts; 0 for no lead byte.
size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

// The characters of valid UTF-8 text without control characters; -1 for
// anything else.
long NameChars(const std::string& text) {
    long chars = 0;
    for (size_t i = 0; i < text.size(); ++chars) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t len = SequenceLength(lead);
        if (len == 0 || i + len > text.size() || lead < 0x20 || lead == 0x7F) return -1;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return -1;
        i += len;
    }
    return chars;
}

// One option with its value; an empty string when it is good, else why not.
std::string ParseOption(const std::string& flag, const std::string& value, Change& c) {
    if (flag == "--group") {
        if (!ctl::ParseDecimal(value, 1, audiolight::kStyleGroups, c.group))
            return "--group is 1..4";
        --c.group;
        return {};
    }
    if (flag == "--name") {
        const long chars = NameChars(value);
        if (chars < 0 || size_t(chars) > kMaxNameChars)
            return "--name is text of at most 64 characters (UTF-8, no control characters)";
        c.rename = true;
        c.name = value;
        return {};
    }
    for (int ch = 0; ch < 3; ++ch) {
        if (flag != kLevelFlags[ch]) continue;
        if (!ctl::ParseDecimal(value, 0, audiolight::kStyleLevelMax, c.levels[ch]))
            return flag + " is a level 0..9";
        return {};
    }
    return "unknown option " + flag;
}

std::string ParseChange(const std::vector<std::string>& args, Change& c) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--select") {
            c.select = true;
            continue;
        }
        if (i + 1 >= args.size()) return args[i] + " needs a value";
        if (std::string why = ParseOption(args[i], args[i + 1], c); !why.empty()) return why;
        ++i;
    }
    if (c.Any() && c.group < 0) return "a change needs --group";
    if (!c.Any() && c.group >= 0)
        return "--group needs a change (--red, --green, --blue, --name or --select)";
    return {};
}

void Apply(const Change& c, AudioStyleInfo& info) {
    for (int ch = 0; ch < 3; ++ch)
        if (c.levels[ch] >= 0)
            info.SetLevel(int(c.group), audiolight::StyleChannel(ch), uint8_t(c.levels[ch]));
    // As the window's name edit: an emptied name gets its default back.
    if (c.rename)
        info.names[size_t(c.group)] =
            c.name.empty() ? std::string(audiolight::DefaultStyleName(int(c.group))) : c.name;
    if (c.select) info.style = uint8_t(c.group);
}

// The selected group as it is used (1..4); a stored value outside the groups
// counts as the first group and is shown beside it.
void Print(ctl::CtlContext& ctx, const AudioStyleInfo& info) {
    const int used = audiolight::UsedGroup(info.style) + 1;
    const bool outside = audiolight::UsedGroup(info.style) != info.style;
    if (ctx.json) {
        *ctx.out << "{\"selected\": " << used << ", \"nAudioStyle\": " << int(info.style)
                 << ", \"groups\": [";
        for (int g = 0; g < audiolight::kStyleGroups; ++g)
            *ctx.out << (g ? ", " : "") << "{\"name\": " << ctl::JsonString(info.names[size_t(g)])
                     << ", \"red\": " << int(info.Level(g, audiolight::kStyleRed))
                     << ", \"green\": " << int(info.Level(g, audiolight::kStyleGreen))
                     << ", \"blue\": " << int(info.Level(g, audiolight::kStyleBlue)) << "}";
        *ctx.out << "]}\n";
        return;
    }
    *ctx.out << "selected: " << used;
    if (outside)
        *ctx.out << " (the file holds nAudioStyle " << int(info.style) << ", outside the groups)";
    *ctx.out << "\n";
    for (int g = 0; g < audiolight::kStyleGroups; ++g)
        *ctx.out << g + 1 << "\t" << int(info.Level(g, audiolight::kStyleRed)) << " "
                 << int(info.Level(g, audiolight::kStyleGreen)) << " "
                 << int(info.Level(g, audiolight::kStyleBlue)) << "\t" << info.names[size_t(g)]
                 << "\n";
}

int Usage(ctl::CtlContext& ctx, const std::string& why) {
    *ctx.err << "brommelivantos-ctl: audio-style: " << why
             << "\nusage: brommelivantos-ctl audio-style [--group 1..4 [--red 0..9] "
                "[--green 0..9] [--blue 0..9] [--name TEXT] [--select]]\n";
    return 2;
}

int AudioStyleCommand(ctl::CtlContext& ctx) {
    Change change;
    if (const std::string why = ParseChange(ctx.args, change); !why.empty()) return Usage(ctx, why);
    audiolight::CAudioFile file(audiolight::AudioFileUserPath(),
                                audiolight::AudioFileTemplatePath());
    if (!change.Any()) {
        Print(ctx, file.ReadAudioStyleInfo());
        return 0;
    }
    if (!ctx.force && platform::InstanceLock::IsHeldElsewhere(ctl::kInstanceName)) {
        *ctx.err << "brommelivantos-ctl: audio-style: the program is running; it keeps its own "
                    "copy of the styles and would write over this change. Use its music "
                    "window, close it first, or pass --force\n";
        return 1;
    }
    file.LoadAudioFile();
    AudioStyleInfo info = file.Current();
    Apply(change, info);
    file.SetAudioStyleInfo(info);
    if (!file.SaveAudioFile()) {
        *ctx.err << "brommelivantos-ctl: audio-style: " << file.SettingsPath()
                 << " could not be written\n";
        return 1;
    }
    Print(ctx, info);
    return 0;
}

}  // namespace

BROM_CTL_COMMAND("audio-style",
                 "audio-style [--group 1..4 [--red 0..9] [--green 0..9] [--blue 0..9] "
                 "[--name TEXT] [--select]]",
                 "The music styles of AudioFile.json, as the music window edits them: four\n"
                 "groups with red, green and blue levels 0..9 and a name, and the selected\n"
                 "group. Without options prints them (nothing is written); with --group\n"
                 "changes that group and saves the file: the levels given, its name (an\n"
                 "empty name gives the default name back), --select makes it the selected\n"
                 "group. No device is used. The program reads the file when it starts;\n"
                 "while it runs changes are refused (--force writes anyway).",
                 &AudioStyleCommand);
