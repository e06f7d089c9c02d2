/*
 * Runs other programs by fork and execv without a shell. RunAndWait waits for one to end, and
 * ChildProcess keeps one to end later. Both start it through Spawn, which reports a failed exec as
 * -1 over a close-on-exec pipe. Finished turns a wait status into a result. Waits poll waitpid
 * with WNOHANG between short sleeps or stop-event waits.
 */
#include "platform/Process.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

// How often the wait looks at the stop event.
constexpr int kPollMs = 50;

// Statuses that are neither an exit nor a signal keep -1. A signal adds 128, so SIGTERM (15) gives
// 143.
ProcessResult Finished(int status) {
    ProcessResult r{true, true, -1};
    if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.exitCode = 128 + WTERMSIG(status);
    return r;
}

// Forks and executes the program; the pid, or -1 when it could not be
// executed. The child tells through a close-on-exec pipe whether exec failed.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args) {
    // Checked before forking, so a missing or non-executable file costs no child.
    if (program.empty() || access(program.c_str(), X_OK) != 0) return -1;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int report[2];
    // A successful exec closes the write end, so the parent's read sees end of file; only a failed
    // exec writes its errno.
    if (pipe2(report, O_CLOEXEC) != 0) return -1;
    const pid_t pid = fork();
    if (pid < 0) {
        close(report[0]);
        close(report[1]);
        return -1;
    }
    if (pid == 0) {
        close(report[0]);
        execv(program.c_str(), argv.data());
        const int error = errno;
        (void)!write(report[1], &error, sizeof error);
        // _exit skips the atexit handlers and stdio flushing of the parent state copied into the
        // child.
        _exit(127);
    }
    // The parent must drop its write end, or the read below would never see end of file.
    close(report[1]);
    int error = 0;
    const ssize_t n = read(report[0], &error, sizeof error);
    close(report[0]);
    // A whole errno means exec failed: the child exits with 127 and is reaped here so it leaves no
    // zombie.
    if (n == static_cast<ssize_t>(sizeof error)) {
        int status = 0;
        waitpid(pid, &status, 0);
        return -1;
    }
    return pid;
}

}  // namespace

ProcessResult RunAndWait(const std::string& program, const std::vector<std::string>& args,
                         StopEvent* stop) {
    const pid_t pid = Spawn(program, args);
    if (pid < 0) return {};
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return Finished(status);
        // Started but no longer waitable, so it counts as not finished.
        if (done < 0 && errno != EINTR) return {true, false, -1};
        // A set stop ends the wait without reaping the child. Without a stop event the comma
        // expression sleeps and yields false.
        if (stop ? stop->Wait(kPollMs) : (usleep(kPollMs * 1000), false)) return {true, false, -1};
    }
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args) {
    if (IsRunning()) return false;
    const pid_t pid = Spawn(program, args);
    if (pid < 0) return false;
    pid_ = pid;
    return true;
}

// waitpid returns 0 while the child runs. A reaped child or any error other than EINTR clears
// pid_, so it is reaped only once.
bool ChildProcess::IsRunning() {
    if (pid_ <= 0) return false;
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == 0) return true;
    if (done < 0 && errno == EINTR) return true;
    pid_ = 0;
    return false;
}

ProcessResult ChildProcess::Terminate(int graceMs) {
    if (pid_ <= 0) return {};
    const pid_t pid = pid_;
    // Cleared first, so the destructor and later calls find nothing to end.
    pid_ = 0;
    kill(pid, SIGTERM);
    // Checks every 10 ms (kPollMs / 5). With graceMs 1000 it checks at 0, 10, ... 1000 ms, then
    // sends SIGKILL.
    for (int waited = 0;; waited += kPollMs / 5) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return Finished(status);
        if (done < 0 && errno != EINTR) return {true, false, -1};
        if (waited >= graceMs) break;
        usleep(kPollMs / 5 * 1000);
    }
    kill(pid, SIGKILL);
    int status = 0;
    // A blocking wait, retried whenever a signal interrupts it.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return Finished(status);
}

}  // namespace platform
