/*
 * Runs a download that has passed its signature check. RunUpdater makes the file executable for
 * its owner and waits for it, while OpenPackage finds xdg-open on PATH and hands it the file. Both
 * wait through platform::RunAndWait with the caller's stop event, and OutcomeOf turns that result
 * into a RunOutcome.
 */
#include "update/UpdateRunner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/Process.h"

namespace update {
namespace {

// Not starting outranks everything else; a started program that did not finish means the stop
// event ended the wait.
RunOutcome OutcomeOf(const platform::ProcessResult& r) {
    if (!r.started) return RunOutcome::NotStarted;
    return r.finished ? RunOutcome::Finished : RunOutcome::Stopped;
}

}  // namespace

std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    // An unset or empty PATH falls back to this fixed folder list.
    std::string folders = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // Using <= lets the segment after the last colon be tried; once end reaches the size, start
    // becomes size + 1 and the loop ends. Empty segments, as in "/a::/b" or a trailing colon, are
    // skipped.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        if (!folder.empty()) {
            const std::string candidate = folder + "/" + name;
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        start = end + 1;
    }
    return {};
}

RunOutcome CProcessRunner::RunUpdater(const std::string& file, platform::StopEvent& stop) {
    // Only now, after its signature was checked, may the file be run.
    if (chmod(file.c_str(), 0700) != 0) return RunOutcome::NotStarted;
    return OutcomeOf(platform::RunAndWait(file, {}, &stop));
}

RunOutcome CProcessRunner::OpenPackage(const std::string& file, platform::StopEvent& stop) {
    const std::string opener = FindOnPath("xdg-open");
    if (opener.empty()) return RunOutcome::NotStarted;
    const platform::ProcessResult r = platform::RunAndWait(opener, {file}, &stop);
    // An opener that ran to its end but exited nonzero counts as not started, so the caller
    // reports a failure.
    if (r.started && r.finished && r.exitCode != 0) return RunOutcome::NotStarted;
    return OutcomeOf(r);
}

}  // namespace update
