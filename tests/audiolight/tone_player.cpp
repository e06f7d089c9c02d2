// Plays a sine tone into the default output of the audio server (libpulse),
// after a lead of silence, with a small playback buffer. Prints the moment
// the tone's first sample reaches the output as "onset_us N" (monotonic
// clock, microseconds): the time of writing it plus the stream's latency.
// The playback buffer is 200 ms, so that a busy machine does not break the
// tone; the delay measurement asks for 10 ms.
//
//   brom_tone_player [--hz F] [--seconds S] [--amplitude A] [--lead S] [--tail S]
//                    [--buffer-ms MS]
#include <pulse/error.h>
#include <pulse/simple.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr unsigned kRate = 48000;
constexpr size_t kChunk = kRate / 200;  // 5 ms

long long NowUs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

bool Write(pa_simple* s, const std::vector<float>& chunk) {
    int error = 0;
    return pa_simple_write(s, chunk.data(), chunk.size() * sizeof(float), &error) >= 0;
}

bool Silence(pa_simple* s, double seconds) {
    const std::vector<float> zeros(kChunk, 0.0f);
    for (size_t n = 0; n < size_t(seconds * kRate); n += kChunk)
        if (!Write(s, zeros)) return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    double hz = 1000, seconds = 1, amplitude = 0.5, lead = 0.3, tail = 0.3, bufferMs = 200;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        const double v = std::atof(argv[i + 1]);
        if (a == "--hz")
            hz = v;
        else if (a == "--seconds")
            seconds = v;
        else if (a == "--amplitude")
            amplitude = v;
        else if (a == "--lead")
            lead = v;
        else if (a == "--tail")
            tail = v;
        else if (a == "--buffer-ms")
            bufferMs = std::clamp(v, 5.0, 2000.0);
    }
    const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, kRate, 1};
    pa_buffer_attr attr;
    std::memset(&attr, 0xFF, sizeof attr);
    attr.tlength = uint32_t(bufferMs * kRate / 1000) * uint32_t(sizeof(float));
    int error = 0;
    pa_simple* s = pa_simple_new(nullptr, "brom tone", PA_STREAM_PLAYBACK, nullptr, "tone", &format,
                                 nullptr, &attr, &error);
    if (!s) {
        std::fprintf(stderr, "no audio server: %s\n", pa_strerror(error));
        return 1;
    }
    if (!Silence(s, lead)) return 1;
    std::vector<float> chunk(kChunk);
    size_t at = 0;
    for (size_t n = 0; n < size_t(seconds * kRate); n += kChunk) {
        for (float& v : chunk)
            v = float(amplitude * std::sin(2 * std::numbers::pi * hz * double(at++) / kRate));
        if (n == 0) {
            const pa_usec_t latency = pa_simple_get_latency(s, &error);
            std::printf("onset_us %lld\n", NowUs() + static_cast<long long>(latency));
            std::fflush(stdout);
        }
        if (!Write(s, chunk)) return 1;
    }
    if (!Silence(s, tail)) return 1;
    pa_simple_drain(s, &error);
    pa_simple_free(s);
    return 0;
}
