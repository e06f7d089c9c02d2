#pragma once
// A command line run through the shell for tests: its output (stderr joined)
// and exit code.
#include <sys/wait.h>

#include <cstdio>
#include <string>

struct ShellResult {
    int exitCode = -1;
    std::string out;
    bool Has(const std::string& text) const { return out.find(text) != std::string::npos; }
};

inline ShellResult RunShell(const std::string& command) {
    ShellResult r;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    const int status = ::pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
