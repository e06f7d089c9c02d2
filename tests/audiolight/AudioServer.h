#pragma once
// A real audio server for tests: PulseAudio started in a private runtime
// folder with one null sink as the default output, and nothing else (no
// hardware, no session). The environment it sets (XDG_RUNTIME_DIR, HOME,
// PULSE_SERVER) reaches every program the test starts after it.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Process.h"

class CTestAudioServer {
  public:
    CTestAudioServer() {
        std::string pattern =
            std::filesystem::temp_directory_path().string() + "/brom-audio-XXXXXX";
        if (!::mkdtemp(pattern.data())) return;
        home_ = pattern;
        ::chmod(home_.c_str(), 0700);
        std::ofstream(home_ + "/server.pa") << "load-module module-native-protocol-unix\n"
                                               "load-module module-null-sink sink_name=brom_sink\n"
                                               "set-default-sink brom_sink\n";
        ::setenv("XDG_RUNTIME_DIR", home_.c_str(), 1);
        ::setenv("HOME", home_.c_str(), 1);
        ::setenv("PULSE_SERVER", ("unix:" + Socket()).c_str(), 1);
        if (!server_.Start(Find("pulseaudio"),
                           {"--daemonize=no", "--exit-idle-time=-1", "-n", "-F",
                            home_ + "/server.pa", "--log-target=file:" + home_ + "/server.log"}))
            return;
        for (int i = 0; i < 200 && !Ready(); ++i)
            ::usleep(25000);
    }
    ~CTestAudioServer() {
        server_.Terminate(2000);
        std::error_code ec;
        if (!home_.empty()) std::filesystem::remove_all(home_, ec);
    }

    bool Ready() const { return std::filesystem::exists(Socket()) && Pactl({"info"}) == 0; }
    const std::string& Home() const { return home_; }
    // pactl with the arguments; its exit code.
    static int Pactl(const std::vector<std::string>& args) {
        return platform::RunAndWait(Find("pactl"), args).exitCode;
    }
    static std::string Find(const std::string& name) {
        for (const char* dir : {"/usr/bin/", "/bin/", "/usr/local/bin/"})
            if (::access((dir + name).c_str(), X_OK) == 0) return dir + name;
        return name;
    }

  private:
    std::string Socket() const { return home_ + "/pulse/native"; }
    std::string home_;
    platform::ChildProcess server_;
};
