#pragma once
// A stand-in for the capture program's window on the session bus, in a
// thread of its own with its own bus connection (the program's calls block
// its caller until answered). It records what arrives and answers, or holds
// every call until released (a hung capture program).
#include <QDBusConnection>
#include <QThread>

#include <atomic>
#include <future>
#include <mutex>
#include <utility>
#include <vector>

#include "app/ipc/BusLink.h"
#include "app/ipc/MessageNames.h"
#include "audiolight/CaptureLink.h"

class CCapturePeer : public QThread {
  public:
    struct Data {
        int64_t type;
        QByteArray bytes;
    };
    explicit CCapturePeer(bool answering = true) : answering_(answering) {
        release_ = releaser_.get_future().share();
        if (answering) releaser_.set_value();
        std::future<void> ready = ready_.get_future();
        start();
        ready.wait();
    }
    ~CCapturePeer() override {
        Release();
        quit();
        wait();
    }
    bool Published() const { return published_; }
    // Lets held calls go on (and every later one).
    void Release() {
        if (!answering_.exchange(true)) releaser_.set_value();
    }
    std::vector<std::pair<int64_t, int64_t>> Messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    std::vector<Data> DataBlocks() const {
        std::lock_guard lock(mutex_);
        return data_;
    }
    size_t Received() const {
        std::lock_guard lock(mutex_);
        return messages_.size() + data_.size();
    }

  protected:
    void run() override {
        const QString name = QStringLiteral("capture-peer");
        {
            app::ipc::CBusLink link(
                QDBusConnection::connectToBus(QDBusConnection::SessionBus, name));
            link.SetAcceptedNames({std::string(app::ipc::kAudioLightMessage)});
            link.SetMessageHandler([this](const std::string&, int64_t w, int64_t l) {
                {
                    std::lock_guard lock(mutex_);
                    messages_.emplace_back(w, l);
                }
                release_.wait();
                return int64_t(1);
            });
            link.SetCopyDataHandler([this](int64_t, int64_t type, const QByteArray& d) {
                {
                    std::lock_guard lock(mutex_);
                    data_.push_back({type, d});
                }
                release_.wait();
                return int64_t(d.size());
            });
            published_ =
                link.PublishWindow(QString::fromStdString(audiolight::CaptureWindowTitle()));
            ready_.set_value();
            exec();
        }
        QDBusConnection::disconnectFromBus(name);
    }

  private:
    std::atomic<bool> answering_;
    std::atomic<bool> published_{false};
    std::promise<void> ready_;
    std::promise<void> releaser_;
    std::shared_future<void> release_;
    mutable std::mutex mutex_;
    std::vector<std::pair<int64_t, int64_t>> messages_;
    std::vector<Data> data_;
};
