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

}  // namespace platform
