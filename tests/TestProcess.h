#pragma once
// A child program for tests, with the part of QProcess's interface the tests
// use. It is started with a plain fork and exec (QProcess's own start, a
// vfork-style clone, is one the ThreadSanitizer runtime cannot follow), keeps
// none of the test's descriptors past exec and is killed when the test
// process ends, also when ctest kills the test at its time-out
// (testproc::PrepareTestChild). A thread of its own reads the child's output
// as it comes, so a child never blocks on a full pipe while the test is busy,
// and notices its end through a pidfd.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QProcess>  // only the state and exit-status enums and QProcessEnvironment
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/ChildProcess.h"

extern char** environ;

namespace brom_test {

class CTestProcess {
  public:
    CTestProcess() = default;
    CTestProcess(const CTestProcess&) = delete;
    CTestProcess& operator=(const CTestProcess&) = delete;
    ~CTestProcess() {
        if (state() == QProcess::Running) kill();
        if (reader_.joinable()) reader_.join();
        for (int fd : {out_, err_, pidfd_})
            if (fd >= 0) ::close(fd);
    }

    void setProcessEnvironment(const QProcessEnvironment& env) { env_ = env; }

    // Starts `program` (looked up in PATH when it names no folder) with
    // `args`; whether exec succeeded is known on return.
    void start(const QString& program, const QStringList& args) {
        if (pid_ > 0) return;  // one program per object, as the tests use it
        const QString path =
            program.contains('/') ? program : QStandardPaths::findExecutable(program);
        if (path.isEmpty()) return;
        std::vector<std::string> argv{path.toStdString()};
        for (const QString& a : args)
            argv.push_back(a.toStdString());
        std::vector<std::string> envStrings;
        if (env_)
            for (const QString& e : env_->toStringList())
                envStrings.push_back(e.toStdString());
        Launch(argv, envStrings);
    }

    bool waitForStarted(int = 30000) const { return pid_ > 0; }

    bool waitForFinished(int ms = 30000) {
        if (pid_ <= 0) return false;
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, Span(ms), [&] { return finished_; });
    }

    // Waits until standard output not yet taken is there (the read channel
    // of QProcess's default) or the program has ended; whether there is
    // standard output to take.
    bool waitForReadyRead(int ms = 30000) {
        if (pid_ <= 0) return false;
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, Span(ms), [&] { return !stdout_.isEmpty() || finished_; });
        return !stdout_.isEmpty();
    }

    QByteArray readAllStandardOutput() { return Take(stdout_); }
    QByteArray readAllStandardError() { return Take(stderr_); }

    QProcess::ProcessState state() const {
        std::lock_guard lock(mutex_);
        return pid_ > 0 && !finished_ ? QProcess::Running : QProcess::NotRunning;
    }
    // -1 while the program runs, was never started or its end is unknown: a
    // program that hangs never reads as one that succeeded.
    int exitCode() const {
        std::lock_guard lock(mutex_);
        if (!finished_ || lost_) return -1;
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : WTERMSIG(status_);
    }
    QProcess::ExitStatus exitStatus() const {
        std::lock_guard lock(mutex_);
        const bool crashed = finished_ && (lost_ || WIFSIGNALED(status_));
        return crashed ? QProcess::CrashExit : QProcess::NormalExit;
    }
    qint64 processId() const { return state() == QProcess::Running ? pid_ : 0; }

    void terminate() { Signal(SIGTERM); }
    void kill() { Signal(SIGKILL); }

  private:
    static std::chrono::milliseconds Span(int ms) {
        return std::chrono::milliseconds(ms < 0 ? 24 * 3600 * 1000 : ms);
    }

    void Launch(const std::vector<std::string>& argv, const std::vector<std::string>& envStrings) {
        std::vector<char*> args, envp;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const std::string& e : envStrings)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        char** const environment = env_ ? envp.data() : environ;

        int out[2], err[2], exec[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        if (::pipe2(err, O_CLOEXEC) != 0) return CloseAll({out[0], out[1]});
        if (::pipe2(exec, O_CLOEXEC) != 0) return CloseAll({out[0], out[1], err[0], err[1]});
        const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Only async-signal-safe calls from here to exec. The program
            // starts as from a shell: no signal blocked, SIGPIPE not ignored.
            if (null >= 0) ::dup2(null, 0);
            ::dup2(out[1], 1);
            ::dup2(err[1], 2);
            sigset_t none;
            ::sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::signal(SIGPIPE, SIG_DFL);
            testproc::PrepareTestChild(SIGKILL);
            if (::getppid() != parent) ::_exit(127);  // the test ended before prctl
            ::execve(args[0], args.data(), environment);
            const int e = errno;
            (void)!::write(exec[1], &e, sizeof e);
            ::_exit(127);
        }
        CloseAll({null, out[1], err[1], exec[1]});
        int execError = 0;
        const bool failed = pid < 0 || ReadWhole(exec[0], &execError, sizeof execError);
        ::close(exec[0]);
        if (failed) {
            if (pid > 0) ::waitpid(pid, nullptr, 0);
            return CloseAll({out[0], err[0]});
        }
        for (int fd : {out[0], err[0]})
            if (::fcntl(fd, F_SETFL, O_NONBLOCK) != 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
                return CloseAll({out[0], err[0]});
            }
        pid_ = pid;
        out_ = out[0];
        err_ = err[0];
        pidfd_ = int(::syscall(SYS_pidfd_open, pid, 0));
        reader_ = std::thread([this] { Read(); });
    }

    static void CloseAll(std::initializer_list<int> fds) {
        for (int fd : fds)
            if (fd >= 0) ::close(fd);
    }

    // True when `size` bytes came (exec failed and sent its errno); false at
    // end of file (exec succeeded and closed the pipe).
    static bool ReadWhole(int fd, void* to, size_t size) {
        ssize_t n;
        do
            n = ::read(fd, to, size);
        while (n < 0 && errno == EINTR);
        return n == ssize_t(size);
    }

    // The reading thread: the output as it comes, until the program ends.
    void Read() {
        int fds[2] = {out_, err_};
        QByteArray* into[2] = {&stdout_, &stderr_};
        for (;;) {
            pollfd p[3] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}, {pidfd_, POLLIN, 0}};
            if (::poll(p, 3, pidfd_ < 0 ? 50 : -1) < 0 && errno != EINTR) break;
            for (int i = 0; i < 2; ++i)
                if (fds[i] >= 0 && p[i].revents != 0 && !Drain(fds[i], *into[i])) fds[i] = -1;
            if (Ended(pidfd_ >= 0 && p[2].revents != 0)) break;
        }
        // What the program wrote before it ended (what the pipe holds); a
        // child of its own that still holds the pipes and writes on is not
        // waited for.
        for (int i = 0; i < 2; ++i)
            if (fds[i] >= 0) Drain(fds[i], *into[i], kPipeHolds);
        std::lock_guard lock(mutex_);
        finished_ = true;
        changed_.notify_all();
    }

    // Reads what is there, at most `limit` bytes (the pipe does not block);
    // false at end of file.
    bool Drain(int fd, QByteArray& into, size_t limit = SIZE_MAX) {
        char buffer[16384];
        for (size_t taken = 0; taken < limit;) {
            const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - taken));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return n < 0 && errno == EAGAIN;
            taken += size_t(n);
            std::lock_guard lock(mutex_);
            into.append(buffer, n);
            changed_.notify_all();
        }
        return true;
    }

    // Reaps the program once it has ended (`signalled`: its pidfd said so;
    // without a pidfd, polled).
    bool Ended(bool signalled) {
        if (pidfd_ >= 0 && !signalled) return false;
        std::lock_guard lock(mutex_);
        const pid_t r = ::waitpid(pid_, &status_, pidfd_ >= 0 ? 0 : WNOHANG);
        if (r == pid_) reaped_ = true;
        // Reaped elsewhere (ECHILD): gone, and how it ended is unknown.
        if (r < 0 && errno != EINTR) lost_ = true;
        return r == pid_ || (r < 0 && errno != EINTR);
    }

    void Signal(int sig) {
        std::lock_guard lock(mutex_);
        if (pid_ <= 0 || reaped_ || lost_) return;  // the id may be another's now
        if (pidfd_ >= 0)
            ::syscall(SYS_pidfd_send_signal, pidfd_, sig, nullptr, 0);
        else
            ::kill(pid_, sig);
    }

    QByteArray Take(QByteArray& buffer) {
        std::lock_guard lock(mutex_);
        return std::exchange(buffer, {});
    }

    std::optional<QProcessEnvironment> env_;
    pid_t pid_ = 0;
    int out_ = -1, err_ = -1, pidfd_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    QByteArray stdout_, stderr_;
    int status_ = 0;
    bool reaped_ = false, lost_ = false, finished_ = false;
    // A pipe's capacity: what a program that has ended can have left in it.
    static constexpr size_t kPipeHolds = 1 << 20;
};

}  // namespace brom_test
