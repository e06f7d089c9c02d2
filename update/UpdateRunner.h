#pragma once
// What running a verified update means here: a firmware updater is made
// executable (owner only) and run, and waited for until it ends or the stop
// event is set; an application package is handed to the desktop's package
// installer through xdg-open.
#include <string>

#include "platform/StopEvent.h"

namespace update {

enum class RunOutcome {
    NotStarted,  // no such program, or it could not be executed
    Finished,    // it ended
    Stopped,     // the stop event ended the wait; the program runs on
};

class IUpdateRunner {
  public:
    virtual ~IUpdateRunner() = default;
    virtual RunOutcome RunUpdater(const std::string& file, platform::StopEvent& stop) = 0;
    virtual RunOutcome OpenPackage(const std::string& file, platform::StopEvent& stop) = 0;
};

// The real one: fork and exec, and xdg-open found on PATH.
class CProcessRunner : public IUpdateRunner {
  public:
    RunOutcome RunUpdater(const std::string& file, platform::StopEvent& stop) override;
    RunOutcome OpenPackage(const std::string& file, platform::StopEvent& stop) override;
};

// The first executable `name` in the folders of PATH; empty when none.
std::string FindOnPath(const std::string& name);

}  // namespace update
