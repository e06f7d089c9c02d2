#pragma once
// CPulseClient: the desktop's sound server through libpulse (PulseAudio, or
// PipeWire's PulseAudio server): its sinks and sources, a source's volume and
// mute, and the default sink. Every call waits for its answer, at most a few
// seconds; a server that does not answer makes the call fail.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_operation;

namespace audiochip {

struct PulseDevice {
    std::string name;
    std::map<std::string, std::string> properties;
    bool monitor = false;  // a sink's monitor source
    bool available = true;
    std::string Property(const std::string& key) const;
};

class CPulseClient {
  public:
    CPulseClient() = default;
    ~CPulseClient();
    CPulseClient(const CPulseClient&) = delete;
    CPulseClient& operator=(const CPulseClient&) = delete;

    // Connects (again when the connection was lost); false without a server.
    [[nodiscard]] bool Connect();
    // Whether the server is PipeWire's.
    bool IsPipeWire() const { return pipewire_; }

    std::vector<PulseDevice> Sinks();
    std::vector<PulseDevice> Sources();

    // A source's level 0..1 (the mean of its channels), its dB and mute.
    std::optional<double> SourceLevel(const std::string& name);
    std::optional<double> SourceDb(const std::string& name);
    std::optional<bool> SourceMuted(const std::string& name);
    [[nodiscard]] bool SetSourceLevel(const std::string& name, double level);
    [[nodiscard]] bool SetSourceMuted(const std::string& name, bool muted);

    std::string DefaultSink();
    [[nodiscard]] bool SetDefaultSink(const std::string& name);

  private:
    struct SourceVolume;
    std::optional<SourceVolume> ReadSource(const std::string& name);
    // Waits under the loop's lock until `done`, at most a few seconds.
    bool WaitUntil(const std::function<bool()>& done);
    // Waits for an operation under the loop's lock; false when it did not end.
    bool Wait(pa_operation* op);
    void Disconnect();

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    bool pipewire_ = false;
};

}  // namespace audiochip
