/*
 * Turns the preview's colours into the headset's LED frame. ComputeLedComponents scales each
 * colour by its alpha and caps it. BuildLedFrame lays the red, green and blue arrays into fixed
 * reports, sending each component to both targets 0x22 and 0x44, split into LEDs 0-6 and LEDs
 * 7-12.
 */
#include "devices/headset/HeadsetLeds.h"

#include <algorithm>

namespace devices::headset {

namespace {

enum class Component { Red, Green, Blue };

// One report: its target, register, colour component and LEDs.
struct ReportRow {
    uint8_t target;
    uint8_t reg;
    Component component;
    size_t firstLed;
    size_t leds;
};

// In sending order: red to both targets, then green, then blue.
constexpr ReportRow kReports[kLedReportCount] = {
    {0x22, 0xAA, Component::Red, 0, 7},   {0x22, 0xAD, Component::Red, 7, 6},
    {0x44, 0xAA, Component::Red, 0, 7},   {0x44, 0xAD, Component::Red, 7, 6},
    {0x22, 0xAB, Component::Green, 0, 7}, {0x22, 0xAE, Component::Green, 7, 6},
    {0x44, 0xAB, Component::Green, 0, 7}, {0x44, 0xAE, Component::Green, 7, 6},
    {0x22, 0xAC, Component::Blue, 0, 7},  {0x22, 0xAF, Component::Blue, 7, 6},
    {0x44, 0xAC, Component::Blue, 0, 7},  {0x44, 0xAF, Component::Blue, 7, 6},
};
constexpr size_t kFirstValue = 4;

// Example: colour 200 at alpha 128 gives 200*128/256 = 100, which is then limited to
// kMaxComponent.
uint8_t Capped(uint8_t colour, uint8_t alpha) {
    return static_cast<uint8_t>(std::min<unsigned>(unsigned(colour) * alpha / 256, kMaxComponent));
}

const std::array<uint8_t, kComputedLeds>& Of(const LedComponents& c, Component which) {
    return which == Component::Red ? c.red : which == Component::Green ? c.green : c.blue;
}

}  // namespace

LedComponents ComputeLedComponents(std::span<const Rgba> colours) {
    LedComponents out;
    // Colours past kComputedLeds are ignored.
    for (size_t i = 0; i < kComputedLeds && i < colours.size(); ++i) {
        const Rgba& c = colours[i];
        out.red[i] = Capped(c.r, c.a);
        out.green[i] = Capped(c.g, c.a);
        out.blue[i] = Capped(c.b, c.a);
    }
    return out;
}

LedFrame BuildLedFrame(const LedComponents& components) {
    // Value-initialised, so byte 3 and every byte after a report's LED values stay zero.
    LedFrame frame{};
    for (size_t n = 0; n < kLedReportCount; ++n) {
        const ReportRow& row = kReports[n];
        LedReport& report = frame[n];
        report[0] = kLedReportId;
        report[1] = row.target;
        report[2] = row.reg;
        const auto& values = Of(components, row.component);
        // For example, row 1 copies the red of LEDs 7-12 into bytes 4-9 of the second report.
        std::copy_n(values.begin() + long(row.firstLed), row.leds, report.begin() + kFirstValue);
    }
    return frame;
}

}  // namespace devices::headset
