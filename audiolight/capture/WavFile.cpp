/*
 * Reads a RIFF/WAVE file into memory and turns its samples into mono floats. ReadWavFile loads the
 * whole file, refusing anything above kMaxWavBytes, and hands the bytes to ParseWav. ParseWav
 * walks the chunks from offset 12, decodes the format chunk through ReadFormat and CheckFormat,
 * and at the first data chunk after it calls MixDown. MixDown averages each frame's channels,
 * decoding each one through Sample. All multi-byte fields are little-endian.
 */
#include "audiolight/capture/WavFile.h"

#include <cstring>
#include <fstream>

namespace audiolight::capture {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

struct Format {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t bits = 0;
};

// One sample of the format at p, in -1..1.
float Sample(const Format& f, const uint8_t* p) {
    if (f.tag == kFormatFloat) {
        if (f.bits == 32) {
            float v;
            std::memcpy(&v, p, 4);
            return v;
        }
        // CheckFormat admits only 32 or 64 bits for floats, so this branch reads a 64-bit double.
        double v;
        std::memcpy(&v, p, 8);
        return float(v);
    }
    switch (f.bits) {
        case 8:
            // 8-bit PCM is unsigned with 128 as silence: 0 gives -1 and 255 gives about 0.992.
            return (float(p[0]) - 128.0f) / 128.0f;
        case 16:
            return float(int16_t(U16(p))) / 32768.0f;
        case 24: {
            const int32_t v =
                int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
            return float(v) / 8388608.0f;
        }
        default:
            // CheckFormat leaves 32 as the only other PCM size, so this case decodes 32-bit signed
            // samples.
            return float(int32_t(U32(p))) / 2147483648.0f;
    }
}

std::string CheckFormat(const Format& f) {
    if (f.tag != kFormatPcm && f.tag != kFormatFloat) return "not PCM or float samples";
    if (f.channels == 0) return "no channels";
    if (f.rate < 8000 || f.rate > 384000) return "sample rate outside 8000..384000";
    const bool pcmBits = f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32;
    const bool floatBits = f.bits == 32 || f.bits == 64;
    // 32 bits is allowed for both tags, 8, 16 and 24 only for PCM, and 64 only for float.
    if (f.tag == kFormatPcm ? !pcmBits : !floatBits) return "unsupported sample size";
    return {};
}

std::string ReadFormat(const uint8_t* p, uint32_t size, Format& f) {
    if (size < 16) return "format chunk too short";
    f.tag = U16(p);
    f.channels = U16(p + 2);
    f.rate = U32(p + 4);
    // The byte rate and block align at offsets 8 and 12 are skipped; MixDown derives the frame
    // size from bits and channels instead.
    f.bits = U16(p + 14);
    // The extensible format names its sample type in the first two bytes of
    // its sub-format.
    if (f.tag == kFormatExtensible) {
        // The sub-format begins at offset 24 of the chunk body, so the whole extended body of 40
        // bytes must be present.
        if (size < 40) return "extensible format chunk too short";
        f.tag = U16(p + 24);
    }
    return CheckFormat(f);
}

void MixDown(const Format& f, const uint8_t* data, size_t bytes, std::vector<float>& out) {
    const size_t sampleBytes = f.bits / 8;
    const size_t frameBytes = sampleBytes * f.channels;
    // Trailing bytes short of a whole frame are dropped: 1001 bytes of 16-bit stereo (4-byte
    // frames) give 250 samples.
    const size_t frames = bytes / frameBytes;
    out.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
        float sum = 0.0f;
        for (size_t c = 0; c < f.channels; ++c)
            sum += Sample(f, data + i * frameBytes + c * sampleBytes);
        // Averaging rather than summing keeps the mix in -1..1 when every channel is.
        out[i] = sum / float(f.channels);
    }
}

}  // namespace

WavAudio ParseWav(std::span<const uint8_t> bytes) {
    WavAudio wav;
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        wav.error = "not a RIFF/WAVE file";
        return wav;
    }
    Format format;
    bool haveFormat = false;
    size_t at = 12;
    // A chunk's 8-byte header (id and size) must fit before it is read.
    while (at + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + at;
        const uint32_t size = U32(chunk + 4);
        const size_t body = at + 8;
        const size_t available = bytes.size() - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // A format chunk must fit entirely; one that runs past the file ends the walk with "no
            // format chunk" unless an earlier one was read.
            if (size > available) break;
            wav.error = ReadFormat(chunk + 8, size, format);
            if (!wav.Ok()) return wav;
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // A data chunk met before any format cannot be decoded, so the walk stops with "no
            // format chunk".
            if (!haveFormat) break;
            // A data chunk whose size runs past the file (a recording cut
            // short) gives what is there.
            MixDown(format, chunk + 8, std::min<size_t>(size, available), wav.samples);
            wav.sampleRate = format.rate;
            return wav;
        }
        // RIFF pads odd-sized chunks with one byte: a 7-byte chunk at 12 moves on to 12 + 8 + 7 +
        // 1 = 28. A size past the end leaves too little room for a header, which ends the loop.
        at = body + size + (size & 1);
    }
    wav.error = haveFormat ? "no data chunk" : "no format chunk";
    return wav;
}

WavAudio ReadWavFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {0, {}, "cannot be opened"};
    const std::streamoff size = in.tellg();
    // The file was opened at its end, so tellg gives its size; a failed tellg returns a negative
    // value, which is refused as well.
    if (size < 0 || size_t(size) > kMaxWavBytes) return {0, {}, "is too large"};
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return {0, {}, "cannot be read"};
    return ParseWav(bytes);
}

}  // namespace audiolight::capture
