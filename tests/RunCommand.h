#pragma once
// Runs a shell command line for the tests of the command-line tool and
// collects what it writes to standard output (the line's own redirections
// decide about standard error).
#include <stdio.h>
#include <sys/wait.h>

#include <string>

// The output; exitCode receives the exit status, or -1 when the command could
// not be run or did not exit normally.
inline std::string RunCommand(const std::string& command, int& exitCode) {
    exitCode = -1;
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    const int status = ::pclose(pipe);
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// A command line's output with standard error joined, and its exit status.
struct ShellResult {
    int exitCode = -1;
    std::string out;
    bool Has(const std::string& text) const { return out.find(text) != std::string::npos; }
};

inline ShellResult RunShell(const std::string& command) {
    ShellResult r;
    r.out = RunCommand(command + " 2>&1", r.exitCode);
    return r;
}
