/*
 * Builds simulated devices by name: Products holds one static table of products, and
 * MakeFirmwareModel finds a name in it and either makes a HeadsetModel or copies the kind's
 * factory facts, adjusts them and makes a FirmwareModel with the entry's ids and receiver flag.
 */
#include "sim/models/Models.h"

namespace sim::models {
namespace {

FirmwareFacts FactsOf(ModelKind kind) {
    switch (kind) {
        case ModelKind::Mouse:
            return MouseFacts();
        case ModelKind::Keyboard:
            return KeyboardFacts();
        case ModelKind::MousePad:
            return MousePadFacts();
        case ModelKind::Headset:
            return HeadsetFacts();
    }
    // Reached only for a value outside the enum; it falls back to the mouse facts.
    return MouseFacts();
}

}  // namespace

const std::vector<ProductInfo>& Products() {
    // Built once on first call; several entries share a product id (the keyboard variants), so
    // lookups go by name.
    static const std::vector<ProductInfo> products = {
        {"mouse", 0x320F, 0x50EF, 0x0105, ModelKind::Mouse, false},
        {"mouse-receiver", 0x320F, 0x221D, 0x0105, ModelKind::Mouse, true},
        {"keyboard", 0x320F, 0x5084, 0x0107, ModelKind::Keyboard, false},
        {"keyboard-receiver", 0x320F, 0x50EC, 0x0107, ModelKind::Keyboard, true},
        {"mousepad", 0x320F, 0x1004, 0x0101, ModelKind::MousePad, false},
        {"headset", 0x0C76, 0x1630, 0x0100, ModelKind::Headset, false},
        {"keyboard-old-firmware", 0x320F, 0x5084, 0x0106, ModelKind::Keyboard, false, false},
        {"keyboard-music", 0x320F, 0x5084, 0x0107, ModelKind::Keyboard, false, false, true},
    };
    return products;
}

std::shared_ptr<FirmwareModel> MakeFirmwareModel(const std::string& name) {
    for (const auto& p : Products()) {
        if (name != p.name) continue;
        if (p.kind == ModelKind::Headset)
            return std::make_shared<HeadsetModel>(p.name, p.vendorId, p.productId, p.version);
        FirmwareFacts facts = FactsOf(p.kind);
        // Byte 1 of the settings memory is set to mode code 0xFE, and only when that byte exists.
        if (p.hostDrivenLights && facts.settings.size() > 1) facts.settings[1] = 0xFE;
        return std::make_shared<FirmwareModel>(p.name, p.vendorId, p.productId, p.version,
                                               std::move(facts), p.receiver);
    }
    return nullptr;
}

}  // namespace sim::models
