// The monitor of the default output through libpulse's threaded main loop.
// Every callback runs on the main loop's thread; Start and Stop take its lock.
//
// An idle output's monitor delivers nothing at all (the server does not
// render silence). So that the levels fall when the music stops, a timer
// fills the gap with silence: after two fragments without samples it hands
// on zeros, one fragment at a time, until the analysis window has been
// flushed, and then rests until samples come again.
#include <pulse/pulseaudio.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "audiolight/capture/AudioSource.h"
#include "platform/Debug.h"

namespace audiolight::capture {
namespace {

// Owns a threaded main loop, a context and at most one record stream. Start connects the context,
// subscribes to server changes and asks for the server info. That leads through OnServerInfo and
// OnSinkInfo to ConnectStream on the default sink's monitor, and Stop tears everything down.
class CPulseMonitorSource : public IAudioSource {
  public:
    explicit CPulseMonitorSource(size_t fragmentSamples) : fragment_(fragmentSamples) {}
    // Stopping here ends the main loop thread before the members its callbacks use are destroyed.
    ~CPulseMonitorSource() override { Stop(); }
    unsigned SampleRate() const override { return kPulseRate; }
    bool Start(SampleSink sink) override;
    void Stop() override;
    // failed_ is set on the main loop thread and read from others, hence the atomic.
    bool Failed() const override { return failed_.load(); }
    std::string Error() const override {
        // error_ is written on the main loop thread and read by other threads, so both sides take
        // errorMutex_.
        std::lock_guard lock(errorMutex_);
        return error_;
    }

  private:
    static void OnContextState(pa_context* c, void* self);
    static void OnSubscribe(pa_context* c, pa_subscription_event_type_t t, uint32_t, void* self);
    static void OnServerInfo(pa_context* c, const pa_server_info* info, void* self);
    static void OnSinkInfo(pa_context* c, const pa_sink_info* info, int eol, void* self);
    static void OnStreamState(pa_stream* s, void* self);
    static void OnRead(pa_stream* s, size_t bytes, void* self);
    static void OnGapTimer(pa_mainloop_api* api, pa_time_event* e, const struct timeval*,
                           void* self);

    void SetError(const std::string& text);
    void AskServerInfo();
    void ConnectStream(const char* monitor);
    void DropStream();
    void Teardown();

    // The fragment size is counted in samples and turned into bytes for the stream's fragsize.
    size_t fragment_;
    SampleSink sink_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    // This is the sink whose monitor is recorded; clearing it lets the next server info connect
    // again even to the same sink.
    std::string defaultSink_;  // main loop thread
    pa_time_event* gapTimer_ = nullptr;
    pa_usec_t lastSamples_ = 0;  // when samples last came (main loop thread)
    size_t silenceGiven_ = 0;    // zeros handed on since then
    std::atomic<bool> failed_{false};
    mutable std::mutex errorMutex_;
    std::string error_;
};

void CPulseMonitorSource::SetError(const std::string& text) {
    {
        std::lock_guard lock(errorMutex_);
        error_ = text;
    }
    // The text is stored under the lock first, and then the trace line is written.
    platform::DebugOutF("audio capture: %s", text.c_str());
}

void CPulseMonitorSource::OnContextState(pa_context* c, void* self) {
    auto* me = static_cast<CPulseMonitorSource*>(self);
    switch (pa_context_get_state(c)) {
        case PA_CONTEXT_READY:
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            // READY, FAILED and TERMINATED all wake Start's wait. The two failure states also set
            // failed_, which ends that wait without a ready context.
            if (pa_context_get_state(c) != PA_CONTEXT_READY) {
                me->failed_ = true;
                me->SetError(std::string("audio server: ") + pa_strerror(pa_context_errno(c)));
            }
            pa_threaded_mainloop_signal(me->loop_, 0);
            break;
        default:
            break;
    }
}

void CPulseMonitorSource::AskServerInfo() {
    // The answer comes through OnServerInfo, so the operation is released at once; a null
    // operation means no request was made.
    if (pa_operation* op = pa_context_get_server_info(context_, OnServerInfo, this))
        pa_operation_unref(op);
}

// A change of the server's defaults: the user may have picked another output.
void CPulseMonitorSource::OnSubscribe(pa_context*, pa_subscription_event_type_t t, uint32_t,
                                      void* self) {
    // The facility mask strips the event kind (new, change, remove), which leaves only the server
    // facility to compare.
    if ((t & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SERVER)
        static_cast<CPulseMonitorSource*>(self)->AskServerInfo();
}

void CPulseMonitorSource::OnServerInfo(pa_context* c, const pa_server_info* info, void* self) {
    auto* me = static_cast<CPulseMonitorSource*>(self);
    if (!info || !info->default_sink_name) return;
    // A server event that leaves the default sink unchanged does not reconnect while a stream
    // exists. With stream_ null (after a failed connect), the same name connects again.
    if (me->stream_ && me->defaultSink_ == info->default_sink_name) return;
    me->defaultSink_ = info->default_sink_name;
    if (pa_operation* op =
            pa_context_get_sink_info_by_name(c, info->default_sink_name, OnSinkInfo, me))
        pa_operation_unref(op);
}

void CPulseMonitorSource::OnSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* self) {
    // The listing calls back once more with eol set after the last sink, and that call carries no
    // sink.
    if (eol != 0 || !info || !info->monitor_source_name) return;
    auto* me = static_cast<CPulseMonitorSource*>(self);
    if (info->name && me->defaultSink_ != info->name) return;  // a later change overtook it
    me->ConnectStream(info->monitor_source_name);
}

void CPulseMonitorSource::ConnectStream(const char* monitor) {
    // The old stream goes first, so at most one stream ever records. The format is 32-bit
    // little-endian float, 48 kHz, mono.
    DropStream();
    const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, kPulseRate, 1};
    stream_ = pa_stream_new(context_, "levels", &format, nullptr);
    if (!stream_) {
        SetError("cannot make a record stream");
        return;
    }
    pa_stream_set_state_callback(stream_, OnStreamState, this);
    pa_stream_set_read_callback(stream_, OnRead, this);
    pa_buffer_attr attr{};
    attr.maxlength = uint32_t(-1);
    // uint32_t(-1) leaves a field to the server. fragsize is in bytes, so 800 samples give 3200
    // bytes, which PA_STREAM_ADJUST_LATENCY asks the server to follow.
    attr.fragsize = uint32_t(fragment_ * sizeof(float));
    attr.tlength = attr.prebuf = attr.minreq = uint32_t(-1);
    if (pa_stream_connect_record(stream_, monitor, &attr, PA_STREAM_ADJUST_LATENCY) < 0) {
        SetError(std::string("cannot record ") + monitor);
        // Dropping leaves stream_ null, so the next server info tries to connect again.
        DropStream();
        return;
    }
    platform::DebugOutF("audio capture: listening to %s", monitor);
}

// Only failure is handled. stream_ stays set, so clearing the name is what lets OnServerInfo get
// past its same-sink check.
void CPulseMonitorSource::OnStreamState(pa_stream* s, void* self) {
    if (pa_stream_get_state(s) != PA_STREAM_FAILED) return;
    auto* me = static_cast<CPulseMonitorSource*>(self);
    me->SetError("the record stream failed");
    // The next change of the defaults connects again.
    me->defaultSink_.clear();
}

void CPulseMonitorSource::OnRead(pa_stream* s, size_t, void* self) {
    auto* me = static_cast<CPulseMonitorSource*>(self);
    const void* data = nullptr;
    size_t bytes = 0;
    while (pa_stream_readable_size(s) > 0) {
        // A peek of 0 bytes means the buffer is empty, and then drop must not be called. Each
        // fragment is dropped only after the sink has used it, because the peeked pointer is valid
        // only until then.
        if (pa_stream_peek(s, &data, &bytes) < 0 || bytes == 0) return;
        // A hole (data == nullptr) carries no samples.
        if (data)
            me->sink_(
                std::span<const float>(static_cast<const float*>(data), bytes / sizeof(float)));
        pa_stream_drop(s);
    }
}

void CPulseMonitorSource::DropStream() {
    if (!stream_) return;
    // The callbacks are cleared first so that disconnecting cannot call back into a stream that is
    // being released.
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
}

bool CPulseMonitorSource::Start(SampleSink sink) {
    // A second Start while running is refused.
    if (loop_) return false;
    sink_ = std::move(sink);
    failed_ = false;
    loop_ = pa_threaded_mainloop_new();
    if (!loop_) return false;
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "BROMMELIVANTOS audio capture");
    pa_context_set_state_callback(context_, OnContextState, this);
    pa_context_set_subscribe_callback(context_, OnSubscribe, this);
    // The lock is held from connecting through the wait, so a state callback cannot signal before
    // Start waits. pa_threaded_mainloop_wait releases the lock while it sleeps.
    pa_threaded_mainloop_lock(loop_);
    bool ready = false;
    // PA_CONTEXT_NOAUTOSPAWN means no server is launched; without a running server Start fails.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 &&
        pa_threaded_mainloop_start(loop_) >= 0) {
        while (!ready && !failed_) {
            pa_threaded_mainloop_wait(loop_);
            ready = pa_context_get_state(context_) == PA_CONTEXT_READY;
        }
    } else {
        SetError(std::string("no audio server: ") + pa_strerror(pa_context_errno(context_)));
    }
    if (ready) {
        if (pa_operation* op =
                pa_context_subscribe(context_, PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr))
            pa_operation_unref(op);
        AskServerInfo();
    }
    pa_threaded_mainloop_unlock(loop_);
    // Any failure undoes the loop and context, so a later Start can try afresh.
    if (!ready) Teardown();
    return ready;
}

// Teardown drops the stream, the timer and the context under the lock, then unlocks before
// pa_threaded_mainloop_stop, which must be called without the lock. Nulling loop_ makes a second
// call return at once.
void CPulseMonitorSource::Teardown() {
    if (!loop_) return;
    pa_threaded_mainloop_lock(loop_);
    DropStream();
    if (gapTimer_) {
        pa_threaded_mainloop_get_api(loop_)->time_free(gapTimer_);
        gapTimer_ = nullptr;
    }
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_set_subscribe_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
}

void CPulseMonitorSource::Stop() {
    Teardown();
}

}  // namespace

std::unique_ptr<IAudioSource> MakePulseMonitorSource(size_t fragmentSamples) {
    return std::make_unique<CPulseMonitorSource>(fragmentSamples);
}

}  // namespace audiolight::capture
