#pragma once
// WAV files for the capture program's --file input: RIFF/WAVE with PCM
// samples of 8, 16, 24 or 32 bits or IEEE floats of 32 or 64 bits (also in
// the extensible format), any number of channels, mixed down to mono floats
// in -1..1. Everything read from the file is checked against its bounds; a
// file that is not such a WAV gives an error text instead. No Qt.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace audiolight::capture {

// Files above this are refused (about 45 minutes of CD audio).
inline constexpr size_t kMaxWavBytes = 512u * 1024u * 1024u;

struct WavAudio {
    unsigned sampleRate = 0;
    std::vector<float> samples;  // mono
    std::string error;           // empty when the file was read
    [[nodiscard]] bool Ok() const { return error.empty(); }
};

WavAudio ParseWav(std::span<const uint8_t> bytes);
WavAudio ReadWavFile(const std::string& path);

}  // namespace audiolight::capture
