#pragma once
// Starting another program and waiting for it: fork and exec of the file
// itself (no shell), with a wait that a stop event ends (the program is then
// left to run on its own and not waited for).
#include <string>
#include <vector>

#include "platform/StopEvent.h"

namespace platform {

struct ProcessResult {
    bool started = false;   // the file could be executed
    bool finished = false;  // it ended before the stop
    int exitCode = -1;      // its exit code; 128 + signal when a signal ended it
};

// Runs `program` with `args` and waits until it ends or `stop` is set (when
// given). A program that cannot be executed (missing, not executable) gives
// started = false.
ProcessResult RunAndWait(const std::string& program, const std::vector<std::string>& args,
                         StopEvent* stop = nullptr);

// A helper program that runs beside ours until we end it: started with fork
// and exec (no shell), ended with SIGTERM and, when it does not go within the
// grace time, SIGKILL. The destructor ends it too. Not thread-safe: one owner
// thread.
class ChildProcess {
  public:
    ChildProcess() = default;
    ~ChildProcess() { Terminate(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // False when the file cannot be executed or a child is already running.
    [[nodiscard]] bool Start(const std::string& program, const std::vector<std::string>& args);
    // Whether it still runs (reaps it once it has ended).
    [[nodiscard]] bool IsRunning();
    // 0 when none runs.
    int Pid() const { return pid_; }
    // Ends it and waits for it; returns its result (started = false when
    // none was running).
    ProcessResult Terminate(int graceMs = 1000);

  private:
    int pid_ = 0;
};

}  // namespace platform
