#pragma once
// A real audio server for tests: PipeWire with WirePlumber and its PulseAudio
// server, started in a private runtime folder (run the test under
// dbus-run-session). Two null sinks stand in for the headset: the headset's
// playback device "brom_headset_sink" (the default output), and a feed whose
// monitor, remapped, is the headset's microphone "brom_headset_mic". The
// environment it sets reaches everything the test starts afterwards; the
// filter-chain processes the audio-chip library starts in that runtime
// folder end with the server.
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/ChildProcess.h"
#include "tests/RunCommand.h"

namespace headsetsound {

// A shell command line; its output (stderr joined) and exit code.
inline ShellResult Shell(const std::string& command) {
    return RunShell(command);
}

using testproc::EndProcess;
using testproc::Spawn;
using testproc::WaitFor;

class CPipeWireServer {
  public:
    static constexpr const char* kSink = "brom_headset_sink";
    static constexpr const char* kMic = "brom_headset_mic";

    CPipeWireServer() {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/brom-pw-XXXXXX";
        if (!::mkdtemp(pattern.data())) return;
        home_ = pattern;
        ::chmod(home_.c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", home_.c_str(), 1);
        ::setenv("PIPEWIRE_RUNTIME_DIR", home_.c_str(), 1);
        ::setenv("HOME", home_.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home_ + "/config").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (home_ + "/state").c_str(), 1);
        ::unsetenv("PULSE_SERVER");
        // A PulseAudio client that finds no server must not start a
        // PulseAudio daemon of its own in the runtime folder while the
        // PipeWire one is on its way up (both servers may be installed).
        std::filesystem::create_directories(home_ + "/config/pulse");
        std::ofstream(home_ + "/config/pulse/client.conf") << "autospawn = no\n";
        daemons_.push_back(Spawn({"pipewire"}, home_ + "/pipewire.log"));
        if (!WaitFor([&] { return std::filesystem::exists(home_ + "/pipewire-0"); })) return;
        daemons_.push_back(Spawn({"wireplumber"}, home_ + "/wireplumber.log"));
        daemons_.push_back(Spawn({"pipewire-pulse"}, home_ + "/pipewire-pulse.log"));
        if (!WaitFor([] { return Shell("pactl info").exitCode == 0; })) return;
        ready_ =
            Shell(std::string("pactl load-module module-null-sink sink_name=") + kSink).exitCode ==
                0 &&
            Shell("pactl load-module module-null-sink sink_name=brom_mic_feed").exitCode == 0 &&
            Shell(std::string("pactl load-module module-remap-source "
                              "master=brom_mic_feed.monitor source_name=") +
                  kMic)
                    .exitCode == 0 &&
            WaitFor([] { return Shell("pactl list short sources").Has(kMic); }) &&
            Shell(std::string("pactl set-default-sink ") + kSink).exitCode == 0;
    }
    ~CPipeWireServer() {
        // The filter chains the library left running, then the server.
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(home_ + "/brommelivantos", ec)) {
            if (e.path().extension() != ".pid") continue;
            int pid = 0;
            if (std::ifstream(e.path()) >> pid && pid > 0) ::kill(pid, SIGTERM);
        }
        for (auto it = daemons_.rbegin(); it != daemons_.rend(); ++it)
            EndProcess(*it);
        if (!home_.empty()) std::filesystem::remove_all(home_, ec);
    }
    CPipeWireServer(const CPipeWireServer&) = delete;
    CPipeWireServer& operator=(const CPipeWireServer&) = delete;

    bool Ready() const { return ready_; }
    const std::string& Home() const { return home_; }
    std::string Logs() const {
        std::string all;
        for (const char* name : {"/pipewire.log", "/wireplumber.log", "/pipewire-pulse.log"}) {
            std::ifstream in(home_ + name);
            all +=
                std::string(name) + ":\n" + std::string((std::istreambuf_iterator<char>(in)), {});
        }
        return all;
    }

  private:
    std::string home_;
    std::vector<pid_t> daemons_;
    bool ready_ = false;
};

}  // namespace headsetsound
