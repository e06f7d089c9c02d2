#pragma once
// Starting the program with the desktop session: an XDG autostart entry,
// "brommelivantos.desktop" in $XDG_CONFIG_HOME/autostart/, that starts the
// program with --minimized (into the tray). The file itself is the setting:
// there while it is on, gone when it is off. The settings window and the
// tool change it alike.
#include <string>

namespace profiles {

// The option that starts the program into the tray (or minimised where no
// tray shows its icon).
inline constexpr const char* kMinimizedOption = "--minimized";

// $XDG_CONFIG_HOME/autostart/brommelivantos.desktop
[[nodiscard]] std::string AutostartFilePath();

// The program beside the running executable (the program itself, or the
// program the tool was built and installed with).
[[nodiscard]] std::string ProgramExecutable();

// One argument of a desktop entry's Exec key, quoted where it must be and
// escaped for the file; empty for an argument that no Exec key can hold
// (empty, or with control characters).
[[nodiscard]] std::string DesktopExecArgument(const std::string& arg);

// The autostart entry's text for the program at `program`; empty when the
// path cannot be written into an Exec key.
[[nodiscard]] std::string AutostartEntryText(const std::string& program);

// Whether the desktop starts the program with the session: the entry exists
// and is neither hidden nor disabled.
[[nodiscard]] bool IsAutostartOn();

// Writes the entry for `program` (atomically: a reader sees the old file or
// the new one) or removes it. True when the setting is as asked afterwards.
[[nodiscard]] bool SetAutostart(bool on, const std::string& program);

}  // namespace profiles
