/*
 * Composes light layers into panel pixels using the integer arithmetic of PixelMath. TakeCoverage
 * turns a white-tinted light picture into a coverage grid plus the sorted list of values it uses,
 * and each blend builds a TintTable only for those values. BlendTint blends into an opaque
 * picture. WriteLayer hands the grid to CLightTables once and then writes from it. BlendLayerOver
 * caches per-row results over a transparent panel's parent. CopyRect and DirectTarget move pixels
 * straight into a painter's image, and CCellIndex buckets rectangles into 32-pixel cells.
 */
#include "editors/PanelCompositor.h"

#include <QPaintEngine>
#include <cmath>
#include <cstring>

#include "editors/PixelMath.h"

namespace editors::compose {

void TakeCoverage(LightLayer& layer, const QImage& whiteTinted) {
    const size_t w = size_t(whiteTinted.width()), h = size_t(whiteTinted.height());
    layer.cover.resize(w * h);
    // Marks each alpha value that occurs, so levels lists only those values, ascending, and a
    // TintTable fills just those entries.
    bool seen[256] = {};
    for (size_t y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(whiteTinted.constScanLine(int(y)));
        for (size_t x = 0; x < w; ++x) {
            const uint8_t c = uint8_t(qAlpha(line[x]));
            layer.cover[y * w + x] = c;
            seen[c] = true;
        }
    }
    layer.levels.clear();
    for (int i = 0; i < 256; ++i)
        if (seen[i]) layer.levels.push_back(uint8_t(i));
    // What was made from the old coverage no longer holds.
    layer.tables = CLightTables::kNone;
    // An empty seenUnder no longer matches the clip area, so the next BlendLayerOver rebuilds
    // every row.
    layer.seenUnder.clear();
    layer.overBelow.clear();
}

void BlendTint(QImage& picture, const QPoint& origin, const LightLayer& layer, const QRect& area,
               uint32_t color, uint32_t strength) {
    if (layer.cover.empty()) return;
    // Source-over of the premultiplied tint: tint + d*(255-a)/255. At coverage 255 and strength
    // 255, a = Div255(65025+127) = 255, so inverse is 0 and the pixel becomes the tint itself.
    const pixel::TintTable table(layer.levels, color, std::min<uint32_t>(strength, 255));
    const QRect& clip = layer.clip;
    const int w = clip.width(), n = area.width();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uint8_t* c = layer.cover.data() + size_t(y - clip.top()) * size_t(w) +
                           size_t(area.left() - clip.left());
        QRgb* d =
            reinterpret_cast<QRgb*>(picture.scanLine(y - origin.y())) + (area.left() - origin.x());
        for (int x = 0; x < n; ++x)
            d[x] = (table.tint[c[x]] + pixel::Mul(d[x], table.inverse[c[x]])) | 0xFF000000u;
    }
}

bool WriteLayer(CLightTables& tables, LightLayer& layer, const QImage& below, const QPoint& origin,
                uint32_t color, uint32_t strength, uchar* bits, qsizetype stride, const QPoint& at,
                const QRect& part) {
    if (layer.cover.empty()) return false;
    const QRect& clip = layer.clip;
    // The tables are built once, from the pixels below the clip's top-left corner, with the row
    // stride given in pixels (bytesPerLine / 4). If Add yields kNone, nothing is written, and the
    // next call tries again.
    if (layer.tables == CLightTables::kNone) {
        const QPoint from = clip.topLeft() - origin;
        const auto* pixels =
            reinterpret_cast<const uint32_t*>(below.constScanLine(from.y())) + from.x();
        layer.tables = tables.Add(layer.cover.data(), pixels, size_t(below.bytesPerLine()) / 4,
                                  clip.width(), clip.height());
        if (layer.tables == CLightTables::kNone) return false;
    }
    tables.Write(layer.tables, color, strength, bits + at.y() * stride + qsizetype(at.x()) * 4,
                 stride, part.left() - clip.left(), part.top() - clip.top(), part.width(),
                 part.height());
    return true;
}

// The parent rarely changes below a light, so the part below the tint (the
// panel over the parent, times 1 - tint alpha) is kept per row with the
// parent pixels it was made from.
void BlendLayerOver(LightLayer& layer, const QImage& below, const QPoint& origin, uint32_t color,
                    uint32_t strength, uchar* bits, qsizetype stride, const QPoint& at) {
    if (layer.cover.empty()) return;
    strength = std::min<uint32_t>(strength, 255);
    const pixel::TintTable table(layer.levels, color, strength);
    const QRect& clip = layer.clip;
    const int w = clip.width(), h = clip.height();
    const size_t n = size_t(w) * size_t(h), rowBytes = size_t(w) * sizeof(QRgb);
    // overStrength starts at 256, which a clamped strength never equals, so the first call
    // rebuilds; so does a new strength or clip size. Colour is not part of the key because under
    // uses only the inverse alpha.
    const bool fresh = layer.overStrength != strength || layer.seenUnder.size() != n;
    if (fresh) {
        layer.seenUnder.resize(n);
        layer.overBelow.resize(n);
        layer.overStrength = strength;
    }
    for (int y = 0; y < h; ++y) {
        QRgb* d = reinterpret_cast<QRgb*>(bits + (at.y() + y) * stride) + at.x();
        const size_t row = size_t(y) * size_t(w);
        const uint8_t* c = layer.cover.data() + row;
        uint32_t* under = layer.overBelow.data() + row;
        // A row is recomputed only when the parent pixels differ from the copy saved last time;
        // otherwise the cached under row is reused.
        if (fresh || std::memcmp(d, layer.seenUnder.data() + row, rowBytes) != 0) {
            std::memcpy(layer.seenUnder.data() + row, d, rowBytes);
            const QRgb* b =
                reinterpret_cast<const QRgb*>(below.constScanLine(clip.top() + y - origin.y())) +
                (clip.left() - origin.x());
            for (int x = 0; x < w; ++x)
                under[x] =
                    pixel::Mul4(b[x] + pixel::Mul4(d[x], 255 - qAlpha(b[x])), table.inverse[c[x]]);
        }
        for (int x = 0; x < w; ++x)
            d[x] = table.tint[c[x]] + under[x];
    }
}

void CopyRect(QImage& target, const QPoint& offset, const QImage& picture, const QPoint& origin,
              const QRect& r) {
    // Not bits(): that would detach the target from the painter drawing on it.
    uchar* bits = const_cast<uchar*>(target.constBits());
    const qsizetype stride = target.bytesPerLine();
    const QRect dst = r.translated(offset);
    const QRect src = r.translated(-origin);
    const size_t bytes = size_t(dst.width()) * 4;
    for (int y = 0; y < dst.height(); ++y)
        std::memcpy(bits + (dst.top() + y) * stride + dst.left() * 4,
                    picture.constScanLine(src.top() + y) + src.left() * 4, bytes);
}

QImage* DirectTarget(QPainter& p, QPoint& offset) {
    QPaintEngine* engine = p.paintEngine();
    // Returns nullptr unless a raster engine paints into a 32-bit QImage with whole-pixel
    // translation only, full opacity, source-over and no clip, the only case where copying pixels
    // matches painting.
    if (!engine || engine->type() != QPaintEngine::Raster) return nullptr;
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image) return nullptr;
    auto* image = static_cast<QImage*>(device);
    if (image->format() != QImage::Format_RGB32 &&
        image->format() != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    const QTransform t = p.deviceTransform();
    if (image->devicePixelRatio() != 1.0 || t.type() > QTransform::TxTranslate ||
        t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()) || p.opacity() != 1.0 ||
        p.compositionMode() != QPainter::CompositionMode_SourceOver || p.hasClipping())
        return nullptr;
    offset = QPoint(int(t.dx()), int(t.dy()));
    return image;
}

void CCellIndex::Build(const QRect& area, const std::vector<QRect>& rects) {
    area_ = area;
    cols_ = std::max(1, (area.width() + kCell - 1) / kCell);
    rows_ = std::max(1, (area.height() + kCell - 1) / kCell);
    const size_t cells = size_t(cols_) * size_t(rows_);
    // count[cell+1] holds each cell's size, so the running sum makes count[i] the start of cell i.
    // A rectangle spanning several cells is placed in each one. Area width 70 gives cols_ =
    // (70+31)/32 = 3.
    std::vector<uint32_t> count(cells + 1, 0);
    for (const QRect& r : rects)
        ForCellIndex(r, [&](size_t cell) { ++count[cell + 1]; });
    for (size_t i = 1; i <= cells; ++i)
        count[i] += count[i - 1];
    // cellStart_ keeps the starts; count then serves as each cell's write cursor, so rectangles
    // keep input order within a cell.
    cellStart_ = count;
    placed_.resize(count[cells]);
    for (size_t k = 0; k < rects.size(); ++k)
        ForCellIndex(rects[k], [&](size_t cell) {
            placed_[count[cell]++] = {rects[k], uint32_t(k)};
        });
}

}  // namespace editors::compose
