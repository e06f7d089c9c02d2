#pragma once
// A fuzz target's private folder under TMPDIR (which may name a memory file
// system, so the writes skip the disk), made at first use and removed when
// the fuzzer exits. One per target program.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

inline const std::string& FuzzFolder(const char* name) {
    // Never destroyed, so that the exit handler can still use it.
    static const std::string* folder = [name] {
        std::string pattern =
            std::filesystem::temp_directory_path().string() + "/" + name + "-XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(*folder, ec);
        });
        return new std::string(pattern + "/");
    }();
    return *folder;
}
