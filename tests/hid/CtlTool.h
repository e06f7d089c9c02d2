#pragma once
// Runs brommelivantos-ctl (BROM_CTL_PATH), or any program, for the tests of
// its commands, with standard output and standard error kept apart.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

namespace testfixture {

struct ToolRun {
    int exitCode = -1;
    std::string out, err;
};

// Reads both pipes until each is closed, whichever the program fills first:
// reading one to its end before the other would leave a program that fills
// the other pipe's buffer (64 KiB) waiting for ever, and the test with it.
inline void DrainBoth(int outFd, int errFd, std::string& out, std::string& err) {
    struct pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* text[2] = {&out, &err};
    int open = 2;
    char buf[4096];
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                text[i]->append(buf, size_t(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;  // poll skips it from now on
                --open;
            }
        }
    }
    for (const pollfd& f : fds)
        if (f.fd >= 0) ::close(f.fd);
}

// Runs a program (argv[0] a path) with these environment entries and PATH;
// dropRights runs it in a new user namespace, where files of the real root
// are out of reach. The program inherits no descriptor of the test but its
// output pipes.
inline ToolRun RunProgram(std::vector<std::string> words, const std::vector<std::string>& env,
                          bool dropRights = false) {
    int outPipe[2], errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0) return {};
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        ::close_range(3, ~0U, 0);
        if (dropRights && ::unshare(CLONE_NEWUSER) != 0) ::_exit(77);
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
    DrainBoth(outPipe[0], errPipe[0], r.out, r.err);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

#ifdef BROM_CTL_PATH
// The tool with these arguments (see RunProgram).
inline ToolRun RunTool(const std::vector<std::string>& args, const std::vector<std::string>& env,
                       bool dropRights = false) {
    std::vector<std::string> words = {BROM_CTL_PATH};
    words.insert(words.end(), args.begin(), args.end());
    return RunProgram(std::move(words), env, dropRights);
}
#endif

}  // namespace testfixture
