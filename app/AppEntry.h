#pragma once
// The process entry: fonts, the single-instance test, the toolkit set-up,
// the message registrations, the main window and the loop, then tear-down
// in reverse. Always returns 0.
namespace app {

// The command line's one option of ours, --minimized, starts the program
// into the tray (the session's autostart entry gives it).
int RunApplication(int argc, char** argv);

// Whether the command line asks to start into the tray.
[[nodiscard]] bool StartsMinimized(int argc, const char* const* argv);

// Registers the custom control classes with the control factory.
void RegisterControlClasses();

// A second copy: tells the running one to come to the front.
void AnnounceToRunningCopy();

}  // namespace app
