#pragma once
// Runs brommelivantos-ctl (BROM_CTL_PATH) as a program for the tests of its
// commands, with standard output and standard error kept apart.
#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace testfixture {

struct ToolRun {
    int exitCode = -1;
    std::string out, err;
};

inline std::string DrainFd(int fd) {
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        text.append(buf, size_t(n));
    ::close(fd);
    return text;
}

// Runs the tool with extra environment entries; dropRights runs it in a new
// user namespace, where files of the real root are out of reach. The tool
// inherits no descriptor of the test but its output pipes.
inline ToolRun RunTool(const std::vector<std::string>& args, const std::vector<std::string>& env,
                       bool dropRights = false) {
    int outPipe[2], errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        ::close_range(3, ~0U, 0);
        if (dropRights && ::unshare(CLONE_NEWUSER) != 0) ::_exit(77);
        std::vector<std::string> words = {BROM_CTL_PATH};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv, envp;
        for (auto& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        std::vector<std::string> environment = env;
        environment.push_back("PATH=/usr/bin:/bin");
        for (auto& e : environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    ToolRun r;
    r.out = DrainFd(outPipe[0]);
    r.err = DrainFd(errPipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace testfixture
