#pragma once
// Whether a profile file is a valid profile of one kind of device: the check
// that stands between a file and a device.
//
// The profile objects read anything (a value of the wrong type reads as
// missing, a wide value is truncated), which keeps hand-edited files from
// ending the program but would send such a file as zeros. A caller that sends
// a profile checks it here first. A file passes when it can be read, its
// device entry ("Device"[0]) holds no section of another kind of device (and
// the mouse's has its "DPIStages"), and every value the records take has its
// JSON type and lies within the range the device takes.
#include <json/value.h>

#include <cstddef>
#include <string>
#include <vector>

namespace profiles {

enum class ProfileKind { kMouse, kKeyboard, kMousePad, kHeadset };

// "mouse", "keyboard", "mouse pad", "headset".
const char* ProfileKindName(ProfileKind kind);

struct ProfileCheck {
    static constexpr std::size_t kMaxProblems = 20;

    Json::Value file;  // the file as read (CheckProfileFile only); null when unreadable
    // Why the file is no profile of the kind, as words that follow its path
    // ("does not exist", "is a keyboard profile, not a mouse profile ...");
    // empty when it is one.
    std::string error;
    // Values of the wrong type or outside their range, each with its place
    // ("LightInfo.Speed is 7, outside 0..4"); at most kMaxProblems, the rest
    // are counted in moreProblems.
    std::vector<std::string> problems;
    std::size_t moreProblems = 0;

    // A profile of the kind: its records can be shown.
    [[nodiscard]] bool IsKind() const { return error.empty(); }
    // A profile of the kind whose every value is as the device takes it.
    [[nodiscard]] bool Valid() const { return error.empty() && problems.empty(); }
    // The error, else the first problem and how many more: one line.
    [[nodiscard]] std::string Reason() const;
};

// Checks a profile file already read (a null tree is a file that could not be
// read). The result's file stays null.
[[nodiscard]] ProfileCheck CheckProfileTree(const Json::Value& file, ProfileKind kind);
// Reads the file (bounded by CJsonFile::kMaxFileBytes) and checks it; the
// error says what was wrong with the file itself when it could not be read.
[[nodiscard]] ProfileCheck CheckProfileFile(const std::string& path, ProfileKind kind);

// Only the kind of a device entry (no values checked): why it is not an entry
// of the kind, empty when it is. For entries built in memory, whose values
// come through the typed setters.
[[nodiscard]] std::string EntryKindError(const Json::Value& entry, ProfileKind kind);

}  // namespace profiles
