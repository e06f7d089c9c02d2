// The capture program's processing: spectrum frames from generated tones,
// WAV files built byte by byte, and the commands and music colour.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "audiolight/capture/CaptureControl.h"
#include "audiolight/capture/LevelAnalyser.h"
#include "audiolight/capture/WavFile.h"

namespace {

using namespace audiolight;
using namespace audiolight::capture;

std::vector<float> Tone(double hz, double amplitude, unsigned rate, double seconds) {
    std::vector<float> s(size_t(rate * seconds));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = float(amplitude * std::sin(2.0 * std::numbers::pi * hz * double(i) / rate));
    return s;
}

std::vector<LevelFrame> Frames(CLevelAnalyser& a, const std::vector<float>& samples) {
    std::vector<LevelFrame> frames;
    a.Push(samples, [&](const LevelFrame& f) { frames.push_back(f); });
    return frames;
}

size_t PeakIn(const LevelFrame& f, size_t from, size_t to) {
    return size_t(std::max_element(f.begin() + from, f.begin() + to) - f.begin());
}

TEST(Spectrum, ATonePeaksInItsBinOfBothSpectra) {
    // Bins are spaced logarithmically from 40 Hz to 16 kHz: 125 coarse ones,
    // then 375 fine ones. Expected indices worked out by hand from
    // 125 × ln(f / 40) / ln(400) and 125 + 375 × ln(f / 40) / ln(400). Below
    // about 500 Hz one FFT bin (23.4 Hz at 48 kHz, 21.5 at 44.1) is wider
    // than a coarse bin: at 100 Hz it spans 4.9 coarse and 14.7 fine bins, so
    // there the peak is only as exact as half of that.
    struct Case {
        double hz;
        size_t coarse;
        size_t fine;
        double coarseSlack;
        double fineSlack;
    };
    const Case cases[] = {{100, 19, 182, 3, 8}, {1000, 67, 326, 1, 1}, {5000, 100, 427, 1, 1}};
    for (unsigned rate : {48000u, 44100u}) {
        for (const Case& c : cases) {
            CLevelAnalyser a(rate);
            const auto frames = Frames(a, Tone(c.hz, 0.5, rate, 0.25));
            ASSERT_FALSE(frames.empty());
            const LevelFrame& f = frames.back();
            EXPECT_NEAR(double(PeakIn(f, 0, 125)), double(c.coarse), c.coarseSlack) << c.hz;
            EXPECT_NEAR(double(PeakIn(f, 125, 500)), double(c.fine), c.fineSlack) << c.hz;
            // -6 dBFS reads near 8192 × 66 / 72 = 7509 (the window's ripple
            // between bins costs at most 1.5 dB, 171 levels).
            EXPECT_GT(f[PeakIn(f, 0, 125)], 7300) << c.hz << " Hz";
            EXPECT_LE(f[PeakIn(f, 0, 125)], 7510) << c.hz << " Hz";
            // Far from the tone the spectrum is quiet.
            const size_t far = c.coarse < 60 ? 110 : 5;
            EXPECT_EQ(f[far], 0) << c.hz << " Hz";
        }
    }
}

TEST(Spectrum, SixtyFramesASecondAndSilenceAfterTheToneLeavesTheWindow) {
    CLevelAnalyser a(48000);
    EXPECT_EQ(a.Hop(), 800u);
    auto samples = Tone(440, 0.8, 48000, 0.5);
    samples.resize(48000, 0.0f);  // then half a second of silence
    const auto frames = Frames(a, samples);
    EXPECT_EQ(frames.size(), 60u);
    EXPECT_GT(*std::max_element(frames[29].begin(), frames[29].end()), 7000);
    // 2048 samples (43 ms) after the tone every value is 0 again.
    for (size_t i = 34; i < frames.size(); ++i)
        EXPECT_EQ(*std::max_element(frames[i].begin(), frames[i].end()), 0) << "frame " << i;
}

TEST(Spectrum, LevelsAreLinearInDecibelsFromMinus72) {
    EXPECT_EQ(AmplitudeLevel(1.0), 8192);
    EXPECT_EQ(AmplitudeLevel(2.0), 8192);
    EXPECT_EQ(AmplitudeLevel(0.5), 7507);    // (72 - 6.02) / 72 × 8192
    EXPECT_EQ(AmplitudeLevel(0.001), 1365);  // -60 dB: 12 / 72 × 8192
    EXPECT_EQ(AmplitudeLevel(0.0001), 0);    // -80 dB, below the floor
    EXPECT_EQ(AmplitudeLevel(0.0), 0);
    EXPECT_EQ(AmplitudeLevel(std::nan("")), 0);
}

TEST(Spectrum, SamplesBeyondFullScaleOrNotNumbersDoNotBreakAFrame) {
    CLevelAnalyser a(48000);
    std::vector<float> s(4096, 1e30f);
    s[7] = std::numeric_limits<float>::quiet_NaN();
    s[9] = -std::numeric_limits<float>::infinity();
    for (const LevelFrame& f : Frames(a, s))
        for (int32_t v : f) {
            EXPECT_GE(v, 0);
            EXPECT_LE(v, 8192);
        }
}

// --- WAV ---------------------------------------------------------------

void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, uint16_t(v));
    Put16(b, uint16_t(v >> 16));
}
void PutTag(std::vector<uint8_t>& b, const char* tag) {
    b.insert(b.end(), tag, tag + 4);
}

// A WAV file with a format chunk and the data bytes as given.
std::vector<uint8_t> Wav(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                         const std::vector<uint8_t>& data, uint32_t dataSize = UINT32_MAX) {
    std::vector<uint8_t> b;
    PutTag(b, "RIFF");
    Put32(b, 0);  // readers do not rely on the RIFF size
    PutTag(b, "WAVE");
    PutTag(b, "LIST");  // a chunk to skip, odd-sized with its pad byte
    Put32(b, 3);
    b.insert(b.end(), {'a', 'b', 'c', 0});
    PutTag(b, "fmt ");
    Put32(b, 16);
    Put16(b, tag);
    Put16(b, channels);
    Put32(b, rate);
    Put32(b, rate * channels * bits / 8);
    Put16(b, uint16_t(channels * bits / 8));
    Put16(b, bits);
    PutTag(b, "data");
    Put32(b, dataSize == UINT32_MAX ? uint32_t(data.size()) : dataSize);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

TEST(WavFile, SampleFormatsMixDownToMonoFloats) {
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {"16-bit mono", Wav(1, 1, 48000, 16, {0x00, 0x40, 0x00, 0xC0}), {0.5f, -0.5f}},
        {"8-bit mono", Wav(1, 1, 8000, 8, {0x80, 0xC0, 0x00}), {0.0f, 0.5f, -1.0f}},
        {"16-bit stereo", Wav(1, 2, 44100, 16, {0x00, 0x40, 0x00, 0x00}), {0.25f}},
        {"24-bit mono", Wav(1, 1, 48000, 24, {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0}), {0.5f, -0.5f}},
        {"float mono", Wav(3, 1, 48000, 32, {0x00, 0x00, 0x00, 0x3F}), {0.5f}},
        {"data cut short", Wav(1, 1, 48000, 16, {0x00, 0x40, 0x00}, 1000), {0.5f}},
    };
    for (const Case& c : cases) {
        const WavAudio w = ParseWav(c.file);
        ASSERT_TRUE(w.Ok()) << c.name << ": " << w.error;
        EXPECT_EQ(w.samples, c.expected) << c.name;
    }
    EXPECT_EQ(ParseWav(Wav(1, 2, 44100, 16, {})).sampleRate, 44100u);
}

TEST(WavFile, WhatIsNoUsableWavSaysWhy) {
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        const char* error;
    };
    std::vector<uint8_t> noData = Wav(1, 1, 48000, 16, {});
    noData.resize(noData.size() - 8);  // drop the data chunk header
    std::vector<uint8_t> fmtPastEnd = Wav(1, 1, 48000, 16, {});
    fmtPastEnd.resize(40);
    const Case cases[] = {
        {"empty", {}, "not a RIFF/WAVE file"},
        {"text",
         {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'},
         "not a RIFF/WAVE file"},
        {"no data", noData, "no data chunk"},
        {"format past the end", fmtPastEnd, "no format chunk"},
        {"compressed", Wav(2, 1, 48000, 4, {1, 2}), "not PCM or float samples"},
        {"no channels", Wav(1, 0, 48000, 16, {1, 2}), "no channels"},
        {"12-bit", Wav(1, 1, 48000, 12, {1, 2}), "unsupported sample size"},
        {"rate 0", Wav(1, 1, 0, 16, {1, 2}), "sample rate outside 8000..384000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseWav(c.file).error, c.error) << c.name;
    EXPECT_EQ(ReadWavFile("/nonexistent/x.wav").error, "cannot be opened");
}

// --- commands and colour ----------------------------------------------------

TEST(CaptureControl, CommandsOpenStartStopAndCloseTheInput) {
    CCaptureControl c;
    struct Step {
        int64_t command;
        int64_t value;
        bool wantsInput;
        bool sending;
        int64_t mainWindow;
    };
    const Step steps[] = {
        {0, 555, false, false, 555}, {3, 0, true, false, 555},  {1, 0, true, true, 555},
        {2, 0, true, false, 555},    {4, 0, false, false, 555}, {5, 0, false, false, 0},
        {1, 0, false, false, 0},  // started but not open: nothing goes out
    };
    for (const Step& s : steps) {
        EXPECT_EQ(c.OnAudioLight(s.command, s.value), 1);
        EXPECT_EQ(c.WantsInput(), s.wantsInput) << "after " << s.command;
        EXPECT_EQ(c.Sending(), s.sending) << "after " << s.command;
        EXPECT_EQ(c.MainWindow(), s.mainWindow) << "after " << s.command;
    }
    EXPECT_EQ(c.OnAudioLight(9, 0), 0);
    EXPECT_EQ(c.OnAudioLight(-1, 0), 0);
}

TEST(CaptureControl, SlidersAndStyleAreHeldToTheirRanges) {
    CCaptureControl c;
    (void)c.OnAudioLight(6, 300);
    (void)c.OnAudioLight(7, -4);
    (void)c.OnAudioLight(8, 77);
    EXPECT_EQ(c.Sliders(), (std::array<int, 3>{255, 0, 77}));
    const uint8_t style[] = {12, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 4, 0, 0, 0, 0, 0, 0, 0};
    c.OnStyleColour(style);
    EXPECT_EQ(c.StyleLevels(), (std::array<int, 3>{9, 0, 4}));
    c.OnStyleColour(std::span(style, 8));  // too short: ignored
    EXPECT_EQ(c.StyleLevels(), (std::array<int, 3>{9, 0, 4}));
}

TEST(CaptureControl, TheMusicColourFollowsBassMiddleAndTrebleThroughStyleAndSliders) {
    CCaptureControl c;
    const uint8_t style[] = {9, 0, 0, 0, 9, 0, 0, 0, 3, 0, 0, 0};
    c.OnStyleColour(style);
    LevelFrame f{};
    f[10] = 8192;  // band 2: bass, full
    f[60] = 4096;  // band 12: middle, half
    f[100] = 0;    // treble quiet
    // red 9/9 × 1 × 255, green 9/9 × 0.5 × 255, blue 3/9 × 0 × 255.
    EXPECT_EQ(c.MusicColour(f), (ColourBlock{255, 128, 0, 255, 128, 0}));
    EXPECT_EQ(c.MusicColour(f), std::nullopt);  // unchanged: nothing to send
    (void)c.OnAudioLight(6, 51);                // red slider at 51 of 255
    EXPECT_EQ(c.MusicColour(f), (ColourBlock{51, 128, 0, 255, 128, 0}));
    // Silence: each loudness falls by 15 % a frame.
    EXPECT_EQ(c.MusicColour(LevelFrame{}), (ColourBlock{43, 108, 0, 217, 108, 0}));
}

}  // namespace
