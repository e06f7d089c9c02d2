/*
 * Talks to the desktop sound server through libpulse's threaded main loop. Connect builds the loop
 * and context, starts the loop thread and waits until the context is ready, then checks the server
 * name to record whether the server is PipeWire's. Each query or change takes the loop lock and
 * issues one operation. The operation's callback fills a struct on the caller's stack and signals
 * the loop. The caller blocks in Wait and WaitUntil until the operation ends or a five-second
 * timer fires, then unlocks. The device, volume and default-sink calls each start with Connect, so
 * a lost connection is rebuilt on demand.
 */
#include "audiochip/PulseClient.h"

#include <pulse/pulseaudio.h>

#include <cmath>

namespace audiochip {
namespace {

// The limit for every wait, in microseconds: the timer WaitUntil arms fires this long after the
// wait starts.
constexpr pa_usec_t kAnswerMicroseconds = 5'000'000;

// Keys whose value is not a string make pa_proplist_gets return null, so they are left out of the
// map.
std::map<std::string, std::string> Properties(pa_proplist* list) {
    std::map<std::string, std::string> out;
    void* state = nullptr;
    while (const char* key = pa_proplist_iterate(list, &state))
        if (const char* value = pa_proplist_gets(list, key)) out[key] = value;
    return out;
}

// Shared between a list callback and the waiting caller; the loop pointer lets the callback wake
// that caller.
struct Collect {
    pa_threaded_mainloop* loop;
    std::vector<PulseDevice> devices;
};

void OnSink(pa_context*, const pa_sink_info* info, int eol, void* data) {
    auto* c = static_cast<Collect*>(data);
    // The final call of a list carries eol (an error also comes without info); signalling here
    // makes WaitUntil re-check the operation state.
    if (eol || !info) return pa_threaded_mainloop_signal(c->loop, 0);
    PulseDevice d{info->name, Properties(info->proplist), false, true};
    c->devices.push_back(std::move(d));
}

void OnSource(pa_context*, const pa_source_info* info, int eol, void* data) {
    auto* c = static_cast<Collect*>(data);
    if (eol || !info) return pa_threaded_mainloop_signal(c->loop, 0);
    // A source counts as a monitor when it belongs to a sink, that is, when monitor_of_sink holds
    // a real index.
    PulseDevice d{info->name, Properties(info->proplist), info->monitor_of_sink != PA_INVALID_INDEX,
                  true};
    c->devices.push_back(std::move(d));
}

// Wakes the waiter on every context state change, so the predicate in Connect reads the new state.
void OnState(pa_context*, void* data) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(data), 0);
}

// The setters pass a loop and flag pair; the flag is set from the server's answer, and setters
// start it at false.
void OnSuccess(pa_context*, int success, void* data) {
    auto* pair = static_cast<std::pair<pa_threaded_mainloop*, bool>*>(data);
    pair->second = success != 0;
    pa_threaded_mainloop_signal(pair->first, 0);
}

}  // namespace

// A missing key and an empty value both give an empty string.
std::string PulseDevice::Property(const std::string& key) const {
    const auto it = properties.find(key);
    return it == properties.end() ? std::string() : it->second;
}

struct CPulseClient::SourceVolume {
    pa_cvolume volume;
    bool muted;
};

CPulseClient::~CPulseClient() {
    Disconnect();
}

// The loop thread is stopped first, so no callback runs while the context is disconnected and
// released; both pointers are reset, so a second call does nothing.
void CPulseClient::Disconnect() {
    if (loop_) pa_threaded_mainloop_stop(loop_);
    if (context_) {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    if (loop_) pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
}

bool CPulseClient::Connect() {
    // A ready context is reused. Any other state, whether failed, terminated or still connecting,
    // is torn down and built again.
    if (context_ && pa_context_get_state(context_) == PA_CONTEXT_READY) return true;
    Disconnect();
    loop_ = pa_threaded_mainloop_new();
    if (!loop_) return false;
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "brommelivantos audio chip");
    if (!context_) return Disconnect(), false;
    // Registered before connecting, so no state change happens without a signal.
    pa_context_set_state_callback(context_, &OnState, loop_);
    // PA_CONTEXT_NOAUTOSPAWN starts no server, so this fails when none is running.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pa_threaded_mainloop_start(loop_) < 0)
        return Disconnect(), false;
    pa_threaded_mainloop_lock(loop_);
    pa_context_state_t state = pa_context_get_state(context_);
    // Ends on READY, or on FAILED or TERMINATED; on timeout the state stays one like CONNECTING
    // and fails the check below.
    WaitUntil([&] {
        state = pa_context_get_state(context_);
        return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    });
    pa_threaded_mainloop_unlock(loop_);
    if (state != PA_CONTEXT_READY) return Disconnect(), false;
    // The server's name says whose it is ("PulseAudio (on PipeWire 0.3.65)").
    struct Info {
        pa_threaded_mainloop* loop;
        bool pipewire = false;
    } info{loop_};
    pa_threaded_mainloop_lock(loop_);
    const bool answered = Wait(pa_context_get_server_info(
        context_,
        [](pa_context*, const pa_server_info* i, void* data) {
            auto* in = static_cast<Info*>(data);
            if (i && i->server_name)
                in->pipewire = std::string(i->server_name).find("PipeWire") != std::string::npos;
            pa_threaded_mainloop_signal(in->loop, 0);
        },
        &info));
    pa_threaded_mainloop_unlock(loop_);
    // A server that does not answer this query leaves pipewire_ false, but the connection still
    // counts as made.
    pipewire_ = answered && info.pipewire;
    return true;
}

// The caller must hold the loop lock, because pa_threaded_mainloop_wait releases it while asleep.
// The predicate runs once before any wait, so a condition already met returns at once; otherwise
// each signal re-runs it. Returns false on timeout.
bool CPulseClient::WaitUntil(const std::function<bool()>& done) {
    // A timer wakes the wait when the server does not answer in time.
    struct Timer {
        pa_threaded_mainloop* loop;
        bool expired = false;
    } timer{loop_};
    const pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    timeval when{};
    pa_gettimeofday(&when);
    pa_timeval_add(&when, kAnswerMicroseconds);
    pa_time_event* event = api->time_new(
        const_cast<pa_mainloop_api*>(api), &when,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* data) {
            auto* t = static_cast<Timer*>(data);
            t->expired = true;
            pa_threaded_mainloop_signal(t->loop, 0);
        },
        &timer);
    bool finished = done();
    while (!finished && !timer.expired) {
        pa_threaded_mainloop_wait(loop_);
        finished = done();
    }
    // The timer struct lives on this stack frame, so the event is freed before returning, which
    // keeps a late firing from writing into a dead frame.
    api->time_free(event);
    return finished;
}

bool CPulseClient::Wait(pa_operation* op) {
    // A null operation means the request could not be issued.
    if (!op) return false;
    pa_operation_set_state_callback(
        op,
        [](pa_operation*, void* loop) {
            pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
        },
        loop_);
    // True only when the operation reached DONE in time; a CANCELLED operation, for example one
    // whose context was lost, gives false.
    const bool done =
        WaitUntil([op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; }) &&
        pa_operation_get_state(op) == PA_OPERATION_DONE;
    // Cancelling a timed-out operation keeps its callback from later touching the caller's stack
    // data.
    if (pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_operation_cancel(op);
    pa_operation_unref(op);
    return done;
}

std::vector<PulseDevice> CPulseClient::Sinks() {
    if (!Connect()) return {};
    Collect c{loop_, {}};
    pa_threaded_mainloop_lock(loop_);
    const bool ok = Wait(pa_context_get_sink_info_list(context_, &OnSink, &c));
    pa_threaded_mainloop_unlock(loop_);
    // A list cut short by an error or timeout is discarded rather than returned in part.
    return ok ? c.devices : std::vector<PulseDevice>{};
}

std::vector<PulseDevice> CPulseClient::Sources() {
    if (!Connect()) return {};
    Collect c{loop_, {}};
    pa_threaded_mainloop_lock(loop_);
    const bool ok = Wait(pa_context_get_source_info_list(context_, &OnSource, &c));
    pa_threaded_mainloop_unlock(loop_);
    return ok ? c.devices : std::vector<PulseDevice>{};
}

// The value is filled only when an info entry arrives; the signal waits for the end-of-list call.
std::optional<CPulseClient::SourceVolume> CPulseClient::ReadSource(const std::string& name) {
    if (!Connect()) return std::nullopt;
    struct Result {
        pa_threaded_mainloop* loop;
        std::optional<SourceVolume> value;
    } r{loop_, std::nullopt};
    pa_threaded_mainloop_lock(loop_);
    const bool ok = Wait(pa_context_get_source_info_by_name(
        context_, name.c_str(),
        [](pa_context*, const pa_source_info* i, int eol, void* data) {
            auto* out = static_cast<Result*>(data);
            if (!eol && i) out->value = SourceVolume{i->volume, i->mute != 0};
            if (eol) pa_threaded_mainloop_signal(out->loop, 0);
        },
        &r));
    pa_threaded_mainloop_unlock(loop_);
    return ok ? r.value : std::nullopt;
}

std::optional<double> CPulseClient::SourceLevel(const std::string& name) {
    const auto v = ReadSource(name);
    if (!v) return std::nullopt;
    // Mean channel volume over PA_VOLUME_NORM: a mean of 32768 with NORM at 65536 gives 0.5, and a
    // boosted volume gives more than 1.
    return double(pa_cvolume_avg(&v->volume)) / double(PA_VOLUME_NORM);
}

std::optional<double> CPulseClient::SourceDb(const std::string& name) {
    const auto v = ReadSource(name);
    if (!v) return std::nullopt;
    const double db = pa_sw_volume_to_dB(pa_cvolume_avg(&v->volume));
    // A volume of 0 converts to minus infinity dB, which is reported as -120.
    return std::isfinite(db) ? db : -120.0;
}

std::optional<bool> CPulseClient::SourceMuted(const std::string& name) {
    const auto v = ReadSource(name);
    if (!v) return std::nullopt;
    return v->muted;
}

bool CPulseClient::SetSourceLevel(const std::string& name, double level) {
    const auto v = ReadSource(name);
    if (!v) return false;
    // Starting from the current volume keeps the source's channel count; every channel then gets
    // the same value, so level 0.5 becomes lround(0.5 × 65536) = 32768.
    pa_cvolume volume = v->volume;
    pa_cvolume_set(&volume, volume.channels, pa_volume_t(std::lround(level * PA_VOLUME_NORM)));
    std::pair<pa_threaded_mainloop*, bool> r{loop_, false};
    pa_threaded_mainloop_lock(loop_);
    const bool ok =
        Wait(pa_context_set_source_volume_by_name(context_, name.c_str(), &volume, &OnSuccess, &r));
    pa_threaded_mainloop_unlock(loop_);
    return ok && r.second;
}

// No prior read is needed, because mute is a single flag.
bool CPulseClient::SetSourceMuted(const std::string& name, bool muted) {
    if (!Connect()) return false;
    std::pair<pa_threaded_mainloop*, bool> r{loop_, false};
    pa_threaded_mainloop_lock(loop_);
    const bool ok = Wait(
        pa_context_set_source_mute_by_name(context_, name.c_str(), muted ? 1 : 0, &OnSuccess, &r));
    pa_threaded_mainloop_unlock(loop_);
    return ok && r.second;
}

// Gives an empty name on no connection, no answer or no default sink. The Wait result is ignored
// because the name stays empty unless the callback filled it.
std::string CPulseClient::DefaultSink() {
    if (!Connect()) return {};
    struct Result {
        pa_threaded_mainloop* loop;
        std::string name;
    } r{loop_, {}};
    pa_threaded_mainloop_lock(loop_);
    (void)Wait(pa_context_get_server_info(
        context_,
        [](pa_context*, const pa_server_info* i, void* data) {
            auto* out = static_cast<Result*>(data);
            if (i && i->default_sink_name) out->name = i->default_sink_name;
            pa_threaded_mainloop_signal(out->loop, 0);
        },
        &r));
    pa_threaded_mainloop_unlock(loop_);
    return r.name;
}

bool CPulseClient::SetDefaultSink(const std::string& name) {
    if (!Connect()) return false;
    std::pair<pa_threaded_mainloop*, bool> r{loop_, false};
    pa_threaded_mainloop_lock(loop_);
    const bool ok = Wait(pa_context_set_default_sink(context_, name.c_str(), &OnSuccess, &r));
    pa_threaded_mainloop_unlock(loop_);
    // Success needs both a finished operation and the server's own success flag.
    return ok && r.second;
}

}  // namespace audiochip
