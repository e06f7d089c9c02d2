// A process killed at a random moment while it saves a profile over and over
// leaves a file that holds either the old or the new content.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "profiles/KeyboardProfiledata.h"
#include "tests/profiles/KilledWriter.h"
#include "tests/profiles/TempDir.h"

using namespace profiles;

namespace {

// A keyboard profile large enough that a write takes many system calls.
Json::Value ProfileWithColour(int value) {
    CKeyboardProfiledata p;
    p.UseProfileTree(
        CJsonFile::ParseJsonText(R"({"Device": [{}], "profilename": "P", "profileUUID": "id"})"));
    for (int group = 0; group < CKeyboardProfiledata::kMaxCustomGroups; ++group) {
        std::vector<CustomLightColor> colours(CKeyboardProfiledata::kMaxCustomColors,
                                              CustomLightColor{std::uint8_t(value), 1, 2, 255});
        p.SetCustomLightColors(colours, group);
    }
    Json::Value file;
    file["Device"][0] = p.GetActiveRoot();
    file["profilename"] = "P";
    file["profileUUID"] = "id";
    return file;
}

TEST(AtomicWrite, KilledWriterLeavesOldOrNewContent) {
    TempDir dir;
    const std::string path = dir.File("profile.Json");
    const Json::Value a = ProfileWithColour(10);
    const Json::Value b = ProfileWithColour(20);
    CJsonFile file;
    ASSERT_TRUE(file.WriteJsonFile(path, a));

    std::mt19937 random(12345);
    constexpr int kRounds = 200;
    int sawA = 0, sawB = 0;
    // b, a, b, ... until the kill.
    const auto write = [&](unsigned n) { return file.WriteJsonFile(path, (n & 1) ? a : b); };
    const auto window = KillWindow(write, std::chrono::microseconds(30000));
    for (int round = 0; round < kRounds; ++round) {
        const std::string fault = KillWriterAtRandom(random, write, window);
        ASSERT_EQ(fault, "") << "round " << round;

        const Json::Value now = file.ReadJsonFile(path);
        ASSERT_TRUE(now == a || now == b)
            << "round " << round << ": the file holds neither version";
        (now == a ? sawA : sawB)++;
    }
    // Both versions were seen, so the kills did land between and during writes.
    EXPECT_GT(sawA, 0);
    EXPECT_GT(sawB, 0);
}

}  // namespace
