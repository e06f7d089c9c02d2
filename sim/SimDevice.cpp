/*
 * Each device keeps one input queue shared by the firmware side and the bus side. Emit appends a
 * report tagged with its collection under inputMutex_ and wakes only that collection's condition
 * variable. TakeInput waits on the same variable until its collection has a queued report, the
 * time runs out, or the abort test passes. WakeReaders notifies every variable so that waiters
 * re-run their abort test, and ClearInput drops all queued reports.
 */
#include "sim/SimDevice.h"

#include <chrono>

namespace sim {

SimDevice::SimDevice(std::string name, uint16_t vendorId, uint16_t productId, uint16_t version)
    : name_(std::move(name)), vendorId_(vendorId), productId_(productId), version_(version) {}

SimDevice::~SimDevice() = default;

// The default refuses every synchronous output report; a model that accepts them overrides this.
bool SimDevice::OnSetOutputReport(const SimCollection&, const uint8_t*, size_t) {
    return false;
}

std::condition_variable& SimDevice::WaitersOf(uint16_t collectionNumber) {
    return waiters_[collectionNumber];
}

void SimDevice::Emit(uint16_t collectionNumber, std::vector<uint8_t> report) {
    std::condition_variable* waiters = nullptr;
    {
        std::lock_guard<std::mutex> lock(inputMutex_);
        // One deque holds every collection in emit order, and TakeInput scans it from the front,
        // so each collection's reports come out oldest first.
        input_.push_back(Pending{collectionNumber, std::move(report)});
        waiters = &WaitersOf(collectionNumber);
    }
    // The map keeps its entries for the device's life.
    waiters->notify_all();
}

bool SimDevice::TakeInput(uint16_t collectionNumber, std::vector<uint8_t>& out, int timeoutMs,
                          const std::function<bool()>& aborted) {
    std::unique_lock<std::mutex> lock(inputMutex_);
    auto pending = input_.end();
    // The abort test runs first, so an abort wins even while a report is queued. Otherwise the
    // predicate points pending at the oldest matching entry.
    auto ready = [&] {
        if (aborted && aborted()) return true;
        for (auto it = input_.begin(); it != input_.end(); ++it) {
            if (it->collection == collectionNumber) {
                pending = it;
                return true;
            }
        }
        return false;
    };
    std::condition_variable& waiters = WaitersOf(collectionNumber);
    if (timeoutMs < 0) {
        waiters.wait(lock, ready);
    } else if (!waiters.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
        return false;
    }
    // On an abort the matching report stays queued for a later reader.
    if (aborted && aborted()) return false;
    // pending is still valid because the lock has been held since the predicate matched.
    out = std::move(pending->report);
    input_.erase(pending);
    return true;
}

void SimDevice::WakeReaders() {
    // Taking the lock orders the wake-up after a waiter's predicate check, so
    // an abort flag set just before this call is never missed.
    std::lock_guard<std::mutex> lock(inputMutex_);
    for (auto& [collection, waiters] : waiters_)
        waiters.notify_all();
}

void SimDevice::ClearInput() {
    std::lock_guard<std::mutex> lock(inputMutex_);
    input_.clear();
}

}  // namespace sim
