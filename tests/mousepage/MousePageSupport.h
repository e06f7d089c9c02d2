#pragma once
// Shared by the mouse page tests: what the simulated mouse should hold and
// what it was sent.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/pages/MouseDevice.h"
#include "devices/mouse/MouseSettingsPage.h"
#include "profiles/MouseProfiledata.h"
#include "sim/models/FirmwareModel.h"
#include "tests/mouse/FactoryPage.h"

namespace mousepage {

using mousetest::PageBytes;
using mousetest::StageEnabled;
using mousetest::StageRed;
using mousetest::StageX;

// The settings page the simulated mouse holds once the page sent the profile
// it starts with: the factory profile's page with the light the page read
// from the mouse's own page 0 at start (breathing, code 2; brightness 4,
// speed 2, multi-colour and red as in the factory profile; stage 1) and the
// screen the page took; then `changes`.
inline std::vector<uint8_t> StartPageWith(const app::pages::CTervanicMouseDevice& mouse,
                                          const PageBytes& changes = {}) {
    const uint16_t w = mouse.ScreenWidth(), h = mouse.ScreenHeight();
    // Mode index 2 (Breathing) sends code 2; the screen goes low byte first.
    const PageBytes start = {{1, 0x02},
                             {60, uint8_t(w)},
                             {61, uint8_t(w >> 8)},
                             {62, uint8_t(h)},
                             {63, uint8_t(h >> 8)}};
    const std::vector<uint8_t> page = mousetest::With(mousetest::kFactoryPage, start);
    return mousetest::With(page, changes);
}

// Page 0 of the simulated mouse's settings memory.
inline std::vector<uint8_t> MousePage(const sim::models::FirmwareModel& model) {
    const auto mem = model.Settings();
    return {mem.begin(), mem.begin() + devices::mouse::MouseSettingsPage::kSize};
}

// Host reports with a command code since the last ClearHostReports.
inline size_t Sent(const sim::models::FirmwareModel& model, uint8_t code) {
    size_t n = 0;
    for (const auto& r : model.HostReports())
        if (r.size() > 3 && r[3] == code) ++n;
    return n;
}

// The profile file as saved, read by a fresh profile object.
inline std::unique_ptr<profiles::CMouseProfiledata> SavedProfile(
    app::pages::CTervanicMouseDevice& mouse) {
    auto saved = std::make_unique<profiles::CMouseProfiledata>();
    saved->SetProfilePath(mouse.ProfilePath());
    saved->LoadProfile(mouse.ProfilePath());
    return saved;
}

}  // namespace mousepage
