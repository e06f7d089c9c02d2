#pragma once
// Programs a test starts beside itself (servers, mock services): they keep
// none of the test's descriptors (a build lock held by the test runner must
// not outlive the test) and end when the test does, however the test ends.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace testproc {

// The child's side, just before exec: the program ends with the test (the
// signal comes when the test's thread ends, even by a crash) and keeps none
// of the test's descriptors past exec. They are marked close-on-exec rather
// than closed, so a launcher's own pipes still work until then. With the
// output read as it comes: brom_test::CTestProcess (tests/TestProcess.h).
inline void PrepareTestChild(int deathSignal = SIGTERM) {
    ::prctl(PR_SET_PDEATHSIG, deathSignal);
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
}

// Starts a program with its output (standard error joined) into a file; its
// process id.
inline pid_t Spawn(const std::vector<std::string>& argv, const std::string& log) {
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (FILE* f = std::freopen(log.c_str(), "w", stdout)) ::dup2(::fileno(f), 2);
        PrepareTestChild();
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

inline void EndProcess(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

// Polls `done` every 50 ms for at most `seconds`.
template <class Fn>
bool WaitFor(Fn done, int seconds = 20) {
    for (int i = 0; i < seconds * 20; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

}  // namespace testproc
