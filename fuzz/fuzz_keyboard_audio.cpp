// Arbitrary bytes as a run of lighting commands on one keyboard engine:
// audio level frames, audio colours, key events, light states, audio styles,
// custom colours, mode preparations, and steps whose frame is encoded for
// the stream with an LED map and frame length from the input. The stream
// must keep within its length, and the engine within its arrays.
//
// Input: commands, each an opcode byte followed by its operands:
//   0 levels:  count (2 bytes LE), count × int32 LE
//   1 colour:  count (1 byte), count × uint32 LE
//   2 key:     position (int32 LE), kind (1 byte)
//   3 state:   mode, brightness, speed (signed bytes), direction, multi,
//              red, green, blue, second mode (signed byte)
//   4 style:   style, base r g b, peak r g b, multi
//   5 custom:  count (1 byte), count × r g b
//   6 step:    frame length (2 bytes LE), LED map length (1 byte), map bytes
//   7 prepare: mode (signed byte)
// A command whose operands run past the input reads zeros.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "devices/keyboard/KeyboardLighting.h"

namespace {

using devices::keyboard::CKeyboardLighting;

class Reader {
  public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool AtEnd() const { return at_ >= size_; }
    size_t Left() const { return AtEnd() ? 0 : size_ - at_; }
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint32_t Word(size_t bytes) {
        uint32_t v = 0;
        for (size_t i = 0; i < bytes; ++i)
            v |= uint32_t(Byte()) << (8 * i);
        return v;
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

void StepAndEncode(CKeyboardLighting& engine, size_t frameLength,
                   const std::vector<uint8_t>& ledMap) {
    CKeyboardLighting::Frame frame{};
    engine.Step(frame);
    std::array<uint8_t, 512> out;
    out.fill(0xEE);
    const size_t sent = devices::keyboard::EncodeStreamFrame(frame, ledMap, frameLength, out);
    if (sent != (frameLength < out.size() ? frameLength : out.size())) std::abort();
    for (size_t i = sent; i < out.size(); ++i)
        if (out[i] != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in(data, size);
    CKeyboardLighting engine;
    engine.Seed(size);
    std::vector<uint8_t> ledMap(170);
    for (size_t i = 0; i < ledMap.size(); ++i)
        ledMap[i] = uint8_t(i);
    size_t frameLength = 378;
    int commands = 0;
    while (!in.AtEnd() && ++commands < 4096) {
        switch (in.Byte() % 8) {
            case 0: {
                const size_t count = in.Word(2);
                std::vector<int32_t> levels(count < in.Left() / 4 + 1 ? count : in.Left() / 4 + 1);
                for (auto& level : levels)
                    level = int32_t(in.Word(4));
                engine.FeedAudioSpectrum(levels);
                break;
            }
            case 1: {
                std::vector<uint32_t> values(in.Byte());
                for (auto& v : values)
                    v = in.Word(4);
                engine.FeedAudioColor(values);
                break;
            }
            case 2: {
                const auto position = int32_t(in.Word(4));
                engine.TriggerKey(position, in.Byte());
                break;
            }
            case 3: {
                devices::LightState s;
                s.mode = int8_t(in.Byte());
                s.brightness = int8_t(in.Byte());
                s.speed = int8_t(in.Byte());
                s.direction = in.Byte();
                s.multiColour = in.Byte() & 1;
                s.red = in.Byte();
                s.green = in.Byte();
                s.blue = in.Byte();
                const int second = int8_t(in.Byte());
                engine.SetLightState(s, second);
                if (CKeyboardLighting::Threshold(s) < 0) std::abort();
                break;
            }
            case 4: {
                devices::keyboard::AudioStyle style;
                style.style = in.Byte();
                style.base = {in.Byte(), in.Byte(), in.Byte()};
                style.peak = {in.Byte(), in.Byte(), in.Byte()};
                style.peakMultiColour = in.Byte() & 1;
                engine.SetAudioStyle(style);
                if (engine.GetAudioStyle().style > 6) std::abort();
                break;
            }
            case 5: {
                std::vector<devices::Rgb> colours(in.Byte());
                for (auto& c : colours)
                    c = {in.Byte(), in.Byte(), in.Byte()};
                engine.SetCustomColours(colours);
                break;
            }
            case 6: {
                frameLength = in.Word(2);
                const size_t mapLength = in.Byte();
                if (mapLength > 0) {
                    ledMap.assign(mapLength, 255);
                    for (auto& e : ledMap)
                        e = in.Byte();
                }
                StepAndEncode(engine, frameLength, ledMap);
                break;
            }
            case 7:
                engine.PrepareMode(int8_t(in.Byte()));
                break;
        }
    }
    StepAndEncode(engine, frameLength, ledMap);
    return 0;
}
