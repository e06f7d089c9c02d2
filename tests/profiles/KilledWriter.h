#pragma once
// One round of the kill tests of file writers: a forked process writes a
// file over and over and is killed at a random moment of its writes.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <thread>

// Runs write(n) for n = 0, 1, 2, ... in a child process until it is killed,
// lets it finish 0 or 1 writes, then kills it within `maxPause`. Empty when
// the child was killed as planned; otherwise what went wrong (a write that
// failed on its own ends the child).
inline std::string KillWriterAtRandom(std::mt19937& random,
                                      const std::function<bool(unsigned n)>& write,
                                      std::chrono::microseconds maxPause) {
    int done[2];
    if (::pipe(done) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        ::close(done[0]);
        for (unsigned n = 0;; ++n) {
            if (!write(n)) ::_exit(3);
            if (::write(done[1], "w", 1) != 1) ::_exit(4);
        }
    }
    ::close(done[1]);
    std::uniform_int_distribution<int> completed(0, 1);
    std::uniform_int_distribution<long> pause(0, long(maxPause.count()));
    std::string fault;
    char byte;
    for (int n = completed(random); n > 0 && fault.empty(); --n)
        if (::read(done[0], &byte, 1) != 1) fault = "the writer ended before its write";
    std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    if (::waitpid(child, &status, 0) != child) fault = "the writer was not waited for";
    ::close(done[0]);
    if (fault.empty() && !WIFSIGNALED(status))
        fault = "the writer failed on its own, status " + std::to_string(status);
    return fault;
}

// A kill window of about three writes as this machine and build make them (a
// sanitizer build or a busy machine writes many times slower than the usual
// figure), and at least `floor`: a fixed window shorter than one write would
// always kill the first write and never see the second finish. Runs write(0),
// write(1) and write(2) in this process.
inline std::chrono::microseconds KillWindow(const std::function<bool(unsigned n)>& write,
                                            std::chrono::microseconds floor) {
    using namespace std::chrono;
    constexpr unsigned kSamples = 3;
    const auto start = steady_clock::now();
    for (unsigned n = 0; n < kSamples; ++n)
        if (!write(n)) return floor;
    const auto each = duration_cast<microseconds>(steady_clock::now() - start) / kSamples;
    return std::max(floor, 3 * each);
}
