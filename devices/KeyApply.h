#pragma once
// The wire steps of a whole-profile apply for a kind with keys: bound to a
// snapshot of the profile taken now (on the device's own thread), they send
// it through the kind's engine and report each step. The engine provides
// TakeProfileSnapshot() and SendProfile(snapshot) -> KeyApplyResults.
#include "devices/Device.h"
#include "devices/KeyEngine.h"

namespace devices {

template <class Engine>
ProfileSendSteps KeyProfileSendSteps(Engine* engine, DeviceChannel& channel) {
    if (!engine) return {};
    return [engine, channel = &channel, snapshot = engine->TakeProfileSnapshot()] {
        ProfileApplyOutcome out;
        out.sent = true;
        out.open = channel->IsOpen();
        const KeyApplyResults r = engine->SendProfile(snapshot);
        out.settings = r.settings;
        out.macros = r.macros;
        out.keys = r.keys;
        out.colours = r.colours;
        return out;
    };
}

}  // namespace devices
