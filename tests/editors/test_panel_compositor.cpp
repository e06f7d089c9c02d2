// The select panel's compositor: every way a light reaches the pixels (blended
// into the composed picture, written from its tables, blended over a
// transparent panel's parent) must give the plain per-pixel blend of the
// tint over what lies below, also after what its caches were made from
// changed; and the cell index must find exactly the lights a rectangle meets.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "editors/PanelCompositor.h"

namespace {

using namespace editors::compose;

// The plain arithmetic of drawing a tinted light picture: the tint's alpha
// and colour are rounded products, and what shows through is divided by 255
// as the raster painter divides (x + x / 256 + 128) / 256.
uint32_t Round255(uint32_t x) {
    return (x + 127) / 255;
}
uint32_t PainterDiv255(uint32_t x) {
    return (x + (x >> 8) + 0x80) >> 8;
}
uint32_t Channel(uint32_t px, int shift) {
    return (px >> shift) & 0xFF;
}

// The tint (coverage c, strength s, colour 0xRRGGBB) over an opaque pixel.
uint32_t TintOverOpaque(uint32_t below, uint32_t c, uint32_t s, uint32_t color) {
    const uint32_t a = Round255(c * std::min(s, 255u));
    uint32_t out = 0xFF000000u;
    for (int shift : {16, 8, 0})
        out |=
            (Round255(Channel(color, shift) * a) + PainterDiv255(Channel(below, shift) * (255 - a)))
            << shift;
    return out;
}

// A premultiplied pixel over another, every channel.
uint32_t Over(uint32_t top, uint32_t bottom) {
    const uint32_t inv = 255 - Channel(top, 24);
    uint32_t out = 0;
    for (int shift : {24, 16, 8, 0})
        out |= (Channel(top, shift) + PainterDiv255(Channel(bottom, shift) * inv)) << shift;
    return out;
}

// The tint over a premultiplied pixel, every channel.
uint32_t TintOver(uint32_t below, uint32_t c, uint32_t s, uint32_t color) {
    const uint32_t a = Round255(c * std::min(s, 255u));
    const uint32_t tint = a << 24 | Round255(Channel(color, 16) * a) << 16 |
                          Round255(Channel(color, 8) * a) << 8 | Round255(Channel(color, 0) * a);
    return Over(tint, below);
}

// A panel picture of 48 x 36 pixels at panel point (100, 200) and a light
// over the part (107, 205) .. (130, 222) of it: a soft disc with clear
// corners and a full centre, over a picture that differs in every pixel.
constexpr QPoint kOrigin(100, 200);
const QRect kClip(107, 205, 24, 18);

QImage Picture(QImage::Format format) {
    QImage img(48, 36, format);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            uint32_t px = 0xFF000000u | uint32_t(x * 5) << 16 | uint32_t(y * 7) << 8 | 0x30;
            if (format == QImage::Format_ARGB32_Premultiplied && (x + y) % 3 == 0) {
                // Translucent panel pixels, premultiplied.
                const uint32_t a = uint32_t(40 + x);
                px = a << 24 | (Channel(px, 16) * a / 255) << 16 | (Channel(px, 8) * a / 255) << 8 |
                     (0x30 * a / 255);
            }
            img.setPixel(x, y, px);
        }
    return img;
}

std::vector<uint8_t> SoftDisc(int radius) {
    std::vector<uint8_t> cover(size_t(kClip.width() * kClip.height()));
    for (int y = 0; y < kClip.height(); ++y)
        for (int x = 0; x < kClip.width(); ++x) {
            const int dx = x - kClip.width() / 2, dy = y - kClip.height() / 2;
            const int d2 = dx * dx + dy * dy;
            cover[size_t(y * kClip.width() + x)] = uint8_t(d2 > radius * radius ? 0 : 255 - d2 * 2);
        }
    return cover;
}

// The light picture as TakeCoverage receives it: tinted white, premultiplied.
QImage WhiteTinted(const std::vector<uint8_t>& cover) {
    QImage img(kClip.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const uint32_t c = cover[size_t(y * kClip.width() + x)];
            img.setPixel(x, y, c << 24 | c << 16 | c << 8 | c);
        }
    return img;
}

LightLayer Layer(const std::vector<uint8_t>& cover) {
    LightLayer layer;
    layer.clip = kClip;
    TakeCoverage(layer, WhiteTinted(cover));
    return layer;
}

uint8_t CoverAt(const std::vector<uint8_t>& cover, int px, int py) {
    return cover[size_t((py - kClip.top()) * kClip.width() + (px - kClip.left()))];
}

QRgb PixelAt(const QImage& img, int px, int py) {
    return reinterpret_cast<const QRgb*>(img.constScanLine(py - kOrigin.y()))[px - kOrigin.x()];
}

struct Part {
    const char* what;
    QRect area;
};
const Part kParts[] = {
    {"the whole light", kClip},
    {"a band", QRect(kClip.left(), kClip.top() + 6, kClip.width(), 5)},
    {"a corner", QRect(kClip.left() + 17, kClip.top() + 11, 7, 7)},
    {"one pixel", QRect(kClip.left() + 12, kClip.top() + 9, 1, 1)},
};
const uint32_t kStrengths[] = {0, 77, 200, 255, 300};

}  // namespace

TEST(PanelCompositor, TintPixelsWrittenOutByHand) {
    struct Case {
        uint32_t below;
        uint8_t cover;
        uint32_t strength, color;
        uint32_t want;
    } cases[] = {
        {0xFF202428, 255, 255, 0xFF0000, 0xFFFF0000},  // full light: the colour alone
        {0xFF202428, 0, 200, 0xFF0000, 0xFF202428},    // no coverage: what was there
        {0xFF000000, 128, 200, 0x00FF00, 0xFF006400},  // alpha 100 over black: green 100
        {0xFF808080, 255, 128, 0x0000FF, 0xFF4040C0},  // half blue over grey 128: 64 shows
        {0xFF808080, 255, 999, 0x0000FF, 0xFF0000FF},  // strength above 255 is 255
    };
    for (const Case& c : cases) {
        LightLayer layer;
        layer.clip = QRect(kOrigin, QSize(1, 1));
        QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
        one.setPixel(0, 0, uint32_t(c.cover) * 0x01010101u);
        TakeCoverage(layer, one);
        QImage picture(1, 1, QImage::Format_RGB32);
        picture.setPixel(0, 0, c.below);
        BlendTint(picture, kOrigin, layer, layer.clip, c.color, c.strength);
        EXPECT_EQ(picture.pixel(0, 0), c.want) << std::hex << c.below << " cover " << std::dec
                                               << int(c.cover) << " strength " << c.strength;
    }
}

// Into the opaque composed picture, and straight from the light's tables:
// the same pixels, and nothing outside the part.
TEST(PanelCompositor, BlendAndTablesGiveThePerPixelBlendInsideThePartOnly) {
    const std::vector<uint8_t> cover = SoftDisc(10);
    const QImage below = Picture(QImage::Format_RGB32);
    for (const Part& part : kParts)
        for (uint32_t strength : kStrengths) {
            SCOPED_TRACE(std::string(part.what) + ", strength " + std::to_string(strength));
            constexpr uint32_t kColor = 0x10E0A0;
            LightLayer layer = Layer(cover);
            QImage blended = below.copy();
            BlendTint(blended, kOrigin, layer, part.area, kColor, strength);

            editors::CLightTables tables;
            QImage written = below.copy();
            const QPoint at = part.area.topLeft() - kOrigin;
            ASSERT_TRUE(WriteLayer(tables, layer, below, kOrigin, kColor, strength, written.bits(),
                                   written.bytesPerLine(), at, part.area));
            for (int y = kOrigin.y(); y < kOrigin.y() + below.height(); ++y)
                for (int x = kOrigin.x(); x < kOrigin.x() + below.width(); ++x) {
                    const QRgb was = PixelAt(below, x, y);
                    const QRgb want =
                        part.area.contains(x, y)
                            ? TintOverOpaque(was, CoverAt(cover, x, y), strength, kColor)
                            : was;
                    ASSERT_EQ(PixelAt(blended, x, y), want) << "blend at " << x << "," << y;
                    ASSERT_EQ(PixelAt(written, x, y), want) << "tables at " << x << "," << y;
                }
        }
}

TEST(PanelCompositor, ALightWithoutCoverageWritesNothing) {
    LightLayer empty;
    empty.clip = kClip;
    editors::CLightTables tables;
    QImage target = Picture(QImage::Format_RGB32);
    const QImage before = target.copy();
    EXPECT_FALSE(WriteLayer(tables, empty, before, kOrigin, 0xFFFFFF, 255, target.bits(),
                            target.bytesPerLine(), kClip.topLeft() - kOrigin, kClip));
    BlendTint(target, kOrigin, empty, kClip, 0xFFFFFF, 255);
    EXPECT_EQ(target, before);
    EXPECT_EQ(tables.Count(), 0u);
}

// A transparent panel's light: the panel's picture, then the tint, over the
// parent's pixels in the target. Its kept rows must follow the parent, the
// strength and a new light picture.
TEST(PanelCompositor, LightOverATransparentPanelFollowsParentStrengthAndPicture) {
    const QImage panel = Picture(QImage::Format_ARGB32_Premultiplied);
    const std::vector<uint8_t> disc = SoftDisc(10), small = SoftDisc(5);
    LightLayer layer = Layer(disc);
    constexpr uint32_t kColor = 0xFFAA00;
    // The parent's pixels below the light, in a target with a margin of 3.
    QImage parent(kClip.width() + 6, kClip.height() + 6, QImage::Format_RGB32);
    parent.fill(0xFF336699);
    const QPoint at(3, 3);

    struct Step {
        const char* what;
        void (*change)(QImage& parent, LightLayer& layer, const std::vector<uint8_t>& small);
        uint32_t strength;
        const std::vector<uint8_t>* cover;
    } steps[] = {
        {"first paint", [](QImage&, LightLayer&, const std::vector<uint8_t>&) {}, 200, &disc},
        {"the same again", [](QImage&, LightLayer&, const std::vector<uint8_t>&) {}, 200, &disc},
        {"one parent row changed",
         [](QImage& p, LightLayer&, const std::vector<uint8_t>&) {
             for (int x = 0; x < p.width(); ++x)
                 p.setPixel(x, 3 + 9, 0xFFE0E0E0);
         },
         200, &disc},
        {"another strength", [](QImage&, LightLayer&, const std::vector<uint8_t>&) {}, 90, &disc},
        {"a new light picture",
         [](QImage&, LightLayer& l, const std::vector<uint8_t>& s) {
             TakeCoverage(l, WhiteTinted(s));
         },
         90, &small},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change(parent, layer, small);
        QImage target = parent.copy();
        BlendLayerOver(layer, panel, kOrigin, kColor, s.strength, target.bits(),
                       target.bytesPerLine(), at);
        for (int y = 0; y < target.height(); ++y)
            for (int x = 0; x < target.width(); ++x) {
                const QPoint p = QPoint(x, y) - at + kClip.topLeft();  // panel point
                const QRgb was = parent.pixel(x, y);
                const QRgb want =
                    kClip.contains(p)
                        ? TintOver(Over(PixelAt(panel, p.x(), p.y()), was),
                                   CoverAt(*s.cover, p.x(), p.y()), s.strength, kColor)
                        : was;
                ASSERT_EQ(target.pixel(x, y), want) << "at " << p.x() << "," << p.y();
            }
    }
}

TEST(PanelCompositor, CoverageIsTheAlphaOfTheWhiteLightAndItsLevelsAscend) {
    const std::vector<uint8_t> cover = SoftDisc(7);
    LightLayer layer;
    layer.clip = kClip;
    layer.tables = 5;  // made from an earlier coverage
    TakeCoverage(layer, WhiteTinted(cover));
    EXPECT_EQ(layer.cover, cover);
    const std::set<uint8_t> distinct(cover.begin(), cover.end());
    EXPECT_EQ(layer.levels, std::vector<uint8_t>(distinct.begin(), distinct.end()));
    EXPECT_EQ(layer.tables, editors::CLightTables::kNone);
}

TEST(PanelCompositor, CellIndexFindsEveryRectangleARectangleMeets) {
    const QRect area(10, 20, 150, 90);  // 5 x 3 cells, the last ones partial
    std::mt19937 rng(11);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<QRect> rects;
    for (int i = 0; i < 40; ++i)
        rects.emplace_back(pick(0, 170), pick(10, 120), pick(1, 45), pick(1, 45));
    rects.push_back(QRect(40, 50, 32, 32));  // across four cells
    rects.push_back(QRect(40, 50, 32, 32));  // the same again
    CCellIndex index;
    index.Build(area, rects);
    for (int q = 0; q < 300; ++q) {
        const QRect query(pick(0, 170), pick(10, 120), pick(1, 20), pick(1, 20));
        std::set<uint32_t> seen;
        index.ForCells(query, [&](std::span<const CCellIndex::Placed> cell) {
            for (const CCellIndex::Placed& p : cell) {
                EXPECT_EQ(p.rect, rects[p.k]);
                seen.insert(p.k);
            }
        });
        for (uint32_t k = 0; k < rects.size(); ++k)
            if (rects[k].intersected(area).intersects(query.intersected(area))) {
                ASSERT_TRUE(seen.count(k)) << "rect " << k << " not found from query " << q;
            }
        // The last (highest) accepted rectangle that holds the query.
        size_t want = CCellIndex::npos;
        if (area.contains(query.topLeft()))
            for (size_t k = 0; k < rects.size(); ++k)
                if (rects[k].contains(query) && k % 3 != 1) want = k;
        EXPECT_EQ(index.Holding(query, [](size_t k) { return k % 3 != 1; }), want) << q;
    }
    EXPECT_EQ(index.Holding(QRect(45, 55, 4, 4), [](size_t) { return true; }), rects.size() - 1);
    EXPECT_EQ(index.Holding(QRect(60, 75, 20, 4), [](size_t) { return true; }), CCellIndex::npos)
        << "met but not held";
}

TEST(PanelCompositor, CopyRectCopiesExactlyTheRectangle) {
    const QImage picture = Picture(QImage::Format_RGB32);
    QImage target(80, 60, QImage::Format_RGB32);
    target.fill(0xFF010203);
    const QPoint offset(-90, -190);  // panel point (100, 200) lands at (10, 10)
    const QRect r(105, 203, 9, 4);
    CopyRect(target, offset, picture, kOrigin, r);
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x) {
            const QPoint p = QPoint(x, y) - offset;
            const QRgb want = r.contains(p) ? PixelAt(picture, p.x(), p.y()) : 0xFF010203u;
            ASSERT_EQ(target.pixel(x, y), want) << x << "," << y;
        }
}

TEST(PanelCompositor, DirectTargetOnlyForAPlainWholePixelShift) {
    struct Case {
        const char* what;
        QImage::Format format;
        void (*setup)(QPainter&);
        bool direct;
    } cases[] = {
        {"shifted", QImage::Format_RGB32, [](QPainter& p) { p.translate(5, 7); }, true},
        {"premultiplied", QImage::Format_ARGB32_Premultiplied, [](QPainter&) {}, true},
        {"not premultiplied", QImage::Format_ARGB32, [](QPainter&) {}, false},
        {"half-pixel shift", QImage::Format_RGB32, [](QPainter& p) { p.translate(0.5, 0); }, false},
        {"scaled", QImage::Format_RGB32, [](QPainter& p) { p.scale(2, 2); }, false},
        {"clipped", QImage::Format_RGB32, [](QPainter& p) { p.setClipRect(0, 0, 4, 4); }, false},
        {"translucent", QImage::Format_RGB32, [](QPainter& p) { p.setOpacity(0.5); }, false},
        {"other mode", QImage::Format_RGB32,
         [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Source); }, false},
    };
    for (const Case& c : cases) {
        QImage img(16, 16, c.format);
        QPainter p(&img);
        c.setup(p);
        QPoint offset(-1, -1);
        QImage* target = DirectTarget(p, offset);
        EXPECT_EQ(target == &img, c.direct) << c.what;
        if (c.direct) {
            EXPECT_EQ(offset, c.format == QImage::Format_RGB32 ? QPoint(5, 7) : QPoint(0, 0));
        }
    }
}
