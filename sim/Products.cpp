// The simulated products by name: every product is a firmware model, and
// the model table (sim/models/Models.cpp) is the one list of them.
#include <algorithm>
#include <memory>

#include "sim/SimBus.h"
#include "sim/models/Models.h"

namespace sim {

const std::vector<std::string>& ProductNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& p : models::Products())
            if (p.demo) n.emplace_back(p.name);
        return n;
    }();
    return names;
}

const std::vector<std::string>& AcceptedProductNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& p : models::Products())
            n.emplace_back(p.name);
        return n;
    }();
    return names;
}

bool IsProductName(const std::string& name) {
    const auto& names = AcceptedProductNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::shared_ptr<SimDevice> MakeProduct(const std::string& name) {
    return models::MakeFirmwareModel(name);
}

}  // namespace sim
