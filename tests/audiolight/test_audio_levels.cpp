// The level processing of data kind 1: band smoothing per claimed keyboard
// slot, the every-third-frame hand-over, and values from another process.
#include <gtest/gtest.h>

#include <climits>

#include "audiolight/AudioLevels.h"

namespace {

using audiolight::BandLevels;
using audiolight::CAudioLevelProcessor;
using audiolight::LevelFrame;

LevelFrame FrameWith(std::initializer_list<std::pair<size_t, int32_t>> values) {
    LevelFrame f{};
    for (auto [at, v] : values)
        f[at] = v;
    return f;
}

TEST(AudioLevels, UnchangedKeyboardPositionsLetEveryBandFallByQuarters) {
    CAudioLevelProcessor p;
    // Band 0 rises to 1600, band 24 to 400 (positions 120..123).
    const LevelFrame loud = FrameWith({{0, 6400}, {120, 1600}});
    (void)p.ProcessAudioLevels(loud, 1);
    ASSERT_EQ(p.Bands()[0], 1600);
    ASSERT_EQ(p.Bands()[24], 400);
    // Then only positions 124..499 change (124 is band 24's skipped fifth).
    const int expected0[] = {400, 100, 25, 6, 1, 0};
    const int expected24[] = {100, 25, 6, 1, 0, 0};
    for (int step = 0; step < 6; ++step) {
        LevelFrame next = loud;
        next[124] = 5000 + step;
        next[499] = -7000 * step;
        (void)p.ProcessAudioLevels(next, 1);
        EXPECT_EQ(p.Bands()[0], expected0[step]) << "step " << step;
        EXPECT_EQ(p.Bands()[24], expected24[step]) << "step " << step;
        for (size_t b = 1; b < 24; ++b)
            EXPECT_EQ(p.Bands()[b], 0);
    }
}

TEST(AudioLevels, ACableKeyboardWithTwoClaimedSlotsIsSmoothedTwice) {
    CAudioLevelProcessor p;
    (void)p.ProcessAudioLevels(LevelFrame{}, 2);
    (void)p.ProcessAudioLevels(LevelFrame{}, 2);
    // Changes 100 + 200 + 50 + 50 = 400 in band 0; position 4 does not count.
    const auto fed =
        p.ProcessAudioLevels(FrameWith({{0, 100}, {1, -200}, {2, 50}, {3, 50}, {4, 9999}}), 2);
    ASSERT_TRUE(fed.has_value());
    EXPECT_EQ((*fed)[0], 100);       // what the keyboard got: after the first slot
    EXPECT_EQ(p.Bands()[0], 125);    // (100 + 400) / 4 after the second
    EXPECT_EQ(p.FrameCounter(), 0);  // restarted by the first slot
}

TEST(AudioLevels, EveryThirdFrameReachesTheKeyboard) {
    CAudioLevelProcessor p;
    const bool expected[] = {false, false, true, false, false, true, false};
    for (int i = 0; i < 7; ++i) {
        const LevelFrame f = FrameWith({{0, 40 * (i + 1)}});
        EXPECT_EQ(p.ProcessAudioLevels(f, 1).has_value(), expected[i]) << "frame " << i + 1;
    }
}

TEST(AudioLevels, WithoutAKeyboardSlotOnlyThePreviousFrameAndCounterChange) {
    CAudioLevelProcessor p;
    const LevelFrame f = FrameWith({{0, 800}, {7, 123}});
    for (int i = 1; i <= 4; ++i) {
        EXPECT_FALSE(p.ProcessAudioLevels(f, 0).has_value());
        EXPECT_EQ(p.FrameCounter(), i);
    }
    EXPECT_EQ(p.PreviousFrame(), f);
    EXPECT_EQ(p.Bands(), BandLevels{});
    // The counter kept counting: the first frame with a keyboard is passed on.
    EXPECT_TRUE(p.ProcessAudioLevels(f, 1).has_value());
}

TEST(AudioLevels, ExtremeValuesFromAnotherProcessStayWithinTheBarLimit) {
    CAudioLevelProcessor p;
    (void)p.ProcessAudioLevels(FrameWith({{0, INT32_MIN}, {1, INT32_MIN}, {5, INT32_MAX}}), 1);
    (void)p.ProcessAudioLevels(FrameWith({{0, INT32_MAX}, {1, INT32_MAX}, {5, INT32_MIN}}), 1);
    EXPECT_EQ(p.Bands()[0], 2000);
    EXPECT_EQ(p.Bands()[1], 2000);
    // A fall from the limit is an ordinary fall.
    (void)p.ProcessAudioLevels(FrameWith({{0, INT32_MAX}, {1, INT32_MAX}, {5, INT32_MIN}}), 1);
    EXPECT_EQ(p.Bands()[0], 500);
}

TEST(AudioLevels, FramesTravelAsLittleEndianBytes) {
    std::array<uint8_t, audiolight::kLevelBytes> bytes{};
    const uint8_t head[] = {0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x20, 0x00, 0x00};
    std::copy(std::begin(head), std::end(head), bytes.begin());
    bytes[1996] = 0x78;
    bytes[1997] = 0x56;
    bytes[1998] = 0x34;
    bytes[1999] = 0x12;
    const LevelFrame f = audiolight::DecodeLevelFrame(bytes);
    EXPECT_EQ(f[0], 1);
    EXPECT_EQ(f[1], -1);
    EXPECT_EQ(f[2], 8192);
    EXPECT_EQ(f[499], 0x12345678);
    EXPECT_EQ(audiolight::EncodeLevelFrame(f), bytes);
}

}  // namespace
