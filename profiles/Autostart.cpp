/*
 * Builds, reads and removes the desktop autostart entry for the program. AutostartEntryText puts
 * the program path, quoted and escaped by DesktopExecArgument, into the Exec line, followed by the
 * minimized option. SetAutostart writes that text through CJsonFile or unlinks the file.
 * IsAutostartOn takes a present regular file as on unless one of its lines switches it off.
 */
#include "profiles/Autostart.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "platform/Folders.h"
#include "profiles/JsonFile.h"

namespace profiles {

namespace {

constexpr const char* kEntryName = "brommelivantos.desktop";
// Any of these characters in an argument makes the whole argument quoted.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
// Escaped with a backslash inside a quoted argument.
constexpr std::string_view kEscapedInQuotes = "\"`$\\";

// Bytes below 0x20 and DEL count; bytes above 0x7F, as in UTF-8 text, do not.
bool HasControlCharacter(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

std::string AutostartFolder() {
    return platform::ConfigHomeFolder() + "autostart/";
}

// A line "Key=value" of the entry, with the line end and blanks around the
// "=" dropped; false for any other line.
bool SplitEntryLine(std::string line, std::string& key, std::string& value) {
    // Entries written with CRLF line ends still match.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return false;
    key = line.substr(0, eq);
    value = line.substr(eq + 1);
    // Only spaces are trimmed, and only next to the "="; tabs stay.
    while (!key.empty() && key.back() == ' ')
        key.pop_back();
    while (!value.empty() && value.front() == ' ')
        value.erase(0, 1);
    return true;
}

// Hidden=true and X-GNOME-Autostart-enabled=false switch an entry off.
bool SwitchesEntryOff(const std::string& key, const std::string& value) {
    // Exact, case-sensitive matches, so "True" or "FALSE" does not switch the entry off.
    return (key == "Hidden" && value == "true") ||
           (key == "X-GNOME-Autostart-enabled" && value == "false");
}

}  // namespace

std::string AutostartFilePath() {
    return AutostartFolder() + kEntryName;
}

std::string ProgramExecutable() {
    return platform::ExecutableFolder() + "brommelivantos";
}

// Example: a$b holds $, so it is quoted and $ gets a doubled backslash, giving "a\\$b". A
// backslash inside quotes becomes four backslashes, and a % is doubled whether quoted or not.
std::string DesktopExecArgument(const std::string& arg) {
    if (arg.empty() || HasControlCharacter(arg)) return {};
    const bool quote = arg.find_first_of(kReserved) != std::string::npos;
    std::string out = quote ? "\"" : "";
    for (char c : arg) {
        if (c == '%') {
            out += "%%";  // a single % starts a field code
        } else if (quote && kEscapedInQuotes.find(c) != std::string_view::npos) {
            // The quoting's backslash, itself escaped as the file's strings are.
            out += "\\\\";
            out += c == '\\' ? std::string("\\\\") : std::string(1, c);
        } else {
            out += c;
        }
    }
    return quote ? out + "\"" : out;
}

std::string AutostartEntryText(const std::string& program) {
    // Empty for a path DesktopExecArgument rejects, which makes SetAutostart fail.
    const std::string exec = DesktopExecArgument(program);
    if (exec.empty()) return {};
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=BROMMELIVANTOS\n"
           "Comment=Device settings in the tray from the start of the session\n"
           "Exec=" +
           exec + " " + kMinimizedOption +
           "\n"
           "Icon=brommelivantos\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool IsAutostartOn() {
    std::error_code ec;
    // The error_code form does not throw; a missing path or a folder counts as off.
    if (!std::filesystem::is_regular_file(AutostartFilePath(), ec)) return false;
    std::ifstream in(AutostartFilePath());
    if (!in) return false;
    std::string line, key, value;
    // A matching line anywhere in the file switches it off, whatever section it is in.
    while (std::getline(in, line))
        if (SplitEntryLine(line, key, value) && SwitchesEntryOff(key, value)) return false;
    return true;
}

bool SetAutostart(bool on, const std::string& program) {
    const std::string path = AutostartFilePath();
    // A file already gone counts as off.
    if (!on) return ::unlink(path.c_str()) == 0 || errno == ENOENT;
    const std::string text = AutostartEntryText(program);
    // The folder is made first, as the write puts a temporary file beside the entry and renames
    // it.
    if (text.empty() || !platform::MakeFolders(AutostartFolder())) return false;
    return CJsonFile().WriteTextFile(path, text);
}

}  // namespace profiles
