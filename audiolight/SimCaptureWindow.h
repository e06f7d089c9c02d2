#pragma once
// A capture window that lives in the process: it records what the link
// sends, and can be absent or stop answering. The simulated side of
// ICaptureWindow, for tests and for running without an audio server.
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "audiolight/CaptureLink.h"

namespace audiolight {

class CSimCaptureWindow : public ICaptureWindow {
  public:
    struct Message {
        int64_t command;
        int64_t value;
        bool operator==(const Message&) const = default;
    };
    struct Data {
        int64_t type;
        std::vector<uint8_t> bytes;
    };

    // Present: the window exists (handle `handle`); answering: calls get an
    // answer (a window that does not answer still receives them).
    void SetPresent(bool present, int64_t handle = 4242) {
        std::lock_guard lock(mutex_);
        present_ = present;
        handle_ = handle;
    }
    void SetAnswering(bool answering) {
        std::lock_guard lock(mutex_);
        answering_ = answering;
    }

    int64_t FindCaptureWindow() override {
        std::lock_guard lock(mutex_);
        ++finds_;
        return present_ ? handle_ : 0;
    }
    bool SendAudioLight(int64_t command, int64_t value) override {
        std::lock_guard lock(mutex_);
        if (!present_) return false;
        messages_.push_back({command, value});
        return answering_;
    }
    bool SendCopyData(int64_t dataType, std::span<const uint8_t> data) override {
        std::lock_guard lock(mutex_);
        if (!present_) return false;
        data_.push_back({dataType, std::vector<uint8_t>(data.begin(), data.end())});
        return answering_;
    }

    std::vector<Message> Messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    std::vector<Data> DataBlocks() const {
        std::lock_guard lock(mutex_);
        return data_;
    }
    int Finds() const {
        std::lock_guard lock(mutex_);
        return finds_;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        messages_.clear();
        data_.clear();
        finds_ = 0;
    }

  private:
    mutable std::mutex mutex_;
    bool present_ = false;
    bool answering_ = true;
    int64_t handle_ = 0;
    int finds_ = 0;
    std::vector<Message> messages_;
    std::vector<Data> data_;
};

}  // namespace audiolight
