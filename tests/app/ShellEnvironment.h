#pragma once
// The environment of the tests that run the shell's windows: the program's
// folders point into the source tree, one QApplication, the skin resources,
// and (for the whole shell) the control classes and registered messages.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/AppEntry.h"
#include "app/AppMessages.h"
#include "platform/Debug.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Application.h"

namespace apptest {

enum class ShellParts { ResourcesOnly, Controls, WholeShell };

class ShellEnvironment : public ::testing::Environment {
  public:
    explicit ShellEnvironment(ShellParts parts = ShellParts::WholeShell) : parts_(parts) {}
    void SetUp() override {
        const char* src = std::getenv("BROMMELIVANTOS_SOURCE_DIR");
        ASSERT_NE(src, nullptr);
        setenv("BROMMELIVANTOS_PROGRAM_DIR", src, 1);
        uitest::App();
        if (parts_ == ShellParts::WholeShell) app::RegisterInstanceMessage();
        ASSERT_TRUE(ui::InitResources(std::string(src) + "/"));
        if (parts_ != ShellParts::ResourcesOnly) app::RegisterControlClasses();
        if (parts_ == ShellParts::WholeShell) app::RegisterIdentityMessages();
    }

  private:
    ShellParts parts_;
};

// Runs the event loop until done() holds or the limit passed.
inline bool PumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        uitest::Pump(10);
    }
    return true;
}

// The program's configuration and data folders inside `home`.
inline void UsePrivateFolders(const std::string& home) {
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
}

// A home for one test in `home`: the user's folders, and a program folder
// with the source tree's skins, fonts and default data and, when `sdk` names
// one, the build's audio-chip library folder as its "SDK".
inline void UseTestFolders(const std::string& home, const std::string& sdk = {}) {
    namespace fs = std::filesystem;
    const std::string src = std::getenv("BROMMELIVANTOS_SOURCE_DIR");
    const fs::path program = home + "/program";
    fs::create_directories(program);
    for (const char* d : {"skin", "Font", "DefaultData"})
        fs::create_directory_symlink(src + "/" + d, program / d);
    if (!sdk.empty()) fs::create_directory_symlink(sdk, program / "SDK");
    setenv("BROMMELIVANTOS_PROGRAM_DIR", program.c_str(), 1);
    UsePrivateFolders(home);
}

// The trace lines written while it lives (from any thread).
class CTraceLog {
  public:
    CTraceLog() {
        platform::SetDebugSink([this](std::string_view line) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.emplace_back(line);
        });
    }
    ~CTraceLog() { platform::SetDebugSink(nullptr); }
    CTraceLog(const CTraceLog&) = delete;
    CTraceLog& operator=(const CTraceLog&) = delete;
    // Whether a line holds `text`.
    bool Has(const std::string& text) const {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const std::string& l : lines_)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> Lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace apptest
