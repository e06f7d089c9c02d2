#pragma once
// Integer pixel arithmetic shared by the key picture's own light painting.
// The results match what the raster painter computes when it draws a tinted
// light picture over a key picture, so that the fast paths stay
// pixel-identical to painting the buttons in order.
#include <cstdint>

namespace editors::pixel {

// floor(x / 255) for x below 65536.
inline uint32_t Div255(uint32_t x) {
    return (x + 1 + (x >> 8)) >> 8;
}

// The alpha a light pixel of coverage `cover` has at `strength` (0..255).
inline uint32_t TintAlpha(uint32_t cover, uint32_t strength) {
    return Div255(cover * strength + 127);
}

// Each colour channel of an opaque pixel times a / 255, rounded as blending
// does (the alpha byte comes back 0).
inline uint32_t Mul(uint32_t px, uint32_t a) {
    uint32_t rb = (px & 0xFF00FF) * a;
    rb = ((rb + ((rb >> 8) & 0xFF00FF) + 0x800080) >> 8) & 0xFF00FF;
    uint32_t g = ((px >> 8) & 0xFF) * a;
    g = ((g + (g >> 8) + 0x80) >> 8) & 0xFF;
    return rb | (g << 8);
}

// Every channel of a premultiplied pixel times a / 255, rounded the same way.
inline uint32_t Mul4(uint32_t px, uint32_t a) {
    uint32_t rb = (px & 0xFF00FF) * a;
    rb = ((rb + ((rb >> 8) & 0xFF00FF) + 0x800080) >> 8) & 0xFF00FF;
    uint32_t ag = ((px >> 8) & 0xFF00FF) * a;
    ag = (ag + ((ag >> 8) & 0xFF00FF) + 0x800080) & 0xFF00FF00;
    return ag | rb;
}

// The tinted picture's pixel for each coverage value in `levels`: colour x
// coverage x strength, premultiplied, and 255 minus its alpha. Entries for
// other coverage values are left unset.
struct TintTable {
    uint32_t tint[256];
    uint32_t inverse[256];
    template <class Levels>
    TintTable(const Levels& levels, uint32_t color, uint32_t strength) {
        const uint32_t r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
        for (uint8_t level : levels) {
            const uint32_t a = TintAlpha(level, strength);
            tint[level] = (a << 24) | (Div255(r * a + 127) << 16) | (Div255(g * a + 127) << 8) |
                          Div255(b * a + 127);
            inverse[level] = 255 - a;
        }
    }
};

}  // namespace editors::pixel
