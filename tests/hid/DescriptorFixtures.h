#pragma once
// The report descriptors of real devices in tests/hid/descriptors/ (see its
// README): hex bytes with "#" comments.
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testfixture {

inline std::string DescriptorFixturePath(const std::string& name) {
    return std::string(BROM_DESCRIPTOR_DIR) + "/" + name;
}

// The bytes of a fixture file; empty when it cannot be read.
inline std::vector<uint8_t> LoadDescriptorFixture(const std::string& name) {
    std::ifstream in(DescriptorFixturePath(name));
    std::vector<uint8_t> out;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string word;
        while (words >> word)
            out.push_back(uint8_t(std::stoul(word, nullptr, 16)));
    }
    return out;
}

}  // namespace testfixture
