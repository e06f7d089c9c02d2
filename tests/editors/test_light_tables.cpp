// The prepared light pixels: every write must equal the per-pixel blend of
// the tint over the picture below, whatever the palette size, strength or
// part written, and tables shared between lights must stay correct.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "editors/LightTables.h"
#include "editors/PixelMath.h"

namespace {

using editors::CLightTables;

constexpr int kW = 40, kH = 30;

struct Light {
    std::vector<uint8_t> cover = std::vector<uint8_t>(kW * kH);
    std::vector<uint32_t> below = std::vector<uint32_t>(kW * kH);
};

// A soft disc of light over a key picture with a frame and a flat face.
Light FlatKey() {
    Light l;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int dx = x - kW / 2, dy = y - kH / 2, d2 = dx * dx + dy * dy;
            l.cover[size_t(y * kW + x)] = uint8_t(d2 > 196 ? 0 : 255 - d2);
            const bool frame = x < 2 || y < 2 || x >= kW - 2 || y >= kH - 2;
            l.below[size_t(y * kW + x)] = frame ? 0xFF505860u : 0xFF202428u;
        }
    return l;
}

// Every pixel below differs: more than 256 palette entries.
Light Gradient() {
    Light l = FlatKey();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            l.below[size_t(y * kW + x)] =
                0xFF000000u | uint32_t(x * 6) << 16 | uint32_t(y * 8) << 8;
    return l;
}

Light Noise() {
    Light l;
    std::mt19937 rng(7);
    for (size_t i = 0; i < l.cover.size(); ++i) {
        l.cover[i] = uint8_t(rng());
        l.below[i] = 0xFF000000u | (rng() & 0xFFFFFF);
    }
    return l;
}

uint32_t Expected(const Light& l, int x, int y, uint32_t color, uint32_t strength) {
    const uint8_t c = l.cover[size_t(y * kW + x)];
    const std::vector<uint8_t> level{c};
    const editors::pixel::TintTable t(level, color, strength);
    return (t.tint[c] + editors::pixel::Mul(l.below[size_t(y * kW + x)], t.inverse[c])) |
           0xFF000000u;
}

// Writes a part of the light into a target with a margin and checks every
// pixel: inside the part the blend, outside untouched.
void CheckWrite(CLightTables& tables, uint32_t at, const Light& l, uint32_t color,
                uint32_t strength, int x0, int y0, int cols, int rows) {
    constexpr int kMargin = 3, kTW = kW + 2 * kMargin, kTH = kH + 2 * kMargin;
    constexpr uint32_t kUntouched = 0x12345678;
    std::vector<uint32_t> target(size_t(kTW * kTH), kUntouched);
    auto* bits = reinterpret_cast<unsigned char*>(target.data());
    const ptrdiff_t stride = kTW * 4;
    tables.Write(at, color, strength, bits + (kMargin + y0) * stride + (kMargin + x0) * 4, stride,
                 x0, y0, cols, rows);
    for (int ty = 0; ty < kTH; ++ty)
        for (int tx = 0; tx < kTW; ++tx) {
            const int x = tx - kMargin, y = ty - kMargin;
            const bool inside = x >= x0 && x < x0 + cols && y >= y0 && y < y0 + rows;
            const uint32_t want =
                inside ? Expected(l, x, y, color, std::min(strength, 255u)) : kUntouched;
            ASSERT_EQ(target[size_t(ty * kTW + tx)], want)
                << "pixel " << x << "," << y << " strength " << strength;
        }
}

uint32_t Add(CLightTables& tables, const Light& l) {
    return tables.Add(l.cover.data(), l.below.data(), kW, kW, kH);
}

TEST(LightTables, WritesEqualTheBlendForEveryPaletteStrengthAndPart) {
    struct Case {
        const char* what;
        Light light;
    } cases[] = {{"flat key", FlatKey()}, {"gradient", Gradient()}, {"noise", Noise()}};
    struct Part {
        int x0, y0, cols, rows;
    } parts[] = {{0, 0, kW, kH}, {3, 5, 17, 8}, {kW - 1, kH - 1, 1, 1}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLightTables tables;
        const uint32_t at = Add(tables, c.light);
        ASSERT_NE(at, CLightTables::kNone);
        for (uint32_t strength : {255u, 77u, 0u, 300u})
            for (const Part& p : parts)
                CheckWrite(tables, at, c.light, 0x10E0A0, strength, p.x0, p.y0, p.cols, p.rows);
    }
}

TEST(LightTables, IdenticalLightsShareTablesAndKeepTheirOwnStrength) {
    CLightTables tables;
    const Light a = FlatKey();
    Light b = FlatKey();
    b.below[size_t(kW * 3 + 4)] = 0xFF000000;  // one pixel below differs
    const uint32_t first = Add(tables, a);
    const uint32_t gradient = Add(tables, Gradient());
    const uint32_t again = Add(tables, a);
    const uint32_t other = Add(tables, b);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    EXPECT_NE(first, gradient);
    EXPECT_EQ(tables.Count(), 3u);
    // Two lights on one table at different strengths, frame after frame.
    for (int frame = 0; frame < 3; ++frame) {
        CheckWrite(tables, first, a, 0xFF0000, 200, 0, 0, kW, kH);
        CheckWrite(tables, again, a, 0x00FF00, 50, 0, 0, kW, kH);
    }
    CheckWrite(tables, other, b, 0x0000FF, 120, 0, 0, kW, kH);
    tables.Clear();
    EXPECT_EQ(tables.Bytes(), 0u);
    EXPECT_EQ(Add(tables, b), 0u);
}

TEST(LightTables, RefusesEmptyLightsAndWritesNothingOutsideALight) {
    CLightTables tables;
    const Light l = FlatKey();
    EXPECT_EQ(tables.Add(l.cover.data(), l.below.data(), kW, 0, kH), CLightTables::kNone);
    EXPECT_EQ(tables.Add(l.cover.data(), l.below.data(), kW, kW, -1), CLightTables::kNone);
    const uint32_t at = Add(tables, l);
    std::vector<uint32_t> target(size_t(kW * kH * 4), 7);
    auto* bits = reinterpret_cast<unsigned char*>(target.data());
    struct Part {
        uint32_t at;
        int x0, y0, cols, rows;
    } refused[] = {
        {CLightTables::kNone, 0, 0, kW, kH},
        {at, -1, 0, kW, kH},
        {at, 1, 0, kW, kH},  // one column past the right edge
        {at, 0, kH, 1, 1},   // below the last row
        {at, 0, 0, 0, kH},   // nothing to write
        {at + 100000, 0, 0, kW, kH},
    };
    for (const Part& p : refused)
        tables.Write(p.at, 0xFFFFFF, 255, bits, kW * 8, p.x0, p.y0, p.cols, p.rows);
    for (uint32_t px : target)
        ASSERT_EQ(px, 7u);
}

}  // namespace
