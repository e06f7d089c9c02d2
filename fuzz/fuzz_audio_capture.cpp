// Outside input of the audio light: the first byte chooses what the rest is.
//   0: a WAV file, whose samples then go through the spectrum analyser
//   1: level frames (2000 bytes each) from another process into the level
//      processing, with the number of keyboard slots from the first byte
//   2: "AudioFile.json" text, read into the style record and written back
//   3: commands and style colours into the capture program's control
// Band levels must stay within the bar limit and frames within 0..8192.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "audiolight/AudioLevels.h"
#include "audiolight/AudioStyle.h"
#include "audiolight/capture/CaptureControl.h"
#include "audiolight/capture/LevelAnalyser.h"
#include "audiolight/capture/WavFile.h"
#include "profiles/JsonAccess.h"
#include "profiles/JsonFile.h"

namespace {

using namespace audiolight;

void Wav(std::span<const uint8_t> bytes) {
    capture::WavAudio wav = capture::ParseWav(bytes);
    if (!wav.Ok() || wav.samples.size() > 48000) return;
    capture::CLevelAnalyser analyser(wav.sampleRate);
    analyser.Push(wav.samples, [](const LevelFrame& f) {
        for (int32_t v : f)
            if (v < 0 || v > capture::kLevelFull) std::abort();
    });
}

void Frames(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return;
    const int slots = bytes[0] % 4;
    bytes = bytes.subspan(1);
    CAudioLevelProcessor p;
    while (bytes.size() >= kLevelBytes) {
        (void)p.ProcessAudioLevels(DecodeLevelFrame(bytes.first<kLevelBytes>()), slots);
        for (int32_t b : p.Bands())
            if (b < 0 || b > kBandLevelMax) std::abort();
        bytes = bytes.subspan(kLevelBytes);
    }
}

void StyleFile(std::span<const uint8_t> bytes) {
    const Json::Value root = profiles::CJsonFile::ParseJsonText(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    namespace json = profiles::json;
    const AudioStyleInfo info =
        AudioStyleFromJson(json::Member(json::Member(root, "Device"), "AudioLightInfo"));
    if (AudioStyleFromJson(AudioStyleToJson(info)) != info) std::abort();
    (void)AudioStyleColourValues(info);
}

void Commands(std::span<const uint8_t> bytes) {
    capture::CCaptureControl control;
    LevelFrame frame{};
    while (bytes.size() >= 3) {
        const int64_t value = int64_t(int8_t(bytes[2])) * 37;
        if (bytes[0] & 1)
            control.OnStyleColour(bytes.subspan(1, std::min<size_t>(bytes.size() - 1, 12)));
        else
            (void)control.OnAudioLight(bytes[1] % 12, value);
        frame[bytes[1] % 125] = int32_t(bytes[2]) * 32;
        if (const auto c = control.MusicColour(frame))
            for (size_t i = 0; i < 3; ++i)
                if ((*c)[i] < 0 || (*c)[i] > 255) std::abort();
        bytes = bytes.subspan(3);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::span<const uint8_t> rest(data + 1, size - 1);
    switch (data[0] % 4) {
        case 0:
            Wav(rest);
            break;
        case 1:
            Frames(rest);
            break;
        case 2:
            StyleFile(rest);
            break;
        default:
            Commands(rest);
            break;
    }
    return 0;
}
