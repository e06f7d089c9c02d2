#include "ui/Thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace ui {

struct CallGate::Pending {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    bool abandoned = false;

    void Abandon() {
        std::lock_guard<std::mutex> lock(mutex);
        if (!done) abandoned = true;
        cv.notify_all();
    }
};

namespace {

std::atomic<bool> g_shuttingDown{false};

CallGate& ShutdownGate() {
    static CallGate gate;
    return gate;
}

// Calls for the UI thread wait in a queue of our own, under our own lock;
// Qt's event queue carries only a wake-up without data, one per call. So the
// hand-over of everything a call captured is ordered by a lock that every
// checker sees, race detectors that cannot look inside Qt included.
struct QueuedCall {
    uint64_t id;
    std::function<void()> fn;
};
std::mutex g_queueMutex;
std::deque<QueuedCall> g_queue;
uint64_t g_nextId = 0;
QCoreApplication* g_watched = nullptr;  // the application whose end drops the queue

void RunNextQueued() {
    std::function<void()> fn;
    {
        std::lock_guard<std::mutex> lock(g_queueMutex);
        if (g_queue.empty()) return;
        fn = std::move(g_queue.front().fn);
        g_queue.pop_front();
    }
    fn();
}

// Calls still queued when the application goes are dropped with it, as Qt
// drops its posted events.
void DropQueuedCalls() {
    std::deque<QueuedCall> gone;
    std::lock_guard<std::mutex> lock(g_queueMutex);
    gone.swap(g_queue);
    g_watched = nullptr;  // a later application may be made at the same address
}

bool PostToApp(std::function<void()> fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    uint64_t id = 0;
    {
        std::lock_guard<std::mutex> lock(g_queueMutex);
        if (g_watched != app) {
            g_watched = app;
            QObject::connect(app, &QObject::destroyed, [] { DropQueuedCalls(); });
        }
        id = g_nextId++;
        g_queue.push_back({id, std::move(fn)});
    }
    if (QMetaObject::invokeMethod(
            app, [] { RunNextQueued(); }, Qt::QueuedConnection))
        return true;
    // Not posted: the call must not run later in another's place.
    std::lock_guard<std::mutex> lock(g_queueMutex);
    auto it = std::find_if(g_queue.begin(), g_queue.end(),
                           [id](const QueuedCall& c) { return c.id == id; });
    if (it != g_queue.end()) g_queue.erase(it);
    return false;
}

}  // namespace

bool IsUiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void RunOnUiThread(std::function<void()> fn) {
    if (g_shuttingDown.load()) return;
    PostToApp(std::move(fn));
}

bool InvokeBlocking(const std::function<void()>& fn, CallGate* gate) {
    if (gate && gate->IsClosed()) return false;
    if (IsUiThread()) {
        fn();
        return true;
    }
    if (g_shuttingDown.load()) return false;
    auto pending = std::make_shared<CallGate::Pending>();
    if (!ShutdownGate().Enter(pending)) return false;
    if (gate && !gate->Enter(pending)) {
        ShutdownGate().Leave(pending);
        return false;
    }
    // The queued function runs fn only while the caller still waits; once
    // abandoned, fn's captures may be gone.
    bool posted = PostToApp([pending, &fn] {
        {
            std::lock_guard<std::mutex> lock(pending->mutex);
            if (pending->abandoned) return;
        }
        fn();
        std::lock_guard<std::mutex> lock(pending->mutex);
        pending->done = true;
        pending->cv.notify_all();
    });
    bool ok = false;
    if (posted) {
        std::unique_lock<std::mutex> lock(pending->mutex);
        pending->cv.wait(lock, [&] { return pending->done || pending->abandoned; });
        ok = pending->done;
    }
    if (gate) gate->Leave(pending);
    ShutdownGate().Leave(pending);
    return ok;
}

void BeginUiShutdown() {
    g_shuttingDown.store(true);
    ShutdownGate().Close();
}

bool IsUiShuttingDown() {
    return g_shuttingDown.load();
}

void ResetUiShutdown() {
    ShutdownGate().Reopen();
    g_shuttingDown.store(false);
}

void CallGate::Close() {
    std::set<std::shared_ptr<Pending>> pending;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        pending.swap(pending_);
    }
    for (const auto& p : pending)
        p->Abandon();
}

void CallGate::Reopen() {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = false;
}

bool CallGate::IsClosed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return closed_;
}

bool CallGate::Enter(const std::shared_ptr<Pending>& p) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return false;
    pending_.insert(p);
    return true;
}

void CallGate::Leave(const std::shared_ptr<Pending>& p) {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.erase(p);
}

}  // namespace ui
